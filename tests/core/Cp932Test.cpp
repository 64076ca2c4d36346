#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include <iconv.h>

#include "ByteString.h"
#include "platform/Cp932.h"
#include "platform/Utf8Text.h"

using namespace tabrel;

namespace {

#define REPL "\xEF\xBF\xBD"  // U+FFFD

TEST(Cp932, DecodesToUtf8AndReplacesBadBytes)
{
    struct Case {
        const char* name;
        std::string cp932;
        std::string utf8;
    } cases[] = {
        {"ascii, backslash and tilde stay", "a\\b~c", "a\\b~c"},
        {"ESC passes through", "\x1b" "take\x1b", "\x1b" "take\x1b"},
        {"hiragana", "\x82\xA0\x82\xA2", "\xE3\x81\x82\xE3\x81\x84"},               // あい
        {"kanji", "\x8E\xAB\x8F\x91", "\xE8\xBE\x9E\xE6\x9B\xB8"},                  // 辞書
        {"half-width katakana", "\xB1", "\xEF\xBD\xB1"},                            // ｱ
        {"zero byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"lead byte cut off at the end", "ab\x82", "ab" REPL},
        {"lead byte before a blank", "\x82 x", REPL " x"},
        {"stray byte then a valid pair", "\xFF\x82\xA0", REPL "\xE3\x81\x82"},
    };
    for (const Case& c : cases)
        EXPECT_BYTES_EQ(c.utf8, Cp932ToUtf8(c.cp932)) << c.name;
}

TEST(Cp932, EncodesFromUtf8AndReplacesWhatIsMissing)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;
    } cases[] = {
        {"ascii", "take off\\", "take off\\"},
        {"kana and kanji", "\xE3\x81\x82\xE8\xBE\x9E", "\x82\xA0\x8E\xAB"},        // あ辞
        {"character outside the code page", "r\xC5\x8Du", "r?u"},                  // rōu
        {"invalid utf-8 byte", "a\xC3", "a?"},
        {"truncated sequence mid-text", "a\xE3\x81z", "a??z"},
    };
    for (const Case& c : cases)
        EXPECT_BYTES_EQ(c.cp932, Utf8ToCp932(c.utf8)) << c.name;

    std::size_t replaced = 99;
    Utf8ToCp932("ok \xE3\x81\x82", &replaced);
    EXPECT_EQ(replaced, 0u);
    Utf8ToCp932("r\xC5\x8Du\xC3", &replaced);  // one missing character, one bad byte
    EXPECT_EQ(replaced, 2u);
}

TEST(Cp932, LongTextRoundTrips)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "\x89\x70\x8C\xEA English ";  // 英語, longer than the conversion buffer
    EXPECT_BYTES_EQ(text, Utf8ToCp932(Cp932ToUtf8(text)));
}

}  // namespace

namespace {

// The conversion by iconv alone, as a whole: where it refuses, the
// substitute's bytes for a well-formed character it lacks, else "?", and
// the conversion goes on after that character, or after one byte of a
// sequence that is not one (a lead byte and its continuation bytes).
std::string IconvAlone(std::string_view utf8, Cp932Substitute substitute, std::size_t& replaced)
{
    const iconv_t cd = ::iconv_open("CP932", "UTF-8");
    std::string out;
    char* src = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        char buf[4096];
        char* dst = buf;
        std::size_t room = sizeof buf;
        const std::size_t rc = ::iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        const auto lead = static_cast<unsigned char>(*src);
        std::size_t n = lead >= 0xF5 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        for (std::size_t i = 1; i < n; ++i) {
            if (i >= left || (static_cast<unsigned char>(src[i]) & 0xC0) != 0x80)
                n = 1;
        }
        const std::optional<Utf8Char> ch = DecodeUtf8At(std::string_view(src, left), 0);
        if (const auto sub = substitute && n > 1 && ch && ch->bytes == n ? substitute(ch->code) : std::nullopt) {
            out += *sub;
        } else {
            out += '?';
            ++replaced;
        }
        src += n;
        left -= n;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ::iconv_close(cd);
    return out;
}

// Every character of the Basic Multilingual Plane, with characters outside
// it, stray and cut-off bytes and ASCII among them, converted from the table
// made at build time as iconv converts each alone, whole or in pieces.
TEST(Cp932, ConvertsAsIconvDoes)
{
    std::string text;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        text += static_cast<char>(0x80 | (c & 0x3F));
        if (c % 61 == 0)
            text += " \xFF\xE3\x81 \xF0\x9F\x98\x80\xED\xA0\x80 ";
        if (c % 7 == 0)
            text += '\\';
    }
    const Cp932Substitute dashes = [](char32_t c) -> std::optional<std::string_view> {
        return c % 2 == 0 ? std::optional<std::string_view>("--") : std::nullopt;
    };
    for (const Cp932Substitute& substitute : {Cp932Substitute{}, dashes}) {
        std::size_t wholeReplaced = 0;
        const std::string whole = Utf8ToCp932(text, substitute, &wholeReplaced);
        // The same text in short pieces, cut before ASCII bytes.
        std::string pieces;
        std::size_t piecesReplaced = 0;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = std::min(text.size(), at + 4096);
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
                ++end;
            std::size_t replaced = 0;
            pieces += Utf8ToCp932(std::string_view(text).substr(at, end - at), substitute, &replaced);
            piecesReplaced += replaced;
            at = end;
        }
        std::size_t iconvReplaced = 0;
        EXPECT_BYTES_EQ(IconvAlone(text, substitute, iconvReplaced), whole);
        EXPECT_EQ(iconvReplaced, wholeReplaced);
        EXPECT_BYTES_EQ(pieces, whole);
        EXPECT_EQ(piecesReplaced, wholeReplaced);
        EXPECT_GT(wholeReplaced, 0u);
    }
}

}  // namespace
