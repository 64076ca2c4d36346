#pragma once
// Numbers written into names and stamps without printf: the formatted-output
// machinery of the C library is a few pages of code that a command-line
// look-up would otherwise fault in for two numbers.

#include <charconv>
#include <cstdint>
#include <string>

namespace tabrel {

/// Appends `value` in decimal.
template <typename Integer>
void AppendDecimal(std::string& out, Integer value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

/// Appends `value` as 16 lower-case hexadecimal digits, zeros in front.
inline void AppendHex16(std::string& out, std::uint64_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    char digits[16];
    for (int i = 15; i >= 0; --i, value >>= 4)
        digits[i] = kDigits[value & 15];
    out.append(digits, sizeof digits);
}

/// Appends `nanoseconds` (0 to 999,999,999) as nine decimal digits, zeros in front.
inline void AppendNineDigits(std::string& out, long nanoseconds)
{
    char digits[9];
    for (int i = 8; i >= 0; --i, nanoseconds /= 10)
        digits[i] = static_cast<char>('0' + nanoseconds % 10);
    out.append(digits, sizeof digits);
}

}  // namespace tabrel
