#include <gtest/gtest.h>

#include <cstdio>

#include <string>

#include "platform/Cp932.h"
#include "platform/Cp932Table.h"

using namespace tabrel;

namespace {

std::string Hex(const std::string& s)
{
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

}  // namespace

// Every single byte and every pair, each alone and followed by ASCII, gives
// what the iconv conversion gives: characters, U+FFFD for what is refused,
// and the byte after a refused lead byte read again.
TEST(Cp932Table, EveryByteAndPairAsIconvConvertsIt)
{
    CCp932ToUtf8Table table;
    for (unsigned a = 0; a < 256; ++a) {
        const std::string single(1, static_cast<char>(a));
        ASSERT_EQ(table.Convert(single), Cp932ToUtf8(single)) << Hex(single);
        for (unsigned b = 0; b < 256; ++b) {
            const std::string pair = single + static_cast<char>(b) + "a";
            ASSERT_EQ(table.Convert(pair), Cp932ToUtf8(pair)) << Hex(pair);
        }
    }
}

TEST(Cp932Table, MixedText)
{
    struct Case {
        const char* name;
        std::string cp932;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII with backslash and tilde", "a\\b~c\r\n", "a\\b~c\r\n"},
        {"double-byte between ASCII", "take \x8E\xE6\x82\xE9 off", "take \xE5\x8F\x96\xE3\x82\x8B off"},
        {"half-width katakana", "\xB1\xB2", "\xEF\xBD\xB1\xEF\xBD\xB2"},
        {"lead byte cut off at the end", "ab\x82", "ab\xEF\xBF\xBD"},
        {"refused pair keeps the ASCII after it", "\x82\x20x", "\xEF\xBF\xBD x"},
        {"ESC kept", "\x1bword\x1b", "\x1bword\x1b"},
        {"empty", "", ""},
    };
    CCp932ToUtf8Table table;
    for (const Case& c : cases) {
        EXPECT_EQ(table.Convert(c.cp932), c.utf8) << c.name;
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.name;
    }
    std::string out = "x";
    table.Append("\x82\xA0", out);
    EXPECT_EQ(out, "x\xE3\x81\x82");  // appends
}
