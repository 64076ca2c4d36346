#pragma once
// The encodings a text file can be read in.

namespace tabrel {

/// How the bytes of a text file are read. Automatic asks the reader to
/// tell from the bytes; the others are what a text was, or is to be, read as.
enum class TextEncoding {
    Automatic,
    Cp932,
    Utf8,
    Windows1252,
};

}  // namespace tabrel
