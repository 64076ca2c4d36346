#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/LookUpHistory.h"
#include "document/MarkedWords.h"
#include "document/NotebookRecord.h"
#include "platform/Cp932.h"
#include "ScopedEnv.h"
#include "TempDir.h"

using namespace tabrel;

namespace {

CExStringList Lines(const std::vector<std::string>& lines)
{
    CExStringList list;
    for (const std::string& line : lines)
        list.AddTail(line);
    return list;
}

TEST(NotebookRecord, SentenceAroundTheWord)
{
    const std::string sjisLine = Utf8ToCp932("彼は「take」と言った。次の文。");
    struct Case {
        std::vector<std::string> lines;
        std::size_t line;
        std::string word;
        std::size_t maxChars;
        std::string sentence;
    } cases[] = {
        // Across a line break, from the end of the sentence before.
        {{"It was late. Mr. Darcy was taking", "his time, surely! Then he left."}, 0, "taking", 300,
         "Mr. Darcy was taking his time, surely!"},
        // The word on the second line of its sentence.
        {{"It was late. Mr. Darcy was taking", "his time, surely! Then he left."}, 1, "time", 300,
         "Mr. Darcy was taking his time, surely!"},
        // An empty line ends the paragraph, and the sentence with it.
        {{"No stop here", "", "the word here and", "more text"}, 2, "word", 300, "the word here and more text"},
        // Quotes after the stop stay with the sentence.
        {{"\"Go on.\" She went \"away.\" Done."}, 0, "went", 300, "She went \"away.\""},
        // Double-byte full stops end sentences too.
        {{sjisLine}, 0, "take", 300, Utf8ToCp932("彼は「take」と言った。")},
        // Too long: cut to the limit, the word kept.
        {{"aaaa bbbb cccc word dddd eeee"}, 0, "word", 10, "cc word dd"},
    };
    for (const Case& c : cases) {
        const CExStringList lines = Lines(c.lines);
        const std::size_t at = std::string_view(lines.GetAt(c.line)).find(c.word);
        ASSERT_NE(at, std::string::npos) << c.word;
        const PickDescription pick = PickInText(c.line, lines.GetAt(c.line), at + 1, c.word);
        ASSERT_TRUE(pick.spot);
        const SentenceAround s = FindSentence(lines, *pick.spot, c.maxChars);
        EXPECT_EQ(s.text, c.sentence) << c.word;
        EXPECT_EQ(s.text.substr(s.offset, s.length), c.word.substr(0, s.length)) << c.word;
        EXPECT_EQ(s.length, c.word.size()) << c.word;
    }
}

TEST(NotebookRecord, SettledWord)
{
    PickDescription pick;
    pick.key = "taking";
    pick.bases = {{"take", "i"}, {"tak", "i"}};
    struct Case {
        std::vector<std::string> results;
        std::string phrase;
        std::string settled;
    } cases[] = {
        {{BaseFormHeader("taking", "take") + "\r\n", "\x1btake\x1b : x\r\n"}, "", "take"},
        {{"\x1btaking\x1b : y\r\n"}, "", "taking"},  // no header: the key
        {{}, "", "taking"},
        {{BaseFormHeader("taking", "take") + "\r\n"}, "Taking Off", "taking off"},  // a phrase wins
    };
    for (const Case& c : cases) {
        pick.phrase = c.phrase;
        EXPECT_EQ(SettledWord(pick, Lines(c.results)), c.settled);
    }
}

// A planned look-up ("took off" in its sentence) settles on the target of
// the header shown first, and its header is never taken for the meaning.
TEST(NotebookRecord, PlannedLookUpSettlesOnItsHeaderTarget)
{
    const std::string phraseHeader = "\x1btook off\x1b \x81\xa8 \x1btake off\x1b";
    const std::string baseHeader = "\x1btook\x1b \x81\xa8 \x1btake\x1b";
    LookUpRequest request;
    request.key = "took";
    request.steps.resize(3);
    request.steps[0].header = phraseHeader;
    request.steps[2].header = baseHeader;
    PickDescription pick;
    DescribePlan(pick, request);
    ASSERT_EQ(pick.headers.size(), std::size_t{2});
    EXPECT_EQ(SettledWord(pick, Lines({phraseHeader + "\r\n", "\x1btake off\x1b : leave\r\n"})), "take off");
    EXPECT_EQ(SettledWord(pick, Lines({baseHeader + "\r\n", "\x1btake\x1b : x\r\n"})), "take");
    EXPECT_EQ(SettledWord(pick, Lines({"\x1btook\x1b : y\r\n"})), "took");  // its own entry
    // Its own entry first, a base form's after it: the word itself.
    EXPECT_EQ(SettledWord(pick, Lines({"\x1btook\x1b : y\r\n", baseHeader + "\r\n"})), "took");
}

TEST(LookUpHistory, BackForwardAndTheNewest100)
{
    CLookUpHistory history;
    EXPECT_FALSE(history.CanGoBack());
    for (int i = 0; i < 3; ++i)
        history.Add({{std::to_string(i)}, 0, 0});
    // Stepping away keeps where the dictionary pane stood.
    const HistoryEntry* back = history.GoBack(5, 70);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lines[0], "1");
    const HistoryEntry* newest = history.GoForward(0, 0);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->lines[0], "2");
    EXPECT_EQ(newest->scrollX, 5);
    EXPECT_EQ(newest->scrollY, 70);
    EXPECT_FALSE(history.GoForward(0, 0));
    ASSERT_TRUE(history.GoBack(0, 0));
    ASSERT_TRUE(history.GoBack(0, 0));
    EXPECT_FALSE(history.GoBack(0, 0));
    EXPECT_EQ(history.Current(), 0u);
    // A new result after stepping back drops the ones ahead.
    history.GoBack(0, 0);
    history.Add({{"new"}, 0, 0});
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(history.Size(), 2u);  // the first and the new one
    for (int i = 0; i < 150; ++i)
        history.Add({{std::to_string(i)}, 0, 0});
    EXPECT_EQ(history.Size(), CLookUpHistory::kMaxEntries);
    int steps = 0;
    while (history.GoBack(0, 0))
        ++steps;
    EXPECT_EQ(steps, 99);
}

TEST(MarkedWords, WordsOfTheNotebookAndTheirForms)
{
    const std::unordered_set<std::string> marks = {"take", "darcy", "don't"};
    CMarkedWords marked;
    struct Case {
        std::string line;
        bool baseForms;
        std::vector<std::string> words;
    } cases[] = {
        {"Mr. Darcy takes it; TAKE that.", false, {"Darcy", "TAKE"}},
        {"Mr. Darcy takes it; TAKE that.", true, {"Darcy", "takes", "TAKE"}},
        {"I don't retake " + Utf8ToCp932("「take」"), false, {"don't", "take"}},
        {"mistake intake", true, {}},
    };
    std::uint64_t generation = 1;
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (const auto& [start, end] : marked.Find(c.line, marks, generation, c.baseForms))
            found.push_back(c.line.substr(start, end - start));
        EXPECT_EQ(found, c.words) << c.line;
    }
    // A new generation forgets what it remembered.
    const std::unordered_set<std::string> none;
    EXPECT_TRUE(marked.Find("Darcy", none, ++generation, false).empty());
}

TEST(MarkedWords, FormsTheLemmaTableAccepts)
{
    // A pick of "universally" records "universal", of "women" "woman": the
    // words as written are underlined too, but a rule the table does not
    // accept for the part of speech ("gently" from "gent") is not.
    test::TempDir data;
    data.Write("tabrel/lemmas.txt", "gent n\nuniversal a\nwoman n\n");
    const test::ScopedEnv env("XDG_DATA_HOME", data.File(""));
    const std::unordered_set<std::string> marks = {"universal", "woman", "gent"};
    CMarkedWords marked;
    const std::string line = "Universally, women spoke gently.";
    for (const bool baseForms : {true, false}) {
        std::vector<std::string> found;
        for (const auto& [start, end] : marked.Find(line, marks, baseForms ? 1 : 2, baseForms))
            found.push_back(line.substr(start, end - start));
        EXPECT_EQ(found, baseForms ? (std::vector<std::string>{"Universally", "women"}) : std::vector<std::string>{})
            << baseForms;
    }
}

}  // namespace
