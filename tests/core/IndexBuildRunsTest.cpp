#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "index/IndexBuilder.h"

using namespace tabrel;
using namespace tabrel::test;
namespace fs = std::filesystem;

namespace {

// Lines of a dictionary whose words are mostly distinct: a random headword
// of 3-9 letters, then glosses of random words of 2-8 letters, some marked
// common, so short words recur across many lines and long ones hardly ever.
std::string ManyWordsDictionary(std::size_t lines, unsigned seed)
{
    std::mt19937 rng(seed);
    const auto word = [&](int shortest, int longest) {
        std::string w(std::uniform_int_distribution<int>(shortest, longest)(rng), 'a');
        for (char& c : w)
            c = static_cast<char>('a' + std::uniform_int_distribution<int>(0, 25)(rng));
        return w;
    };
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += "\x1b" + word(3, 9) + "\x1b /";
        for (int g = std::uniform_int_distribution<int>(1, 3)(rng); g > 0; --g) {
            text += g == 1 && i % 5 == 0 ? "(P) " : "";
            for (int w = std::uniform_int_distribution<int>(1, 3)(rng); w > 0; --w)
                text += word(2, 8) + (w > 1 ? " " : "");
            text += "/";
        }
        text += i % 2 ? "\r\n" : "\n";
    }
    return text;
}

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(entry.path(), dir).string());
    return names;
}

// Two dictionaries, the second read in gloss order, into `builder`.
void AddBoth(CIndexBuilder& builder, const std::string& first, const std::string& second)
{
    builder.AddDictionary(first, 0);
    IndexBuildOptions gloss;
    gloss.glossOrder = true;
    builder.SetOptions(gloss);
    builder.AddDictionary(second, 1);
}

}  // namespace

// However small the budget, the runs merge into the very bytes of a build in
// memory, words that span runs included; more runs than are merged at once
// are first merged in groups. The run files go with RemoveRuns.
TEST(IndexBuildRuns, AnyBudgetGivesTheIndexOfABuildInMemory)
{
    const std::string first = ManyWordsDictionary(2000, 7);
    const std::string second = ManyWordsDictionary(1500, 11);
    CIndexBuilder whole;
    AddBoth(whole, first, second);
    const std::map<char, std::string> expected = whole.Serialize();
    ASSERT_GT(expected.size(), 20u);

    struct Case {
        std::size_t budget;
        std::size_t fewestRuns;  // at the end, after any merge in groups
    };
    for (const Case& c : {Case{1u << 20, 2}, Case{128u << 10, 8}, Case{8u << 10, 1}}) {
        SCOPED_TRACE(c.budget);
        TempDir dir;
        int asked = 0;
        CIndexBuilder bounded;
        bounded.SetMemoryBudget(c.budget, [&](Error&) {
            ++asked;
            return dir.Path();
        });
        AddBoth(bounded, first, second);
        EXPECT_FALSE(bounded.RunError());
        EXPECT_EQ(asked, 1);
        EXPECT_GE(bounded.RunCount(), c.fewestRuns);
        EXPECT_GE(bounded.Stats().runs, bounded.RunCount());
        EXPECT_FALSE(FilesIn(dir.Path()).empty());
        EXPECT_TRUE(bounded.Serialize() == expected);
        EXPECT_EQ(bounded.Stats().words, whole.Stats().words);
        EXPECT_EQ(bounded.Stats().postings, whole.Stats().postings);
        bounded.RemoveRuns();
        EXPECT_TRUE(FilesIn(dir.Path()).empty());
    }
}

// A folder for the runs that cannot be had stops the runs with its error.
TEST(IndexBuildRuns, NoFolderForTheRunsIsAnError)
{
    CIndexBuilder bounded;
    bounded.SetMemoryBudget(4096, [](Error& error) {
        error = {ErrorCode::FolderCreate, "nowhere"};
        return std::string();
    });
    bounded.AddDictionary(ManyWordsDictionary(200, 3), 0);
    EXPECT_EQ(bounded.RunError(), (Error{ErrorCode::FolderCreate, "nowhere"}));
    EXPECT_EQ(bounded.RunCount(), 0u);
}

// A bounded build of a directory writes the same index files, and leaves no
// run behind whether it publishes or is stopped while it writes.
TEST(IndexBuildRuns, BoundedBuildOfADirectoryLeavesNoRuns)
{
    TempDir dir;
    const std::string dict = dir.Write("dict.txt", ManyWordsDictionary(3000, 5));
    const std::vector<DictionarySource> sources{{dict, {}}};
    ASSERT_EQ(BuildIndexDirectory(dir.File("whole"), sources, {}, 0).status, IndexBuildStatus::Ok);
    ASSERT_EQ(BuildIndexDirectory(dir.File("bounded"), sources, {}, 32u << 10).status, IndexBuildStatus::Ok);
    const std::vector<std::string> names = FilesIn(dir.File("bounded"));
    for (const std::string& name : names)
        EXPECT_EQ(name.find("run-"), std::string::npos) << name;
    std::size_t indexFiles = 0;
    for (const std::string& name : FilesIn(dir.File("whole"))) {
        if (name.find("$$TMP$$") == std::string::npos || name.find(".tabrel-gen") != std::string::npos)
            continue;
        ++indexFiles;
        EXPECT_TRUE(dir.Read("bounded/" + name) == dir.Read("whole/" + name)) << name;
    }
    EXPECT_GT(indexFiles, 20u);

    IndexBuildReport stopAtC;
    stopAtC.publishStep = [](const std::string& step) { return step != "$$TMP$$.c"; };
    const IndexBuildResult stopped = BuildIndexDirectory(dir.File("stopped"), sources, stopAtC, 32u << 10);
    EXPECT_EQ(stopped.error.code, ErrorCode::BuildStopped);
    for (const std::string& name : FilesIn(dir.File("stopped")))
        EXPECT_EQ(name.find("run-"), std::string::npos) << name;
}
