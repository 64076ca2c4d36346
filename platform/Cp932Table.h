#pragma once
// Code page 932 to UTF-8 through a table made once from iconv's own answers:
// for a process that converts many short lines, such as a look-up printing
// its results, one table look-up a character instead of an iconv call a line.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tabrel {

/// Gives what Cp932ToUtf8 gives, byte for byte (U+FFFD for an invalid byte or
/// pair, a lead byte cut off at the end included). The single bytes are
/// looked up the first time a byte above 0x7F is met, and the pairs of a lead
/// byte the first time that lead byte is, so ASCII text never opens iconv.
class CCp932ToUtf8Table {
public:
    CCp932ToUtf8Table();
    ~CCp932ToUtf8Table();
    CCp932ToUtf8Table(const CCp932ToUtf8Table&) = delete;
    CCp932ToUtf8Table& operator=(const CCp932ToUtf8Table&) = delete;

    /// Appends the UTF-8 of `cp932` to `out`.
    void Append(std::string_view cp932, std::string& out);
    std::string Convert(std::string_view cp932)
    {
        std::string out;
        Append(cp932, out);
        return out;
    }

private:
    /// A character's UTF-8, at most 4 bytes; size 0 when iconv refused it.
    struct Code {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
    };
    using Row = std::array<Code, 256>;

    void MakeSingles();
    const Row& RowOf(unsigned char lead);
    void* Descriptor();

    std::unique_ptr<Row> m_single;  // made on the first byte above 0x7F
    std::array<std::unique_ptr<Row>, 256> m_pairs;  // indexed by lead byte
    void* m_cd = nullptr;  // iconv_t, opened with the first table made
};

}  // namespace tabrel
