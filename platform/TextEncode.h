#pragma once
// Writing code page 932 text back in the encoding a text was read in.

#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace tabrel {

/// The bytes of the code page 932 text `cp932` in `encoding`: Cp932 (and
/// Automatic) as they are; Utf8 converted to UTF-8 (Cp932ToUtf8, so an
/// invalid byte becomes U+FFFD); Windows1252 converted to Windows-1252, with
/// "?" for each character that Windows-1252 lacks.
std::string EncodeCp932Text(std::string_view cp932, TextEncoding encoding);

}  // namespace tabrel
