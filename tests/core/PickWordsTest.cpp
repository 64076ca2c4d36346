// The words of a pick in its text: apostrophes, contractions and the
// sentence around the click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/PickWords.h"

using namespace tabrel;

namespace {

// Each case clicks at byte offset at; an apostrophe joins a word only with a letter on each side,
// so "girls'" stops before it and "'Hello,'" drops the quotation marks, while "rock'n'roll" stays
// whole.
TEST(PickWords, PickGoesOverApostrophesBetweenLetters)
{
    struct Case {
        std::string line;
        std::size_t at;
        std::string word;
    } cases[] = {
        {"I don't know", 3, "don't"},
        {"I don't know", 6, "don't"},            // on the "t"
        {"I don't know", 5, "don't"},            // on the apostrophe itself
        {"she wouldn\x81\x66t say", 5, "wouldn\x81\x66t"},  // code page 932 right single quote
        {"'Hello,' she said", 1, "Hello"},       // quotation marks, not apostrophes
        {"the girls' hats", 5, "girls"},         // a plural possessive ends at the apostrophe
        {"Alice's cat", 0, "Alice's"},
        {"rock'n'roll", 0, "rock'n'roll"},
        {"o'clock.", 7, ""},                     // on the full stop: no word after it
    };
    for (const Case& c : cases) {
        const ByteSpan span = PickWordSpan(c.line, c.at);
        // The span is half-open, so an empty result means start equals end, as when the click
        // lands on the full stop after "o'clock".
        EXPECT_EQ(c.line.substr(span.start, span.end - span.start), c.word) << c.line << " @" << c.at;
    }
    // PickKey gives the lookup form: lower case, with the two-byte quote turned into a plain ASCII
    // apostrophe.
    EXPECT_EQ(PickKey("Wouldn\x81\x66t"), "wouldn't");
}

TEST(PickWords, ContractionsAndPossessives)
{
    struct Case {
        const char* key;
        // Each reading is joined into one string, so a single vector comparison checks both the
        // expansion and the head word, and their order.
        std::vector<std::string> readings;  // "expansion/word"
        const char* owner;
    } cases[] = {
        {"won't", {"will not/will"}, ""},
        {"can't", {"can not/can"}, ""},
        {"didn't", {"did not/did"}, ""},
        {"i'm", {"i am/am"}, ""},
        {"she'd", {"she would/would", "she had/had"}, ""},
        {"dinah'll", {"dinah will/will"}, ""},
        {"they've", {"they have/have"}, ""},
        {"we're", {"we are/are"}, ""},
        {"it's", {"it is/is", "it has/has"}, ""},
        {"alice's", {}, "alice"},
        {"o'clock", {}, ""},
        {"alice", {}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> readings;
        // The order of readings counts: "she'd" must give "would" before "had", and "it's" must
        // give "is" before "has".
        for (const Contraction& r : ExpandContraction(c.key))
            readings.push_back(r.expansion + "/" + r.word);
        EXPECT_EQ(readings, c.readings) << c.key;
        // Only a possessive has an owner; "it's" reads as a contraction, and "o'clock" reads as
        // neither.
        EXPECT_EQ(PossessiveOwner(c.key), c.owner) << c.key;
    }
}

// WordsAround is asked for up to 3 words before and 5 after the click, all within one sentence;
// line breaks do not end a sentence, but full stops, quotation marks and blank lines do.
TEST(PickWords, WordsAroundStayInTheSentence)
{
    struct Case {
        std::vector<std::string> lines;
        std::size_t line, at;
        std::vector<std::string> words;  // the picked one in brackets
    } cases[] = {
        {{"She took off her coat."}, 0, 4, {"she", "[took]", "off", "her", "coat"}},
        {{"He was tired. She took off"}, 0, 18, {"she", "[took]", "off"}},
        {{"\"Off,\" she took it"}, 0, 11, {"she", "[took]", "it"}},       // a quotation mark ends it
        {{"She put on her coat.3 Then"}, 0, 15, {"put", "on", "her", "[coat]"}},
        {{"He took her", "coat off quickly"}, 0, 3, {"he", "[took]", "her", "coat", "off", "quickly"}},
        {{"He took", "", "off"}, 0, 3, {"he", "[took]"}},                 // a blank line ends it
        {{"one two three four five six seven eight nine"}, 0, 18, {"two", "three", "four", "[five]", "six", "seven",
                                                                   "eight", "nine"}},
    };
    for (const Case& c : cases) {
        std::size_t clicked = 0;
        // Lines are fetched on demand by index, and the count bounds the search at both ends of
        // the text.
        const auto lineAt = [&](std::size_t k) { return std::string_view(c.lines[k]); };
        const std::vector<TextWord> words = WordsAround(lineAt, c.lines.size(), c.line,
                                                        PickWordSpan(c.lines[c.line], c.at), 3, 5, &clicked);
        std::vector<std::string> got;
        for (std::size_t k = 0; k < words.size(); ++k)
            got.push_back(k == clicked ? "[" + words[k].key + "]" : words[k].key);
        EXPECT_EQ(got, c.words) << c.lines[c.line];
    }
}

// Keys come from spans of the five words that include the click at index 1, and bases supplies
// "take" for "took".
TEST(PickWords, PhraseKeysPreferLongSpansWithFewChanges)
{
    const auto bases = [](const std::string& w) {
        return w == "took" ? std::vector<std::string>{"take"} : std::vector<std::string>{};
    };
    const std::vector<PhraseKey> keys = PhraseKeys({"she", "took", "her", "coat", "off"}, 1, bases);
    const auto rank = [&](const std::string& key) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k].key == key)
                return static_cast<int>(k);
        }
        // A missing key gets -1, so the EXPECT_GE loop catches it, and any ordering check against
        // it fails.
        return -1;
    };
    for (const char* key : {"took her coat off", "take one's coat off", "take off", "take someone", "took her"})
        EXPECT_GE(rank(key), 0) << key;
    EXPECT_LT(rank("took her coat off"), rank("take one's coat off"));  // fewer changes first
    EXPECT_LT(rank("take off"), rank("took her coat"));                 // the longer span first
    EXPECT_LT(rank("took her"), rank("she took"));                      // same length: starting at the click first
    // No key reaches past the given words.
    EXPECT_EQ(rank("she took her coat off quickly"), -1);
}

}  // namespace
