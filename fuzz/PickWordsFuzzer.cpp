// A text and a click through the words of a pick: the word under the click
// extended over apostrophes holds the plain pick (ExtractWord's word) and lies
// inside its line; the words around it are in text order, inside their
// lines, hold the picked one and come back as their keys; the phrase keys
// name spans of those words that hold the click; a contraction's readings
// and a possessive's owner are never empty words. Input: two bytes of click
// position, then lines separated by LF.

#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "document/PickWords.h"
#include "text/Cp932Text.h"

using namespace tabrel;
using namespace tabrel::fuzz;

namespace {

constexpr std::size_t kMaxBytes = 1024;

std::vector<std::string> Seeds()
{
    return {
        std::string("\x04\x00", 2) + "She took off her coat.",
        std::string("\x03\x00", 2) + "He took her\ncoat off and looked it up.",
        std::string("\x05\x00", 2) + "\"I don't know,\" she said. Alice's cat wouldn\x81\x66t.",
        std::string("\x01\x00", 2) + "a'b'c 'x' '' \x81\x66\x81\x66 it's o'clock\n\nTake it.3 Then",
        std::string("\x00\x00", 2) + "\x82\xa0\x82\xa2 took \x81\x67off\x81\x68 up",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked(Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t click = data[0] | (static_cast<std::size_t>(data[1]) << 8);
    const std::string_view input = Bytes(data + 2, std::min(size - 2, kMaxBytes));
    std::vector<std::string_view> lines;
    for (std::size_t at = 0;;) {
        const std::size_t nl = input.find('\n', at);
        lines.push_back(input.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        if (nl == std::string_view::npos)
            break;
        at = nl + 1;
    }
    // The click lands in the line its position falls in, counted over all.
    std::size_t line = 0;
    std::size_t column = click;
    while (line + 1 < lines.size() && column >= lines[line].size() + 1) {
        column -= lines[line].size() + 1;
        ++line;
    }
    const std::string_view text = lines[line];

    const ByteSpan span = PickWordSpan(text, column);
    const ByteSpan plainSpan = PickWordSpan(text, column, false);
    Check(span.start <= span.end && span.end <= text.size(), "the pick lies inside its line");
    CheckBytes(ExtractWord(text, column), text.substr(plainSpan.start, plainSpan.end - plainSpan.start),
               "without apostrophes the pick is ExtractWord's word");
    if (!plainSpan.empty())
        Check(span.start <= plainSpan.start && plainSpan.end <= span.end, "the pick holds the plain pick");
    if (span.empty())
        return 0;
    const std::string key = PickKey(text.substr(span.start, span.end - span.start));
    Check(!key.empty() && key.size() <= span.end - span.start, "a key is no longer than its word");
    for (const Contraction& c : ExpandContraction(key))
        Check(!c.word.empty() && c.expansion.find(c.word) != std::string::npos, "a reading names its word");
    const std::string owner = PossessiveOwner(key);
    Check(owner.empty() || key == owner + "'s", "a possessive's owner is the word before 's");

    std::size_t clicked = 0;
    const std::vector<TextWord> words =
        WordsAround([&](std::size_t k) { return lines[k]; }, lines.size(), line, span, 3, 5, &clicked);
    if (words.empty())
        return 0;
    Check(clicked < words.size() && words[clicked].line == line && words[clicked].span.start == span.start &&
              words[clicked].span.end == span.end,
          "the words around hold the picked one");
    std::vector<std::string> keys;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const TextWord& w = words[k];
        Check(w.line < lines.size() && w.span.end <= lines[w.line].size() && !w.span.empty(),
              "a word lies inside its line");
        if (k > 0)
            Check(words[k - 1].line < w.line || (words[k - 1].line == w.line && words[k - 1].span.end < w.span.start),
                  "the words are in text order");
        CheckBytes(PickKey(lines[w.line].substr(w.span.start, w.span.end - w.span.start)), w.key, "a word's key");
        keys.push_back(w.key);
    }
    for (const PhraseKey& p : PhraseKeys(keys, clicked, [](const std::string&) { return std::vector<std::string>{}; }))
        Check(p.first <= clicked && clicked <= p.last && p.last < keys.size() && p.last > p.first && !p.key.empty(),
              "a phrase key names a span that holds the click");
    return 0;
}
