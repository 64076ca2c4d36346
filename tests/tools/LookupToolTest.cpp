// The index builder and the command-line look-up, run as a user runs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ByteString.h"
#include "EpubFixture.h"
#include "Process.h"
#include "TempDir.h"
#include "platform/Profile.h"
#include "platform/Version.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// Code page 932 dictionary: "りんご", "離陸する", "取る".
const char kDictionary[] =
    "\x1b" "apple\x1b : \x82\xE8\x82\xF1\x82\xB2\r\n"
    "\x1b" "take off\x1b : \x97\xA3\x97\xA4\x82\xB7\x82\xE9\r\n"
    "\x1b" "take\x1b : \x8E\xE6\x82\xE9 (take a seat)\r\n"
    "\x1b" "-ing\x1b : suffix\r\n";

struct ToolRig {
    ScopedProfile profile;
    TempDir dir;
    std::string indexDir = dir.File("index");

    ToolRig()
    {
        const ProcessResult built = RunProcess({TABREL_MKINDEX, indexDir, dir.Write("dict.txt", kDictionary)});
        // A fixture that cannot be built stops the test (GoogleTest reports the exception).
        if (built.exitCode != 0)
            throw std::runtime_error("tabrel-mkindex failed: " + built.err);
    }

    ProcessResult LookUp(std::vector<std::string> args, bool withDir = true)
    {
        std::vector<std::string> argv{TABREL_LOOKUP};
        if (withDir)
            argv.insert(argv.end(), {"--index-dir", indexDir});
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv);
    }
};

TEST(LookupTool, FindsWhatTheBuilderIndexed)
{
    ToolRig rig;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    } cases[] = {
        {{"--raw", "Apple"}, 0, "\x1b" "apple\x1b : \x82\xE8\x82\xF1\x82\xB2\r\n"},
        {{"apple"}, 0, "apple : りんご\n"},  // UTF-8, no ESC, LF when not on a terminal
        {{"--manual", "--", "take off"}, 0, "take off : 離陸する\n"},  // phrase: whole words only
        {{"--", "-ing"}, 0, "-ing : suffix\n"},
        {{"zebra"}, 1, ""},
        {{"りんご"}, 1, ""},  // a Japanese word is not looked up
    };
    for (const Case& c : cases) {
        const ProcessResult r = rig.LookUp(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.err;
        EXPECT_BYTES_EQ(c.out, r.out) << c.args.back();
    }
    // Lines found that cannot be written are an error, not a find.
    const ProcessResult full = RunProcess(
        {"/bin/sh", "-c", std::string(TABREL_LOOKUP) + " --index-dir '" + rig.indexDir + "' apple > /dev/full"});
    EXPECT_EQ(full.exitCode, 2);
    EXPECT_NE(full.err.find("could not be written"), std::string::npos) << full.err;
}

TEST(LookupTool, RefusesBadInput)
{
    ToolRig rig;
    struct Case {
        std::vector<std::string> args;
        const char* errContains;
    } cases[] = {
        {{}, "no TEXT"},
        {{"a", "b"}, "exactly one TEXT"},
        {{"--bogus", "a"}, "unknown option"},
        {{"r\xC5\x8Du"}, "code page 932"},                     // ō
        {{"--manual", " take"}, "英数字で始まってないとダメです"},
        {{"--manual", "take\xE5\x8F\x96"}, "２バイトコードは使用できません"},
        {{"--index-dir", rig.dir.File("dict.txt"), "take"}, "not a folder"},
        {{"--index-dir", rig.dir.File("missing"), "take"}, "no such folder"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = rig.LookUp(c.args, c.args.size() < 3 || c.args[0] != "--index-dir");
        EXPECT_EQ(r.exitCode, 2) << (c.args.empty() ? "" : c.args.back());
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(LookupTool, UsesTheProfileIndexDirectory)
{
    ToolRig rig;
    ASSERT_TRUE(WriteProfileString("Index", "Dir", rig.indexDir + "/"));
    const ProcessResult r = rig.LookUp({"take"}, false);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("取る"), std::string::npos);
}

TEST(LookupTool, PrintsTheIpaOfAWord)
{
    ScopedProfile profile;
    const auto ipa = [](std::vector<std::string> args) {
        args.insert(args.begin(), TABREL_LOOKUP);
        return RunProcess(args);
    };
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // the whole output, or "" with `holds`
        const char* holds;
    } cases[] = {
        {{"--ipa", "took"}, 0, "tˈʊk\n", nullptr},
        {{"--ipa", "took off"}, 0, "tˈʊk ˈɔf\n", nullptr},
        {{"--ipa", "--voice", "en-gb", "tomato"}, 0, "", "ɑː"},
        {{"--ipa", "--voice=en-us", "tomato"}, 0, "", "eɪ"},
        {{"--ipa", "--", "-take"}, 0, "", "eɪ"},  // past "--" a word may begin with '-'
        {{"--ipa", "r\xC5\x8Du"}, 0, "", "ɹ"},      // UTF-8 that code page 932 cannot hold
        {{"--ipa", " "}, 1, "", nullptr},           // nothing to pronounce
    };
    for (const Case& c : cases) {
        const ProcessResult r = ipa(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.err;
        if (c.holds)
            EXPECT_NE(r.out.find(c.holds), std::string::npos) << c.args.back() << ": " << r.out;
        else
            EXPECT_EQ(r.out, c.out) << c.args.back();
    }

    // The profile's voice, unless --voice names another.
    ASSERT_TRUE(WriteProfileString("Option", "Voice", "en-gb"));
    EXPECT_NE(ipa({"--ipa", "tomato"}).out.find("ɑː"), std::string::npos);
    EXPECT_NE(ipa({"--ipa", "--voice", "en-us", "tomato"}).out.find("eɪ"), std::string::npos);

    // Refused: an unknown voice, a voice without --ipa, no word, two words.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--ipa", "--voice", "fr", "took"}, {"--voice", "en-gb", "took"}, {"--ipa"}, {"--ipa", "a", "b"}}) {
        const ProcessResult r = ipa(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_NE(r.err.find("tabrel-lookup:"), std::string::npos) << args.back();
    }
}

TEST(LookupTool, ReportsAbandonedAndWrongVersionIndexes)
{
    ToolRig rig;
    // A damaged index file: version 4, then the root node cut short.
    rig.dir.Write("index/$$TMP$$.a", std::string("\x04\x06" "app", 5));
    ProcessResult r = rig.LookUp({"apple"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("途中で終わっています"), std::string::npos) << r.err;

    rig.dir.Write("index/$$TMP$$.t", std::string("\x03", 1));
    r = rig.LookUp({"--manual", "take off"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("このバージョンのインデックスファイルには対応しておりません"), std::string::npos) << r.err;
}

// Every program names itself and the build's version, the reader too without
// a display.
TEST(Programs, PrintTheirVersion)
{
    struct Case {
        std::vector<std::string> argv;
        std::string name;
    } cases[] = {
        {{TABREL_LOOKUP, "--version"}, "tabrel-lookup"},
        {{TABREL_LOOKUP, "--raw", "--version"}, "tabrel-lookup"},
        {{TABREL_MKINDEX, "--version"}, "tabrel-mkindex"},
        {{TABREL_PROFILE, "--version"}, "tabrel-profile"},
        {{TABREL_NOTEBOOK, "--version"}, "tabrel-notebook"},
        {{"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", TABREL_APP, "--version"},
         "tabrel"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunProcess(c.argv);
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        EXPECT_EQ(r.out, c.name + " " + kVersion + "\n");
    }
    EXPECT_NE(std::string(kVersion), "");
}

// tabrel-profile says why a write failed and never reports success for a
// line nothing can read back.
TEST(ProfileTool, ExplainsRefusedWrites)
{
    ScopedProfile profile;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* errContains;
    } cases[] = {
        {{"set", "Index", ";Dir", "/x/"}, 1, "would not read back"},
        {{"set", "Index", "[Dir", "/x/"}, 1, "would not read back"},
        {{"set", "Index", " ;Dir", "/x/"}, 1, "would not read back"},  // blanks around a key do not count
        {{"set", "Index", "Dir", "/x/"}, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{TABREL_PROFILE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2] << r.err;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
    }
    EXPECT_EQ(profile.ReadProfile(), "[Index]\nDir=/x/\n");

    // A profile that is a folder: reads give nothing, writes are refused, nothing aborts.
    std::filesystem::remove(profile.ProfilePath());
    std::filesystem::create_directory(profile.ProfilePath());
    const ProcessResult get = RunProcess({TABREL_PROFILE, "get", "Index", "Dir"});
    EXPECT_EQ(get.exitCode, 1) << get.err;
    const ProcessResult set = RunProcess({TABREL_PROFILE, "set", "Index", "Dir", "/y/"});
    EXPECT_EQ(set.exitCode, 1) << set.err;
    EXPECT_NE(set.err.find("cannot be read or replaced"), std::string::npos) << set.err;
}

// Under a file-size limit a write fails with a message instead of the
// signal killing the tool, and the profile stays as it was.
TEST(ProfileTool, FileSizeLimitFailsTheWrite)
{
    ScopedProfile profile;
    profile.WriteProfile("[Index]\nDir=" + std::string(2000, 'd') + "\n");
    const ProcessResult r =
        RunProcess({"/bin/sh", "-c", std::string("ulimit -f 1; exec ") + TABREL_PROFILE + " set Index Other x"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_EQ(profile.ReadProfile(), "[Index]\nDir=" + std::string(2000, 'd') + "\n");
}

// While another build holds the index directory's lock, --no-wait gives up
// with a message and writes nothing.
TEST(MkindexTool, NoWaitGivesUpWhileAnotherBuildRuns)
{
    TempDir dir;
    const std::string dict = dir.Write("dict.txt", kDictionary);
    const std::string index = dir.File("index");
    std::filesystem::create_directories(index);
    const int fd = ::open((index + "/.kplindex.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const ProcessResult r = RunProcess({TABREL_MKINDEX, "--no-wait", index, dict});
    ::close(fd);
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("another build"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(index + "/kplindex.ini"));
    EXPECT_EQ(RunProcess({TABREL_MKINDEX, "--no-wait", "--quiet", index, dict}).exitCode, 0);
}

// A write that fails says why, in the system's words.
TEST(MkindexTool, WriteFailureSaysWhy)
{
    TempDir dir;
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "\x1b" "word" + std::to_string(i) + "\x1b : a gloss\n";
    const std::string dict = dir.Write("dict.txt", text);
    // A file-size limit of 1 KiB or less: the index file does not fit.
    const ProcessResult r = RunProcess({"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\" \"$@\"", TABREL_MKINDEX,
                                        "--quiet", dir.File("index"), dict});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write the file: File too large"), std::string::npos) << r.err;
}

// A build that fails says why, naming the file, and exits with 1.
TEST(MkindexTool, FailureNamesTheFileAndTheCause)
{
    TempDir dir;
    const std::string dict = dir.Write("dict.txt", "\x1b" "cat\x1b\n");
    const std::string blocker = dir.Write("blocker", "");  // a file where the index folder would go
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{dir.File("index"), dir.File("missing.txt")}, dir.File("missing.txt") + ": no such file or directory"},
        {{dir.File("index"), dir.Path()}, dir.Path() + ": not a regular file"},
        {{blocker + "/index", dict}, blocker + "/index: cannot create the folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{TABREL_MKINDEX};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, 1) << c.err;
        EXPECT_NE(r.err.find("tabrel-mkindex: " + c.err + "\n"), std::string::npos) << r.err;
    }
}

// --memory bounds what a build gathers: past 1 MiB the words go to runs on
// disk, and the index is byte for byte that of the default build; no run
// file stays. A budget that is no number of MiB is refused.
TEST(MkindexTool, MemoryBudgetGivesTheSameIndex)
{
    TempDir dir;
    std::string text;
    unsigned seed = 1;
    const auto word = [&] {
        std::string w;
        for (int n = 3 + static_cast<int>(seed % 6); n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            w += static_cast<char>('a' + (seed >> 16) % 26);
        }
        return w;
    };
    for (int i = 0; i < 20000; ++i)
        text += "\x1b" + word() + "\x1b : " + word() + " " + word() + " " + word() + "\r\n";
    const std::string dict = dir.Write("dict.txt", text);
    ASSERT_EQ(RunProcess({TABREL_MKINDEX, "--quiet", dir.File("whole"), dict}).exitCode, 0);
    const ProcessResult bounded = RunProcess({TABREL_MKINDEX, "--memory", "1", dir.File("bounded"), dict});
    ASSERT_EQ(bounded.exitCode, 0) << bounded.err;
    EXPECT_NE(bounded.err.find(" sorted runs past the memory budget)"), std::string::npos) << bounded.err;
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("bounded"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("run-"), std::string::npos) << entry.path();
        if (name.starts_with("$$TMP$$.") && entry.path().parent_path() == dir.File("bounded")) {
            EXPECT_TRUE(dir.Read("bounded/" + name) == dir.Read("whole/" + name)) << name;
            ++compared;
        }
    }
    EXPECT_GE(compared, 26);
    for (const char* bad : {"0", "x", ""}) {
        const ProcessResult r = RunProcess({TABREL_MKINDEX, std::string("--memory=") + bad, dir.File("other"), dict});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--memory needs a number of MiB"), std::string::npos) << r.err;
    }
}

}  // namespace

TEST(LookupTool, ShowTextPrintsWhatTheReaderShows)
{
    ScopedProfile profile;
    TempDir dir;
    EpubPlan plan;
    plan.title = "Emma";
    plan.chapters = {{"OEBPS/b.xhtml", "b.xhtml", Xhtml("<h1>Chapter 2</h1><p>Emma&nbsp;Woodhouse&mdash;handsome.</p>")},
                     {"OEBPS/a.xhtml", "a.xhtml", Xhtml("<h1>Chapter 1</h1><p>clever, and rich</p>")}};
    const std::string epub = dir.Write("emma.epub", MakeEpub(plan));
    EpubPlan locked = plan;
    locked.encryptionXml = EncryptionXml("OEBPS/a.xhtml", "http://www.w3.org/2001/04/xmlenc#aes128-cbc");

    struct Case {
        std::string path;
        int exitCode;
        std::string out;
        const char* errContains;
    } cases[] = {
        // "—" is shown as code page 932 holds it, back in UTF-8 here.
        {epub, 0, "# Emma\nChapter 2\n\nEmma Woodhouse\xE2\x80\x95handsome.\n\nChapter 1\n\nclever, and rich\n", ""},
        {dir.Write("page.xhtml", "<html><body><p>one</p><p>two</p></body></html>"), 0, "# page.xhtml\none\ntwo\n", ""},
        {dir.Write("sjis.txt", "\x82\xA0\r\nline\n"), 0, "# sjis.txt\n\xE3\x81\x82\nline\n", ""},
        {dir.Write("locked.epub", MakeEpub(locked)), 2, "", "暗号化されているため開けません"},
        {dir.File("missing.epub"), 2, "", "missing.epub"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunProcess({TABREL_LOOKUP, "--show-text", c.path});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.path << "\n" << r.err;
        EXPECT_BYTES_EQ(c.out, r.out) << c.path;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << c.path << "\n" << r.err;
    }
}

#ifdef TABREL_LOOKUP_FULL
// A static tabrel-lookup runs the dynamic twin for books and speech, found
// beside it or in the installed libexec folder; without the twin it says so
// and looks words up all the same.
TEST(LookupTool, HandsBooksAndSpeechToItsTwin)
{
    ToolRig rig;
    const std::string text = rig.dir.Write("a.txt", "an apple\n");
    const std::string lone = rig.dir.File("bin/tabrel-lookup");
    const std::string installed = rig.dir.File("libexec/tabrel/tabrel-lookup-full");
    std::filesystem::create_directories(rig.dir.File("bin"));
    std::filesystem::copy_file(TABREL_LOOKUP, lone);

    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), lone);
        return RunProcess(args);
    };
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--show-text", text}, {"--ipa", "took"},
             {"--index-dir", rig.indexDir, "--text", text, "--line", "1", "--column", "4"}}) {
        const ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.front();
        EXPECT_EQ(r.out, "") << args.front();
        EXPECT_NE(r.err.find("cannot start tabrel-lookup-full"), std::string::npos) << r.err;
    }
    const ProcessResult word = run({"--index-dir", rig.indexDir, "apple"});
    EXPECT_EQ(word.exitCode, 0) << word.err;
    EXPECT_EQ(word.out, "apple : りんご\n");

    // Installed: the twin in libexec/tabrel beside bin, given every argument.
    std::filesystem::create_directories(rig.dir.File("libexec/tabrel"));
    std::filesystem::copy_file(TABREL_LOOKUP_FULL, installed);
    EXPECT_EQ(run({"--show-text", text}).out, "# a.txt\nan apple\n");
    EXPECT_EQ(run({"--ipa", "--voice", "en-us", "--", "took"}).out, "tˈʊk\n");
    const ProcessResult click = run({"--index-dir", rig.indexDir, "--text", text, "--line", "1", "--column", "4"});
    EXPECT_EQ(click.exitCode, 0) << click.err;
    EXPECT_EQ(click.out, "apple : りんご\n");
    EXPECT_NE(click.err.find("marked: apple"), std::string::npos) << click.err;
}
#endif
