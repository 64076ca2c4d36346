/*
 * Tests for the UTF-8 side of text handling. CUtf8Check decides, from bytes fed to it in pieces,
 * whether a text is UTF-8 with something to convert. Utf8ToCp932 with Cp932Fallback converts and
 * counts the "?" it writes. Utf8TextToCp932 gives a text being read ASCII quotes. CUtf8ToCp932
 * converts a stream piece by piece, holding the unfinished tail of one call (Pending) for the next
 * call, and flushing it when told no more bytes will come.
 */
#include <gtest/gtest.h>

#include "ByteString.h"
#include "platform/Cp932.h"
#include "platform/Cp932Fallback.h"
#include "platform/Utf8Text.h"

using namespace tabrel;

namespace {

// The expected flags show that only a text with at least one well-formed multibyte character and
// no ill-formed byte counts; ASCII-only and empty texts give false, since there is nothing to
// convert.
TEST(Utf8Text, CheckTellsUtf8TextsFromOthers)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"curly quotes", "\xE2\x80\x9Chi\xE2\x80\x9D", true},
        {"byte-order mark alone", "\xEF\xBB\xBF", true},
        {"two-, three- and four-byte characters", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"ASCII only: nothing to convert", "plain text\n", false},
        {"empty", "", false},
        {"code page 932 kanji", "\x89\x70\x8C\xEA", false},
        {"Latin-1 letter", "caf\xE9", false},
        {"stray continuation byte", "a\x80", false},
        {"overlong two-byte form", "\xC0\xAF", false},
        {"overlong three-byte form", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"lead byte followed by ASCII", "\xC3" "a", false},
        {"cut off at the end", "ok \xE2\x80", false},
    };
    // Split runs from 0 to the size inclusive, so at the two ends one of the two feeds is empty.
    // At split 1 of "curly quotes", the first feed ends one byte into a three-byte character.
    for (const Case& c : cases) {
        // Whole, and in two pieces at every split: a character may straddle them.
        for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
            // A fresh checker for each split, so no state from another split can carry into this
            // one.
            CUtf8Check check;
            check.Feed(std::string_view(c.bytes).substr(0, split));
            check.Feed(std::string_view(c.bytes).substr(split));
            EXPECT_EQ(check.IsUtf8Text(), c.utf8) << c.name << ", split at " << split;
        }
    }
}

TEST(Utf8Text, StandInsForWhatCodePage932Lacks)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;
        std::size_t questionMarks;
    } cases[] = {
        {"quotes and em dash: iconv's own", "\xE2\x80\x98" "a\xE2\x80\x99\xE2\x80\x94", "\x81\x65" "a\x81\x66\x81\x5C", 0},
        {"en dash, non-breaking hyphen", "1914\xE2\x80\x93" "18 well\xE2\x80\x91known", "1914-18 well-known", 0},
        {"spaces", "a\xC2\xA0" "b\xE2\x80\x89" "c\xE2\x80\xAF" "d", "a b c d", 0},
        {"invisible characters vanish", "co\xC2\xADop\xE2\x80\x8B" "e\xEF\xBB\xBF", "coope", 0},
        {"guillemets, bullet", "\xC2\xAB" "x\xC2\xBB \xE2\x80\xA2", "\x81\xE1" "x\x81\xE2 \x81\x45", 0},
        {"quotes iconv lacks become ASCII", "\xE2\x80\x9E" "y\xE2\x80\x9F \xE2\x80\x9A" "z\xE2\x80\x9B it\xCA\xBCs",
         "\"y\" 'z' it's", 0},
        {"accented letters to base letters", "\xC3\x80\xC3\xA7\xC3\xB1\xC3\xBF\xC4\x8D\xC5\x82\xC5\xBE", "Acnyclz", 0},
        {"letters written with two", "\xC3\x86\xC3\x9F\xC5\x93\xC3\xBE", "AEssoeth", 0},
        {"multiplication sign stays iconv's", "2\xC3\x97" "3", "2\x81\x7E" "3", 0},
        {"anything else is a question mark", "\xE2\x82\xAC \xE2\x98\x83 \xC8\x98", "? ? ?", 3},
    };
    for (const Case& c : cases) {
        // Starting the count at 99 means a converter that never writes `replaced` fails, even
        // where 0 is expected.
        std::size_t replaced = 99;
        EXPECT_BYTES_EQ(c.cp932, Utf8ToCp932(c.utf8, Cp932Fallback, &replaced)) << c.name;
        // The count must equal the "?" that the fallback wrote, e.g. 3 for the three unmappable
        // characters of the last case.
        EXPECT_EQ(replaced, c.questionMarks) << c.name;
    }
}

// A text being read gets ASCII quotes for every quotation mark, apostrophe
// and prime, so that "wouldn't" stays one word in a fixed-pitch font; dashes
// and other punctuation keep their code page 932 forms.
TEST(Utf8Text, TextsGetAsciiQuotes)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;
    } cases[] = {
        {"curly quotes and apostrophes", "\xE2\x80\x9CWell,\xE2\x80\x9D \xE2\x80\x98she\xE2\x80\x99" "d\xE2\x80\x99 wouldn\xE2\x80\x99t",
         "\"Well,\" 'she'd' wouldn't"},
        {"low and reversed quotes", "\xE2\x80\x9E" "a\xE2\x80\x9F \xE2\x80\x9A" "b\xE2\x80\x9B", "\"a\" 'b'"},
        {"primes", "5\xE2\x80\xB2" "3\xE2\x80\xB3 \xE2\x80\xB5" "x\xE2\x80\xB6", "5'3\" 'x\""},
        {"modifier letters and an acute accent for an apostrophe",
         "it\xCA\xBCs \xCA\xBB" "a\xCA\xBD \xCA\xB9" "b\xCA\xBA don\xC2\xB4t", "it's 'a' 'b\" don't"},
        {"em dash, horizontal bar, ellipsis kept", "so\xE2\x80\x94then\xE2\x80\x95\xE2\x80\xA6", "so\x81\x5Cthen\x81\x5C\x81\x63"},
        {"angle quotes and guillemets as before", "\xE2\x80\xB9" "a\xE2\x80\xBA \xC2\xAB" "b\xC2\xBB", "<a> \x81\xE1" "b\x81\xE2"},
        {"look-alikes cut off or ill-formed: a \"?\" a byte", "\xE2\x80" "a\xE2\x80", "??a??"},
        {"full-width quotes of Japanese text kept", "\xE3\x80\x8C\xE6\x9C\xAC\xE3\x80\x8D", "\x81\x75\x96\x7B\x81\x76"},
    };
    for (const Case& c : cases)
        EXPECT_BYTES_EQ(c.cp932, Utf8TextToCp932(c.utf8)) << c.name;
}

TEST(Utf8Text, ConvertsPieceByPieceAsAWhole)
{
    const std::string text =
        "\xEF\xBB\xBF\xE2\x80\x9CSo\xE2\x80\x94na\xC3\xAFve!\xE2\x80\x9D \xE6\x97\xA5\xF0\x9F\x98\x80 end\n";
    // One conversion of the whole text is the reference that every way of cutting it must
    // reproduce.
    const std::string whole = "\"So\x81\x5Cnaive!\" \x93\xFA? end\n";
    CUtf8ToCp932 once;
    EXPECT_BYTES_EQ(whole, once.Convert(text));
    // A complete text leaves no bytes held back.
    EXPECT_EQ(once.Pending(), 0u);
    // Every pair a <= b cuts the text into three pieces, any of which may be empty, so each byte
    // boundary is tried as a cut, twice over.
    for (std::size_t a = 0; a <= text.size(); ++a) {
        for (std::size_t b = a; b <= text.size(); ++b) {
            CUtf8ToCp932 pieces;
            std::string out = pieces.Convert(text.substr(0, a));
            // A UTF-8 character has at most four bytes, so an unfinished one leaves at most three
            // bytes held after the first piece.
            EXPECT_LE(pieces.Pending(), 3u);
            out += pieces.Convert(text.substr(a, b - a));
            out += pieces.Convert(text.substr(b));
            EXPECT_BYTES_EQ(whole, out) << "pieces at " << a << " and " << b;
            // The last piece ends the text cleanly, so nothing may stay held.
            EXPECT_EQ(pieces.Pending(), 0u);
        }
    }
    // A combining mark parted from its letter or kana composes with it: the
    // text split anywhere reads as it does whole.
    for (const std::string& decomposed : {std::string("cafe\xCC\x81 e\xCC\x81"),
                                         std::string("\xE3\x81\x8B\xE3\x82\x99\xE3\x83\x8F\xE3\x82\x9A")}) {
        const std::string composed = Utf8TextToCp932(decomposed);
        // No "?" proves that each letter or kana and its mark became one character that code page
        // 932 holds, rather than two pieces.
        EXPECT_EQ(composed.find('?'), std::string::npos);
        for (std::size_t a = 0; a <= decomposed.size(); ++a) {
            CUtf8ToCp932 pieces;
            std::string out = pieces.Convert(decomposed.substr(0, a));
            // True says no more bytes follow, so whatever the converter still holds is written out
            // now.
            out += pieces.Convert(decomposed.substr(a), true);
            EXPECT_BYTES_EQ(composed, out) << "split at " << a;
            EXPECT_EQ(pieces.Pending(), 0u);
        }
    }

    // Started as after a line feed, a converter gives what it gives after
    // one: the lines of a text converted from the middle.
    for (const std::string& line : {std::string("\xEF\xBB\xBF" "b\n"), std::string("\xCC\x81" "e\n"),
                                    std::string("\xE3\x82\x99\xE3\x81\x8B\n"), std::string("\xEF\xBB")}) {
        CUtf8ToCp932 afterLineFeed;
        // The line feed converts to one byte, which substr(1) strips, leaving what a converter
        // writes for the line when it has just passed a line feed.
        const std::string expected = afterLineFeed.Convert("\n" + line).substr(1);
        CUtf8ToCp932 started;
        started.StartAfterLineFeed();
        EXPECT_BYTES_EQ(expected, started.Convert(line));
        // The cases include the start of a byte-order mark cut off, so the bytes held back must
        // match too, not just the output.
        EXPECT_EQ(started.Pending(), afterLineFeed.Pending());
    }

    // A byte-order mark is dropped only at the start.
    CUtf8ToCp932 later;
    // After this call the converter is past the start of its text.
    EXPECT_BYTES_EQ("a", later.Convert("a"));
    EXPECT_BYTES_EQ("b", later.Convert("\xEF\xBB\xBF" "b"));

    // With no more bytes to come, a character cut off is invalid, a "?" a
    // byte; so is the start of a byte-order mark.
    CUtf8ToCp932 cut;
    // The two bytes of the unfinished character are held back, not written, since a later call
    // could complete them.
    EXPECT_BYTES_EQ("it", cut.Convert("it\xE2\x80"));
    EXPECT_EQ(cut.Pending(), 2u);
    // With true and no new bytes, each of the two held bytes becomes one "?".
    EXPECT_BYTES_EQ("??", cut.Convert("", true));
    EXPECT_EQ(cut.Pending(), 0u);
    CUtf8ToCp932 mark;
    // Two bytes that could begin a byte-order mark, at the start and with no more to come, are not
    // dropped: each becomes a "?".
    EXPECT_BYTES_EQ("??", mark.Convert("\xEF\xBB", true));
}

}  // namespace
