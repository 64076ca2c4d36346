/*
 * Checks how one text line is split into printed pieces, and how many pages a count of pieces
 * fills. WrapLine takes a line index, a width, an indent for continued pieces and a measuring
 * callback, and it appends PrintedLine records. Each record holds a byte range, a continued flag
 * and a highlighted flag; the flag tracks ESC markers carried across breaks. WrapLines applies the
 * same splitting to a list of lines, and PrintPageCount turns the piece count into a number of
 * pages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteString.h"
#include "document/PrintLayout.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// One unit a byte, so a double-byte character is two; the pane measures
// the bytes between ESC bytes only.
int Units(std::string_view bytes)
{
    // This fails if WrapLine ever passes a run that contains an ESC marker to the callback.
    EXPECT_EQ(bytes.find('\x1b'), std::string_view::npos) << Hex(bytes);
    return static_cast<int>(bytes.size());
}

// A printed line as a case states it: its bytes, then "+" when it is
// indented and "*" when it starts highlighted.
std::string Describe(std::string_view line, const PrintedLine& p)
{
    return std::string(line.substr(p.begin, p.end - p.begin)) + (p.continued ? "+" : "") + (p.highlighted ? "*" : "");
}

TEST(PrintLayout, WrapsLongLinesAtSpacesElseAtCharacters)
{
    struct Case {
        const char* what;
        std::string line;
        int width, indent;
        std::vector<std::string> printed;
    } cases[] = {
        {"fits", "short line", 20, 2, {"short line"}},
        {"fits exactly", "abcde", 5, 2, {"abcde"}},
        {"empty line", "", 5, 2, {""}},
        {"at spaces, indented", "the quick brown fox", 10, 2, {"the quick", "brown+", "fox+"}},
        {"a run of spaces is the break", "aaa    bbb", 5, 0, {"aaa", "bbb+"}},
        {"spaces at the end go", "abc   ", 3, 0, {"abc"}},
        {"no space: at a character", "abcdefghij", 4, 1, {"abcd", "efg+", "hij+"}},
        {"leading spaces are no break", "   abcdefgh", 5, 0, {"   ab", "cdefg+", "h+"}},
        {"never inside a double-byte character", "ab\x82\xA0\x82\xA2" "cd", 3, 0,
         {"ab", "\x82\xA0+", "\x82\xA2" "c+", "d+"}},
        {"a space after a lead byte is its second byte", "ab\x82 cd", 3, 0, {"ab", "\x82 c+", "d+"}},
        {"highlight carried over the break", "ab\x1b" "cdef\x1bgh", 3, 0, {"ab\x1b" "c", "def\x1b+*", "gh+"}},
        {"a break just after a marker", "aa\x1b bbb", 3, 0, {"aa\x1b", "bbb+*"}},
        {"no room after the indent: a character a line", "abcd", 2, 2, {"ab", "c+", "d+"}},
    };
    for (const Case& c : cases) {
        std::vector<PrintedLine> out;
        // Line index 7 is only passed through, and the loop checks that every piece carries it
        // back.
        WrapLine(c.line, 7, c.width, c.indent, Units, out);
        std::vector<std::string> printed;
        for (const PrintedLine& p : out) {
            EXPECT_EQ(p.line, 7u) << c.what;
            printed.push_back(Describe(c.line, p));
            // Nothing wider than its room unless it is one character.
            const int room = p.continued ? c.width - c.indent : c.width;
            std::string bytes = c.line.substr(p.begin, p.end - p.begin);
            std::erase(bytes, '\x1b');
            EXPECT_TRUE(static_cast<int>(bytes.size()) <= std::max(room, 2)) << c.what << ": " << Hex(bytes);
        }
        EXPECT_EQ(printed, c.printed) << c.what;
        // Nothing is lost: only spaces at the breaks are left out.
        std::string kept, whole = c.line;
        for (const PrintedLine& p : out)
            kept += c.line.substr(p.begin, p.end - p.begin);
        std::erase(whole, ' ');
        std::erase(kept, ' ');
        // The breaks drop only spaces, so once spaces are removed from both, the pieces must
        // rebuild the line byte for byte, markers included.
        EXPECT_BYTES_EQ(whole, kept);
    }
}

TEST(PrintLayout, PagesCountPrintedLines)
{
    CExStringList lines;
    for (const char* line : {"abc\r\n", "defgh\r\n", "\r\n", "ij"})
        lines.AddTail(line);
    // The last 2 bytes of each line are left out of its ranges, which drops the CR LF. "defgh"
    // then wraps to "def" plus the 2-unit room after the indent, and "ij" keeps nothing.
    const std::vector<PrintedLine> printed = WrapLines(lines, 2, 3, 1, Units);
    const std::vector<PrintedLine> expected{
        {0, 0, 3, false, false}, {1, 0, 3, false, false}, {1, 3, 5, true, false}, {2, 0, 0, false, false},
        {3, 0, 0, false, false},  // shorter than the hidden bytes: nothing drawn
    };
    EXPECT_EQ(printed, expected);

    struct Case {
        std::size_t printedLines;
        int perPage;
        int pages;
    } cases[] = {{0, 10, 1}, {1, 10, 1}, {10, 10, 1}, {11, 10, 2}, {5, 0, 5}, {printed.size(), 2, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(PrintPageCount(c.printedLines, c.perPage), c.pages) << c.printedLines << " / " << c.perPage;
}

}  // namespace
