#pragma once
// Texts written in Windows-1252 (English texts saved on Windows, with curly
// quotes and dashes at 0x91-0x97), read as code page 932 bytes.

#include <string>
#include <string_view>

namespace tabrel {

/// Windows-1252 bytes as code page 932 bytes: each byte becomes its Unicode
/// character, converted as a UTF-8 text is (Utf8TextToCp932): curly quotes
/// become ASCII quotes, "…" and "—" their code page 932 forms, accented
/// letters their base letters. The five bytes Windows-1252 leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become "?". A byte stands alone, so a text
/// may be converted in pieces cut anywhere; the result may be up to twice
/// as long ("…" 0x85 is 81 63).
std::string Windows1252ToCp932(std::string_view bytes);

}  // namespace tabrel
