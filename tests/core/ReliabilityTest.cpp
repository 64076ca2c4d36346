// Faults around the key tables, concurrent builds, long paths and the
// irregular-form table: each case is a reproduction of a fault that once
// lost a file, killed the reader or answered from the wrong index.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ByteString.h"
#include "IndexFixture.h"
#include "RecordingUi.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "books/EncodingDetector.h"
#include "document/LookUpEngine.h"
#include "document/PickPlanner.h"
#include "document/LookUpTrigger.h"
#include "document/TabrelDoc.h"
#include "platform/PagedFile.h"
#include "index/IndexBuilder.h"
#include "index/IndexFiles.h"
#include "index/KeyCache.h"
#include "index/StringTreeIndex.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/Utf8Text.h"
#include "res/ErrorText.h"
#include "res/Resources.h"
#include "settings/ProfileKeys.h"
#include "settings/SettingModel.h"
#include "text/BaseForms.h"

using namespace tabrel;
using namespace tabrel::test;
namespace fs = std::filesystem;

namespace {

std::string ReadPath(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every index file goes through a key table, kept in a folder of its own.
struct CacheRig {
    TempDir dir;
    ScopedEnv cacheHome{"XDG_CACHE_HOME", dir.Path() + "/cache"};
    ScopedEnv threshold{"TABREL_KEY_CACHE_MIN", "0"};
};

// Whether `key` is a headword of the index file at `path`, through the key
// table (cached) or by the scan; -1 when the file cannot be opened or read.
int Found(const std::string& path, const std::string& key, bool cached)
{
    IndexOpenResult open = OpenIndexFile(path);
    if (open.status != IndexOpenStatus::Ok)
        return -1;
    CStringTreeIndex tree;
    try {
        return (cached ? FindHeadwordCached(tree, key.c_str(), *open.stream) : tree.FindHeadword(key.c_str(), *open.stream))
                   ? 1
                   : 0;
    } catch (const CCoreError&) {
        return -1;
    }
}

// Runs `body` in a child process: its exit status, or -signal when one ended it.
int InChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(Reliability, KeyTableAtALinkReplacesTheLinkNotItsTarget)
{
    CacheRig rig;
    const std::vector<Posting> one{{7, 1, 0, 1}};
    const std::string index = rig.dir.Write("index", ChainIndexBytes({{"cat", one}, {"dog", one}}));
    const std::string notes = rig.dir.Write("notes.txt", "my notes, not a key table\n");
    const std::string table = KeyCachePath(index);
    fs::create_directories(fs::path(table).parent_path());
    fs::create_symlink(notes, table);

    EXPECT_EQ(Found(index, "dog", true), 1);
    EXPECT_EQ(ReadPath(notes), "my notes, not a key table\n");
    EXPECT_FALSE(fs::is_symlink(table));
    EXPECT_TRUE(fs::is_regular_file(table));
    EXPECT_EQ(Found(index, "dog", true), 1);  // and the table written serves
}

TEST(Reliability, KeyCacheFolderIsMadePrivate)
{
    CacheRig rig;
    const std::vector<Posting> one{{7, 1, 0, 1}};
    const std::string index = rig.dir.Write("index", ChainIndexBytes({{"cat", one}}));
    EXPECT_EQ(Found(index, "cat", true), 1);
    struct stat st {};
    ASSERT_EQ(::stat(KeyCacheDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A table rewritten in place again and again while look-ups read it: the
// reader must never be killed by a signal, and must answer as the scan does.
TEST(Reliability, KeyTableRewrittenInPlaceUnderTheReaderIsHarmless)
{
    CacheRig rig;
    std::vector<FixtureNode> nodes;
    const std::vector<Posting> one{{7, 1, 0, 1}};
    for (int i = 0; i < 30000; ++i)
        nodes.push_back({"w" + std::to_string(i * 7919 % 30000), one});
    const std::string index = rig.dir.Write("index", ChainIndexBytes(nodes));
    ASSERT_EQ(Found(index, "w5", true), 1);
    const std::string table = KeyCachePath(index);
    const std::string bytes = ReadPath(table);
    ASSERT_GT(bytes.size(), 50000u);

    const int status = InChild([&] {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            while (!done) {
                // Cut and written again in place, as an editor or a second program might.
                const int fd = ::open(table.c_str(), O_WRONLY | O_TRUNC);
                if (fd < 0)
                    continue;
                ssize_t n = ::write(fd, bytes.data(), bytes.size() / 3);
                n = ::write(fd, bytes.data() + bytes.size() / 3, bytes.size() - bytes.size() / 3);
                static_cast<void>(n);
                ::close(fd);
            }
        });
        int wrong = 0;
        for (int i = 0; i < 1000; ++i) {
            const std::string key = "w" + std::to_string(i * 31 % 30000);
            wrong += Found(index, key, true) != 1;
        }
        done = true;
        writer.join();
        return wrong == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << (status < 0 ? "killed by signal " + std::to_string(-status) : "a wrong answer");
}

// An index file rewritten in place keeps its size; its modification time is
// set back or moved on. Either way the table of the old content is not believed.
TEST(Reliability, IndexRewrittenInPlaceIsSeenWhateverItsTime)
{
    struct Case {
        const char* name;
        bool keepOldTime;
    } cases[] = {{"old time", true}, {"new time", false}};
    for (const Case& c : cases) {
        CacheRig rig;
        const std::vector<Posting> one{{7, 1, 0, 1}};
        const std::string path = rig.dir.Write("index", ChainIndexBytes({{"cat", one}, {"dog", one}}));
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        EXPECT_EQ(Found(path, "cat", true), 1) << c.name;
        {
            std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);  // the same inode
            out << ChainIndexBytes({{"cow", one}, {"dog", one}});
        }
        const timespec times[2] = {{0, UTIME_OMIT}, c.keepOldTime ? before.st_mtim : timespec{1234567890, 5}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(Found(path, "cow", true), 1) << c.name;
        EXPECT_EQ(Found(path, "cat", true), 0) << c.name;
    }
}

// A word picked with a capital uses the index file, and so the table beside
// it, that the lower-cased word uses: no table of its own is made.
TEST(Reliability, CapitalisedPickUsesTheTableBesideTheIndex)
{
    CacheRig rig;
    const std::string dict = rig.dir.Write("dict.txt", "\x1b" "taking\x1b : t\n\x1b" "cat\x1b : c\n");
    ASSERT_EQ(BuildIndexDirectory(rig.dir.File("index"), {dict}, {}).status, IndexBuildStatus::Ok);
    const std::string dir = rig.dir.File("index/");
    const std::string generation = GetIndexGeneration(dir, dir + kIndexIniName);
    for (const char* word : {"Taking", "taking", "CAT"}) {
        const std::string path = GetIndexFilePath(dir, word, generation).value();
        EXPECT_EQ(Found(path, "taking", true) + Found(path, "cat", true), 1) << word;
        EXPECT_FALSE(fs::exists(KeyCacheDir())) << word << ": a table was made for " << path;
    }
}

// The words of one of two dictionaries, each under several initials.
std::vector<std::string> Words(char which)
{
    std::vector<std::string> words;
    for (char initial = 'a'; initial <= 'z'; ++initial) {
        for (int i = 0; i < 40; ++i)
            words.push_back(std::string(1, initial) + which + std::to_string(i));
    }
    return words;
}

// What the published index of `dir` answers for every word of both
// dictionaries: "x" when it is dictionary x's complete index, else "mixed".
std::string PublishedDictionary(const std::string& dir)
{
    const std::string generation = GetIndexGeneration(dir, dir + kIndexIniName);
    if (generation.empty())
        return "no generation";
    std::string answer;
    for (const char which : {'x', 'y'}) {
        int found = 0;
        const std::vector<std::string> words = Words(which);
        for (const std::string& word : words)
            found += Found(GetIndexFilePath(dir, word, generation).value(), word, false) == 1;
        if (found == static_cast<int>(words.size()))
            answer += which;
        else if (found != 0)
            return "mixed";
    }
    return answer;
}

TEST(Reliability, TwoBuildsIntoOneDirectoryPublishOneCompleteIndex)
{
    TempDir dir;
    std::vector<std::string> dicts;
    for (const char which : {'x', 'y'}) {
        std::string text;
        for (const std::string& word : Words(which))
            text += "\x1b" + word + "\x1b : " + std::string(200, which) + "\n";
        dicts.push_back(dir.Write(std::string("dict-") + which + ".txt", text));
    }
    const std::string index = dir.File("index/");
    for (int round = 0; round < 12; ++round) {
        std::vector<pid_t> children;
        for (const std::string& dict : dicts) {
            const pid_t child = ::fork();
            if (child == 0) {
                const IndexBuildResult r = BuildIndexDirectory(index, std::vector<std::string>{dict}, {});
                ::_exit(r.status == IndexBuildStatus::Ok ? 0 : 1);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::string published = PublishedDictionary(index);
        ASSERT_TRUE(published == "x" || published == "y") << "round " << round << ": " << published;
        // Exactly one generation stays: the one kplindex.ini names.
        int generations = 0;
        for (const auto& entry : fs::directory_iterator(index))
            generations += entry.path().filename().string().starts_with(kGenerationPrefix);
        EXPECT_EQ(generations, 1) << "round " << round;
    }
}

TEST(Reliability, BuildWaitsForTheLockOrGivesUp)
{
    TempDir dir;
    const std::string dict = dir.Write("dict.txt", "\x1b" "cat\x1b : c\n");
    const std::string index = dir.File("index");
    fs::create_directories(index);
    const int fd = ::open((index + "/" + kBuildLockName).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // another build runs

    IndexBuildReport giveUp;
    int asked = 0;
    giveUp.otherBuildRunning = [&] {
        ++asked;
        return false;
    };
    const IndexBuildResult refused = BuildIndexDirectory(index, std::vector<std::string>{dict}, {}, giveUp);
    EXPECT_EQ(refused.status, IndexBuildStatus::Busy);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(fs::exists(index + "/" + kIndexIniName));

    // A build that waits goes on once the other ends.
    IndexBuildReport wait;
    wait.otherBuildRunning = [&] {
        std::thread([fd] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::close(fd);
        }).detach();
        return true;
    };
    EXPECT_EQ(BuildIndexDirectory(index, std::vector<std::string>{dict}, {}, wait).status, IndexBuildStatus::Ok);
    EXPECT_TRUE(fs::exists(index + "/" + kIndexIniName));
}

// A look-up planned before a build published and removed that generation.
TEST(Reliability, LookUpWhoseGenerationWasRemovedUsesTheNewOne)
{
    ScopedProfile profile;
    TempDir dir;
    const std::string animal = "\x1b" "cat\x1b : a small animal\r\n";
    const std::string sleep = "\x1b" "cat nap\x1b : a short sleep\r\n";
    const std::string dict = dir.Write("dict.txt", animal + sleep);
    const std::string index = dir.File("index/");
    ASSERT_EQ(BuildIndexDirectory(index, std::vector<std::string>{dict}, {}).status, IndexBuildStatus::Ok);
    struct Case {
        const char* name;
        bool phrase;
        std::vector<std::string> lines;
    } cases[] = {{"word", false, {animal, sleep}}, {"phrase", true, {sleep}}};
    for (const Case& c : cases) {
        const LookUpPlan plan = c.phrase ? PlanManualLookUp("cat nap", index, BaseForms::On)
                                         : PlanAutoLookUp("cat", index, BaseForms::On);
        ASSERT_TRUE(plan.request) << c.name;
        const std::string old = plan.request->generation;
        ASSERT_FALSE(old.empty());
        ASSERT_EQ(BuildIndexDirectory(index, std::vector<std::string>{dict}, {}).status, IndexBuildStatus::Ok);
        ASSERT_FALSE(fs::exists(index + old)) << "the build left the old generation";

        std::vector<std::string> lines;
        LookUpEngine engine;
        const LookUpStatus status = engine.Run(*plan.request, [&](std::vector<std::string>&& batch, bool) {
            lines.insert(lines.end(), batch.begin(), batch.end());
        });
        EXPECT_EQ(status.outcome, LookUpOutcome::Done) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// A picked word the old generation lacked is searched for again in the one
// published before the look-up ran, which has it.
TEST(Reliability, WordAbsentFromARemovedGenerationIsFoundInTheNewOne)
{
    ScopedProfile profile;
    TempDir dir;
    const std::string animal = "\x1b" "cat\x1b : a small animal\r\n";
    const std::string bird = "\x1b" "crow\x1b : a black bird\r\n";
    const std::string dict = dir.Write("dict.txt", animal);
    const std::string index = dir.File("index/");
    ASSERT_EQ(BuildIndexDirectory(index, std::vector<std::string>{dict}, {}).status, IndexBuildStatus::Ok);
    const LookUpPlan plan = PlanWordPick("crow", index, BaseForms::On);
    ASSERT_TRUE(plan.request);
    dir.Write("dict.txt", animal + bird);
    ASSERT_EQ(BuildIndexDirectory(index, std::vector<std::string>{dict}, {}).status, IndexBuildStatus::Ok);
    ASSERT_FALSE(fs::exists(index + plan.request->generation));

    std::vector<std::string> lines;
    LookUpEngine engine;
    const LookUpStatus status = engine.Run(*plan.request, [&](std::vector<std::string>&& batch, bool) {
        lines.insert(lines.end(), batch.begin(), batch.end());
    });
    EXPECT_EQ(status.outcome, LookUpOutcome::Done);
    EXPECT_EQ(lines, std::vector<std::string>{bird});
}

// A killed build's temporary kplindex.ini, however young, is removed by the
// next build, which holds the directory's lock.
TEST(Reliability, NextBuildRemovesATemporaryIniOfAnyAge)
{
    TempDir dir;
    const std::string dict = dir.Write("dict.txt", "\x1b" "cat\x1b : c\n");
    const std::string index = dir.File("index");
    ASSERT_EQ(BuildIndexDirectory(index, std::vector<std::string>{dict}, {}).status, IndexBuildStatus::Ok);
    dir.Write("index/.kplindex.ini.Ab12Cd", "[FileID]\n0=/half");
    ASSERT_EQ(BuildIndexDirectory(index, std::vector<std::string>{dict}, {}).status, IndexBuildStatus::Ok);
    EXPECT_FALSE(fs::exists(index + "/.kplindex.ini.Ab12Cd"));
}

// Index directories whose paths differ only after byte 259: a path cut
// there would name the other one.
struct LongPathRig {
    ScopedProfile profile;
    TempDir dir;
    std::string shortDir;  // 259 bytes with its "/"
    std::string longDir;   // 300 bytes, inside it

    LongPathRig()
    {
        const std::string base = dir.Path() + "/";
        shortDir = base + std::string(259 - base.size() - 1, 's') + "/";
        longDir = shortDir + std::string(300 - shortDir.size() - 1, 'l') + "/";
        for (const auto& [folder, text] : {std::pair{shortDir, "wrong dictionary"}, std::pair{longDir, "right dictionary"}}) {
            const std::string dict = dir.Write(std::string(text).substr(0, 5) + ".txt", "\x1b" "cat\x1b : " + std::string(text) + "\n");
            EXPECT_EQ(BuildIndexDirectory(folder, std::vector<std::string>{dict}, {}).status, IndexBuildStatus::Ok);
        }
        EXPECT_TRUE(WriteProfileString(profile::kIndex, profile::kDir, longDir));
    }
};

TEST(Reliability, LongIndexPathIsReadBackWhole)
{
    LongPathRig rig;
    ASSERT_EQ(rig.longDir.size(), 300u);
    EXPECT_EQ(GetProfileWholeString(profile::kIndex, profile::kDir), rig.longDir);

    // The settings dialog's model keeps it whole, and stores it whole again.
    CSettingModel model = CSettingModel::Load();
    EXPECT_EQ(model.m_strIndexDir, rig.longDir);
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(GetProfileWholeString(profile::kIndex, profile::kDir), rig.longDir);

    RecordingUi ui;
    const auto doc = std::make_shared<CTabrelDoc>(ui);
    RunAutoLookUp(*doc, "cat", GetProfileWholeString(profile::kIndex, profile::kDir));
    EXPECT_EQ(std::vector<std::string>(doc->GetResultList().begin(), doc->GetResultList().end()),
              std::vector<std::string>{"\x1b" "cat\x1b : right dictionary\r\n"});
}

// An irregular-form table over the size read: one message, and look-ups
// with base forms still answer, from the rules.
TEST(Reliability, HugeIrregularFormTableIsRefusedOnce)
{
    ScopedProfile profile;
    TempDir dir;
    const std::string dict = dir.Write("dict.txt", "\x1b" "jump\x1b : to leap\n");
    const std::string index = dir.File("index/");
    ASSERT_EQ(BuildIndexDirectory(index, std::vector<std::string>{dict}, {}).status, IndexBuildStatus::Ok);
    const std::string table = GetApplicationDataPath() + kIrregularFormsName;
    fs::create_directories(fs::path(table).parent_path());
    std::ofstream(table) << "jumped leap\n";
    fs::resize_file(table, CIrregularForms::kMaxBytes + 1);  // sparse

    RecordingUi ui;
    const auto doc = std::make_shared<CTabrelDoc>(ui);
    for (int i = 0; i < 3; ++i) {
        RunAutoLookUp(*doc, "jumped", index, BaseForms::On);
        EXPECT_EQ(doc->GetResultList().GetCount(), 2u) << "look-up " << i;  // "jumped → jump" and the entry
    }
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{res::FormatString(res::IDS_IRREGULAR_TOO_LARGE, table)});

    // Once the table is of a sane size again it is used.
    fs::resize_file(table, 12);
    RunAutoLookUp(*doc, "jumped", index, BaseForms::On);
    EXPECT_EQ(doc->GetResultList().GetCount(), 0u);  // "leap" is no headword
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(Reliability, TableMarkedSortedIsCheckedWhileLoading)
{
    struct Case {
        const char* name;
        std::string table;
    } cases[] = {
        {"sorted", "# sorted\n# note\nbetter good\nmice mouse\nwent go\n"},
        {"not sorted", "# sorted\nwent go\nbetter good\nmice mouse\n"},
        {"comment late", "# sorted\nbetter good\nmice mouse\n# note\nwent go\n"},
    };
    // Once held in memory, once searched in its file.
    const TempDir dir;
    for (const Case& c : cases) {
        const CIrregularForms inMemory = CIrregularForms::Parse(c.table);
        const CIrregularForms& inFile = CIrregularForms::Cached(dir.Write(std::string(c.name) + ".txt", c.table));
        for (const CIrregularForms* table : {&inMemory, &inFile}) {
            EXPECT_EQ(table->Find("better"), std::vector<std::string>{"good"}) << c.name;
            EXPECT_EQ(table->Find("mice"), std::vector<std::string>{"mouse"}) << c.name;
            EXPECT_EQ(table->Find("went"), std::vector<std::string>{"go"}) << c.name;
        }
    }
}

// A sorted table searched in its file, read in blocks, answers as the same
// text searched in memory: lines across block ends, a line longer than a
// block, forms sharing long prefixes, several lines of one form, absent
// forms before, between and after all others.
TEST(Reliability, SortedTableInItsFileAnswersAsInMemory)
{
    std::string text = "# sorted\n";
    std::vector<std::string> forms;
    for (int i = 0; i < 3000; ++i) {
        std::string form = "f" + std::string(static_cast<std::size_t>(i % 13), 'a') + std::to_string(100000 + i * 7);
        forms.push_back(form);
        text += form + " base" + std::to_string(i) + (i % 97 == 0 ? " other" + std::to_string(i) : "") + "\n";
        if (i == 1500)
            text += form + " " + std::string(3000, 'x') + "\n";  // the same form again, longer than a block
    }
    std::sort(forms.begin(), forms.end());
    std::string sorted = "# sorted\n";
    {
        std::vector<std::string> lines;
        std::size_t at = text.find('\n') + 1;
        while (at < text.size()) {
            const std::size_t nl = text.find('\n', at);
            lines.push_back(text.substr(at, nl + 1 - at));
            at = nl + 1;
        }
        std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return a.substr(0, a.find(' ')) < b.substr(0, b.find(' '));
        });
        for (const std::string& l : lines)
            sorted += l;
        sorted.pop_back();  // the last line without its newline
    }
    const TempDir dir;
    const CIrregularForms& inFile = CIrregularForms::Cached(dir.Write("forms.txt", sorted));
    const CIrregularForms inMemory = CIrregularForms::Parse(sorted);
    std::vector<std::string> probes = forms;
    for (const char* absent : {"a", "f", "faaaa", "fa100008", "zzz", "#", "f100000 ", ""})
        probes.emplace_back(absent);
    int found = 0;
    for (const std::string& form : probes) {
        const std::vector<std::string> bases = inMemory.Find(form);
        found += !bases.empty();
        EXPECT_EQ(inFile.Find(form), bases) << form;
    }
    EXPECT_EQ(found, static_cast<int>(forms.size()));
}

// A sorted table's check is kept as a verdict for the next start; a table
// rewritten in place afterwards (same size, its old modification time put
// back) is not taken for the one checked, and is checked again.
TEST(Reliability, SortedVerdictIsNotBelievedForATableRewrittenInPlace)
{
    const TempDir dir;
    ScopedEnv cacheHome{"XDG_CACHE_HOME", dir.Path() + "/cache"};
    const std::string sorted = "# sorted\nbetter good\nmice mouse\nwent go\n";
    const std::string unsorted = "# sorted\nwent go\nbetter good\nmice mouse\n";
    ASSERT_EQ(sorted.size(), unsorted.size());
    const std::string path = dir.Write("forms.txt", sorted);
    EXPECT_EQ(CIrregularForms::Cached(path).Find("went"), std::vector<std::string>{"go"});
    std::vector<std::string> verdicts;
    for (const auto& entry : fs::directory_iterator(dir.Path() + "/cache/tabrel"))
        verdicts.push_back(entry.path().filename().string());
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_TRUE(verdicts[0].starts_with("sorted-"));

    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a later change time
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, unsorted.data(), unsorted.size(), 0), static_cast<ssize_t>(unsorted.size()));
        ::close(fd);
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const CIrregularForms& again = CIrregularForms::Cached(path);
    EXPECT_EQ(again.Find("better"), std::vector<std::string>{"good"});
    EXPECT_EQ(again.Find("mice"), std::vector<std::string>{"mouse"});
    EXPECT_EQ(again.Find("went"), std::vector<std::string>{"go"});

    // The verdict of a table that is gone goes when the next one is written.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    const std::string other = dir.Write("other.txt", sorted);
    EXPECT_EQ(CIrregularForms::Cached(other).Find("went"), std::vector<std::string>{"go"});
    verdicts.clear();
    for (const auto& entry : fs::directory_iterator(dir.Path() + "/cache/tabrel"))
        verdicts.push_back(entry.path().filename().string());
    EXPECT_EQ(verdicts.size(), 1u);
}

// A paged file cut after it was opened reads as ending early: reads past the
// cut fail, nothing faults.
TEST(Reliability, PagedFileCutWhileOpenFailsItsReads)
{
    const TempDir dir;
    const std::string path = dir.Write("table", std::string(10 * CPagedFile::kBlockBytes, 'k'));
    const CPagedFile file(path);
    ASSERT_TRUE(file.IsOpen());
    char out[16];
    EXPECT_TRUE(file.Read(CPagedFile::kBlockBytes - 8, sizeof out, out));  // across a block end
    EXPECT_FALSE(file.Read(file.Size() - 8, sizeof out, out));             // past the end
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    EXPECT_TRUE(file.Read(CPagedFile::kBlockBytes - 8, sizeof out, out));   // a block read before stays
    EXPECT_FALSE(file.Read(5 * CPagedFile::kBlockBytes, sizeof out, out));  // one not read yet is gone
    EXPECT_TRUE(file.Block(7).empty());
    EXPECT_FALSE(CPagedFile(dir.Path()).IsOpen());  // a folder is no file
}

// Accents and voicing marks written as combining characters read as the
// composed characters do.
TEST(Reliability, CombiningMarksAreComposedFirst)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;
    } cases[] = {
        {"e + acute", "caf" "e\xCC\x81", "cafe"},
        {"precomposed", "caf\xC3\xA9", "cafe"},
        {"two marks", "a\xCC\x88\xCC\x81x", "ax"},
        {"ka + voicing", "\xE3\x81\x8B\xE3\x82\x99", "\x82\xAA"},         // が
        {"ha + semi-voicing", "\xE3\x83\x8F\xE3\x82\x9A", "\x83\x70"},    // パ
        {"u + voicing, katakana", "\xE3\x82\xA6\xE3\x82\x99", "\x83\x94"},  // ヴ
        {"mark after a space", " \xCC\x81", " ?"},
        {"a voicing mark that joins nothing", "\xE3\x81\x82\xE3\x82\x99", "\x82\xA0?"},
    };
    for (const Case& c : cases)
        EXPECT_BYTES_EQ(c.cp932, Utf8TextToCp932(c.utf8)) << c.name;
}

// A UTF-8 text cut short inside its last character is read as UTF-8, and
// the status bar says what became "?".
TEST(Reliability, Utf8TextCutInItsLastCharacterIsReadAsUtf8)
{
    ScopedProfile profile;
    TempDir dir;
    const std::string path = dir.Write("cut.txt", "na\xC3\xAFve caf\xC3\xA9\nr\xC3\xA9sum\xC3");
    CEncodingDetector detector;
    detector.Feed(ReadPath(path));
    detector.Finish();
    EXPECT_EQ(detector.Verdict(), TextEncoding::Utf8);

    RecordingUi ui;
    const auto doc = std::make_shared<CTabrelDoc>(ui);
    ASSERT_EQ(doc->LoadTextFile(path, TextEncoding::Automatic), TextLoadOutcome::Read);
    EXPECT_EQ(std::vector<std::string>(doc->GetTextList().begin(), doc->GetTextList().end()),
              (std::vector<std::string>{"naive cafe", "resum?"}));
    ASSERT_FALSE(ui.statuses.empty());
    EXPECT_EQ(ui.statuses.back(), std::string(res::LoadString(res::IDS_TEXT_FROM_UTF8)) +
                                      res::FormatString(res::IDS_UTF8_REPLACED, "1"));
}

}  // namespace
