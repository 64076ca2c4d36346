#include "platform/Cp932Table.h"

#include <cstdint>

namespace tabrel {
namespace {

#include "platform/Cp932ToUtf8Data.inc"

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The packed UTF-8 of the pair `lead`, `trail`; 0 when `lead` is no lead byte
// or the pair no character.
std::uint32_t PairUtf8(unsigned char lead, unsigned char trail)
{
    if (lead >= 0x81 && lead <= 0x9F)
        return kPairUtf8[lead - 0x81][trail];
    if (lead >= 0xE0 && lead <= 0xFC)
        return kPairUtf8[lead - 0xE0 + 0x1F][trail];
    return 0;
}

void AppendPacked(std::uint32_t packed, std::string& out)
{
    do {
        out += static_cast<char>(packed & 0xFF);
        packed >>= 8;
    } while (packed != 0);
}

}  // namespace

void CCp932ToUtf8Table::Append(std::string_view cp932, std::string& out) const
{
    const auto* in = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    out.reserve(out.size() + n + n / 2);
    std::size_t i = 0;
    while (i < n) {
        // ASCII stands as it is in both.
        std::size_t j = i;
        while (j < n && in[j] < 0x80)
            ++j;
        out.append(cp932.data() + i, j - i);
        i = j;
        while (i < n && in[i] >= 0x80) {
            std::uint32_t code = kSingleUtf8[in[i]];
            std::size_t used = 1;
            if (code == 0 && i + 1 < n) {
                code = PairUtf8(in[i], in[i + 1]);
                used = 2;
            }
            if (code == 0) {
                out += kReplacement;  // only this byte goes: the next may begin a character
                used = 1;
            } else {
                AppendPacked(code, out);
            }
            i += used;
        }
    }
}

}  // namespace tabrel
