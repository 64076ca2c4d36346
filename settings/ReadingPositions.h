#pragma once
// Where the reader left each text: the first visible line of the text pane,
// kept for the most recently read texts in a small file of its own, so that
// opening the same text again (in any window, after a restart) shows the
// same place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabrel {

/// The reading positions of the texts read lately, newest first, at most
/// Capacity() of them. File layout: one text a line, "<line>\t<path>", the
/// line in decimal and the path with every byte outside printable ASCII, and
/// "%", written as "%XX"; lines starting with "#" are comments. A line that
/// does not read this way is skipped, so a damaged file loses only the
/// entries it damaged.
class CReadingPositions {
public:
    /// How many texts the file keeps unless told otherwise.
    static constexpr std::size_t kDefaultCapacity = 100;

    struct Entry {
        std::string path;       ///< the text's key (ReadingPositionKey), raw bytes
        std::uint64_t line = 0;  ///< first visible line, counted from 0

        bool operator==(const Entry&) const = default;
    };

    explicit CReadingPositions(std::size_t capacity = kDefaultCapacity) : m_nCapacity(capacity) {}

    /// Replaces the entries with those of `content` in the file layout: bad
    /// lines skipped, a path met again (or beyond the capacity) ignored.
    void Parse(std::string_view content);
    /// The entries in the file layout.
    std::string Serialize() const;

    /// Reads the file `file`; a missing, unreadable or oversized file reads
    /// as no entries.
    void Load(const std::string& file);
    /// Writes the file `file` atomically, creating its folder; false when it
    /// cannot be written (the old file then stays as it was).
    bool Save(const std::string& file) const;

    /// The line remembered for the text `path` (a key), if any.
    std::optional<std::uint64_t> Find(std::string_view path) const;
    /// Remembers `line` for `path` (a key) as the newest entry; the oldest
    /// entry beyond the capacity goes. An empty or relative path, or one
    /// holding a zero byte, is not stored.
    void Set(std::string_view path, std::uint64_t line);

    const std::vector<Entry>& Entries() const { return m_entries; }
    std::size_t Capacity() const { return m_nCapacity; }

    /// `path` as a line of the file holds it, and back; nothing when
    /// `encoded` is not such a form.
    static std::string EncodePath(std::string_view path);
    static std::optional<std::string> DecodePath(std::string_view encoded);

private:
    std::size_t m_nCapacity;
    std::vector<Entry> m_entries;
};

/// The file of the reading positions: GetApplicationStatePath() + "reading-positions".
std::string GetReadingPositionsPath();

/// The key a text's position is kept under: its absolute path with "." and
/// ".." resolved and, where the file exists, symbolic links followed, so one
/// text opened by different names shares one position. Empty for an empty path.
std::string ReadingPositionKey(const std::string& textPath);

/// The line remembered for the text whose key is `key`, read from the file
/// of the reading positions.
std::optional<std::uint64_t> RecallReadingPosition(const std::string& key);
/// Stores `line` for the text whose key is `key` in the file of the reading
/// positions, read afresh first so that entries written by another window
/// or process meanwhile stay. False when the file cannot be written.
bool RememberReadingPosition(const std::string& key, std::uint64_t line);

}  // namespace tabrel
