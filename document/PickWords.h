#pragma once
// The words of a pick in its text: the word under the click extended over
// apostrophes, contractions and what they stand for, the words of the
// sentence around the click, and the phrase keys those words may form.
// Text only: which keys the dictionary holds is the planner's business.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabrel {

/// Bytes [start, end) of a line.
struct ByteSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool empty() const { return start >= end; }
};

/// The word around byte `i` of `line` as ExtractWord finds it, extended over
/// each apostrophe (' or the code page 932 right single quote 0x81 0x66)
/// that stands between two ASCII letters ("don't", "Alice's"), unless
/// `overApostrophes` is false (then the bytes of ExtractWord's word).
ByteSpan PickWordSpan(std::string_view line, std::size_t i, bool overApostrophes = true);

/// `word` lower-cased, with each code page 932 right single quote turned
/// into "'", as the index holds such words.
std::string PickKey(std::string_view word);

/// What a contraction stands for.
struct Contraction {
    std::string expansion;  ///< "will not", "she would"
    std::string word;       ///< the word whose entries it brings: "will", "would"
};

/// Readings of a lower-cased word with an apostrophe ("won't": "will not";
/// "she'd": "she would", "she had"); empty when it is none.
std::vector<Contraction> ExpandContraction(std::string_view key);

/// The word a possessive "'s" belongs to ("alice's": "alice"), or "" when
/// `key` is no possessive (pronouns' "'s" reads "is" or "has").
std::string PossessiveOwner(std::string_view key);

/// A word of the text near a click.
struct TextWord {
    std::size_t line = 0;  ///< index of its line
    ByteSpan span;         ///< where it stands in that line
    std::string key;       ///< PickKey of it
};

/// The words of the sentence around the word `picked` of line `line`, the
/// picked one included, in text order, with `*clicked` set to its place: up
/// to `before` words before it and `after` words after it, taken from that
/// line and the lines before and after, each separated from the next by
/// blanks and line ends alone (any punctuation, a quotation mark, a blank
/// line or a double-byte character ends the stretch). `lineAt` gives line
/// `k` of `lineCount`.
std::vector<TextWord> WordsAround(const std::function<std::string_view(std::size_t)>& lineAt, std::size_t lineCount,
                                  std::size_t line, ByteSpan picked, std::size_t before, std::size_t after,
                                  std::size_t* clicked);

/// A key that words of a span may have as a dictionary headword.
struct PhraseKey {
    std::string key;      ///< "take off"
    std::size_t first;    ///< index of the span's first word
    std::size_t last;     ///< index of its last word
    int changes = 0;      ///< words put in base form, replaced or taken out
};

/// The keys of each span of 2 to `maxWords` words of `words` that holds
/// word `clicked` and starts at most `maxBack` words before it: as written;
/// its first word in a base form (`bases` gives them); possessive and object
/// pronouns as a dictionary writes them ("her": "one's", "someone"; "it":
/// "something"); and an object between the first and a last word that is a
/// particle taken out ("looked it up": "look up"). Ordered as the planner
/// prefers them: longer spans first, then fewer changes, then spans that
/// start at the click, then text order.
std::vector<PhraseKey> PhraseKeys(const std::vector<std::string>& words, std::size_t clicked,
                                  const std::function<std::vector<std::string>(const std::string&)>& bases,
                                  std::size_t maxWords = 6, std::size_t maxBack = 3);

}  // namespace tabrel
