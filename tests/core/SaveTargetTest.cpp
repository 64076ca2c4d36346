// Saving the results and the text: the name proposed, the refusal of a text
// being read however its name is written, and the bytes text output writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ByteString.h"
#include "RecordingUi.h"
#include "TempDir.h"
#include "document/SaveTarget.h"
#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "platform/TextEncode.h"
#include "res/Resources.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

namespace fs = std::filesystem;

// Read from the resource table once, when the test program starts, so every expected name below is
// built from these values rather than from literals repeated in each case.
const std::string kResults(res::LoadString(res::IDS_RESULTS_NAME_SUFFIX));
const std::string kText(res::LoadString(res::IDS_TEXT_NAME_SUFFIX));

// Pins both suffixes to their literal text, so a change to the string tables fails here first
// instead of as a puzzling mismatch among the proposed names.
TEST(SaveTarget, SuffixesAreTheStringTables)
{
    EXPECT_EQ(kResults, " の検索結果");
    EXPECT_EQ(kText, " のﾃｷｽﾄ出力");
}

TEST(SaveTarget, ProposesANameOfItsOwnBesideTheText)
{
    // The guard is built before the current folder changes, and the move into the temporary folder
    // lets the relative case "story.txt" resolve inside it.
    TempDir dir;
    ScopedCurrentDir cwd;
    fs::current_path(dir.Path());
    const std::string d = dir.Path();
    // An empty textPath means no text was read. Only then is folder used: the cases with a text
    // pass "/elsewhere" yet expect a name beside the text.
    struct Case {
        const char* name;
        std::string textPath;
        std::string title;
        std::string folder;
        std::string suffix;
        std::vector<std::string> openTexts;
        std::string proposed;
    } cases[] = {
        {"results of a text", d + "/alice.txt", "alice.txt", "/elsewhere", kResults, {d + "/alice.txt"},
         d + "/alice の検索結果.txt"},
        {"text output of a text", d + "/alice.txt", "alice.txt", "/elsewhere", kText, {d + "/alice.txt"},
         d + "/alice のﾃｷｽﾄ出力.txt"},
        {"a text without an extension", d + "/README", "README", "", kResults, {}, d + "/README の検索結果.txt"},
        {"only the last extension goes", d + "/a.b.TXT", "a.b.TXT", "", kResults, {}, d + "/a.b の検索結果.txt"},
        {"a text named as the proposal would be", d + "/x の検索結果.txt", "x の検索結果.txt", "", kResults, {},
         d + "/x の検索結果 の検索結果.txt"},
        {"a text given relative to the current folder", "story.txt", "story.txt", "", kResults, {},
         (fs::current_path() / "story の検索結果.txt").string()},
        {"no text: the title in the folder given", "", "Tabrel1", "/some/folder", kResults, {},
         "/some/folder/Tabrel1 の検索結果.txt"},
        {"the proposal is being read elsewhere", d + "/alice.txt", "alice.txt", "", kResults,
         {d + "/alice.txt", d + "/alice の検索結果.txt"}, d + "/alice の検索結果 (2).txt"},
        {"so is the next", d + "/alice.txt", "alice.txt", "", kResults,
         {d + "/alice の検索結果 (2).txt", d + "/alice の検索結果.txt"}, d + "/alice の検索結果 (3).txt"},
    };
    for (const Case& c : cases) {
        // The proposal is the text's folder and stem, the suffix, then ".txt". For example,
        // "/d/a.b.TXT" loses only ".TXT" and gives "/d/a.b" plus the suffix plus ".txt". When that
        // name is already open, " (2)" and then " (3)" go before ".txt" until the name is free.
        const std::string proposed = ProposeSavePath(c.textPath, c.title, c.folder, c.suffix, c.openTexts);
        EXPECT_EQ(proposed, c.proposed) << c.name;
        // Whatever name is proposed must itself pass the refusal check, both against the open list
        // and against the text alone, so taking the proposal can never overwrite what was read.
        EXPECT_FALSE(IsOpenText(proposed, c.openTexts)) << c.name;
        if (!c.textPath.empty()) {
            EXPECT_FALSE(IsOpenText(proposed, {c.textPath})) << c.name;
        }
    }
}

TEST(SaveTarget, AnyNameOfTheOpenTextIsRefused)
{
    TempDir dir;
    ScopedCurrentDir cwd;
    // Builds a symbolic link, a linked folder and a hard link to the same file, then moves into
    // "books" so that the relative targets resolve beside alice.txt.
    const std::string text = dir.Write("books/alice.txt", "Alice\n");
    dir.Write("books/other.txt", "Other\n");
    fs::create_directory(dir.File("sub"));
    fs::create_symlink(text, dir.File("link.txt"));
    fs::create_symlink("books", dir.File("shelf"));
    fs::create_hard_link(text, dir.File("hard.txt"));
    fs::current_path(dir.File("books"));
    struct Case {
        std::string target;
        bool refused;
    } cases[] = {
        {text, true},
        {"alice.txt", true},
        {"./alice.txt", true},
        {"../books/alice.txt", true},
        {dir.File("books//./alice.txt"), true},
        {dir.File("sub/../books/alice.txt"), true},
        {dir.File("link.txt"), true},        // a symbolic link to it
        {dir.File("shelf/alice.txt"), true},  // through a linked folder
        {dir.File("hard.txt"), true},         // another hard link to it
        {"", false},
        {"other.txt", false},
        {"Alice.txt", false},
        {"alice.txt.bak", false},
        {dir.File("alice.txt"), false},  // the same name in another folder
        {dir.File("books"), false},
        {"new.txt", false},  // not there yet
    };
    // The open list begins with a name that was never written, so a missing entry must not stop
    // the comparison with the entries after it. Case matters: "Alice.txt" is not refused.
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenText(c.target, {dir.File("books/other.txt.gone"), text}), c.refused) << c.target;

    // The open text itself named through a link or relatively.
    EXPECT_TRUE(IsOpenText(text, {dir.File("link.txt")}));
    // The open entry is relative too, so it is resolved against "books", the current folder.
    EXPECT_TRUE(IsOpenText(text, {"./alice.txt"}));
    // A text that is gone by now still keeps its name from being written.
    EXPECT_TRUE(IsOpenText("gone.txt", {dir.File("shelf/gone.txt")}));
    // With no open texts, nothing is refused, not even the text itself.
    EXPECT_FALSE(IsOpenText(text, {}));
}

// A document that has read `book` and holds results, saved through a
// chooser that answers with `choice` and records what it was proposed.
struct SaveRig {
    ScopedProfile profile;
    TempDir dir;
    ScopedCurrentDir cwd;
    RecordingUi ui;
    // Takes ui by reference. ui is declared above, and members are built in declaration order, so
    // ui already exists when doc is made.
    std::shared_ptr<CTabrelDoc> doc = std::make_shared<CTabrelDoc>(ui);
    // Declared before book, whose initialiser writes these bytes. Moving it below would have book
    // written from a string not yet built.
    const std::string bookBytes = "The quick brown fox\njumps over\n";
    std::string book = dir.Write("alice.txt", bookBytes);
    // Every name the chooser is offered is pushed here, so a test can count the asks and check
    // what was proposed.
    std::vector<std::string> proposals;

    SaveRig()
    {
        // After the text is loaded, one result line is appended. With it, the results case expects
        // the file to hold "fox\r\n\r\n".
        EXPECT_EQ(doc->LoadTextFile(book), TextLoadOutcome::Read);
        doc->AppendResultLine("fox\r\n");
    }

    SaveOutcome Save(SaveContent what, const std::string& target, std::optional<std::string> choice)
    {
        // The chooser gets its own copy of choice and records each proposal by reference. The open
        // list is just the book.
        return SaveDocument(*doc, what, target, {book}, [&, choice](const std::string& proposed) {
            proposals.push_back(proposed);
            return choice;
        });
    }
};

TEST(SaveTarget, SaveDocumentRefusesTheOpenTextAndWritesElsewhere)
{
    struct Case {
        const char* name;
        SaveContent what;
        bool stored;                        // the document's own save target, not asked
        std::optional<std::string> choice;  // relative to the rig's folder; nothing: cancelled
        SaveOutcome::Kind kind;
        std::string written;  // what the chosen file holds afterwards
    } cases[] = {
        {"the proposal taken", SaveContent::Results, false, "alice の検索結果.txt", SaveOutcome::Written,
         "fox\r\n\r\n"},
        {"the text's own name typed", SaveContent::Results, false, "alice.txt", SaveOutcome::Refused, ""},
        {"the text through a link", SaveContent::Results, false, "link.txt", SaveOutcome::Refused, ""},
        {"the text as the stored target", SaveContent::Results, true, "alice.txt", SaveOutcome::Refused, ""},
        {"text output over the text", SaveContent::Text, false, "alice.txt", SaveOutcome::Refused, ""},
        {"text output to its proposal", SaveContent::Text, false, "alice のﾃｷｽﾄ出力.txt", SaveOutcome::Written,
         "The quick brown fox\njumps over\n"},
        {"cancelled", SaveContent::Results, false, std::nullopt, SaveOutcome::Cancelled, ""},
        {"a folder cannot be written", SaveContent::Results, false, "folder", SaveOutcome::Failed, ""},
    };
    // A new rig for each case gives a fresh alice.txt, an empty message list and no earlier
    // proposals.
    for (const Case& c : cases) {
        SaveRig rig;
        fs::create_symlink(rig.book, rig.dir.File("link.txt"));
        fs::create_directory(rig.dir.File("folder"));
        // The table names are relative to the rig's folder and are made absolute here. A cancel
        // stays empty.
        const std::optional<std::string> choice =
            c.choice ? std::optional<std::string>(rig.dir.File(*c.choice)) : std::nullopt;
        // For a stored target, the chosen path goes in as the target and the chooser returns
        // nothing. Every stored case in the table has a choice, so the dereference holds.
        const SaveOutcome outcome = rig.Save(c.what, c.stored ? *choice : std::string(), c.stored ? std::nullopt : choice);
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        // Asked only without a stored target, and never proposing the text.
        EXPECT_EQ(rig.proposals.size(), c.stored ? 0u : 1u) << c.name;
        for (const std::string& proposed : rig.proposals) {
            // The offered name is always the suffixed one beside the book, even in cases where the
            // user then types the book's own name.
            EXPECT_EQ(proposed, rig.dir.File(c.what == SaveContent::Results ? "alice の検索結果.txt"
                                                                            : "alice のﾃｷｽﾄ出力.txt"))
                << c.name;
        }
        // The book's bytes must be unchanged after every outcome, including a refusal reached
        // through the link.
        EXPECT_BYTES_EQ(rig.bookBytes, rig.dir.Read("alice.txt")) << c.name;
        switch (c.kind) {
        case SaveOutcome::Written:
            // The outcome names the absolute path, the file holds exactly the expected bytes, and
            // no message is shown.
            EXPECT_EQ(outcome.path, *choice) << c.name;
            EXPECT_BYTES_EQ(c.written, rig.dir.Read(*c.choice)) << c.name;
            EXPECT_TRUE(rig.ui.messages.empty()) << c.name;
            break;
        case SaveOutcome::Refused:
            // A refusal shows exactly one message, the refusal text for that path, and the path
            // appears in it.
            EXPECT_EQ(rig.ui.messages, std::vector<std::string>{SaveRefusalText(*choice)}) << c.name;
            EXPECT_NE(rig.ui.messages.front().find(*choice), std::string::npos) << c.name;
            // Still a link afterwards, so the refusal neither wrote through it nor replaced it.
            EXPECT_TRUE(fs::is_symlink(rig.dir.File("link.txt"))) << c.name;
            break;
        case SaveOutcome::Cancelled:
            EXPECT_TRUE(rig.ui.messages.empty()) << c.name;
            break;
        case SaveOutcome::Failed:
            // Asserted so that front() below is only reached when a message exists.
            ASSERT_EQ(rig.ui.messages.size(), 1u) << c.name;
            EXPECT_NE(rig.ui.messages.front().find("保存できませんでした"), std::string::npos) << c.name;
            // The failed write leaves the folder in place.
            EXPECT_TRUE(fs::is_directory(rig.dir.File("folder"))) << c.name;
            break;
        }
    }
}

TEST(SaveTarget, WithoutATextTheTitleIsProposedInTheTextDirectory)
{
    ScopedProfile profile;
    TempDir dir;
    ScopedCurrentDir cwd;
    RecordingUi ui;
    auto doc = std::make_shared<CTabrelDoc>(ui);
    doc->SetTitle("Tabrel3");
    std::string proposed;
    // Records the proposal and cancels, so nothing is written and each call only shows which
    // folder was picked.
    const auto choose = [&](const std::string& p) -> std::optional<std::string> {
        proposed = p;
        return std::nullopt;
    };
    fs::create_directory(dir.File("here"));
    ScopedLastFolder lastFolder{dir.File("here")};  // where the last file was chosen
    SaveDocument(*doc, SaveContent::Results, {}, {}, choose);
    EXPECT_EQ(proposed, dir.File("here/Tabrel3 の検索結果.txt"));
    // TextDir is set to a path that is not a folder yet. It is passed over, and the last chosen
    // folder is still used.
    WriteProfileString("Option", "TextDir", dir.File("texts"));  // not a folder yet: the last chosen one
    SaveDocument(*doc, SaveContent::Results, {}, {}, choose);
    EXPECT_EQ(proposed, dir.File("here/Tabrel3 の検索結果.txt"));
    fs::create_directory(dir.File("texts"));
    SaveDocument(*doc, SaveContent::Results, {}, {}, choose);
    // Once TextDir exists as a folder, it wins over the last chosen one.
    EXPECT_EQ(proposed, dir.File("texts/Tabrel3 の検索結果.txt"));
}

// The title follows the file name of the last text read. A failed load or a new save path leaves
// it as it was.
TEST(SaveTarget, TitleIsTheNameOfTheTextBeingRead)
{
    ScopedProfile profile;
    TempDir dir;
    RecordingUi ui;
    auto doc = std::make_shared<CTabrelDoc>(ui);
    doc->SetTitle("Tabrel1");
    EXPECT_EQ(doc->GetTitle(), "Tabrel1");
    ASSERT_EQ(doc->LoadTextFile(dir.Write("alice.txt", "a\n")), TextLoadOutcome::Read);
    EXPECT_EQ(doc->GetTitle(), "alice.txt");
    ASSERT_EQ(doc->LoadTextFile(dir.Write("sub/bob.txt", "b\n")), TextLoadOutcome::Read);
    EXPECT_EQ(doc->GetTitle(), "bob.txt");
    EXPECT_EQ(doc->LoadTextFile(dir.File("missing.txt")), TextLoadOutcome::CannotOpen);
    EXPECT_EQ(doc->GetTitle(), "bob.txt");  // nothing read: still the text shown
    doc->SetPathName(dir.File("results.txt"));  // saved: the title stays the text's
    EXPECT_EQ(doc->GetTitle(), "bob.txt");
}

// The converter takes code page 932 bytes and returns the named encoding. Code page 932 and
// Automatic pass the bytes through, UTF-8 turns a trailing lone lead byte into a fixed three-byte
// sequence rather than dropping it, and Windows-1252 maps the forms it has and writes "?" for each
// character it lacks.
TEST(TextOutput, EncodesCodePage932TextAsTheTextWasRead)
{
    struct Case {
        const char* name;
        std::string cp932;
        TextEncoding encoding;
        std::string bytes;
    } cases[] = {
        {"code page 932: as it is", "\x93\xFA\x96\x7B \xB1 \x81\x67x\x81\x68\n", TextEncoding::Cp932,
         "\x93\xFA\x96\x7B \xB1 \x81\x67x\x81\x68\n"},
        {"automatic is read as code page 932", "\x82\xA0\n", TextEncoding::Automatic, "\x82\xA0\n"},
        {"UTF-8", "\x93\xFA\x96\x7B \xB1 \x81\x67x\x81\x68\n", TextEncoding::Utf8,
         "\xE6\x97\xA5\xE6\x9C\xAC \xEF\xBD\xB1 \xE2\x80\x9Cx\xE2\x80\x9D\n"},
        {"UTF-8: a stray lead byte", "a\x82", TextEncoding::Utf8, "a\xEF\xBF\xBD"},
        {"Windows-1252: quotes it has, \"?\" for the rest", "\x81\x67x\x81\x68 \x93\xFA\x96\x7B \xB1 caf\x82\xA0\n",
         TextEncoding::Windows1252, "\x93x\x94 ?? ? caf?\n"},
        {"Windows-1252: the forms code page 932 read its dash, signs and guillemets as",
         "a\x81\x5C" "b \x81\x91\x81\x92\x81\xCA \x81\xE1x\x81\xE2 \x81\x45\n", TextEncoding::Windows1252,
         "a\x97" "b \xA2\xA3\xAC \xABx\xBB \xB7\n"},
        {"Windows-1252: ASCII as it is", "Gatsby\tgold\n", TextEncoding::Windows1252, "Gatsby\tgold\n"},
    };
    for (const Case& c : cases)
        EXPECT_BYTES_EQ(c.bytes, EncodeCp932Text(c.cp932, c.encoding)) << c.name;
}

// What text output writes after a text is read: each line and "\n", in the
// encoding it was read in, so a text of the lines' own kind comes back whole.
TEST(TextOutput, RoundTripOfCodePage932AndUtf8Texts)
{
    // Read in the encoding named, whatever the bytes suggest.
    struct Case {
        const char* name;
        TextEncoding encoding;
        std::string file;
        std::string written;
    } cases[] = {
        {"code page 932", TextEncoding::Cp932, "\x89\x70\x8C\xEA English\n\x82\xA0\x82\xA2 \xB1\xB2\n\nlast\n",
         "\x89\x70\x8C\xEA English\n\x82\xA0\x82\xA2 \xB1\xB2\n\nlast\n"},
        {"UTF-8", TextEncoding::Utf8,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E English \xEF\xBD\xB1\n\xE3\x81\x8B\xE3\x81\xAA\n",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E English \xEF\xBD\xB1\n\xE3\x81\x8B\xE3\x81\xAA\n"},
        // Lines are kept without their ends: each is written with "\n".
        {"CR LF and a last line without an end", TextEncoding::Cp932, "one\r\ntwo", "one\ntwo\n"},
        {"UTF-8 with a byte-order mark: written without it", TextEncoding::Utf8, "\xEF\xBB\xBF\xE3\x81\x82\r\n",
         "\xE3\x81\x82\n"},
        {"empty", TextEncoding::Cp932, "", ""},
    };
    // Each case gets its own profile, folder and document, so no encoding or lines carry over from
    // the case before.
    for (const Case& c : cases) {
        ScopedProfile profile;
        TempDir dir;
        RecordingUi ui;
        auto doc = std::make_shared<CTabrelDoc>(ui);
        // The encoding is passed explicitly, and the later check expects the document to report it
        // back unchanged.
        ASSERT_EQ(doc->LoadTextFile(dir.Write("in.txt", c.file), c.encoding), TextLoadOutcome::Read) << c.name;
        EXPECT_EQ(doc->GetTextEncoding(), c.encoding) << c.name;
        // The in-memory serialisation and the saved file must hold the same bytes.
        EXPECT_BYTES_EQ(c.written, doc->SerializeText()) << c.name;
        ASSERT_TRUE(doc->SaveText(dir.File("out.txt"))) << c.name;
        EXPECT_BYTES_EQ(c.written, dir.Read("out.txt")) << c.name;
        // Read back, the same lines in the same encoding.
        auto again = std::make_shared<CTabrelDoc>(ui);
        // Read back with the same encoding, the output must give the same lines, so line ends and
        // a byte-order mark cannot add or lose lines.
        ASSERT_EQ(again->LoadTextFile(dir.File("out.txt"), c.encoding), TextLoadOutcome::Read) << c.name;
        // Both lists are copied into vectors, so the check is element-by-element vector equality
        // whatever container GetTextList returns.
        EXPECT_EQ(std::vector<std::string>(again->GetTextList().begin(), again->GetTextList().end()),
                  std::vector<std::string>(doc->GetTextList().begin(), doc->GetTextList().end()))
            << c.name;
    }
    // A failed write leaves the old file alone.
    TempDir dir;
    RecordingUi ui;
    CTabrelDoc doc(ui);
    // Gives the document one line, so the save below has something to write.
    doc.AppendTextLine("x");
    std::filesystem::create_directory(dir.File("a-folder"));
    // Saving onto a folder returns false, and the folder is left in place.
    EXPECT_FALSE(doc.SaveText(dir.File("a-folder")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a-folder")));
}

}  // namespace
