/*
 * Splits code page 932 text into words for a double-click: each character is a word, blank or
 * break character, and a one-byte or two-byte apostrophe belongs to a word only between two ASCII
 * letters. PickWordSpan finds the clicked word, and PickKey turns it into a lower-cased key with
 * straight apostrophes. ExpandContraction and PossessiveOwner read what an apostrophe in a key
 * stands for. WordsAround collects the keys of the words next to the click, across line ends, as
 * long as only blanks separate them and none holds a two-byte character. PhraseKeys then builds
 * candidate phrase headwords from those keys, in order of preference.
 */
#include "document/PickWords.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "text/CharClass.h"
#include "text/Cp932Text.h"

namespace tabrel {
namespace {

// Only ASCII letters count, so an apostrophe next to a digit or a two-byte character is never
// taken into a word.
bool IsLetterAt(std::string_view line, std::size_t pos)
{
    return pos < line.size() && IsAsciiLetter(static_cast<unsigned char>(line[pos]));
}

// Bytes of an apostrophe at `pos` (' or 0x81 0x66), or 0.
std::size_t ApostropheAt(std::string_view line, std::size_t pos)
{
    if (pos < line.size() && line[pos] == '\'')
        return 1;
    if (pos + 1 < line.size() && static_cast<unsigned char>(line[pos]) == 0x81 &&
        static_cast<unsigned char>(line[pos + 1]) == 0x66)
        return 2;
    return 0;
}

// What the character at `pos` is to the words of a line; `width` gets its bytes.
enum class CharKind { Word, Blank, Break };

// `pos` must be below line.size(). `width` is how far the caller moves to reach the next
// character. With `overApostrophes` false, an apostrophe is classed like any other character of
// its width.
CharKind KindAt(std::string_view line, std::size_t pos, std::size_t& width, bool overApostrophes = true)
{
    const auto b = static_cast<unsigned char>(line[pos]);
    width = CharBytesAt(line, pos);
    if (const std::size_t a = overApostrophes ? ApostropheAt(line, pos) : 0; a != 0) {
        width = a;
        // "don't" keeps its apostrophe inside the word, while the apostrophe of "'em" or "dogs'"
        // is a break, since a letter must stand on both sides.
        return pos > 0 && IsLetterAt(line, pos - 1) && IsLetterAt(line, pos + a) ? CharKind::Word : CharKind::Break;
    }
    if (width == 2) {
        const auto trail = static_cast<unsigned char>(line[pos + 1]);
        // A two-byte character with lead byte 0x81 is a break unless its trail byte is 0x52 to
        // 0x5B; every other two-byte character is part of a word.
        return b == 0x81 && !(trail >= 0x52 && trail <= 0x5B) ? CharKind::Break : CharKind::Word;
    }
    // Single-byte characters: pick blanks separate words without ending a phrase, separators end
    // it, and everything else is part of a word.
    if (IsPickSpace(b))
        return CharKind::Blank;
    return IsPickSeparator(b) ? CharKind::Break : CharKind::Word;
}

// The words of a line, each with whether only blanks stand between it and
// the word (or line start) before it, and between it and the line's end.
struct LineWord {
    ByteSpan span;
    bool blankBefore = false;
    bool blankAfter = false;
    // Set when the word holds a two-byte character other than an apostrophe; WordsAround neither
    // starts from nor passes such a word.
    bool doubleByte = false;
};

std::vector<LineWord> WordsOfLine(std::string_view line)
{
    std::vector<LineWord> words;
    // True at the line start and after each word; a break character clears it until the next word,
    // and blanks leave it unchanged. In "go, home" the comma makes "home" blankBefore false, and
    // so "go" blankAfter false.
    bool blankGap = true;
    std::size_t width = 1;
    for (std::size_t pos = 0; pos < line.size();) {
        const CharKind kind = KindAt(line, pos, width);
        if (kind == CharKind::Word) {
            LineWord word;
            word.span.start = pos;
            word.blankBefore = blankGap;
            while (pos < line.size() && KindAt(line, pos, width) == CharKind::Word) {
                word.doubleByte = word.doubleByte || (width == 2 && ApostropheAt(line, pos) == 0);
                pos += width;
            }
            word.span.end = pos;
            if (!words.empty())
                words.back().blankAfter = blankGap && word.blankBefore;
            words.push_back(word);
            blankGap = true;
            continue;
        }
        if (kind == CharKind::Break)
            blankGap = false;
        pos += width;
    }
    // The last word's blankAfter says whether only blanks follow it to the line's end, which lets
    // WordsAround go on into the next line.
    if (!words.empty())
        words.back().blankAfter = blankGap;
    // A word's gap to the next word, as seen from that next word.
    for (std::size_t k = 0; k + 1 < words.size(); ++k)
        words[k].blankAfter = words[k + 1].blankBefore;
    return words;
}

// Particles that may end a split verb phrase; PhraseKeys joins the verb to such a particle across
// the words between them.
bool IsParticle(std::string_view word)
{
    static constexpr std::array<std::string_view, 18> kParticles = {
        "about", "along", "apart", "around", "aside", "away", "back",    "by",   "down",
        "forward", "in",  "off",   "on",     "out",   "over", "through", "together", "up"};
    return std::find(kParticles.begin(), kParticles.end(), word) != kParticles.end();
}

// How a dictionary writes a pronoun in its phrases ("put one's foot down",
// "put someone up", "make something up").
std::vector<std::string> PronounAlternatives(std::string_view word)
{
    // Each alternative costs one change in PhraseKeys' ranking. "her" can be a possessive or an
    // object, so it gets both forms; a word not listed gets none.
    if (word == "her")
        return {"one's", "someone"};
    if (word == "his" || word == "my" || word == "your" || word == "their" || word == "our" || word == "its")
        return {"one's"};
    if (word == "him" || word == "them" || word == "me" || word == "us")
        return {"someone"};
    if (word == "it" || word == "this" || word == "that")
        return {"something"};
    if (word == "himself" || word == "herself" || word == "myself" || word == "yourself" ||
        word == "themselves" || word == "ourselves" || word == "itself")
        return {"oneself"};
    return {};
}

}  // namespace

// Returns an empty span when `i` is past the line. Scanning from the line's start, `start` ends up
// just after the last non-word character at or before the character holding byte `i`. A click on a
// trail byte therefore picks the same character as a click on its lead byte.
ByteSpan PickWordSpan(std::string_view line, std::size_t i, bool overApostrophes)
{
    if (i >= line.size())
        return {};
    // Characters from the line's start, so a second byte is never read alone.
    std::size_t pos = 0;
    std::size_t width = 1;
    std::size_t start = 0;
    for (;;) {
        if (KindAt(line, pos, width, overApostrophes) != CharKind::Word)
            start = pos + width;  // on it, or before i: the word starts after it
        if (pos + width > i)
            break;
        pos += width;
    }
    // The end runs forward from `start` over word characters. Taking the minimum with the line's
    // size keeps both ends inside the line.
    std::size_t end = std::min(start, line.size());
    while (end < line.size() && KindAt(line, end, width, overApostrophes) == CharKind::Word)
        end += width;
    return {std::min(start, end), end};
}

std::string PickKey(std::string_view word)
{
    std::string lower = LowerCp932(word);
    std::string out;
    out.reserve(lower.size());
    for (std::size_t i = 0; i < lower.size(); ++i) {
        // Two-byte characters are copied whole, so a trail byte is never read as the start of an
        // apostrophe. Only the two-byte apostrophe becomes ', so "Don't" written with it gives
        // "don't".
        if (ApostropheAt(lower, i) == 2) {
            out += '\'';
            ++i;
        } else {
            out += lower[i];
            if (CharBytesAt(lower, i) == 2)
                out += lower[++i];
        }
    }
    return out;
}

// Each result pairs a reading with the single word to look up. A key with no apostrophe, or with
// one at its start, yields none.
std::vector<Contraction> ExpandContraction(std::string_view key)
{
    const std::size_t at = key.find('\'');
    if (at == std::string_view::npos || at == 0)
        return {};
    struct Whole {
        std::string_view form, expansion, word;
    };
    static constexpr Whole kWhole[] = {
        {"won't", "will not", "will"}, {"can't", "can not", "can"},   {"shan't", "shall not", "shall"},
        {"ain't", "am not", "am"},     {"let's", "let us", "let"},    {"'em", "them", "them"},
    };
    // Whole forms are checked before the n't rule, so "won't" reads "will not" and not "wo not".
    for (const Whole& w : kWhole) {
        if (key == w.form)
            return {{std::string(w.expansion), std::string(w.word)}};
    }
    // Example: "isn't" gives stem "is", reading "is not", word "is". The size check keeps a bare
    // "n't" out.
    if (key.ends_with("n't") && key.size() > 3) {
        const std::string stem(key.substr(0, key.size() - 3));
        return {{stem + " not", stem}};
    }
    const std::string stem(key.substr(0, at));
    const std::string_view tail = key.substr(at);
    struct Tail {
        std::string_view tail;
        std::array<std::string_view, 2> words;
    };
    static constexpr Tail kTails[] = {
        {"'m", {"am", ""}},    {"'re", {"are", ""}}, {"'ve", {"have", ""}},
        {"'ll", {"will", ""}}, {"'d", {"would", "had"}}, {"'s", {"is", "has"}},
    };
    // 'd and 's each have two readings: "he'd" gives "he would" and "he had". A tail not listed,
    // as in "o'clock", gives none.
    for (const Tail& t : kTails) {
        if (tail != t.tail)
            continue;
        // A possessive such as "alice's" is not a contraction. "he's" is one, because
        // PossessiveOwner reads "he" as is.
        if (t.tail == "'s" && !PossessiveOwner(key).empty())
            return {};
        std::vector<Contraction> out;
        for (std::string_view w : t.words) {
            if (!w.empty())
                out.push_back({stem + " " + std::string(w), std::string(w)});
        }
        return out;
    }
    return {};
}

std::string PossessiveOwner(std::string_view key)
{
    // There must be at least one byte before "'s". Example: "alice's" gives "alice".
    if (!key.ends_with("'s") || key.size() < 3)
        return {};
    const std::string_view stem = key.substr(0, key.size() - 2);
    // Stems whose "'s" is read as "is" or "has" rather than as a possessive.
    static constexpr std::array<std::string_view, 13> kReadAsIs = {
        "he", "she", "it", "that", "there", "what", "who", "where", "here", "how", "this", "let", "when"};
    if (std::find(kReadAsIs.begin(), kReadAsIs.end(), stem) != kReadAsIs.end())
        return {};
    // A stem that already holds an apostrophe gets no owner.
    if (stem.find('\'') != std::string_view::npos)
        return {};
    return std::string(stem);
}

// Returns nothing when `line` is out of range, or when the picked start is not inside a word free
// of two-byte characters. Otherwise it holds up to `before` words, the picked word and up to
// `after` words, in text order, and `*clicked` gets the picked word's index.
std::vector<TextWord> WordsAround(const std::function<std::string_view(std::size_t)>& lineAt, std::size_t lineCount,
                                  std::size_t line, ByteSpan picked, std::size_t before, std::size_t after,
                                  std::size_t* clicked)
{
    std::vector<TextWord> out;
    if (line >= lineCount)
        return out;
    const std::string_view text = lineAt(line);
    const std::vector<LineWord> words = WordsOfLine(text);
    std::size_t at = 0;
    // The first word that ends after the picked start. It holds the pick only if it also starts at
    // or before that byte.
    while (at < words.size() && words[at].span.end <= picked.start)
        ++at;
    if (at == words.size() || words[at].span.start > picked.start || words[at].doubleByte)
        return out;
    const auto make = [&](std::size_t k, std::string_view l, const LineWord& w) {
        return TextWord{k, w.span, PickKey(l.substr(w.span.start, w.span.end - w.span.start))};
    };
    // Backwards: within the line, then on into the lines before.
    std::vector<TextWord> back;
    {
        std::size_t k = line;
        std::vector<LineWord> ws = words;
        std::size_t j = at;
        std::string_view l = text;
        // Walks back while only blanks separate the words; a break character, a two-byte word or
        // the first line ends the walk. Moving into the line before needs the current word to open
        // its line after blanks only, and that line's last word to be followed by blanks only.
        while (back.size() < before) {
            if (!ws[j].blankBefore)
                break;
            if (j > 0) {
                --j;
                if (ws[j].doubleByte)
                    break;
                back.push_back(make(k, l, ws[j]));
                continue;
            }
            if (k == 0)
                break;
            --k;
            l = lineAt(k);
            ws = WordsOfLine(l);
            if (ws.empty() || !ws.back().blankAfter || ws.back().doubleByte)
                break;
            j = ws.size() - 1;
            back.push_back(make(k, l, ws[j]));
        }
    }
    std::reverse(back.begin(), back.end());
    out = std::move(back);
    *clicked = out.size();
    out.push_back(make(line, text, words[at]));
    {
        std::size_t k = line;
        std::vector<LineWord> ws = words;
        std::size_t j = at;
        std::string_view l = text;
        // Mirrors the backward walk. It ends at the first gap that is not all blanks, at a
        // two-byte word, or at the last line.
        for (std::size_t n = 0; n < after;) {
            if (!ws[j].blankAfter)
                break;
            if (j + 1 < ws.size()) {
                ++j;
                if (ws[j].doubleByte)
                    break;
                out.push_back(make(k, l, ws[j]));
                ++n;
                continue;
            }
            if (k + 1 >= lineCount)
                break;
            ++k;
            l = lineAt(k);
            ws = WordsOfLine(l);
            if (ws.empty() || !ws.front().blankBefore || ws.front().doubleByte)
                break;
            j = 0;
            out.push_back(make(k, l, ws[j]));
            ++n;
        }
    }
    return out;
}

// Each span has at least two and at most `maxWords` words, holds the clicked word, and starts at
// most `maxBack` words before it.
std::vector<PhraseKey> PhraseKeys(const std::vector<std::string>& words, std::size_t clicked,
                                  const std::function<std::vector<std::string>(const std::string&)>& bases,
                                  std::size_t maxWords, std::size_t maxBack)
{
    std::vector<PhraseKey> keys;
    if (clicked >= words.size())
        return keys;
    constexpr std::size_t kMaxKeysPerSpan = 64;
    const std::size_t firstStart = clicked > maxBack ? clicked - maxBack : 0;
    for (std::size_t first = firstStart; first <= clicked; ++first) {
        // The first word as written and in each base form.
        std::vector<std::pair<std::string, int>> heads{{words[first], 0}};
        // The first word is tried as written (no change) and in each form `bases` gives (one
        // change), so "looked it up" also yields "look it up".
        for (std::string& b : bases(words[first]))
            heads.emplace_back(std::move(b), 1);
        for (std::size_t last = std::max(first + 1, clicked); last < words.size() && last - first < maxWords;
             ++last) {
            std::vector<std::pair<std::string, int>> partial = heads;
            for (std::size_t k = first + 1; k <= last; ++k) {
                std::vector<std::pair<std::string, int>> next;
                const std::vector<std::string> alternatives = PronounAlternatives(words[k]);
                for (const auto& [text, changes] : partial) {
                    // Limits growth when several words have pronoun alternatives: once 64 entries
                    // are built for the span, no more are expanded.
                    if (next.size() >= kMaxKeysPerSpan)
                        break;
                    next.emplace_back(text + " " + words[k], changes);
                    for (const std::string& alt : alternatives)
                        next.emplace_back(text + " " + alt, changes + 1);
                }
                partial = std::move(next);
            }
            for (auto& [text, changes] : partial)
                keys.push_back({std::move(text), first, last, changes});
            // An object between a verb and its particle: "looked it up".
            if (last - first >= 2 && IsParticle(words[last])) {
                // Skips the words between a verb and a final particle. For "looked it up" with
                // base "look", this adds "looked up" and "look up", each with one change more than
                // its head.
                for (const auto& [head, changes] : heads)
                    keys.push_back({head + " " + words[last], first, last, changes + 1});
            }
        }
    }
    // Order: longer spans first, then fewer changes, then spans that start at the clicked word,
    // then earlier starts. The stable sort keeps the build order among equal ranks.
    std::stable_sort(keys.begin(), keys.end(), [&](const PhraseKey& a, const PhraseKey& b) {
        const auto rank = [&](const PhraseKey& k) {
            return std::make_tuple(-static_cast<long>(k.last - k.first), k.changes, k.first == clicked ? 0 : 1,
                                   k.first);
        };
        return rank(a) < rank(b);
    });
    // Each key once, where it ranks best.
    std::vector<PhraseKey> unique;
    // A key found for several spans keeps only its best-ranked span, with that span's first and
    // last.
    for (PhraseKey& k : keys) {
        if (std::none_of(unique.begin(), unique.end(), [&](const PhraseKey& u) { return u.key == k.key; }))
            unique.push_back(std::move(k));
    }
    return unique;
}

}  // namespace tabrel
