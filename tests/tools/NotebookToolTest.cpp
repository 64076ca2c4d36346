// The notebook tool, run as a user runs it, over a notebook the store wrote.

#include <gtest/gtest.h>

#include <filesystem>

#include "Process.h"
#include "TempDir.h"
#include "notebook/NotebookExport.h"
#include "notebook/NotebookStore.h"
#include "platform/Cp932.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

TEST(NotebookTool, ListsAndExports)
{
    ScopedProfile profile;
    TempDir dir;
    // No notebook yet: nothing listed, and none created.
    ProcessResult empty = RunProcess({TABREL_NOTEBOOK, "list"});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_FALSE(std::filesystem::exists(CNotebookStore::DefaultPath()));

    {
        // The store lives in its own block so that it goes out of scope, and finishes with the
        // file, before the tool is run on the same notebook.
        CNotebookStore store;
        // Open and Record return a false value on success, so each ASSERT_FALSE requires the step
        // to have worked.
        ASSERT_FALSE(store.Open(CNotebookStore::DefaultPath()));
        NotebookLookUp l;
        l.word = "take";
        l.written = "took";
        l.sentence = "He took it.";
        l.offset = 3;
        l.length = 4;
        // The meaning is stored as the dictionary line itself: ESC-wrapped headword, code page 932
        // text and CRLF; the list and exports show it as "take : 取る", without ESCs or line end.
        l.meaning = "\x1btake\x1b : " + Utf8ToCp932("取る") + "\r\n";
        l.textPath = "/b/emma.txt";
        l.textTitle = "emma.txt";
        ASSERT_FALSE(store.Record(l));
        // Recording the same look-up twice is what makes the count column read 2 below.
        ASSERT_FALSE(store.Record(l));
    }
    const ProcessResult list = RunProcess({TABREL_NOTEBOOK, "list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // Columns are word, look-up count, status and meaning, tab-separated.
    EXPECT_EQ(list.out, "take\t2\tnew\ttake : 取る\n");

    const std::string anki = dir.File("cards.txt");
    EXPECT_EQ(RunProcess({TABREL_NOTEBOOK, "export", "--anki", anki}).exitCode, 0);
    // The written form "took" sits at offset 3, length 4 of the sentence, so exactly those bytes
    // are wrapped in <b>.
    EXPECT_EQ(dir.Read("cards.txt"),
              "#separator:tab\n#html:true\n#guid column:1\n#tags column:5\n\"" + AnkiGuid("take") +
                  "\"\t\"take\"\t\"take : 取る<br><br>He <b>took</b> it.<br><i>emma.txt</i>\"\t\"/tˈeɪk/\"\t\"tabrel new\"\n");
    const std::string csv = dir.File("words.csv");
    EXPECT_EQ(RunProcess({TABREL_NOTEBOOK, "export", "--csv", csv}).exitCode, 0);
    // Only the row is searched for, so a header line or extra rows do not fail the check.
    EXPECT_NE(dir.Read("words.csv").find("\"take\",\"take : 取る\",\"new\",\"2\",\"He took it.\",\"emma.txt\""),
              std::string::npos);

    // Usage mistakes expect exit code 2, while a write that fails expects 1.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"list", "extra"}, 2},
        {{"export", "--anki"}, 2},
        {{"export", "--pdf", "x"}, 2},
        {{"frobnicate"}, 2},
        {{"export", "--csv", dir.File("no/such/folder/x.csv")}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{TABREL_NOTEBOOK};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << (c.args.empty() ? "" : c.args[0]) << ": " << r.err;
    }

    // A notebook that cannot be used is reported and left alone.
    std::filesystem::remove(CNotebookStore::DefaultPath());
    // A directory at the notebook's path makes it unopenable without the tool being able to
    // replace it.
    std::filesystem::create_directory(CNotebookStore::DefaultPath());
    const ProcessResult folder = RunProcess({TABREL_NOTEBOOK, "list"});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_NE(folder.err.find("notebook.sqlite3"), std::string::npos);
}

}  // namespace
