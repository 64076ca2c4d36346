#pragma once
// Unsigned integers stored least significant byte first, as the index and
// key-cache files hold them.

#include <cstddef>
#include <string>
#include <type_traits>

namespace tabrel {

/// The integer whose sizeof(T) bytes start at `bytes`.
template <typename T>
constexpr T LoadLittleEndian(const unsigned char* bytes)
{
    static_assert(std::is_unsigned_v<T>);
    T v = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        v = static_cast<T>((v << 8) | bytes[i]);
    return v;
}

/// Appends the sizeof(T) bytes of `v` to `out`.
template <typename T>
void AppendLittleEndian(std::string& out, T v)
{
    static_assert(std::is_unsigned_v<T>);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace tabrel
