#pragma once
// Stand-ins for characters that code page 932 lacks, for reading UTF-8
// texts: punctuation and spaces become their nearest code page 932 forms,
// accented Latin letters their base letters.

#include <optional>
#include <string_view>

namespace tabrel {

/// The code page 932 bytes that stand for `c`, a character iconv's "CP932"
/// refuses: a dash, quote, bullet or space of another kind becomes its
/// nearest code page 932 equivalent, an invisible one (zero-width space,
/// soft hyphen, byte-order mark) nothing, a Latin letter of U+00C0-U+017F
/// its base letter ("e" for "é", "ss" for "ß"). Nothing for any other
/// character: the caller writes "?". Fits Utf8ToCp932's substitute.
std::optional<std::string_view> Cp932Fallback(char32_t c);

}  // namespace tabrel
