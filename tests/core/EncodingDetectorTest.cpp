/*
 * Checks that the detector names UTF-8, code page 932 or Windows-1252 for sample texts, and gives
 * the same evidence whether the bytes are fed whole or split in two pieces, or read from a file.
 * It also checks that the detector settles early only where later bytes cannot change its verdict.
 * Detect feeds both pieces, then calls Finish, before anything reads the verdict. A last test
 * checks that Windows-1252 conversion to code page 932 gives the same bytes however its input is
 * cut.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteString.h"
#include "TempDir.h"
#include "books/EncodingDetector.h"
#include "books/Windows1252Text.h"
#include "platform/Cp932.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// Returns names so that EXPECT_STREQ prints a readable verdict on failure; a value outside the
// enum prints "?".
const char* Name(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Automatic:
        return "Automatic";
    case TextEncoding::Cp932:
        return "Cp932";
    case TextEncoding::Utf8:
        return "Utf8";
    case TextEncoding::Windows1252:
        return "Windows1252";
    }
    return "?";
}

// A split equal to the size feeds everything first and an empty piece second. Finish is called
// only after both pieces are fed.
CEncodingDetector Detect(std::string_view bytes, std::size_t split)
{
    CEncodingDetector detector;
    detector.Feed(bytes.substr(0, split));
    detector.Feed(bytes.substr(split));
    detector.Finish();
    return detector;
}

// `line` again and again, to about `bytes` bytes.
std::string Repeat(const std::string& line, std::size_t bytes)
{
    std::string out;
    // The result can overshoot `bytes` by up to one copy of `line`.
    while (out.size() < bytes)
        out += line;
    return out;
}

TEST(EncodingDetector, TellsEachKindOfText)
{
    const std::string japanese = Utf8ToCp932("これは日本語の本です。辞書を引きながら読みます。\r\n");
    // About 90 KB of UTF-8, so that one invalid byte near the end is outweighed and the text still
    // counts as UTF-8.
    const std::string longUtf8 =
        Repeat("\xE2\x80\x9CHi,\xE2\x80\x9D she said\xE2\x80\x94it\xE2\x80\x99s late.\n", 90 * 1024);

    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding expected;
    } cases[] = {
        // UTF-8.
        {"byte-order mark, ASCII after it", "\xEF\xBB\xBF" "Alice\r\n", TextEncoding::Utf8},
        {"byte-order mark before what reads as katakana", "\xEF\xBB\xBF\xC3\xBD\xC3\xA1", TextEncoding::Utf8},
        {"curly quotes and an em dash",
         "\xE2\x80\x9CWell,\xE2\x80\x9D said Alice\xE2\x80\x94" "it wouldn\xE2\x80\x99t do.\n", TextEncoding::Utf8},
        {"one apostrophe, valid code page 932 too", "wouldn\xE2\x80\x99t", TextEncoding::Utf8},
        {"accented letters inside words", "caf\xC3\xA9 na\xC3\xAFve Zo\xC3\xAB\n", TextEncoding::Utf8},
        {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x9C\xAC\n", TextEncoding::Utf8},
        {"one invalid byte after 90 KB of UTF-8", longUtf8 + "caf\xE9\n", TextEncoding::Utf8},
        // Code page 932, and ASCII, which is read as it is.
        {"plain ASCII", "Alice was beginning to get very tired.\r\n", TextEncoding::Cp932},
        {"empty", "", TextEncoding::Cp932},
        {"kanji and hiragana", japanese, TextEncoding::Cp932},
        {"kanji and hiragana, long", Repeat(japanese, 64 * 1024), TextEncoding::Cp932},
        {"kanji and hiragana in English", "The word " + Utf8ToCp932("本（ほん）") + " means book.\n",
         TextEncoding::Cp932},
        {"half-width katakana C3 BD C3 A1, well-formed UTF-8 by chance", "\xC3\xBD\xC3\xA1", TextEncoding::Cp932},
        {"half-width katakana words, well-formed UTF-8 by chance", Utf8ToCp932("ﾏｲﾅｰ ﾔｷﾆｸ ﾅｰ\r\n"),
         TextEncoding::Cp932},
        {"half-width katakana, longer", Utf8ToCp932("ﾃｽﾄ ﾃﾞｰﾀ ｦ ﾖﾐｺﾑ｡ ｶﾀｶﾅ ﾉ ﾌﾞﾝｼｮｳ\r\n"), TextEncoding::Cp932},
        {"kanji and hiragana with one invalid sequence", japanese + "\x81\r\n" + japanese, TextEncoding::Cp932},
        // A text cut short in its last character is still UTF-8; the cut bytes become "?".
        {"a UTF-8 character cut off at the end", "\xE2\x80\x9CHi\xE2\x80", TextEncoding::Utf8},
        {"ASCII with one byte Windows-1252 leaves undefined", "Alice\x81 was here.\n", TextEncoding::Cp932},
        // Windows-1252.
        {"smart quotes and apostrophes", "\x93Whenever you feel like criticizing anyone,\x94 he told me, \x93"
                                         "I\x92ve been turning over in my mind.\x94\r\n",
         TextEncoding::Windows1252},
        {"one apostrophe", "I\x92m here.\r\n", TextEncoding::Windows1252},
        {"accented letters, a dash, an ellipsis", "caf\xE9 \x97 na\xEFve\x85 \xC0 la carte\n",
         TextEncoding::Windows1252},
        {"mostly ASCII, long", Repeat("\x93Hi,\x94 she said. \x93I\x92m late.\x94\r\n", 200 * 1024),
         TextEncoding::Windows1252},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const CEncodingDetector whole = Detect(c.bytes, c.bytes.size());
        EXPECT_STREQ(Name(whole.Verdict()), Name(c.expected)) << c.name;
        // In two pieces: a character may straddle them, and nothing changes.
        const std::size_t step = c.bytes.size() <= 64 ? 1 : c.bytes.size() / 7;
        for (std::size_t split = 0; split < c.bytes.size(); split += step)
            EXPECT_TRUE(Detect(c.bytes, split).Evidence() == whole.Evidence()) << c.name << ", split at " << split;
        EXPECT_STREQ(Name(DetectTextFileEncoding(dir.Write("t.txt", c.bytes))), Name(c.expected)) << c.name;
    }
    // A file that cannot be read falls back to Cp932, the same as empty input.
    EXPECT_EQ(DetectTextFileEncoding(dir.File("none.txt")), TextEncoding::Cp932);
}

// After 8 MiB a text with other bytes than ASCII that reads as code page
// 932 or Windows-1252 is settled; one that is ASCII or UTF-8 so far is not.
TEST(EncodingDetector, SettlesOnlyWhatLaterBytesCannotChange)
{
    const std::string japanese = Utf8ToCp932("これは日本語の本です。\n");
    struct Case {
        const char* name;
        std::string line;
        bool settles;
    } cases[] = {
        {"code page 932", japanese, true},
        {"Windows-1252", "\x93Hi,\x94 she said. \x93I\x92m late.\x94\r\n", true},
        {"ASCII", "plain text\n", false},
        {"UTF-8", "\xE2\x80\x9CHi\xE2\x80\x9D\n", false},
    };
    for (const Case& c : cases) {
        // Repeat overshoots slightly, so each block is just over 1 MiB. Seven blocks stay under 8
        // MiB, and nine pass it.
        const std::string block = Repeat(c.line, 1024 * 1024);
        CEncodingDetector detector;
        for (int i = 0; i < 7; ++i)
            detector.Feed(block);
        EXPECT_FALSE(detector.Settled()) << c.name;
        detector.Feed(block);
        detector.Feed(block);
        // Only the code page 932 and Windows-1252 texts settle; ASCII or UTF-8 seen so far could
        // still turn out otherwise.
        EXPECT_EQ(detector.Settled(), c.settles) << c.name;
    }
}

TEST(Windows1252Text, ConvertsLikeAUtf8Text)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string cp932;
    } cases[] = {
        {"ASCII unchanged", "Alice\t~\\\r\n", "Alice\t~\\\r\n"},
        {"curly quotes and apostrophes become ASCII", "\x93I\x92ve\x94 \x91no\x92", "\"I've\" 'no'"},
        {"low and angle quotes", "\x84" "a\x82 \x8B" "b\x9B", "\"a' <b>"},
        {"em dash and ellipsis keep their code page 932 forms", "so\x97then\x85", "so\x81\x5Cthen\x81\x63"},
        {"en dash, bullet", "1914\x96" "18 \x95", "1914-18 \x81\x45"},
        {"accented letters to base letters", "caf\xE9 na\xEFve \xC0 \xDF \x8A\x9E\x9F", "cafe naive A ss SzY"},
        {"letters written with two", "\x8C\x9C\xC6", "OEoeAE"},
        {"no-break space, soft hyphen", "a\xA0" "co\xADop", "a coop"},
        {"undefined bytes", "\x81\x8D\x8F\x90\x9D", "?????"},
        {"signs code page 932 lacks", "\x80\x99", "??"},
    };
    for (const Case& c : cases) {
        EXPECT_BYTES_EQ(c.cp932, Windows1252ToCp932(c.bytes)) << c.name;
        // A byte stands alone: cut anywhere, the pieces give the same.
        for (std::size_t split = 0; split <= c.bytes.size(); ++split)
            EXPECT_BYTES_EQ(c.cp932, Windows1252ToCp932(std::string_view(c.bytes).substr(0, split)) +
                                         Windows1252ToCp932(std::string_view(c.bytes).substr(split)))
                << c.name << ", split at " << split;
    }
}

}  // namespace
