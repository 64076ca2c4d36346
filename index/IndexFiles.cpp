/*
 * Maps a word to the index file it belongs in, finds kplindex.ini, reads its FileID table and
 * generation folder, and opens index files after checking their version byte.
 * IndexDescription::Read and ReadIn load the ini text, and Parse fills a CFileIdTable whose keys
 * are lower-cased. Parse keeps the generation only if it names an existing folder of the accepted
 * form. OpenIndexFile hands back a stream only when the first byte equals kIndexVersion.
 */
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

// The result is dir + generation + kIndexFilePrefix + initial. For example, "Apple" uses 'a',
// "7up" uses '_' and "-x" uses '#'.
std::optional<std::string> GetIndexFilePath(std::string_view dir, std::string_view word, std::string_view generation)
{
    if (word.empty())
        return std::nullopt;
    const auto first = static_cast<unsigned char>(word[0]);
    // An empty word gets no index file, and neither does a word whose first byte IsLeadByte
    // accepts.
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
    // A missing file, a file that is not regular or a file that cannot be read all give an empty
    // path, which IndexDescription::Read treats as having no ini.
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
    // The value must start with kGenerationPrefix and end in its only '/', and it must hold no
    // "..". This ties it to one folder directly inside dir, which must also exist as a directory.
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
    if (indexIni.empty())
        return {};
    const auto content = ReadWholeFile(indexIni);
    return content ? Parse(dir, *content) : IndexDescription{};
}

std::optional<IndexDescription> IndexDescription::ReadIn(std::string_view dir, std::string& indexIni)
{
    indexIni = std::string(dir) + kIndexIniName;
    const auto content = ReadWholeFile(indexIni);
    if (!content) {
        indexIni.clear();
        return std::nullopt;
    }
    return Parse(dir, *content);
}

IndexDescription IndexDescription::Parse(std::string_view dir, const std::string& content)
{
    IndexDescription description;
    for (auto& [key, value] : CProfileFile::SectionOf(content, kFileIdSection))
        description.fileIds.Add(key, std::move(value));
    // Only the first key matching kGenerationKey without regard to case is looked at. If its value
    // fails the check, the generation stays empty.
    for (auto& [key, value] : CProfileFile::SectionOf(content, kIndexSection)) {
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
    // Add lower-cased the keys, but decimal ids have no letters, so the text of fileId still
    // matches.
    const auto it = m_files.find(std::to_string(fileId));
    return it == m_files.end() ? std::string() : it->second;
}

namespace {
int OpenEitherCase(const std::string& path, struct stat& st)
{
    const int fd = OpenRegularFd(path, st);
    // Only a file that does not exist is retried; success and every other error are returned as
    // they are.
    if (fd >= 0 || errno != ENOENT || path.empty())
        return fd;
    std::string other = path;
    char& last = other.back();
    // Only the last character, the initial, has its case swapped. For example, ".../X" becomes
    // ".../x", and an initial that is not a letter is not retried.
    if (last >= 'a' && last <= 'z')
        last = static_cast<char>(last - 'a' + 'A');
    else if (last >= 'A' && last <= 'Z')
        last = static_cast<char>(last - 'A' + 'a');
    else
        return -1;
    return OpenRegularFd(other, st);
}
}  // namespace

IndexOpenResult OpenIndexFile(const std::string& path, std::size_t bufferSize)
{
    IndexOpenResult result;
    struct stat st {};
    const int fd = OpenEitherCase(path, st);
    // The result keeps its default status and has no stream.
    if (fd < 0)
        return result;
    auto stream = std::make_unique<CIndexStream>(fd, st, path, bufferSize);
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
