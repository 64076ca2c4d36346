#include "index/IndexFiles.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "text/CharClass.h"
#include "index/IndexFormat.h"
#include "platform/Profile.h"
#include "platform/RegularFile.h"

namespace tabrel {

std::optional<std::string> GetIndexFilePath(std::string_view dir, std::string_view word, std::string_view generation)
{
    if (word.empty())
        return std::nullopt;
    const auto first = static_cast<unsigned char>(word[0]);
    if (IsLeadByte(first))
        return std::nullopt;
    char initial = '#';
    if (IsAsciiDigit(first))
        initial = '_';
    else if (IsAsciiLetter(first))  // the file the lower-cased key uses, with its key table beside it
        initial = static_cast<char>(first >= 'A' && first <= 'Z' ? first - 'A' + 'a' : first);
    return std::string(dir) + std::string(generation) + kIndexFilePrefix + initial;
}

std::string GetIndexIniPath(std::string_view dir)
{
    // A readable regular file; asked without opening it, since it is read
    // right after.
    std::string path = std::string(dir) + kIndexIniName;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0)
        return {};
    return path;
}

namespace {
std::string LowerAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}
}  // namespace

CFileIdTable CFileIdTable::Read(const std::string& path)
{
    return IndexDescription::Read({}, path).fileIds;
}

void CFileIdTable::Add(const std::string& key, std::string path)
{
    m_files.emplace(LowerAscii(key), std::move(path));
}

namespace {
// A single folder name of our own that exists in `dir`: nothing else is followed.
bool IsOurGeneration(std::string_view dir, const std::string& generation)
{
    const bool ours = generation.starts_with(kGenerationPrefix) && generation.back() == '/' &&
                      generation.find('/') == generation.size() - 1 && generation.find("..") == std::string::npos;
    if (!ours)
        return false;
    struct stat st {};
    return ::stat((std::string(dir) + generation).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

IndexDescription IndexDescription::Read(std::string_view dir, const std::string& indexIni)
{
    IndexDescription description;
    if (indexIni.empty())
        return description;
    const auto content = ReadWholeFile(indexIni);
    if (!content)
        return description;
    for (auto& [key, value] : CProfileFile::SectionOf(*content, kFileIdSection))
        description.fileIds.Add(key, std::move(value));
    for (auto& [key, value] : CProfileFile::SectionOf(*content, kIndexSection)) {
        if (LowerAscii(key) == LowerAscii(kGenerationKey)) {
            if (IsOurGeneration(dir, value))
                description.generation = std::move(value);
            break;
        }
    }
    return description;
}

std::string GetIndexGeneration(std::string_view dir, const std::string& indexIni)
{
    return IndexDescription::Read(dir, indexIni).generation;
}

std::string CFileIdTable::GetFileName(int fileId) const
{
    const auto it = m_files.find(std::to_string(fileId));
    return it == m_files.end() ? std::string() : it->second;
}

namespace {
std::FILE* OpenEitherCase(const std::string& path)
{
    std::FILE* f = OpenRegularFile(path);
    if (f || errno != ENOENT || path.empty())
        return f;
    std::string other = path;
    char& last = other.back();
    if (last >= 'a' && last <= 'z')
        last = static_cast<char>(last - 'a' + 'A');
    else if (last >= 'A' && last <= 'Z')
        last = static_cast<char>(last - 'A' + 'a');
    else
        return nullptr;
    return OpenRegularFile(other);
}
}  // namespace

IndexOpenResult OpenIndexFile(const std::string& path, std::size_t bufferSize)
{
    IndexOpenResult result;
    std::FILE* f = OpenEitherCase(path);
    if (!f)
        return result;
    auto stream = std::make_unique<CIndexStream>(f, path, bufferSize);
    try {
        if (stream->ReadU8() != kIndexVersion) {
            result.status = IndexOpenStatus::WrongVersion;
            return result;
        }
    } catch (const CIndexReadError&) {
        result.status = IndexOpenStatus::WrongVersion;  // empty file: no version byte 4
        return result;
    }
    result.status = IndexOpenStatus::Ok;
    result.stream = std::move(stream);
    return result;
}

}  // namespace tabrel
