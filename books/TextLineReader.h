#pragma once
// Reading a text file into the lines the text pane shows, in large blocks:
// line ends found with memchr, the bytes packed into the line list, and
// texts in UTF-8 or Windows-1252 converted many lines at a time.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "index/ExStringList.h"
#include "platform/Error.h"
#include "platform/TextEncoding.h"

namespace tabrel {

/// What reading a text gave besides its lines.
struct TextReadOutcome {
    TextEncoding encoding = TextEncoding::Cp932;  ///< what the text was read as
    std::size_t replaced = 0;                     ///< "?" written for what UTF-8 could not give
    /// A read error part-way (FileRead) or more text than memory
    /// (TextTooLarge); the lines read before it stay.
    Error error;
};

/// A text file read as code page 932 lines of at most 2047 bytes. The text
/// is cut into pieces as a text-mode stream read 2047 bytes at a time would
/// cut it: a piece ends after a line feed or at 2047 bytes (CR LF counted as
/// one LF, a lone CR kept), so a line of exactly 2047 bytes is followed by
/// an empty one. Each piece, its line feed dropped, is one line, cut at its
/// first zero byte. A UTF-8 piece is shorter by the bytes the conversion
/// holds back; a converted piece that outgrows the limit goes on in the
/// next line, cut between characters.
class CTextLineReader {
public:
    /// Reads the file `blockBytes` at a time (at least one byte). A code
    /// page 932 text of `inPlaceFrom` bytes or more is read in place: it is
    /// mapped and its lines are views of the mapping, which the line list
    /// then holds. No copy of the text is made, so a huge text opens at the
    /// speed of the disk; but a file changed on disk while it is shown shows
    /// the change (a cut as zero bytes, never a crash). A smaller text, a book,
    /// is copied and stays as it was read. A text of that size in UTF-8 or
    /// Windows-1252 is converted on two threads while its lines are added;
    /// a UTF-8 text told from its bytes is mapped too, and its lines are
    /// made from the mapping only when first read, a group at a time (the
    /// conversion at reading gives their lengths and tells whether the text
    /// is well formed).
    explicit CTextLineReader(std::size_t blockBytes = kBlockBytes, std::uint64_t inPlaceFrom = kInPlaceFromBytes);

    static constexpr std::uint64_t kInPlaceFromBytes = 64u << 20;
    static constexpr std::uint64_t kNeverInPlace = UINT64_MAX;
    ~CTextLineReader();

    static constexpr std::size_t kBlockBytes = 512u << 10;
    CTextLineReader(const CTextLineReader&) = delete;
    CTextLineReader& operator=(const CTextLineReader&) = delete;

    /// Opens `path` when it is a regular file; false when it cannot be opened.
    bool Open(const std::string& path);

    /// Appends the text's lines to `lines`, read in `encoding` (Automatic:
    /// told from the bytes). Never throws.
    TextReadOutcome ReadLines(TextEncoding encoding, CExStringList& lines);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::string m_path;
    std::size_t m_blockBytes;
    std::uint64_t m_inPlaceFrom;
};

}  // namespace tabrel
