#pragma once
// Conversion between code page 932 bytes and UTF-8, used only at the edges:
// drawing and measuring, the clipboard, dialog edits, terminal output.
// Goes through iconv's "CP932", which keeps 0x5C as the backslash; UTF-8 to
// code page 932 takes each character iconv converts from a table of its
// answers made at build time, and opens iconv only for the rest.

#include <optional>
#include <string>
#include <string_view>

namespace tabrel {

/// Code page 932 bytes to UTF-8. A byte or pair that is not a valid code page
/// 932 character, or a lead byte cut off at the end, becomes U+FFFD and the
/// conversion goes on with the next byte, so nothing after it is lost.
std::string Cp932ToUtf8(std::string_view cp932);

/// UTF-8 to code page 932 bytes. A character that code page 932 lacks, or an
/// invalid UTF-8 sequence, becomes "?" and the conversion goes on; when
/// `replaced` is given it receives how many were replaced.
std::string Utf8ToCp932(std::string_view utf8, std::size_t* replaced = nullptr);

/// What stands in for a character that code page 932 lacks: its code page
/// 932 bytes (possibly none), or nothing when "?" must do.
using Cp932Substitute = std::optional<std::string_view> (*)(char32_t);

/// As above, but a well-formed character that code page 932 lacks is first
/// offered to `substitute`; only what it refuses, and invalid sequences,
/// become "?" and count in `replaced`.
std::string Utf8ToCp932(std::string_view utf8, Cp932Substitute substitute, std::size_t* replaced = nullptr);
/// As above, into `out` (what it held replaced, its room kept: a reader
/// converting block after block writes into the same memory each time).
void Utf8ToCp932(std::string_view utf8, Cp932Substitute substitute, std::size_t* replaced, std::string& out);
/// UTF-8 to Windows-1252 bytes, for writing a text back as it was read. A
/// character Windows-1252 lacks, or an invalid sequence, becomes "?".
std::string Utf8ToWindows1252(std::string_view utf8);

}  // namespace tabrel
