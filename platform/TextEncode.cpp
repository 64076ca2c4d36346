#include "platform/TextEncode.h"

#include "platform/Cp932.h"

namespace tabrel {

namespace {

// Code page 932 writes some characters of Windows-1252 texts as forms of
// its own (a horizontal bar for the em dash, full-width pound and cent
// signs); these go back to the Windows-1252 characters they were read from.
std::string Windows1252Forms(std::string_view utf8)
{
    static constexpr struct {
        std::string_view from;
        std::string_view to;
    } kForms[] = {
        {"\u2015", "\u2014"},  // horizontal bar: em dash
        {"\u30FB", "\u00B7"},  // katakana middle dot: middle dot
        {"\uFFE0", "\u00A2"},  // full-width cent sign
        {"\uFFE1", "\u00A3"},  // full-width pound sign
        {"\uFFE2", "\u00AC"},  // full-width not sign
        {"\u226A", "\u00AB"},  // much less-than: left guillemet
        {"\u226B", "\u00BB"},  // much greater-than: right guillemet
    };
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        bool replaced = false;
        for (const auto& form : kForms) {
            if (utf8.substr(i, form.from.size()) == form.from) {
                out += form.to;
                i += form.from.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += utf8[i++];
    }
    return out;
}

}  // namespace

std::string EncodeCp932Text(std::string_view cp932, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return Cp932ToUtf8(cp932);
    case TextEncoding::Windows1252:
        return Utf8ToWindows1252(Windows1252Forms(Cp932ToUtf8(cp932)));
    case TextEncoding::Automatic:
    case TextEncoding::Cp932:
        break;
    }
    return std::string(cp932);
}

}  // namespace tabrel
