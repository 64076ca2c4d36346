#pragma once
// Code page 932 to UTF-8 through a table of iconv's own answers, asked at
// build time: for a process that converts many short lines, such as a
// look-up printing its results, one table look-up a character instead of an
// iconv call a line, and no iconv to open.

#include <string>
#include <string_view>

namespace tabrel {

/// Gives what Cp932ToUtf8 gives, byte for byte (U+FFFD for an invalid byte or
/// pair, a lead byte cut off at the end included).
class CCp932ToUtf8Table {
public:
    /// Appends the UTF-8 of `cp932` to `out`.
    void Append(std::string_view cp932, std::string& out) const;
    std::string Convert(std::string_view cp932) const
    {
        std::string out;
        Append(cp932, out);
        return out;
    }
};

}  // namespace tabrel
