// A double-click in its sentence, through tabrel-lookup --text: phrases
// around the click, contractions, and base forms checked by part of speech,
// on a small dictionary, lemma table and irregular-form table made here.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Process.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// Headword lines as a dictionary with headwords between ESCs has them.
const char* const kHeadwords[][2] = {
    {"take", "to grasp"},       {"take off", "to remove"},   {"look up", "to search"},
    {"give up", "to abandon"},  {"get up", "to rise"},       {"turn on", "to switch on"},
    {"turn", "to rotate"},      {"coat", "a garment"},       {"don't", "do not"},
    {"will", "a wish"},         {"would", "past of will"},   {"alice", "a name"},
    {"do", "to perform"},       {"doe", "a female deer"},    {"be", "to exist"},
    {"bee", "an insect"},       {"thing", "an object"},      {"the", "an article"},
    {"butter", "a fat"},        {"butt", "an end"},          {"but", "except"},
    {"beer", "a drink"},        {"being", "existence"},      {"mother", "a parent"},
    {"moth", "an insect"},      {"number", "a count"},       {"numb", "without feeling"},
    {"woman", "a female adult"}, {"anxious", "worried"},     {"good", "fine"},
    {"well", "in a good way"},  {"go", "to move"},           {"speak", "to talk"},
    {"better", "to improve"},   {"her", "that woman"},       {"off", "away"},
    {"on", "upon"},             {"stairs", "steps"},
};

// A second file whose body words are shown, as a gloss dictionary's are:
// "peep" is no headword, only a gloss.
const char kGlosses[] = "\x1b\x82\xCC\x82\xBC\x82\xAD\x1b /to peep/\n";

const char kLemmas[] =
    "anxious a\nbe nv\nbee n\nbeer n\nbeing n\nbutt nv\nbutter nv\ncoat nv\ndo nv\ndoe n\nget v\ngive v\n"
    "good an\nlook nv\nmoth n\nmother nv\nnumb va\nnumber nv\npeep nv\nspeak v\ntake nv\nthing n\nturn nv\n"
    "woman n\nman n\n";
const char kIrregular[] = "went go\nspoke speak\nbetter good well\ntook take\ngave give\ngot get\n";

std::vector<std::string> Lines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

struct PickRig {
    ScopedProfile profile;
    TempDir dir;
    std::string indexDir = dir.File("index");
    ScopedEnv data{"XDG_DATA_HOME", dir.File("data")};

    PickRig()
    {
        std::string headwords;
        for (const auto& [headword, text] : kHeadwords)
            headwords += "\x1b" + std::string(headword) + "\x1b : " + text + "\n";
        const ProcessResult built = RunProcess({TABREL_MKINDEX, indexDir, dir.Write("words.txt", headwords),
                                                "--body-type", "3", dir.Write("glosses.txt", kGlosses)});
        if (built.exitCode != 0)
            throw std::runtime_error("tabrel-mkindex failed: " + built.err);
        dir.Write("data/tabrel/lemmas.txt", kLemmas);
        dir.Write("data/tabrel/irregular-forms.txt", kIrregular);
    }

    // The lines a double-click on the first byte of `word` in `line` (a code
    // page 932 text, so a curly apostrophe stays one) shows
    // (the first occurrence, or the second with `second`), and what it marks.
    std::vector<std::string> Click(const std::string& line, const std::string& word, std::string* marked = nullptr,
                                   std::vector<std::string> options = {}, bool second = false)
    {
        const std::string text = Utf8ToCp932(line);
        std::size_t column = text.find(Utf8ToCp932(word));
        if (second)
            column = text.find(Utf8ToCp932(word), column + 1);
        std::vector<std::string> argv{TABREL_LOOKUP, "--index-dir", indexDir, "--text",
                                      dir.Write("text.txt", text + "\n"), "--line", "1",
                                      "--column", std::to_string(column)};
        argv.insert(argv.end(), options.begin(), options.end());
        const ProcessResult r = RunProcess(argv);
        if (marked)
            *marked = r.err;
        return Lines(r.out);
    }

    // The lines of `word` looked up on its own, without a sentence.
    std::vector<std::string> Alone(const std::string& word)
    {
        return Lines(RunProcess({TABREL_LOOKUP, "--index-dir", indexDir, "--", word}).out);
    }
};

std::string Entry(const std::string& headword)
{
    for (const auto& [h, text] : kHeadwords) {
        if (headword == h)
            return headword + " : " + text;
    }
    throw std::logic_error("no headword " + headword);
}

TEST(PickTool, PhrasesAndContractionsInTheirSentence)
{
    PickRig rig;
    struct Case {
        const char* line;
        const char* word;
        std::vector<std::string> first;  // the first lines shown
        const char* marked;
    } cases[] = {
        {"She took off her coat.", "took", {"took off → take off（句）", Entry("take off"), "took → take（原形）"},
         "took off"},
        {"She took off her coat.", "off", {"took off → take off（句）", Entry("take off"), Entry("off")}, "took off"},
        {"She took her coat off.", "took", {"took her coat off → take off（句）", Entry("take off")},
         "took her coat off"},
        {"Then he looked it up.", "looked", {"looked it up → look up（句）", Entry("look up")}, "looked it up"},
        {"At last they gave up.", "gave", {"gave up → give up（句）", Entry("give up")},
         "gave up"},
        {"They got up early.", "up", {"got up → get up（句）", Entry("get up")}, "got up"},
        {"Take it.", "Take", {Entry("take")}, "Take"},
        // A full stop before a footnote number ends the sentence.
        {"She put on her coat.3 Then", "coat", {Entry("coat")}, "coat"},
        {"He was over. Off she went", "Off", {Entry("off")}, "Off"},
        {"\"I don't know,\" she said.", "don", {Entry("don't"), "don't → do not（短縮形）", Entry("do")}, "don't"},
        {"You won't go.", "won", {"won't → will not（短縮形）", Entry("will")}, "won't"},
        {"It was Alice's cat.", "Alice", {Entry("alice")}, "Alice's"},
        {"She wouldn’t say.", "wouldn", {"wouldn't → would not（短縮形）", Entry("would")}, "wouldn’t"},
        // The false friend: the phrase first, the single word still shown.
        {"She turned on the stairs.", "turned", {"turned on → turn on（句）", Entry("turn on"), "turned → turn（原形）",
                                                 Entry("turn")}, "turned on"},
    };
    for (const Case& c : cases) {
        std::string marked;
        const std::vector<std::string> lines = rig.Click(c.line, c.word, &marked);
        ASSERT_GE(lines.size(), c.first.size()) << c.line << " / " << c.word;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(c.first.size())), c.first)
            << c.line << " / " << c.word;
        EXPECT_EQ(marked, "marked: " + std::string(c.marked) + "\n") << c.line << " / " << c.word;
    }
    // Exact: the word as ExtractWord picks it, its own lines alone.
    EXPECT_EQ(rig.Click("She took off her coat.", "took", nullptr, {"--exact"}), std::vector<std::string>{});
    EXPECT_EQ(rig.Click("You won't go.", "won", nullptr, {"--exact"}), std::vector<std::string>{});
    EXPECT_EQ(rig.Click("She turned on the stairs.", "turn", nullptr, {"--exact"}), std::vector<std::string>{});
}

TEST(PickTool, BaseFormsByPartOfSpeech)
{
    PickRig rig;
    struct Case {
        const char* word;
        std::vector<std::string> lines;
    } cases[] = {
        // Headwords keep their own entry first; rules that give no lemma of
        // the part of speech ("th", "butt" as an adjective, "moth") add nothing.
        {"thing", {Entry("thing")}},
        {"butter", {Entry("butter")}},
        {"beer", {Entry("beer")}},
        {"being", {Entry("being"), "being → be（原形）", Entry("be")}},
        {"mother", {Entry("mother")}},
        {"number", {Entry("number"), "number → numb（原形）", Entry("numb")}},
        // Not headwords: the base first.
        {"doing", {"doing → do（原形）", Entry("do")}},
        {"women", {"women → woman（原形）", Entry("woman")}},
        {"anxiously", {"anxiously → anxious（原形）", Entry("anxious")}},
        // A gloss is enough for a base the lemma table accepts.
        {"peeped", {"peeped → peep（原形）", "のぞく /to peep/"}},
        // Irregular forms put their base first.
        {"better", {"better → good（原形）", Entry("good"), "better → well（原形）", Entry("well"), Entry("better")}},
        {"went", {"went → go（原形）", Entry("go")}},
        {"spoke", {"spoke → speak（原形）", Entry("speak")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rig.Click(std::string(c.word) + ".", c.word), c.lines) << c.word;
        // A word looked up on its own (a double-click in the dictionary
        // pane, a word of the notebook) follows the same rules.
        EXPECT_EQ(rig.Alone(c.word), c.lines) << c.word << " alone";
    }
    EXPECT_EQ(rig.Alone("won't"), (std::vector<std::string>{"won't → will not（短縮形）", Entry("will")}));
    const std::vector<std::string> phrase = rig.Alone("Take off");
    ASSERT_GE(phrase.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(phrase.begin(), phrase.begin() + 3),
              (std::vector<std::string>{"take off → take off（句）", Entry("take off"), Entry("take")}));
}

TEST(PickTool, RefusesABadClick)
{
    PickRig rig;
    const std::string text = rig.dir.Write("two.txt", "one\ntwo\n");
    struct Case {
        std::vector<std::string> args;
        const char* errContains;
    } cases[] = {
        {{"--text", text, "--line", "1"}, "go together"},
        {{"--text", text, "--line", "0", "--column", "0"}, "--line needs a number from 1"},
        {{"--text", text, "--line", "3", "--column", "0"}, "the text has 2 lines"},
        {{"--text", text, "--line", "1", "--column", "x"}, "--column needs a number from 0"},
        {{"--text", text, "--line", "1", "--column", "0", "word"}, "no TEXT"},
        {{"--text", rig.dir.File("none.txt"), "--line", "1", "--column", "0"}, "cannot be read"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{TABREL_LOOKUP, "--index-dir", rig.indexDir};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, 2) << c.errContains;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
    }
}

}  // namespace

namespace {

// A gloss dictionary's lines of a word: with --gloss-order the line whose
// gloss is the word and is common first, noisy lines last; a file given
// before the option keeps its order.
TEST(IndexTool, GlossOrderPutsCommonExactLinesFirst)
{
    ScopedProfile profile;
    TempDir dir;
    const std::string plain = dir.Write("plain.txt",
                                        "\x1b" "butter up\x1b : flatter\n"
                                        "\x1b" "butter\x1b : a fat\n");
    const std::string glosses = dir.Write("glosses.txt",
                                          "\x1b" "A\x1b /(n) (sl) butter/\n"
                                          "\x1b" "B\x1b /(n) peanut butter/\n"
                                          "\x1b" "C\x1b /(n) butter/\n"
                                          "\x1b" "D\x1b /(n) (food) butter/(P)/\n"
                                          "\x1b" "E\x1b /(n) butter cake/(P)/\n"
                                          "\x1b" "F\x1b /(vulg,exp) to butter up/\n"
                                          "\x1b" "G\x1b /(n) Butter/(arch)/\n");
    struct Case {
        std::vector<std::string> options;
        std::string lines;
    } cases[] = {
        {{}, "butter : a fat\nbutter up : flatter\nA /(n) (sl) butter/\nB /(n) peanut butter/\nC /(n) butter/\n"
             "D /(n) (food) butter/(P)/\nE /(n) butter cake/(P)/\nF /(vulg,exp) to butter up/\nG /(n) Butter/(arch)/\n"},
        {{"--gloss-order"},
         "butter : a fat\nbutter up : flatter\nD /(n) (food) butter/(P)/\nC /(n) butter/\nE /(n) butter cake/(P)/\n"
         "B /(n) peanut butter/\nA /(n) (sl) butter/\nF /(vulg,exp) to butter up/\nG /(n) Butter/(arch)/\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{TABREL_MKINDEX, dir.File("index"), plain, "--body-type", "3"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(glosses);
        const ProcessResult built = RunProcess(argv);
        ASSERT_EQ(built.exitCode, 0) << built.err;
        const ProcessResult r = RunProcess({TABREL_LOOKUP, "--index-dir", dir.File("index"), "--exact", "butter"});
        EXPECT_EQ(r.out, c.lines) << (c.options.empty() ? "file order" : "gloss order");
    }
}

}  // namespace
