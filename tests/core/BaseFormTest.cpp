// Base forms: an inflected word brings its base form's entry before its own
// results, on an index built here from a small dictionary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingUi.h"
#include "TempDir.h"
#include "document/LookUpTrigger.h"
#include "document/TabrelDoc.h"
#include "index/IndexBuilder.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "text/BaseForms.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// "word → base（原形）" as the result list holds it.
std::string Header(const std::string& word, const std::string& base)
{
    return Utf8ToCp932("\x1b" + word + "\x1b → \x1b" + base + "\x1b（原形）") + "\r\n";
}

std::string Entry(const std::string& headword, const std::string& text)
{
    return "\x1b" + headword + "\x1b : " + text + "\r\n";
}

// A dictionary whose body words are shown, indexed in a temporary folder, and
// an irregular-form table in the program's data folder.
struct BaseFormRig {
    ScopedProfile profile;
    TempDir dir;
    RecordingUi ui;
    std::shared_ptr<CTabrelDoc> doc = std::make_shared<CTabrelDoc>(ui);
    std::string indexDir = dir.File("index") + "/";

    BaseFormRig()
    {
        std::string text;
        for (const auto& [headword, body] : std::vector<std::pair<std::string, std::string>>{
                 {"take", "to grasp"},
                 {"take", "to carry"},
                 {"double take", "a second look"},
                 {"take off", "to leave the ground"},
                 {"break", "a pause, as in taking a break"},
                 {"decide", "to choose"},
                 {"rule", "a regulation"},
                 {"know", "to be aware"},
                 {"go", "to move"},
                 {"mouse", "a small rodent"},
                 {"good", "of high quality"},
                 {"well", "in a good way"},
                 {"be", "to exist"},
                 {"stop", "to halt"},
                 {"big", "large"},
                 {"hope", "to wish"},
                 {"jump", "to leap"},
                 {"better", "to improve"},
             })
            text += "\x1b" + headword + "\x1b : " + body + "\n";
        IndexBuildOptions options;
        options.bodyType = 3;  // body words shown, so a word has results of its own
        const std::string dict = dir.Write("dict.txt", text);
        const IndexBuildResult r = BuildIndexDirectory(dir.File("index"), std::vector<std::string>{dict}, options);
        EXPECT_EQ(r.status, IndexBuildStatus::Ok) << r.error.detail;
        WriteTable("went go\nknown know\nmice mouse\nbetter good well\nis be\nis is\n");
    }

    void WriteTable(const std::string& table) const
    {
        dir.Write("data/tabrel/irregular-forms.txt", table);
        ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    }

    std::vector<std::string> Auto(const std::string& word, BaseForms mode = BaseForms::FromProfile)
    {
        RunAutoLookUp(*doc, word, indexDir, mode);
        return {doc->GetResultList().begin(), doc->GetResultList().end()};
    }
};

TEST(BaseForms, InflectedWordsShowTheirBaseEntryFirst)
{
    BaseFormRig rig;
    const std::string take1 = Entry("take", "to grasp");
    const std::string take2 = Entry("take", "to carry");
    struct Case {
        std::string word;
        std::vector<std::string> expected;
    } cases[] = {
        // "tak" is a candidate too, but no headword; "taking" has a line of its own.
        {"taking", {Header("taking", "take"), take1, take2, Entry("break", "a pause, as in taking a break")}},
        {"Decided", {Header("decided", "decide"), Entry("decide", "to choose")}},  // -d, picked with a capital
        {"rules", {Header("rules", "rule"), Entry("rule", "a regulation")}},
        {"jumps", {Header("jumps", "jump"), Entry("jump", "to leap")}},
        {"hoping", {Header("hoping", "hope"), Entry("hope", "to wish")}},  // "hop" is not held
        {"stopped", {Header("stopped", "stop"), Entry("stop", "to halt")}},  // doubled consonant
        {"bigger", {Header("bigger", "big"), Entry("big", "large")}},
        // Irregular forms, including bases in another index file.
        {"went", {Header("went", "go"), Entry("go", "to move")}},
        {"known", {Header("known", "know"), Entry("know", "to be aware")}},
        {"mice", {Header("mice", "mouse"), Entry("mouse", "a small rodent")}},
        {"is", {Header("is", "be"), Entry("be", "to exist")}},
        // Two bases, then the word's own entry; the table wins over the
        // rules, which would give "bet".
        {"better",
         {Header("better", "good"), Entry("good", "of high quality"), Header("better", "well"),
          Entry("well", "in a good way"), Entry("better", "to improve")}},
        // A base form or a word that is no inflection: the results as before.
        {"take", {take1, take2, Entry("double take", "a second look"), Entry("take off", "to leave the ground")}},
        {"ground", {Entry("take off", "to leave the ground")}},
        {"quality", {Entry("good", "of high quality")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rig.Auto(c.word), c.expected) << c.word;
}

// Turned off, by the profile or by the caller, a look-up gives exactly the
// lines of the word alone; without the table only the rules apply.
TEST(BaseForms, OffGivesTheOldResultsAndTheRulesWorkWithoutTheTable)
{
    BaseFormRig rig;
    rig.doc->SetIndexIni(rig.indexDir + "kplindex.ini");
    for (const std::string word : {"taking", "went", "better", "take"}) {
        ASSERT_EQ(rig.doc->LookUpWord(word, *GetIndexFilePath(rig.indexDir, word,
                                                              GetIndexGeneration(rig.indexDir, rig.indexDir + "kplindex.ini")))
                      .outcome,
                  LookUpOutcome::Done);
        const std::vector<std::string> alone(rig.doc->GetResultList().begin(), rig.doc->GetResultList().end());
        EXPECT_EQ(rig.Auto(word, BaseForms::Off), alone) << word;
        ASSERT_TRUE(WriteProfileInt("Option", "BaseForms", 0));
        EXPECT_EQ(rig.Auto(word), alone) << word;
        ASSERT_TRUE(WriteProfileInt("Option", "BaseForms", 1));
        EXPECT_EQ(rig.Auto(word, BaseForms::On), rig.Auto(word)) << word;
    }
    rig.WriteTable("");
    EXPECT_EQ(rig.Auto("went"), std::vector<std::string>{});
    EXPECT_EQ(rig.Auto("rules").front(), Header("rules", "rule"));
}

// A phrase typed in the manual dialog that finds nothing is tried again with
// its first word in a base form.
TEST(BaseForms, PhraseIsTriedAgainWithItsFirstWordInBaseForm)
{
    BaseFormRig rig;
    rig.WriteTable("took take\n");
    RunManualLookUp(*rig.doc, "Took off", rig.indexDir);
    EXPECT_EQ(std::vector<std::string>(rig.doc->GetResultList().begin(), rig.doc->GetResultList().end()),
              std::vector<std::string>{Entry("take off", "to leave the ground")});
    rig.doc->ClearResultLines();
    RunManualLookUp(*rig.doc, "took off", rig.indexDir, BaseForms::Off);
    EXPECT_TRUE(rig.doc->GetResultList().IsEmpty());
}

TEST(BaseForms, CandidatesFromTheRules)
{
    // Unsorted, a form on two lines, a comment, a line of one word, CR LF.
    const CIrregularForms table =
        CIrregularForms::Parse("went go\r\nbetter good\n# comment line\nodd\nbetter well better\n");
    struct Case {
        const char* word;
        std::vector<std::string> candidates;
    } cases[] = {
        {"flies", {"fly", "flie"}},
        {"boxes", {"box", "boxe"}},
        {"tried", {"try", "trie", "tri"}},
        {"running", {"runne", "runn", "run"}},
        {"called", {"calle", "call"}},  // a double l stays
        {"lying", {"lie", "lye"}},  // "ly" is too short a guess
        {"glass", {}},
        {"better", {"good", "well"}},
        {"went", {"go"}},
        {"odd", {}},
        {"x-ing", {}},
    };
    // The same forms in a table marked sorted, searched in place.
    const CIrregularForms sorted = CIrregularForms::Parse(
        std::string(kSortedMark) + "# comment\nabide abode\nbetter good\nbetter well better\nodd\nwent go\nzz z\n");
    for (const Case& c : cases) {
        EXPECT_EQ(BaseFormCandidates(c.word, table), c.candidates) << c.word;
        EXPECT_EQ(BaseFormCandidates(c.word, sorted), c.candidates) << c.word << " (sorted)";
    }
    for (const char* form : {"abide", "zz", "a", "zzz", "#", "better "})
        EXPECT_EQ(sorted.Find(form).size(), std::string_view(form) == "abide" || std::string_view(form) == "zz" ? 1u : 0u)
            << form;
}

}  // namespace
