#include "books/TextLineReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include <sys/stat.h>

#include "books/EncodingDetector.h"
#include "books/Windows1252Text.h"
#include "platform/MappedFile.h"
#include "platform/RegularFile.h"
#include "platform/TextFile.h"
#include "platform/Utf8Text.h"
#include "text/CharClass.h"

namespace tabrel {

namespace {

constexpr std::size_t kLineBytes = 2047;           // one piece of a text
constexpr std::size_t kBatchBytes = 1u << 20;      // whole lines converted in one call

// Drops the CR of each CR LF pair in buf[0, size) in place; returns the new size.
std::size_t DropCrBeforeLf(char* buf, std::size_t size)
{
    const char* first = static_cast<const char*>(std::memchr(buf, '\r', size));
    if (!first)
        return size;
    std::size_t w = static_cast<std::size_t>(first - buf);
    std::size_t r = w;
    while (r < size) {
        const char* cr = static_cast<const char*>(std::memchr(buf + r, '\r', size - r));
        const std::size_t stop = cr ? static_cast<std::size_t>(cr - buf) : size;
        std::memmove(buf + w, buf + r, stop - r);
        w += stop - r;
        r = stop;
        if (r == size)
            break;
        if (r + 1 < size && buf[r + 1] == '\n') {
            ++r;  // the LF is copied with the next stretch
        } else {
            buf[w++] = '\r';
            ++r;
        }
    }
    return w;
}

// Where the pieces of the text become lines of the list.
class LineSink {
public:
    LineSink(CExStringList& lines, TextEncoding encoding) : m_lines(lines), m_encoding(encoding) {}

    // A whole line (without its LF) that starts no earlier than this block.
    void WholeLine(std::string_view content)
    {
        if (content.size() + 1 <= Asked()) {
            if (m_encoding == TextEncoding::Cp932) {
                AddPiece(content);
            } else {
                m_batch.append(content);
                m_batch += '\n';
                if (m_batch.size() >= kBatchBytes)
                    FlushBatch();
            }
            return;
        }
        More(content);
        EndLine(true);
    }

    // More bytes of a line whose end is not yet read (no LF among them).
    void More(std::string_view bytes)
    {
        FlushBatch();
        m_inLine = true;
        while (!bytes.empty()) {
            const std::size_t asked = Asked();
            if (m_partial.empty() && bytes.size() >= asked) {
                Piece(bytes.substr(0, asked), false);
                bytes.remove_prefix(asked);
                continue;
            }
            const std::size_t take = std::min(asked - m_partial.size(), bytes.size());
            m_partial.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (m_partial.size() == asked) {
                Piece(m_partial, false);
                m_partial.clear();
            }
        }
    }

    // The line given by More ends: with a LF, or at the end of the text.
    void EndLine(bool lineFeed)
    {
        FlushBatch();
        if (lineFeed) {
            m_partial += '\n';
            Piece(m_partial, false);
        } else if (!m_partial.empty()) {
            Piece(m_partial, true);  // shorter than asked: nothing follows
        }
        m_partial.clear();
        m_inLine = false;
    }

    // The end of the text: what the conversion still holds is the last line.
    void Finish()
    {
        FlushBatch();
        if (m_encoding == TextEncoding::Utf8 && m_fromUtf8.Pending() > 0)
            AddConverted(m_fromUtf8.Convert({}, true));
    }

    /// Whether More gave part of a line that has not ended yet.
    bool InLine() const { return m_inLine; }
    std::size_t Replaced() const { return m_fromUtf8.Replaced(); }

private:
    // The bytes of the next piece: fewer by what the conversion holds back,
    // so the converted piece stays within the limit.
    std::size_t Asked() const
    {
        return m_encoding == TextEncoding::Utf8 ? kLineBytes - m_fromUtf8.Pending() : kLineBytes;
    }

    // One piece as the text gave it: `last` when no bytes follow it.
    void Piece(std::string_view piece, bool last)
    {
        if (m_encoding == TextEncoding::Cp932) {
            AddConverted(piece);
        } else {
            AddConverted(m_encoding == TextEncoding::Utf8 ? m_fromUtf8.Convert(piece, last) : Windows1252ToCp932(piece));
        }
    }

    void AddConverted(std::string_view piece)
    {
        if (piece.empty())
            return;  // only a byte-order mark or invisible characters
        if (piece.back() == '\n')
            piece.remove_suffix(1);
        AddPiece(piece);
    }

    // A piece without its LF: cut at its first zero byte; a converted one
    // longer than a line goes on in the next, cut between characters.
    void AddPiece(std::string_view line)
    {
        if (const void* zero = std::memchr(line.data(), '\0', line.size()))
            line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data()));
        while (line.size() > kLineBytes) {
            std::size_t cut = 0;
            for (;;) {
                const std::size_t next = cut + (IsLeadByte(static_cast<unsigned char>(line[cut])) ? 2 : 1);
                if (next > kLineBytes)
                    break;
                cut = next;
            }
            m_lines.AddTail(line.substr(0, cut));
            line.remove_prefix(cut);
        }
        m_lines.AddTail(line);
    }

    // The short whole lines gathered, converted in one call and split at
    // their line feeds again.
    void FlushBatch()
    {
        if (m_batch.empty())
            return;
        // Converted into memory kept from batch to batch.
        if (m_encoding == TextEncoding::Utf8)
            m_fromUtf8.Convert(m_batch, false, m_converted);
        else
            m_converted = Windows1252ToCp932(m_batch);
        m_batch.clear();
        std::string_view rest = m_converted;
        while (!rest.empty()) {
            const void* lf = std::memchr(rest.data(), '\n', rest.size());
            const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data()) : rest.size();
            AddPiece(rest.substr(0, end));
            rest.remove_prefix(std::min(rest.size(), end + 1));
        }
    }

    CExStringList& m_lines;
    TextEncoding m_encoding;
    CUtf8ToCp932 m_fromUtf8;
    std::string m_partial;  // the start of a piece whose end is not yet read
    std::string m_converted;  // the last batch, converted
    std::string m_batch;    // short whole lines, each with its LF, not yet converted
    bool m_inLine = false;
};

// The lines of a code page 932 text as views of its bytes, cut as the
// pieces of LineSink cut them: at each LF (a CR before it left out), and
// every kLineBytes bytes of a longer line, each piece at its first zero byte.
template <typename Progress>
void AddLinesInPlace(std::string_view text, CExStringList& lines, Progress&& progress)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto add = [&](const char* from, std::size_t n) {
        if (const void* zero = std::memchr(from, '\0', n))
            n = static_cast<std::size_t>(static_cast<const char*>(zero) - from);
        lines.AddInPlace(std::string_view(from, n));
    };
    while (p < end) {
        const char* const lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf ? lf : end;
        if (lf && stop > p && stop[-1] == '\r')
            --stop;
        std::size_t n = static_cast<std::size_t>(stop - p);
        for (; n >= kLineBytes; n -= kLineBytes, p += kLineBytes)
            add(p, kLineBytes);
        if (lf || n > 0)
            add(p, n);
        p = lf ? lf + 1 : end;
        progress(static_cast<std::size_t>(p - text.data()));
    }
}

}  // namespace

CTextLineReader::CTextLineReader(std::size_t blockBytes, std::uint64_t inPlaceFrom)
    : m_blockBytes(std::max<std::size_t>(1, blockBytes)), m_inPlaceFrom(inPlaceFrom)
{
}
CTextLineReader::~CTextLineReader() = default;

bool CTextLineReader::Open(const std::string& path)
{
    m_file.reset(OpenRegularFile(path));
    m_path = path;
    return m_file != nullptr;
}

TextReadOutcome CTextLineReader::ReadLines(TextEncoding encoding, CExStringList& lines)
{
    TextReadOutcome outcome;
    if (!m_file)
        return outcome;
    std::FILE* file = m_file.get();
    try {
        if (encoding == TextEncoding::Automatic || encoding == TextEncoding::Cp932) {
            struct stat st {};
            std::shared_ptr<const CMappedFile> mapped;
            if (::fstat(::fileno(file), &st) == 0 && st.st_size > 0 &&
                static_cast<std::uint64_t>(st.st_size) >= m_inPlaceFrom)
                mapped = CMappedFile::Map(::fileno(file), static_cast<std::uint64_t>(st.st_size));
            if (mapped) {
                mapped->ReadingInOrder(true);
                const std::string_view bytes = mapped->Bytes();
                if (encoding == TextEncoding::Automatic && lines.IsEmpty()) {
                    // One pass: the lines are cut and the text judged block by
                    // block behind them; a text found to be in another
                    // encoding is read again as that.
                    lines.Hold(mapped);  // first: the lines added before a failure stay valid
                    CTextEncodingJudge judge(bytes);
                    AddLinesInPlace(bytes, lines, [&](std::size_t done) { judge.FeedTo(done); });
                    encoding = judge.Verdict();
                    if (encoding != TextEncoding::Cp932)
                        lines.Clear();
                } else {
                    if (encoding == TextEncoding::Automatic)
                        encoding = DetectTextEncoding(bytes);
                    if (encoding == TextEncoding::Cp932) {
                        lines.Hold(mapped);
                        AddLinesInPlace(bytes, lines, [](std::size_t) {});
                    }
                }
                mapped->ReadingInOrder(false);
                if (encoding == TextEncoding::Cp932) {
                    outcome.encoding = encoding;
                    return outcome;
                }
            }
        }
        outcome.encoding = encoding == TextEncoding::Automatic ? DetectTextFileEncoding(m_path) : encoding;
        LineSink sink(lines, outcome.encoding);
        const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(m_blockBytes + 1);
        char* const buf = block.get();
        std::size_t held = 0;  // a CR at buf[0] whose LF may come with the next read
        for (;;) {
            const std::size_t got = std::fread(buf + held, 1, m_blockBytes, file);
            if (got < m_blockBytes && std::ferror(file)) {
                outcome.error = {ErrorCode::FileRead, m_path};
                break;
            }
            const bool end = got < m_blockBytes;
            std::size_t size = DropCrBeforeLf(buf, held + got);
            held = 0;
            if (!end && size > 0 && buf[size - 1] == '\r') {
                held = 1;
                --size;
            }
            std::size_t at = 0;
            while (at < size) {
                const void* lf = std::memchr(buf + at, '\n', size - at);
                if (!lf)
                    break;
                const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(lf) - buf);
                const std::string_view content(buf + at, stop - at);
                if (sink.InLine()) {
                    sink.More(content);
                    sink.EndLine(true);
                } else {
                    sink.WholeLine(content);
                }
                at = stop + 1;
            }
            if (at < size)
                sink.More(std::string_view(buf + at, size - at));  // a line going on in the next read
            if (end) {
                sink.EndLine(false);
                break;
            }
            if (held)
                buf[0] = '\r';
        }
        sink.Finish();
        outcome.replaced = sink.Replaced();
    } catch (const CFileReadError& e) {
        outcome.error = e.GetError();
    } catch (const std::bad_alloc&) {
        outcome.error = {ErrorCode::TextTooLarge, m_path};  // more text than memory: keep what fitted
    }
    return outcome;
}

}  // namespace tabrel
