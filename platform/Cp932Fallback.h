#pragma once
// Stand-ins for characters that code page 932 lacks, for reading UTF-8
// texts: quotes become ASCII quotes, other punctuation and spaces their
// nearest code page 932 forms, accented Latin letters their base letters.

#include <optional>
#include <string_view>

namespace tabrel {

/// The ASCII quote that stands for `c` in a text being read: "'" for a
/// single quotation mark, apostrophe or prime of another form (‘ ’ ‚ ‛ ′ ‵
/// ʹ ʻ ʼ ʽ, and ´ written for an apostrophe), "\"" for a double one (“ ” „
/// ‟ ″ ‶ ʺ). Code page 932 has full-width forms of some of them, which a
/// fixed-pitch font draws with a gap inside a word ("wouldn’ t") so that a
/// double-click cannot pick the word. Nothing for any other character.
std::optional<char> AsciiQuote(char32_t c);

/// The code page 932 bytes that stand for `c`, a character iconv's "CP932"
/// refuses: a quote becomes its AsciiQuote; a dash, bullet or space of
/// another kind its nearest code page 932 equivalent; an invisible one
/// (zero-width space, soft hyphen, byte-order mark) nothing; a Latin letter
/// of U+00C0-U+017F its base letter ("e" for "é", "ss" for "ß"). Nothing
/// for any other character: the caller writes "?". Fits Utf8ToCp932's
/// substitute.
std::optional<std::string_view> Cp932Fallback(char32_t c);

}  // namespace tabrel
