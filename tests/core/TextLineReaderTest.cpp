// The text reader that works in large blocks gives the lines that a read of
// one 2047-byte piece at a time through a text-mode stream gives, whatever
// falls on the edges of its blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "ByteString.h"
#include "TempDir.h"
#include "books/TextLineReader.h"
#include "index/ExStringList.h"
#include "books/Windows1252Text.h"
#include "platform/TextFile.h"
#include "platform/Utf8Text.h"
#include "text/CharClass.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

constexpr std::size_t kPiece = 2047;

// The lines of a reading one piece at a time: a piece ends after a LF or
// at 2047 bytes (fewer by what the UTF-8 conversion holds back), is
// converted, loses its LF, ends at its first zero byte, and goes on in the
// next line when the conversion made it longer than 2047 bytes.
std::vector<std::string> ReadPieceByPiece(const std::string& path, TextEncoding encoding)
{
    std::vector<std::string> lines;
    const auto add = [&](std::string piece) {
        if (piece.empty())
            return;
        if (piece.back() == '\n')
            piece.pop_back();
        piece.resize(std::strlen(piece.c_str()));
        std::string_view rest = piece;
        while (rest.size() > kPiece) {
            std::size_t cut = 0;
            while (cut + (IsLeadByte(static_cast<unsigned char>(rest[cut])) ? 2 : 1) <= kPiece)
                cut += IsLeadByte(static_cast<unsigned char>(rest[cut])) ? 2 : 1;
            lines.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
        }
        lines.emplace_back(rest);
    };
    CTextFile file;
    EXPECT_TRUE(file.Open(path));
    CUtf8ToCp932 fromUtf8;
    std::string chunk;
    for (;;) {
        const std::size_t asked = kPiece - (encoding == TextEncoding::Utf8 ? fromUtf8.Pending() : 0);
        if (!file.ReadString(chunk, asked))
            break;
        if (encoding == TextEncoding::Utf8)
            add(fromUtf8.Convert(chunk, chunk.back() != '\n' && chunk.size() < asked));
        else if (encoding == TextEncoding::Windows1252)
            add(Windows1252ToCp932(chunk));
        else
            add(chunk);
    }
    if (encoding == TextEncoding::Utf8)
        add(fromUtf8.Convert({}, true));  // what was held for a piece that never came
    return lines;
}

std::vector<std::string> ReadInBlocks(const std::string& path, TextEncoding encoding, TextReadOutcome* outcome = nullptr,
                                      std::size_t blockBytes = CTextLineReader::kBlockBytes, bool inPlace = true)
{
    CTextLineReader reader(blockBytes, inPlace ? 0 : CTextLineReader::kNeverInPlace);
    EXPECT_TRUE(reader.Open(path));
    CExStringList list;
    const TextReadOutcome read = reader.ReadLines(encoding, list);
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.encoding, encoding);
    if (outcome)
        *outcome = read;
    return {list.begin(), list.end()};
}

// A line of `length` bytes of short words, all of one kind of character.
std::string Words(std::size_t length, std::string_view word)
{
    std::string line;
    while (line.size() < length)
        line.append(word);
    line.resize(length);
    return line;
}

TEST(TextLineReader, GivesTheLinesOfAReadingPieceByPiece)
{
    // Lines of every length around the piece limit, with CR LF, a lone CR,
    // zero bytes, double-byte characters cut by the limit, accents of
    // UTF-8 and Windows-1252 that change the length, and no LF at the end.
    std::string small;
    for (std::size_t length : {0u, 1u, 2045u, 2046u, 2047u, 2048u, 4093u, 4094u, 4095u, 6000u}) {
        small += Words(length, "ab ") + "\n";
        small += Words(length, "cd ") + "\r\n";
    }
    small += "one\r\rtwo\r\n\r\n\rthree\0four\nfive\r";
    small += Words(2046, "x\x82\xA0") + "\n" + Words(5000, "\x89\x70") + "\n";
    small += Words(3000, "caf\xC3\xA9 ") + "\n" + Words(3000, "e\xCC\x81") + "\n" + Words(2100, "\xE2\x80\xA6") + "\n";
    small += Words(2047, "\x85\x93x\x94") + "\n" + std::string("tail\0 after zero", 16);

    // Groups of lines, blank lines between paragraphs in both line ends,
    // zero bytes and long lines among them.
    std::string many;
    for (std::size_t i = 0; i < 5000; ++i) {
        many += Words(i % 61, "ef ") + (i % 3 ? "\r\n" : "\n") + (i % 7 == 0 ? "\r\n\r\n" : "") + (i % 11 == 0 ? "\n\n" : "");
        if (i % 997 == 0)
            many += std::string("zero\0 cut", 10) + "\n" + Words(4100, "gh ") + "\r\n";
    }

    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"lines of every kind", small},
        {"nothing", ""},
        {"a lone CR", "\r"},
        {"a byte-order mark and a short line", "\xEF\xBB\xBF" "a"},
        {"CR LF pairs only", "\r\n\r\n\r\r\n"},
        {"many lines and blank lines", many},
    };
    // Blocks of every size from one byte, so that a block edge falls between
    // CR and LF, inside a long line, right after a line end and inside a
    // character; and the reader's own.
    const std::size_t blocks[] = {1, 2, 3, 1000, 2047, 4096, 65536, CTextLineReader::kBlockBytes};
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.Write("text.txt", c.content);
        for (const TextEncoding encoding : {TextEncoding::Cp932, TextEncoding::Utf8, TextEncoding::Windows1252}) {
            const std::vector<std::string> expected = ReadPieceByPiece(path, encoding);
            // Read in blocks of each size, and once in place (the mapped code
            // page 932 text).
            for (const std::size_t block : blocks) {
              for (const bool inPlace : {false, true}) {
                if (inPlace && block != CTextLineReader::kBlockBytes)
                    continue;
                SCOPED_TRACE(std::string(c.name) + ", encoding " + std::to_string(static_cast<int>(encoding)) +
                             ", blocks of " + std::to_string(block) + (inPlace ? ", in place" : ""));
                const std::vector<std::string> lines = ReadInBlocks(path, encoding, nullptr, block, inPlace);
                ASSERT_EQ(lines.size(), expected.size());
                for (std::size_t i = 0; i < lines.size(); ++i)
                    ASSERT_TRUE(BytesEqual(expected[i], lines[i])) << "line " << i;
              }
            }
        }
    }
}

// A combining accent parted from its letter by the piece limit of a long
// UTF-8 line still composes with it: the pieces read as the whole line does.
TEST(TextLineReader, AccentsPartedFromTheirLettersByThePieceLimitCompose)
{
    TempDir dir;
    for (std::size_t before = 2040; before <= 2050; ++before) {
        SCOPED_TRACE(before);
        const std::string line = std::string(before, 'a') + "e\xCC\x81 \xE3\x81\x8B\xE3\x82\x99" + std::string(3000, 'z');
        TextReadOutcome read;
        const std::vector<std::string> lines = ReadInBlocks(dir.Write("accent.txt", line + "\n"), TextEncoding::Utf8, &read);
        std::string joined;
        for (const std::string& piece : lines) {
            EXPECT_LE(piece.size(), kPiece);
            joined += piece;
        }
        EXPECT_BYTES_EQ(Utf8TextToCp932(line), joined);
        EXPECT_EQ(read.replaced, 0u);
    }
}

}  // namespace

// A huge text read in place whose file is cut while it is shown: its lines
// read as zero bytes from the cut on, and nothing kills the reader. A book
// (below the size read in place) is a copy and stays as it was read.
TEST(TextLineReader, TextCutWhileShownReadsAsZeros)
{
    TempDir dir;
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + " of a text that is cut while it is shown\r\n";
    {
        const std::string path = dir.Write("book.txt", text);
        CTextLineReader reader;
        ASSERT_TRUE(reader.Open(path));
        CExStringList lines;
        ASSERT_FALSE(reader.ReadLines(TextEncoding::Automatic, lines).error);
        ASSERT_EQ(::truncate(path.c_str(), 0), 0);
        EXPECT_EQ(lines.GetAt(19999), "line 19999 of a text that is cut while it is shown");
    }
    const std::string path = dir.Write("text.txt", text);
    CTextLineReader reader(CTextLineReader::kBlockBytes, text.size());  // as a text that large would be
    ASSERT_TRUE(reader.Open(path));
    CExStringList lines;
    ASSERT_FALSE(reader.ReadLines(TextEncoding::Cp932, lines).error);
    ASSERT_EQ(lines.GetCount(), 20000u);
    EXPECT_EQ(lines.GetAt(19999), "line 19999 of a text that is cut while it is shown");
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
    std::size_t zeros = 0;
    for (std::string_view line : lines)
        zeros += static_cast<std::size_t>(std::count(line.begin(), line.end(), '\0'));
    EXPECT_GT(zeros, text.size() / 2);
    EXPECT_EQ(lines.GetAt(0), "line 0 of a text that is cut while it is shown");  // before the cut, as it was

    // A UTF-8 text whose lines are made when first read: made from zeros
    // past the cut, as many lines as before.
    const std::string utf8 = "\xe2\x80\x9cquoted\xe2\x80\x9d\n" + text;
    const std::string utf8Path = dir.Write("utf8.txt", utf8);
    CTextLineReader later(CTextLineReader::kBlockBytes, 0);
    ASSERT_TRUE(later.Open(utf8Path));
    CExStringList made;
    ASSERT_EQ(later.ReadLines(TextEncoding::Automatic, made).encoding, TextEncoding::Utf8);
    ASSERT_EQ(made.GetCount(), 20001u);
    ASSERT_EQ(::truncate(utf8Path.c_str(), 4096), 0);
    EXPECT_EQ(made.GetAt(1), "line 0 of a text that is cut while it is shown");
    std::size_t empty = 0;
    for (std::string_view line : made)
        empty += line.empty() ? 1 : 0;
    EXPECT_GT(empty, 19000u);
    EXPECT_EQ(made.GetCount(), 20001u);
}

// A text told apart in the same pass that cuts its lines reads as the text
// judged first and then read: the same encoding and the same lines, for
// texts that settle early, late (the telling byte beyond the first blocks)
// or never (ASCII alone).
TEST(TextLineReader, EncodingToldInPlaceAsFromTheFile)
{
    const std::string english = Words(200000, "plain english words\r\n");
    const struct {
        const char* name;
        std::string content;
        TextEncoding encoding;
    } cases[] = {
        {"ASCII", english, TextEncoding::Cp932},
        {"code page 932", english + "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\r\n" + english,
         TextEncoding::Cp932},
        {"UTF-8 late", english + "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e caf\xc3\xa9\n", TextEncoding::Utf8},
        {"Windows-1252", "caf\xe9 na\xefve \x93quoted\x94\n" + english, TextEncoding::Windows1252},
        {"short", "a\r\nb", TextEncoding::Cp932},
        // Found UTF-8 in the first block, the rest read as UTF-8 while it is
        // checked: well formed to the end, cut off in the last character,
        // or with a stray byte late that sends the text back to the judge
        // (still UTF-8 among many characters, code page 932 among few).
        {"UTF-8 early", "\xe2\x80\x9cquoted\xe2\x80\x9d don\xe2\x80\x99t\r\n" + english, TextEncoding::Utf8},
        {"UTF-8 cut at the end", "\xe2\x80\x9cq\xe2\x80\x9d\n" + english + "\xe2\x80", TextEncoding::Utf8},
        {"UTF-8 with a late stray byte", Words(4000, "it\xe2\x80\x99s ") + "\n" + english + "\x80\n", TextEncoding::Utf8},
        {"UTF-8 early, code page 932 late", "\xe2\x80\x9cq\xe2\x80\x9d\n" + english + "\x93\xfa\x96\x7b\r\n" + english,
         TextEncoding::Cp932},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("text.txt", c.content);
        CExStringList a;
        CTextLineReader byBlocks(CTextLineReader::kBlockBytes, CTextLineReader::kNeverInPlace);
        ASSERT_TRUE(byBlocks.Open(path));
        const TextReadOutcome fromFile = byBlocks.ReadLines(TextEncoding::Automatic, a);
        EXPECT_EQ(fromFile.encoding, c.encoding);
        // Mapped, and read on in blocks of several sizes once found UTF-8.
        for (const std::size_t block : {std::size_t{5}, std::size_t{65536}, CTextLineReader::kBlockBytes}) {
            SCOPED_TRACE("blocks of " + std::to_string(block));
            CExStringList b;
            CTextLineReader mapped(block, 0);
            ASSERT_TRUE(mapped.Open(path));
            const TextReadOutcome inPlace = mapped.ReadLines(TextEncoding::Automatic, b);
            EXPECT_FALSE(inPlace.error);
            EXPECT_EQ(inPlace.encoding, c.encoding);
            EXPECT_EQ(inPlace.replaced, fromFile.replaced);
            ASSERT_EQ(a.GetCount(), b.GetCount());
            for (std::size_t i = 0; i < a.GetCount(); ++i)
                ASSERT_TRUE(BytesEqual(std::string(a.GetAt(i)), std::string(b.GetAt(i)))) << "line " << i;
        }
    }
}

// A UTF-8 text found out early keeps its lines as their places in the text
// and makes them when first read, a group of lines at a time: in any order,
// from two threads at once, they are the lines a reading at once gives,
// with what carries across a line end (a byte-order mark at the start only,
// a combining accent or a voicing mark after a line feed, a character cut
// off by one) and long lines, zero bytes and CRs among them.
TEST(TextLineReader, LinesMadeWhenFirstReadAsReadAtOnce)
{
    std::string text = "\xef\xbb\xbf\xe2\x80\x9c" "first\xe2\x80\x9d line\r\n";
    for (int i = 0; i < 3000; ++i) {
        text += "line " + std::to_string(i) + " caf\xc3\xa9 don\xe2\x80\x99t\r\n";
        // Lines that begin with what the line before could change, often
        // enough that groups of lines begin with them.
        text += "e\n\xcc\x81x \xe3\x81\x8b\n\xe3\x82\x99 \xe3\x81\n\xef\xbb\xbfmark\n\n";
        if (i % 1001 == 0)
            text += Words(5000, "long \xe2\x80\x94 ") + "\r\n";
        if (i % 501 == 0)
            text += std::string("zero\0byte\rcr\n", 14);
    }
    text += "last, without a line feed \xe2\x80\x9c";
    TempDir dir;
    const std::string path = dir.Write("book.txt", text);
    CExStringList a;
    CTextLineReader atOnce(CTextLineReader::kBlockBytes, CTextLineReader::kNeverInPlace);
    ASSERT_TRUE(atOnce.Open(path));
    const TextReadOutcome whole = atOnce.ReadLines(TextEncoding::Automatic, a);
    ASSERT_EQ(whole.encoding, TextEncoding::Utf8);
    for (const std::size_t block : {std::size_t{7}, CTextLineReader::kBlockBytes}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        CExStringList b;
        CTextLineReader later(block, 0);
        ASSERT_TRUE(later.Open(path));
        const TextReadOutcome read = later.ReadLines(TextEncoding::Automatic, b);
        EXPECT_EQ(read.encoding, TextEncoding::Utf8);
        EXPECT_EQ(read.replaced, whole.replaced);
        ASSERT_EQ(b.GetCount(), a.GetCount());
        EXPECT_EQ(b.ComputeMaxLength(), a.ComputeMaxLength());  // known before any line is made
        std::vector<std::string> seen[2];
        std::thread other([&] {
            for (std::size_t i = b.GetCount(); i-- > 0;)
                seen[1].emplace_back(b.GetAt(i));
            std::reverse(seen[1].begin(), seen[1].end());
        });
        for (std::size_t i = 0; i < b.GetCount(); ++i)
            seen[0].emplace_back(b.GetAt(i));
        other.join();
        for (const std::vector<std::string>& lines : seen) {
            ASSERT_EQ(lines.size(), a.GetCount());
            for (std::size_t i = 0; i < lines.size(); ++i)
                ASSERT_TRUE(BytesEqual(std::string(a.GetAt(i)), lines[i])) << "line " << i;
        }
        // Lines added after them follow them.
        b.AddTail("added");
        EXPECT_EQ(b.GetAt(b.GetCount() - 1), "added");
        EXPECT_EQ(b.GetAt(b.GetCount() - 2), a.GetAt(a.GetCount() - 1));
    }
}
