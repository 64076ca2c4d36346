#include "books/TextLineReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <new>
#include <string_view>

#include <sys/stat.h>

#include "books/EncodingDetector.h"
#include "books/InOrderConverter.h"
#include "books/Windows1252Text.h"
#include "platform/MappedFile.h"
#include "platform/RegularFile.h"
#include "platform/TextFile.h"  // CFileReadError
#include "platform/Utf8Text.h"
#include "text/CharClass.h"

namespace tabrel {

namespace {

constexpr std::size_t kLineBytes = 2047;           // one piece of a text
constexpr std::size_t kBatchBytes = 512u << 10;    // whole lines converted in one call
constexpr std::size_t kCarriedBytes = kLineBytes + 1;  // the start of a line kept for the next read, and its CR
constexpr std::size_t kConvertThreads = 2;             // for a long text, beside the one that adds the lines

// The bytes of the line [from, lf) without the CR before its LF.
std::size_t ContentBytes(const char* from, const char* lf)
{
    return static_cast<std::size_t>(lf - from) - (lf > from && lf[-1] == '\r' ? 1 : 0);
}

// Calls `line(begin, length)` for each line of `text`, split at its line
// feeds: where it begins, and its length without the CR before its LF and
// up to its first zero byte (looked for once in the whole text).
template <typename Line>
void CutLines(std::string_view text, Line&& line)
{
    const bool zeros = std::memchr(text.data(), '\0', text.size()) != nullptr;
    std::size_t at = 0;
    while (at < text.size()) {
        const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
        const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
        std::size_t length = end - at;
        if (lf && length > 0 && text[end - 1] == '\r')
            --length;
        if (zeros) {
            if (const void* zero = std::memchr(text.data() + at, '\0', length))
                length = static_cast<std::size_t>(static_cast<const char*>(zero) - (text.data() + at));
        }
        line(at, length);
        at = end + 1;
    }
}

// Where the pieces of the text become lines of the list.
class LineSink {
public:
    // `onThread`: runs of lines are converted on threads of their own,
    // ahead of the adding of lines (for a long text). `source`: the text's
    // bytes, mapped, for lines made only when first read.
    LineSink(CExStringList& lines, TextEncoding encoding, bool onThread = false, const char* source = nullptr)
        : m_lines(lines), m_encoding(encoding), m_source(source)
    {
        if (onThread && encoding != TextEncoding::Cp932) {
            m_converter = std::make_unique<CInOrderConverter>(
                [this](std::string_view run, CInOrderConverter::Result& result, std::size_t worker, bool first) {
                    ConvertRunOn(worker, first, run, result);
                },
                kConvertThreads);
        }
    }

    // Takes the lines of `bytes`, the text read so far after what an earlier
    // call left; `last` when nothing follows. Returns where the start of a
    // line whose end is still to come begins (at most kCarriedBytes before
    // the end), to be given again with the next bytes; bytes.size() when
    // everything was taken. `textAt`: where `bytes` begin in the text.
    std::size_t Lines(std::string_view bytes, bool last, std::size_t textAt = 0)
    {
        m_bytes = bytes.data();
        m_bytesAt = textAt;
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        const auto offset = [&](const char* at) { return static_cast<std::size_t>(at - bytes.data()); };
        if (m_inLine) {
            // A line too long for one piece goes on.
            const char* const lf = static_cast<const char*>(std::memchr(p, '\n', bytes.size()));
            if (!lf) {
                std::size_t n = bytes.size();
                if (!last && n > 0 && end[-1] == '\r')
                    --n;  // perhaps the CR of a CR LF: kept for the next read
                More(std::string_view(p, n));
                if (!last)
                    return n;
                EndLine(false);
                return bytes.size();
            }
            More(std::string_view(p, ContentBytes(p, lf)));
            EndLine(true);
            p = lf + 1;
        }
        while (p < end) {
            // A run of whole lines that each fit in a piece, up to a batch.
            const char* const run = p;
            const char* lf = nullptr;
            while (p < end && offset(p) - offset(run) < kBatchBytes) {
                lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
                if (!lf || !FitsInPiece(ContentBytes(p, lf)))
                    break;
                p = lf + 1;
            }
            if (p > run)
                WholeLines(std::string_view(run, offset(p) - offset(run)));
            if (p == end || offset(p) - offset(run) >= kBatchBytes)
                continue;
            if (!lf) {
                // A line whose end is still to come.
                const std::size_t n = static_cast<std::size_t>(end - p);
                if (last) {
                    More(std::string_view(p, n));
                    EndLine(false);
                    return bytes.size();
                }
                if (n <= kCarriedBytes)
                    return offset(p);
                const std::size_t taken = n - (end[-1] == '\r' ? 1 : 0);
                More(std::string_view(p, taken));
                return offset(p) + taken;
            }
            // A line too long for one piece, whole.
            More(std::string_view(p, ContentBytes(p, lf)));
            EndLine(true);
            p = lf + 1;
        }
        return bytes.size();
    }

    // The end of the text: what the conversion still holds is the last line.
    void Finish()
    {
        Drain();
        if (m_encoding == TextEncoding::Utf8 && m_fromUtf8.Pending() > 0)
            AddConverted(m_fromUtf8.Convert({}, true));
    }

    std::size_t Replaced() const
    {
        std::size_t replaced = m_fromUtf8.Replaced();
        for (const CUtf8ToCp932& converter : m_runConverters)
            replaced += converter.Replaced();
        return replaced;
    }
    /// Whether the UTF-8 read so far holds an ill-formed sequence.
    bool IllFormed() const
    {
        return m_fromUtf8.IllFormed() || std::any_of(m_runConverters.begin(), m_runConverters.end(),
                                                     [](const CUtf8ToCp932& c) { return c.IllFormed(); });
    }

private:
    // A line whose content (without CR LF) fits in one piece.
    bool FitsInPiece(std::size_t contentBytes) const { return contentBytes + 1 <= Asked(); }

    // Whole lines, each ending in LF, none longer than a piece once the CR
    // before its LF is left out: converted as they stand, the CRs dropped
    // after (a CR converts to itself and changes nothing around it).
    void WholeLines(std::string_view lines)
    {
        if (m_encoding == TextEncoding::Cp932) {
            AddLinesOf(lines);
            return;
        }
        const bool first = !m_started;
        m_started = true;
        if (m_converter) {
            m_runSources.push_back(
                m_source ? std::string_view(m_source + m_bytesAt + static_cast<std::size_t>(lines.data() - m_bytes), lines.size())
                         : std::string_view());
            if (const CInOrderConverter::Result* converted = m_converter->Next(lines, first))
                AddRunLines(*converted);
            return;
        }
        if (m_encoding == TextEncoding::Utf8)
            m_fromUtf8.Convert(lines, false, m_converted);
        else
            m_converted = Windows1252ToCp932(lines);
        AddLinesOf(m_converted);
    }

    // A run of whole lines in UTF-8 or Windows-1252 as code page 932, on
    // conversion thread `worker`, with its lines cut: for each, where it
    // ends in the run, and where it begins in the result and its length.
    // Each thread converts with a state of its own, which after a run's
    // last line feed is as after any line feed: one that starts elsewhere
    // than at the start of the text starts so.
    void ConvertRunOn(std::size_t worker, bool first, std::string_view run, CInOrderConverter::Result& result)
    {
        if (m_encoding != TextEncoding::Utf8) {
            result.bytes = Windows1252ToCp932(run);
        } else {
            CUtf8ToCp932& converter = m_runConverters[worker];
            if (!first)
                converter.StartAfterLineFeed();  // as it stands after the run before, or fresh
            converter.Convert(run, false, result.bytes);
        }
        result.marks.clear();
        std::size_t runAt = 0;
        CutLines(result.bytes, [&](std::size_t begin, std::size_t length) {
            const void* lf = std::memchr(run.data() + runAt, '\n', run.size() - runAt);
            runAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - run.data()) + 1 : run.size();
            result.marks.insert(result.marks.end(), {static_cast<std::uint32_t>(runAt), static_cast<std::uint32_t>(begin),
                                                     static_cast<std::uint32_t>(length)});
        });
    }

    // The lines of the oldest run handed to the conversion threads, as
    // ConvertRunOn cut them; made again from the text when first read,
    // when it is mapped.
    void AddRunLines(const CInOrderConverter::Result& converted)
    {
        const std::string_view source = m_runSources.front();
        m_runSources.pop_front();
        const std::string_view text = converted.bytes;
        std::size_t sourceAt = 0;
        for (std::size_t i = 0; i + 2 < converted.marks.size(); i += 3) {
            const std::uint32_t sourceEnd = converted.marks[i];
            const std::string_view line = text.substr(converted.marks[i + 1], converted.marks[i + 2]);
            AddLine(line, source.empty() ? source : source.substr(sourceAt, sourceEnd - sourceAt));
            sourceAt = sourceEnd;
        }
    }

    // The lines of the run still being converted, before anything else
    // uses the conversion or adds lines.
    void Drain()
    {
        if (m_converter) {
            while (const CInOrderConverter::Result* converted = m_converter->Drain())
                AddRunLines(*converted);
        }
    }

    // The lines of `text`, cut as CutLines cuts them.
    void AddLinesOf(std::string_view text)
    {
        CutLines(text, [&](std::size_t begin, std::size_t length) { AddLine(text.substr(begin, length)); });
    }

    // A line without its line end, up to its first zero byte: split when
    // the conversion made it longer than a piece. With `source`, where the
    // line lies in the text, it is made again from there when first read.
    void AddLine(std::string_view line, std::string_view source = {})
    {
        if (line.size() > kLineBytes)
            AddPiece(line);
        else if (!source.empty())
            m_lines.AddLater(source, line);
        else
            m_lines.AddTail(line);
    }

    // More bytes of a line whose end is not yet read (no LF among them).
    void More(std::string_view bytes)
    {
        Drain();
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
        Drain();
        if (lineFeed) {
            m_partial += '\n';
            Piece(m_partial, false);
        } else if (!m_partial.empty()) {
            Piece(m_partial, true);  // shorter than asked: nothing follows
        }
        m_partial.clear();
        m_inLine = false;
    }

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
            AddConverted(m_encoding == TextEncoding::Utf8 ? PieceConverter().Convert(piece, last) : Windows1252ToCp932(piece));
        }
        m_started = true;
    }

    // The conversion of pieces of long lines: after runs converted on the
    // threads, it starts as after the line feed that ended them.
    CUtf8ToCp932& PieceConverter()
    {
        if (m_converter && m_started && !m_piecesConverted)
            m_fromUtf8.StartAfterLineFeed();
        m_piecesConverted = true;
        return m_fromUtf8;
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

    CExStringList& m_lines;
    TextEncoding m_encoding;
    const char* m_source;           // the text's bytes, for lines made when first read; or nullptr
    const char* m_bytes = nullptr;  // the bytes the last call of Lines was given
    std::size_t m_bytesAt = 0;      // where they begin in the text
    std::deque<std::string_view> m_runSources;  // of the runs on the threads, oldest first, when m_source
    CUtf8ToCp932 m_fromUtf8;        // runs and pieces in turn; pieces alone when runs go to the threads
    std::array<CUtf8ToCp932, kConvertThreads> m_runConverters;  // one for each conversion thread
    bool m_started = false;          // a run or a piece has been taken
    bool m_piecesConverted = false;  // m_fromUtf8 has converted a piece
    std::string m_partial;    // the start of a piece whose end is not yet read
    std::string m_converted;  // the last run of whole lines, converted
    bool m_inLine = false;    // More gave part of a line that has not ended yet
    std::unique_ptr<CInOrderConverter> m_converter;  // last: it ends before what it converts with
};

// Whole lines of UTF-8 (each ending in its line feed) as code page 932, as
// the reading converted them: from the start of the text, or after the line
// feed before them.
void ConvertWholeLines(std::string_view source, bool atTextStart, std::string& converted)
{
    CUtf8ToCp932 converter;
    if (!atTextStart)
        converter.StartAfterLineFeed();
    converter.Convert(source, false, converted);
    if (converter.Pending() > 0)
        converted += converter.Convert({}, true);  // only a text changed since ends cut off
}

// Reads `file` from where it stands to its end, `blockBytes` at a time, into
// `sink`, which is told where each read begins from there. Returns what
// failed.
Error ReadInBlocks(std::FILE* file, const std::string& path, std::size_t blockBytes, LineSink& sink)
{
    const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(blockBytes + kCarriedBytes);
    char* const buf = block.get();
    std::size_t carried = 0;  // the start of a line, from the last read
    std::size_t read = 0;     // bytes of the file read so far
    for (;;) {
        const std::size_t got = std::fread(buf + carried, 1, blockBytes, file);
        if (got < blockBytes && std::ferror(file))
            return {ErrorCode::FileRead, path};
        const bool end = got < blockBytes;
        const std::size_t size = carried + got;
        const std::size_t taken = sink.Lines(std::string_view(buf, size), end, read - carried);
        read += got;
        carried = size - taken;
        std::memmove(buf, buf + taken, carried);
        if (end)
            return {};
    }
}

// The lines of a code page 932 text as views of its bytes, cut as the
// pieces of LineSink cut them: at each LF (a CR before it left out), and
// every kLineBytes bytes of a longer line, each piece at its first zero byte.
// `progress` is told how far the cutting has got after each line, and stops
// it by returning false.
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
        if (!progress(static_cast<std::size_t>(p - text.data())))
            return;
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
        // A text of in-place size: code page 932 is read in place, and any
        // other is converted on threads of their own.
        struct stat st {};
        const bool large = ::fstat(::fileno(file), &st) == 0 && st.st_size > 0 &&
                           static_cast<std::uint64_t>(st.st_size) >= m_inPlaceFrom;
        std::shared_ptr<const CMappedFile> mapped;
        if (large && (encoding == TextEncoding::Automatic || encoding == TextEncoding::Cp932))
            mapped = CMappedFile::Map(::fileno(file), static_cast<std::uint64_t>(st.st_size),
                                      encoding == TextEncoding::Cp932 || !lines.IsEmpty());
        if (mapped) {
            mapped->ReadingInOrder(true);
            const std::string_view bytes = mapped->Bytes();
            if (encoding == TextEncoding::Automatic && lines.IsEmpty()) {
                // One pass: the lines are cut and the text judged block by
                // block behind them, until the judge finds the text UTF-8
                // unless an ill-formed sequence comes later.
                lines.Hold(mapped);  // first: the lines added before a failure stay valid
                // The mapping is mapped in ahead of the cutting, a stretch
                // twice as long each time, so a UTF-8 text found out early
                // has cost little of it.
                CTextEncodingJudge judge(bytes);
                std::size_t populated = 0;
                AddLinesInPlace(bytes, lines, [&](std::size_t done) {
                    if (done + CTextEncodingJudge::kBlockBytes > populated) {
                        const std::size_t stretch = std::clamp<std::size_t>(populated, 1u << 20, 64u << 20);
                        mapped->Populate(populated, stretch);
                        populated += stretch;
                    }
                    judge.FeedTo(done);
                    return !judge.LikelyUtf8();
                });
                if (judge.LikelyUtf8()) {
                    // Read as UTF-8 at once (reading costs less than
                    // touching a mapping), the conversion telling whether
                    // it is well formed to the end and how long each line
                    // is. The lines are made again from the mapping when
                    // first read, a group at a time, so the text costs no
                    // memory of its own until then. A text found
                    // ill-formed after all is judged whole and read again.
                    lines.Clear();
                    mapped->ReadingInOrder(false);
                    lines.Hold(mapped);
                    lines.SetConvertLater([start = bytes.data()](std::string_view source, std::string& converted) {
                        ConvertWholeLines(source, source.data() == start, converted);
                    });
                    LineSink sink(lines, TextEncoding::Utf8, true, bytes.data());
                    outcome.encoding = TextEncoding::Utf8;
                    outcome.error = ReadInBlocks(file, m_path, m_blockBytes, sink);
                    sink.Finish();
                    if (outcome.error || !sink.IllFormed()) {
                        outcome.replaced = sink.Replaced();
                        return outcome;
                    }
                    lines.Clear();
                    if (::fseeko(file, 0, SEEK_SET) != 0)
                        throw CFileReadError({ErrorCode::FileSeek, m_path});
                    encoding = judge.Verdict();
                    if (encoding == TextEncoding::Cp932) {
                        lines.Hold(mapped);
                        mapped->Populate(0, bytes.size());
                        AddLinesInPlace(bytes, lines, [](std::size_t) { return true; });
                    }
                } else {
                    encoding = judge.Verdict();  // the lines were cut to the end
                    if (encoding != TextEncoding::Cp932)
                        lines.Clear();
                }
            } else {
                if (encoding == TextEncoding::Automatic)
                    encoding = DetectTextEncoding(bytes);
                if (encoding == TextEncoding::Cp932) {
                    lines.Hold(mapped);
                    AddLinesInPlace(bytes, lines, [](std::size_t) { return true; });
                }
            }
            mapped->ReadingInOrder(false);
            if (encoding == TextEncoding::Cp932) {
                outcome = {};
                outcome.encoding = encoding;
                return outcome;
            }
        }
        outcome = {};
        outcome.encoding = encoding == TextEncoding::Automatic ? DetectTextFileEncoding(m_path) : encoding;
        LineSink sink(lines, outcome.encoding, large);
        outcome.error = ReadInBlocks(file, m_path, m_blockBytes, sink);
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
