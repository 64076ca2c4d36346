/*
 * Keeps a newest-first list of text keys and the first visible line of each, in a file of its own.
 * RememberReadingPosition and RecallReadingPosition each build a fresh CReadingPositions, Load the
 * file (which Parses it), then Find or Set and Save; nothing is cached between calls. Serialize
 * writes the entries in their order and Parse reads them back in that order, so the front entry
 * stays the one most recently Set.
 */
#include "settings/ReadingPositions.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/RegularFile.h"

namespace tabrel {

namespace {
constexpr char kFileName[] = "reading-positions";
constexpr char kHeader[] = "# Tabrel: the first visible line of each text read lately, newest first\n";
// A file far larger than a full list is no list of ours: it reads as empty.
constexpr std::uint64_t kMaxFileBytes = 4u << 20;

// The bytes written as they stand are printable ASCII other than the space and '%', which is the
// escape itself; every other byte, tab, CR and newline included, becomes %XX.
bool IsPlain(unsigned char c)
{
    return c > 0x20 && c < 0x7F && c != '%';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsStorable(std::string_view path)
{
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}
}  // namespace

// Each byte that IsPlain rejects becomes '%' and two capital hex digits, high nibble first: a
// space (0x20) gives "%20" and '%' gives "%25", so "/a b" is written "/a%20b".
std::string CReadingPositions::EncodePath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsPlain(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> CReadingPositions::DecodePath(std::string_view encoded)
{
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const auto c = static_cast<unsigned char>(encoded[i]);
        if (c != '%') {
            if (!IsPlain(c))
                return std::nullopt;  // written by no writer of ours
            out += encoded[i];
            continue;
        }
        if (i + 2 >= encoded.size())
            return std::nullopt;  // "%" without its two digits
        const int high = HexDigit(encoded[i + 1]);
        const int low = HexDigit(encoded[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

void CReadingPositions::Parse(std::string_view content)
{
    m_entries.clear();
    // Reading stops once the capacity is reached, so with the file newest first the oldest lines
    // beyond it are dropped; a path already read is skipped, so its first and newest line wins.
    while (!content.empty() && m_entries.size() < m_nCapacity) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0)
            continue;
        std::uint64_t number = 0;
        const char* first = line.data();
        const char* last = line.data() + tab;
        const auto [stop, ec] = std::from_chars(first, last, number);
        if (ec != std::errc() || stop != last)
            continue;  // not a plain decimal number (a sign, a blank, too large)
        std::optional<std::string> path = DecodePath(line.substr(tab + 1));
        if (!path || !IsStorable(*path) || Find(*path))
            continue;
        m_entries.push_back({std::move(*path), number});
    }
}

std::string CReadingPositions::Serialize() const
{
    std::string out = kHeader;
    for (const Entry& e : m_entries) {
        out += std::to_string(e.line);
        out += '\t';
        out += EncodePath(e.path);
        out += '\n';
    }
    return out;
}

// Any result of ReadWholeFile other than 0 is taken as failure and reads as an empty list; Parse
// still runs, so earlier entries are cleared either way.
void CReadingPositions::Load(const std::string& file)
{
    std::string content;
    if (ReadWholeFile(file, content, kMaxFileBytes) != 0)
        content.clear();
    Parse(content);
}

bool CReadingPositions::Save(const std::string& file) const
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Losing the latest position in a crash is harmless; a damaged file is
    // not possible either way, as the content is on disk before the rename.
    return WriteFileAtomically(file, Serialize(), SyncMode::FileOnly);
}

std::optional<std::uint64_t> CReadingPositions::Find(std::string_view path) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [path](const Entry& e) { return e.path == path; });
    if (it == m_entries.end())
        return std::nullopt;
    return it->line;
}

// Removes any entry for path, puts it at the front and cuts the tail: with capacity 3 and [a, b,
// c], Set(d) gives [d, a, b] and Set(b) gives [b, a, c].
void CReadingPositions::Set(std::string_view path, std::uint64_t line)
{
    if (!IsStorable(path) || m_nCapacity == 0)
        return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [path](const Entry& e) { return e.path == path; }),
                    m_entries.end());
    m_entries.insert(m_entries.begin(), Entry{std::string(path), line});
    if (m_entries.size() > m_nCapacity)
        m_entries.resize(m_nCapacity);
}

std::string GetReadingPositionsPath()
{
    return GetApplicationStatePath() + kFileName;
}

// A failed absolute() leaves the path as given; weakly_canonical follows links only for the part
// that exists, and when it fails a textual normalisation is used instead, so "/a/./b/../c" still
// gives "/a/c".
std::string ReadingPositionKey(const std::string& textPath)
{
    if (textPath.empty())
        return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(textPath), ec);
    if (ec)
        path = fs::path(textPath);
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return (ec ? path.lexically_normal() : canonical).string();
}

std::optional<std::uint64_t> RecallReadingPosition(const std::string& key)
{
    if (key.empty())
        return std::nullopt;
    CReadingPositions positions;
    positions.Load(GetReadingPositionsPath());
    return positions.Find(key);
}

bool RememberReadingPosition(const std::string& key, std::uint64_t line)
{
    if (key.empty())
        return false;
    const std::string file = GetReadingPositionsPath();
    CReadingPositions positions;
    positions.Load(file);
    // The comparison is false when the key is absent, so a new key always leads to a write; a key
    // with the same line that is not the newest is still moved to the front and written.
    if (positions.Find(key) == line && !positions.Entries().empty() && positions.Entries().front().path == key)
        return true;  // already the newest entry with this line: nothing to write
    positions.Set(key, line);
    return positions.Save(file);
}

}  // namespace tabrel
