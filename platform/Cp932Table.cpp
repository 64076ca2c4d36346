#include "platform/Cp932Table.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <iconv.h>
#include <stdexcept>
#include <string>

#include "platform/Utf8Text.h"

namespace tabrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void EncodeUtf8(char32_t c, std::array<char, 4>& bytes, std::uint8_t& size)
{
    std::string utf8;
    AppendUtf8(utf8, c);
    size = static_cast<std::uint8_t>(utf8.size());
    std::copy(utf8.begin(), utf8.end(), bytes.begin());
}

// Converts `count` units of `width` bytes each, laid end to end in `in`, in
// as few iconv calls as the refused units allow: a unit iconv refuses stays
// empty and the conversion goes on after it. Each unit is one character, so
// the code points written so far tell which units were converted.
template <typename Code>
void ConvertUnits(iconv_t cd, const unsigned char* in, std::size_t width, std::size_t count, Code* codes)
{
    std::size_t unit = 0;
    while (unit < count) {
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        static_assert(sizeof(wchar_t) == 4, "WCHAR_T is UCS-4");
        wchar_t out[256];  // UCS-4: iconv's own form, which needs no module loaded
        char* src = const_cast<char*>(reinterpret_cast<const char*>(in + unit * width));
        std::size_t left = (count - unit) * width;
        char* dst = reinterpret_cast<char*>(out);
        std::size_t room = sizeof out;
        const std::size_t rc = ::iconv(cd, &src, &left, &dst, &room);
        const int err = errno;
        const std::size_t done = (reinterpret_cast<const unsigned char*>(src) - in) / width - unit;
        const std::size_t written = static_cast<std::size_t>(dst - reinterpret_cast<char*>(out)) / sizeof(wchar_t);
        if (written != done)
            throw std::runtime_error("iconv gave more than one character for a code page 932 character");
        for (std::size_t k = 0; k < done; ++k)
            EncodeUtf8(static_cast<char32_t>(out[k]), codes[unit + k].bytes, codes[unit + k].size);
        unit += done;
        if (rc == static_cast<std::size_t>(-1) && err != E2BIG)
            ++unit;  // refused: left empty
    }
}

}  // namespace

CCp932ToUtf8Table::CCp932ToUtf8Table() = default;

CCp932ToUtf8Table::~CCp932ToUtf8Table()
{
    if (m_cd)
        ::iconv_close(static_cast<iconv_t>(m_cd));
}

void* CCp932ToUtf8Table::Descriptor()
{
    if (!m_cd) {
        const iconv_t cd = ::iconv_open("WCHAR_T", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert from CP932 to WCHAR_T");
        m_cd = cd;
    }
    return m_cd;
}

void CCp932ToUtf8Table::MakeSingles()
{
    auto single = std::make_unique<Row>();
    const auto cd = static_cast<iconv_t>(Descriptor());
    // The bytes that are no lead byte never join the next, so one call does
    // them all; a lead byte alone is refused (cut off, it stands for itself
    // only at the end of a text), without asking.
    unsigned char bytes[256];
    std::size_t count = 0;
    for (unsigned b = 0; b < 256; ++b) {
        if (!(b >= 0x81 && b <= 0x9F) && !(b >= 0xE0 && b <= 0xFC))
            bytes[count++] = static_cast<unsigned char>(b);
    }
    std::array<Code, 256> converted;
    ConvertUnits(cd, bytes, 1, count, converted.data());
    for (std::size_t i = 0; i < count; ++i)
        (*single)[bytes[i]] = converted[i];
    m_single = std::move(single);
}

const CCp932ToUtf8Table::Row& CCp932ToUtf8Table::RowOf(unsigned char lead)
{
    std::unique_ptr<Row>& row = m_pairs[lead];
    if (!row) {
        // Only bytes 0x40-0x7E and 0x80-0xFC can follow a lead byte; the
        // others are refused without asking, which saves a restart of the
        // conversion for each.
        auto made = std::make_unique<Row>();
        unsigned char pairs[2 * 0xBD];
        for (unsigned t = 0x40; t <= 0xFC; ++t) {
            pairs[2 * (t - 0x40)] = lead;
            pairs[2 * (t - 0x40) + 1] = static_cast<unsigned char>(t);
        }
        const auto cd = static_cast<iconv_t>(Descriptor());
        ConvertUnits(cd, pairs, 2, 0x7F - 0x40, made->data() + 0x40);
        ConvertUnits(cd, pairs + 2 * (0x80 - 0x40), 2, 0xFD - 0x80, made->data() + 0x80);
        row = std::move(made);
    }
    return *row;
}

void CCp932ToUtf8Table::Append(std::string_view cp932, std::string& out)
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
            if (!m_single)
                MakeSingles();
            const Code* code = &(*m_single)[in[i]];
            std::size_t used = 1;
            if (code->size == 0 && i + 1 < n) {
                code = &RowOf(in[i])[in[i + 1]];
                used = 2;
            }
            if (code->size == 0) {
                out += kReplacement;  // only this byte goes: the next may begin a character
                used = 1;
            } else {
                out.append(code->bytes.data(), code->size);
            }
            i += used;
        }
    }
}

}  // namespace tabrel
