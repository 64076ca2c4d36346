/*
 * Checks the text search against tables of cases. FindInLine gives the byte offset of a needle in
 * one line, or npos. FindNext walks a CExStringList from a line and byte and returns the match
 * with its byte span, and whether it was found only by going back to the top. Matches begin and
 * end only on code page 932 character boundaries, and only ASCII letters fold case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ByteString.h"
#include "document/TextFind.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// The value FindInLine gives when there is no match.
constexpr std::size_t npos = std::string_view::npos;

TEST(TextFind, FindsInALineOnCharacterBoundariesIgnoringAsciiCase)
{
    struct Case {
        const char* what;
        std::string line;
        std::string needle;
        std::size_t from;
        // A byte offset, not a character count: in "x\x82\xA0\x82\xA2" the second double-byte
        // character matches at byte 3.
        std::size_t found;
    } cases[] = {
        {"ASCII case ignored", "The cat sat", "tHE", 0, 0},
        {"either way", "the CAT", "cat", 0, 4},
        {"from a byte on", "cat cat", "cat", 1, 4},
        {"from the match itself", "cat cat", "cat", 4, 4},
        {"at the line end", "a cat", "CAT", 0, 2},
        {"longer than the line", "ca", "cat", 0, npos},
        {"empty needle", "cat", "", 0, npos},
        {"empty line", "", "a", 0, npos},
        {"only letters fold", "`a", "@A", 0, npos},
        {"half-width katakana are not letters", "\xB1\xB2", "\xB2", 0, 1},
        // Second bytes are no characters: 0x41 here is the second byte of a double-byte character.
        {"no match on a second byte", "\x83\x41", "A", 0, npos},
        {"nor folded", "\x83\x41", "a", 0, npos},
        {"the letter after it", "\x83\x41" "A", "a", 0, 2},
        {"double-byte characters exactly", "\x83\x41", "\x83\x61", 0, npos},
        {"a double-byte character", "x\x82\xA0\x82\xA2", "\x82\xA2", 0, 3},
        {"not across two of them", "\x82\xA0\x82\xA2", "\xA0\x82", 0, npos},
        {"nor ending inside one", "x\x82\xA0", "x\x82", 0, npos},
        {"a lead byte ending the line is a byte of its own", "x\x82", "X\x82", 0, 0},
    };
    // A lead byte with no byte after it counts as one character, so "X\x82" still matches "x\x82"
    // at 0.
    for (const Case& c : cases)
        EXPECT_EQ(FindInLine(c.line, c.needle, c.from), c.found) << c.what;
}

TEST(TextFind, FindsTheNextOccurrenceAndWrapsToTheTop)
{
    CExStringList lines;
    for (const char* line : {"Alice was", "beginning to get", "very tired of ALICE", "", "alice"})
        lines.AddTail(line);
    CExStringList single;
    single.AddTail("one cat here");
    // An empty list gives no match and is never reported as wrapped.
    const CExStringList empty;

    struct Case {
        const char* what;
        const CExStringList* lines;
        std::string needle;
        // A fromLine past the last line (10 of 5) starts again from the top and counts as wrapped.
        std::size_t fromLine, fromByte;
        // Line, first byte, and byte past the end: ALICE in "very tired of ALICE" is {2, 14, 19}.
        std::optional<TextMatch> match;
        // True when the match lies before the start point, as with CAT found again at {0, 4, 7}
        // from byte 7 of its only line.
        bool wrapped;
    } cases[] = {
        {"from the top", &lines, "alice", 0, 0, TextMatch{0, 0, 5}, false},
        {"after the first", &lines, "alice", 0, 5, TextMatch{2, 14, 19}, false},
        {"at a line end, then the next line", &lines, "alice", 2, 19, TextMatch{4, 0, 5}, false},
        {"past the last one: wrapped", &lines, "alice", 4, 5, TextMatch{0, 0, 5}, true},
        {"from past the last line", &lines, "alice", 10, 0, TextMatch{0, 0, 5}, true},
        {"a text of several words", &lines, "ALICE WAS", 0, 0, TextMatch{0, 0, 9}, false},
        {"from inside a line", &lines, "get", 1, 3, TextMatch{1, 13, 16}, false},
        {"the only one, from its end", &single, "CAT", 0, 7, TextMatch{0, 4, 7}, true},
        {"nowhere", &lines, "zebra", 2, 0, std::nullopt, false},
        {"empty needle", &lines, "", 0, 0, std::nullopt, false},
        {"empty text", &empty, "alice", 0, 0, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const FindResult r = FindNext(*c.lines, c.needle, c.fromLine, c.fromByte);
        EXPECT_EQ(r.match, c.match) << c.what;
        EXPECT_EQ(r.wrapped, c.wrapped) << c.what;
    }
}

}  // namespace
