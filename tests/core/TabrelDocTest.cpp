#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "ByteString.h"
#include "IndexFixture.h"
#include "RecordingUi.h"
#include "TempDir.h"
#include "document/TabrelDoc.h"
#include "res/ErrorText.h"
#include "platform/Profile.h"
#include "res/Resources.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

TEST(TabrelDoc, NewDocumentAndCommandStates)
{
    ScopedProfile profile;
    TempDir dir;
    RecordingUi ui;
    {
        CTabrelDoc doc(ui);
        EXPECT_TRUE(doc.GetTextList().IsEmpty());
        EXPECT_TRUE(doc.GetResultList().IsEmpty());
        EXPECT_EQ(doc.HidesType2(), true);
        EXPECT_EQ(doc.IsBusy(), false);
        EXPECT_EQ(doc.GetIndexIni(), "");  // no kplindex.ini in the (empty) index directory
        EXPECT_FALSE(doc.CanCopy());
        EXPECT_FALSE(doc.CanOutputTextFile(true));
        doc.AppendTextLine("line");
        doc.AppendResultLine("r\r\n");
        EXPECT_TRUE(doc.CanCopy());
        EXPECT_TRUE(doc.CanOutputTextFile(true));
        EXPECT_FALSE(doc.CanOutputTextFile(false));  // never from the dictionary pane
    }
    WriteIndexIni(dir, {"/x"});
    WriteProfileString("Index", "Dir", dir.Path() + "/");
    EXPECT_EQ(CTabrelDoc(ui).GetIndexIni(), dir.Path() + "/kplindex.ini");
}

TEST(TabrelDoc, SaveWritesResultLinesEachFollowedByCrLf)
{
    ScopedProfile profile;
    TempDir dir;
    RecordingUi ui;
    CTabrelDoc doc(ui);
    doc.AppendTextLine("never saved");
    const std::string path = dir.File("out.txt");
    ASSERT_TRUE(doc.SaveResults(path));
    EXPECT_EQ(dir.Read("out.txt"), "");  // no results: empty file

    for (const char* line : {"a\r\n", "b\r\n", "c\r\n"})
        doc.AppendResultLine(line);
    ASSERT_TRUE(doc.SaveResults(path));
    EXPECT_BYTES_EQ("a\r\n\r\nb\r\n\r\nc\r\n\r\n", dir.Read("out.txt"));

    // A save that cannot be done reports it and leaves the old file alone.
    EXPECT_FALSE(doc.SaveResults(dir.File("missing-folder/out.txt")));
    std::filesystem::create_directory(dir.File("a-folder"));
    EXPECT_FALSE(doc.SaveResults(dir.File("a-folder")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a-folder")));
}

TEST(TabrelDoc, UpdateAllViewsCallsEachRegisteredView)
{
    ScopedProfile profile;
    RecordingUi ui;
    CTabrelDoc doc(ui);
    CountingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(&a);  // once only
    a.onUpdate = [&](CTabrelDoc& d) { d.RemoveView(&b); };  // b's window closes during a's repaint
    doc.UpdateAllViews();
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 0);
    doc.UpdateAllViews();
    EXPECT_EQ(a.updates, 2);
}

// Text loading: the file chooser answers with a file holding `content`.
struct TextLoadRig {
    ScopedProfile profile;
    TempDir dir;
    ScopedLastFolder lastFolder{dir.Path()};  // where the chooser starts; a load may move it
    RecordingUi ui;
    CTabrelDoc doc{ui};

    std::vector<std::string> Load(const std::string& content)
    {
        ui.nextChoice = dir.Write("t.txt", content);
        EXPECT_EQ(doc.OpenTextFile(), 1);
        return {doc.GetTextList().begin(), doc.GetTextList().end()};
    }
};

TEST(TextLoad, ChunksLinesAndBytes)
{
    const std::string line5000(5000, 'x');
    const std::string line2047(2047, 'y');
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF and LF alike, lone CR kept", "one\r\ntwo\nth\rree\n", {"one", "two", "th\rree"}},
        {"last line without newline", "a\nlast", {"a", "last"}},
        {"empty file", "", {}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"5000-byte line in three chunks", line5000 + "\n", {std::string(2047, 'x'), std::string(2047, 'x'), std::string(906, 'x')}},
        {"exactly 2047 bytes then newline", line2047 + "\nz\n", {line2047, "", "z"}},
        {"2046 bytes then CR LF fit one chunk", std::string(2046, 'w') + "\r\nz", {std::string(2046, 'w'), "z"}},
        {"zero byte ends the stored line", std::string("ab\0cd\n\0ef\ngh", 13), {"ab", "", "gh"}},
        {"double-byte character cut between chunks", std::string(2046, 'k') + "\x82\xA0\n",
         {std::string(2046, 'k') + "\x82", "\xA0"}},
        {"tabs and bytes unchanged", "\tA\x1b\xFF\n", {"\tA\x1b\xFF"}},
    };
    for (const Case& c : cases) {
        TextLoadRig rig;
        EXPECT_EQ(rig.Load(c.content), c.lines) << c.name;
    }
}

// UTF-8 texts are read as code page 932 and the status bar says so; every
// other file is read byte for byte as before, and the status bar is cleared.
TEST(TextLoad, Utf8TextsAreConvertedOthersReadAsTheyAre)
{
    // Valid UTF-8 for 90 KB, past the first block the check reads, then one
    // Latin-1 byte: a UTF-8 text with one invalid byte, which becomes "?".
    std::string lateInvalid;
    std::vector<std::string> lateInvalidLines;
    for (int i = 0; i < 5000; ++i) {
        lateInvalid += "\xE2\x80\x9CHi\xE2\x80\x9D she said.\n";
        lateInvalidLines.push_back("\"Hi\" she said.");
    }
    lateInvalid += "caf\xE9\n";
    lateInvalidLines.push_back("caf?");

    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> lines;
        bool converted;
    } cases[] = {
        {"byte-order mark, ASCII after it", "\xEF\xBB\xBF" "Alice\r\nwas here\n", {"Alice", "was here"}, true},
        {"curly quotes, dashes, ellipsis, accents, no-break space",
         "\xE2\x80\x9COh dear!\xE2\x80\x9D said the Rabbit\xE2\x80\x94it\xE2\x80\x99s late\xE2\x80\xA6\n"
         "caf\xC3\xA9 na\xC3\xAFve\xC2\xA0\xE2\x80\x93 Stra\xC3\x9F" "e\n",
         {"\"Oh dear!\" said the Rabbit\x81\x5Cit's late\x81\x63", "cafe naive - Strasse"}, true},
        {"Japanese, and characters code page 932 lacks",
         "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC" "5 \xF0\x9F\x98\x80\n",  // 日本 €5 😀
         {"\x93\xFA\x96\x7B ?5 ?"}, true},
        {"a character cut by the chunk limit moves whole to the next line",
         std::string(2046, 'k') + "\xC3\xA9\n", {std::string(2046, 'k'), "e"}, true},
        {"nothing but a byte-order mark", "\xEF\xBB\xBF", {}, true},
        {"plain ASCII", "take off\n\tA\x1b" "b\n", {"take off", "\tA\x1b" "b"}, false},
        {"code page 932 Japanese", "\x89\x70\x8C\xEA English\n\x82\xA0\x82\xA2\n",
         {"\x89\x70\x8C\xEA English", "\x82\xA0\x82\xA2"}, false},
        {"one invalid sequence far into the file", lateInvalid, lateInvalidLines, true},
        // Cut short in its last character: still UTF-8, the cut bytes "?".
        {"a sequence cut off at the end", "\xE2\x80\x9CHi\xE2\x80", {"\"Hi??"}, true},
    };
    // How many "?" the status bar reports, where any were written.
    const std::map<std::string, std::size_t> replacedIn{
        {"Japanese, and characters code page 932 lacks", 2},
        {"one invalid sequence far into the file", 1},
        {"a sequence cut off at the end", 2},
    };
    for (const Case& c : cases) {
        TextLoadRig rig;
        const std::vector<std::string> lines = rig.Load(c.content);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_BYTES_EQ(c.lines[i], lines[i]) << c.name << ", line " << i;
        std::string status = c.converted ? std::string(res::LoadString(res::IDS_TEXT_FROM_UTF8)) : "";
        if (const auto it = replacedIn.find(c.name); it != replacedIn.end())
            status += res::FormatString(res::IDS_UTF8_REPLACED, std::to_string(it->second));
        EXPECT_EQ(rig.ui.statuses, std::vector<std::string>{status}) << c.name;
        EXPECT_TRUE(rig.ui.messages.empty()) << c.name;
    }
}

// Windows-1252 texts are converted like UTF-8 ones, with a status of their
// own; the encoding chosen in the file chooser overrides what the bytes
// say, and the document tells what the text was read as.
TEST(TextLoad, EachEncodingIsReadAsChosenOrAsTheBytesSay)
{
    const std::string gatsby = "\x93Whenever you feel like criticizing anyone,\x94 he told me, \x93just remember\r\n"
                               "that all the people in this world haven\x92t had the advantages that you\x92ve had.\x94\r\n";
    const std::vector<std::string> gatsbyLines{
        "\"Whenever you feel like criticizing anyone,\" he told me, \"just remember",
        "that all the people in this world haven't had the advantages that you've had.\""};
    const std::string katakana = "\xC3\xBD\xC3\xA1\n";  // ﾃｽﾃ｡, or ýá in UTF-8
    const std::string ellipses(2047, '\x85');
    std::string dotLine;  // 81 63 ("…") again and again, cut between characters
    for (std::size_t i = 0; i < 1023; ++i)
        dotLine += "\x81\x63";

    struct Case {
        const char* name;
        std::string content;
        TextEncoding chosen;
        std::vector<std::string> lines;
        TextEncoding read;
    } cases[] = {
        {"Windows-1252 told by its bytes", gatsby, TextEncoding::Automatic, gatsbyLines, TextEncoding::Windows1252},
        {"Windows-1252 chosen", gatsby, TextEncoding::Windows1252, gatsbyLines, TextEncoding::Windows1252},
        {"Windows-1252 read as code page 932 when chosen", gatsby, TextEncoding::Cp932,
         {"\x93Whenever you feel like criticizing anyone,\x94 he told me, \x93just remember",
          "that all the people in this world haven\x92t had the advantages that you\x92ve had.\x94"},
         TextEncoding::Cp932},
        {"half-width katakana told by its bytes", katakana, TextEncoding::Automatic, {"\xC3\xBD\xC3\xA1"},
         TextEncoding::Cp932},
        {"half-width katakana read as UTF-8 when chosen", katakana, TextEncoding::Utf8, {"ya"}, TextEncoding::Utf8},
        {"half-width katakana read as Windows-1252 when chosen", katakana, TextEncoding::Windows1252, {"A?A!"},
         TextEncoding::Windows1252},
        {"UTF-8 chosen for a text with an invalid byte cut off at the end", "caf\xC3", TextEncoding::Utf8, {"caf?"},
         TextEncoding::Utf8},
        {"a Windows-1252 chunk that outgrows the limit goes on in the next line", ellipses + "\nend\n",
         TextEncoding::Windows1252, {dotLine, dotLine, "\x81\x63", "", "end"}, TextEncoding::Windows1252},
    };
    for (const Case& c : cases) {
        TextLoadRig rig;
        rig.ui.nextEncoding = c.chosen;
        const std::vector<std::string> lines = rig.Load(c.content);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_BYTES_EQ(c.lines[i], lines[i]) << c.name << ", line " << i;
        EXPECT_EQ(rig.doc.GetTextEncoding(), c.read) << c.name;
        const std::string_view status = c.read == TextEncoding::Utf8 ? res::LoadString(res::IDS_TEXT_FROM_UTF8)
                                        : c.read == TextEncoding::Windows1252
                                            ? res::LoadString(res::IDS_TEXT_FROM_WINDOWS1252)
                                            : std::string_view();
        // The byte cut off at the end is the one "?" of these texts.
        const std::string replaced = std::string_view(c.lines.back()).ends_with("caf?")
                                         ? res::FormatString(res::IDS_UTF8_REPLACED, "1")
                                         : std::string();
        EXPECT_EQ(rig.ui.statuses, std::vector<std::string>{std::string(status) + replaced}) << c.name;
        EXPECT_TRUE(rig.ui.messages.empty()) << c.name;
    }
}

TEST(TextLoad, ReadsInChunksAndKeepsResults)
{
    TextLoadRig rig;
    rig.doc.AppendResultLine("result\r\n");
    rig.Load("old\n");
    const auto lines = rig.Load(std::string(5000, 'x') + "\nb\n");
    EXPECT_EQ(lines.size(), 4u);  // three chunks of the long line, then "b"; the old lines are replaced
    EXPECT_EQ(rig.doc.GetResultList().GetCount(), 1u);
    EXPECT_EQ(rig.ui.filters.back(), kOpenTextFilter);
}

// A load runs to its end before it returns, so nothing is left marked as
// loading: the next Open asks again and reads, without a beep.
TEST(TextLoad, OpenAfterALoadAsksAgain)
{
    TextLoadRig rig;
    EXPECT_EQ(rig.Load("a\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rig.Load("c\n"), std::vector<std::string>{"c"});
    EXPECT_EQ(rig.ui.beeps, 0);
    EXPECT_EQ(rig.ui.filters.size(), 2u);
}

TEST(TextLoad, CancelAndUnopenableFileChangeNothing)
{
    TextLoadRig rig;
    rig.Load("keep\n");
    rig.ui.nextChoice.reset();
    EXPECT_EQ(rig.doc.OpenTextFile(), 1);  // cancelled
    rig.ui.nextChoice = rig.dir.File("no-such-file.txt");
    EXPECT_EQ(rig.doc.OpenTextFile(), 0);
    rig.ui.nextChoice = rig.dir.Path();  // a folder is no text file
    EXPECT_EQ(rig.doc.OpenTextFile(), 0);
    EXPECT_EQ(std::vector<std::string>(rig.doc.GetTextList().begin(), rig.doc.GetTextList().end()),
              std::vector<std::string>{"keep"});
}

TEST(TextLoad, LoaderAsksNothingAndReportsEachOutcome)
{
    TextLoadRig rig;
    const std::string file = rig.dir.Write("a.txt", "one\n");
    EXPECT_EQ(rig.doc.LoadTextFile(file), TextLoadOutcome::Read);
    EXPECT_EQ(rig.doc.GetTextPath(), file);
    EXPECT_TRUE(rig.doc.GetPathName().empty());  // reading a text sets no save target
    const std::uint64_t serial = rig.doc.GetTextSerial();

    // A file that cannot be opened changes nothing and says nothing: the caller decides.
    for (const std::string& bad : {rig.dir.File("none.txt"), rig.dir.Path()})
        EXPECT_EQ(rig.doc.LoadTextFile(bad), TextLoadOutcome::CannotOpen) << bad;
    EXPECT_EQ(rig.doc.GetTextSerial(), serial);
    EXPECT_EQ(rig.doc.GetTextPath(), file);
    EXPECT_EQ(std::vector<std::string>(rig.doc.GetTextList().begin(), rig.doc.GetTextList().end()),
              std::vector<std::string>{"one"});

    // Another load replaces the lines, with no beep.
    const std::string other = rig.dir.Write("b.txt", "x\ny\n");
    EXPECT_EQ(rig.doc.LoadTextFile(other), TextLoadOutcome::Read);
    EXPECT_EQ(rig.ui.beeps, 0);
    EXPECT_GT(rig.doc.GetTextSerial(), serial);
    EXPECT_EQ(rig.doc.GetTextPath(), other);
    EXPECT_EQ(rig.doc.GetTextList().GetCount(), 2u);
    EXPECT_TRUE(rig.ui.filters.empty());   // no chooser
    EXPECT_TRUE(rig.ui.messages.empty());
}

TEST(TextLoad, ChooserStartsInTheTextDirectoryElseWhereTheLastFileWasChosen)
{
    namespace fs = std::filesystem;
    TextLoadRig rig;
    const fs::path before = fs::current_path();
    const std::string texts = rig.dir.File("texts");
    const std::string other = rig.dir.File("other");
    fs::create_directories(texts);
    fs::create_directories(other);
    const std::string file = rig.dir.Write("other/a.txt", "x\n");

    // With a text directory: the chooser starts there, and the current
    // directory never moves.
    WriteProfileString("Option", "TextDir", texts);
    for (std::optional<std::string> choice : {std::optional<std::string>(file), std::optional<std::string>(),
                                              std::optional<std::string>(rig.dir.File("none.txt"))}) {
        rig.ui.nextChoice = choice;
        rig.doc.OpenTextFile();
        EXPECT_EQ(fs::current_path(), before);
    }
    for (const std::string& start : rig.ui.chooserStartDirs)
        EXPECT_TRUE(fs::equivalent(start, texts)) << start;
    // A relative text directory is taken from the folder of the last choice.
    WriteProfileString("Option", "TextDir", "texts");
    rig.doc.OpenTextFile();
    EXPECT_TRUE(fs::equivalent(rig.ui.chooserStartDirs.back(), texts)) << rig.ui.chooserStartDirs.back();

    // Without one: the next chooser starts in the folder of the file chosen last.
    WriteProfileString("Option", "TextDir", "");
    rig.ui.nextChoice = file;
    rig.doc.OpenTextFile();
    EXPECT_EQ(rig.doc.GetTextPath(), file);
    rig.doc.OpenTextFile();
    EXPECT_EQ(fs::path(rig.ui.chooserStartDirs.back()), fs::path(other));
    EXPECT_EQ(fs::current_path(), before);
    // A name typed without a folder is in the folder the chooser started in.
    rig.ui.nextChoice = "a.txt";
    rig.doc.OpenTextFile();
    EXPECT_EQ(rig.doc.GetTextPath(), file);
}

}  // namespace
