/*
 * Tests the document's word and phrase look-ups against small dictionary files and chain-format
 * index files written into a temporary directory. Each test builds a LookUpRig, writes
 * dictionaries with WriteDict to get each line's byte offset, and turns postings that point at
 * those offsets into an index with Index. Index also writes kplindex.ini, which maps FileIDs to
 * dictionary paths, and hands it to the document. LookUpWord and LookUpPhrase then fill the result
 * list. The tests check the returned outcome and the lines, which come back ending in CR LF. They
 * also check the view's update counts, the busy flag and the messages recorded by RecordingUi.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "ByteString.h"
#include "IndexFixture.h"
#include "RecordingUi.h"
#include "TempDir.h"
#include "document/TabrelDoc.h"
#include "index/IndexFiles.h"
#include "platform/Profile.h"

#include <sys/stat.h>

using namespace tabrel;
using namespace tabrel::test;

namespace {

// A document over a temporary index directory, with a counting view.
struct LookUpRig {
    ScopedProfile profile;  // no stray FileID entries from the user's profile
    TempDir dir;
    RecordingUi ui;
    // Held in a shared_ptr so a test can drop the last owner while a look-up runs, and then check
    // that the document was released only after the call returned.
    std::shared_ptr<CTabrelDoc> doc = std::make_shared<CTabrelDoc>(ui);
    CountingView view;

    // Registered before any look-up, so updates and resultCounts cover every batch of every
    // look-up in a test.
    LookUpRig() { doc->AddView(&view); }

    // Index file "$$TMP$$.t" with the given nodes; FileIDs mapped through kplindex.ini.
    std::string Index(const std::vector<FixtureNode>& nodes, const std::vector<std::string>& dictPaths)
    {
        // FileID i names dictPaths[i]. An id with no entry, such as 5 in the table test, has no
        // file name. The document is pointed at the description file before the index exists.
        WriteIndexIni(dir, dictPaths);
        doc->SetIndexIni(dir.File("kplindex.ini"));
        // Always the same file name, so a later write under "$$TMP$$.t" in the same directory
        // replaces the index that an earlier path refers to.
        return dir.Write("$$TMP$$.t", ChainIndexBytes(nodes));
    }

    std::vector<std::string> Results() const { return {doc->GetResultList().begin(), doc->GetResultList().end()}; }

    // key selects the index node whose postings are read. phrase is the text searched for within
    // those postings' lines.
    LookUpStatus Phrase(const std::string& path, const char* key, const char* phrase)
    {
        return doc->LookUpPhrase(key, phrase, path);
    }
};

TEST(LookUp, PostingsAcrossFilesShowWhileReading)
{
    LookUpRig rig;
    const DictFile d0 = WriteDict(rig.dir, "d0.txt", {"\x1btake\x1b : a\r\n", "\x1btake\x1b : b\n"});
    const DictFile d1 = WriteDict(rig.dir, "d1.txt", {"x\n", "\x1btake\x1b : c\n"});
    const std::string path = rig.Index({{"other", {{0, 1, 0, 1}}},
                                        {"take", {{d0.offsets[0], 1, 0, 1}, {d0.offsets[1], 2, 0, 1}, {d1.offsets[1], 2, 1, 3}}}},
                                       {d0.path, d1.path});
    // A stale line: the first count of 0 shows that a word look-up empties the list before it
    // reads file 0.
    rig.doc->AppendResultLine("old\r\n");
    const LookUpStatus st = rig.doc->LookUpWord("take", path);
    EXPECT_EQ(st.outcome, LookUpOutcome::Done);
    EXPECT_EQ(rig.Results(), (std::vector<std::string>{"\x1btake\x1b : a\r\n", "\x1btake\x1b : b\r\n", "\x1btake\x1b : c\r\n"}));
    // Before file 0, before file 1, end of the reading, end of the look-up.
    EXPECT_EQ(rig.view.resultCounts, (std::vector<std::size_t>{0, 2, 3, 3}));
    EXPECT_EQ(rig.doc->GetResultList().GetMaxLength(), 12);  // ESC, "take", ESC, " : a", CR LF
    EXPECT_EQ(rig.doc->IsBusy(), false);
    EXPECT_TRUE(rig.ui.messages.empty());
}

TEST(LookUp, EntryLinesAndPostingsTable)
{
    const std::string longLine(9000, 'L');
    struct Case {
        const char* name;
        std::vector<std::string> dictLines;
        // Postings as (line index or -1 for "past the end", file id, type).
        std::vector<std::array<int, 3>> postings;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"type 2 hidden, others shown", {"a\n", "b\n", "c\n"}, {{0, 0, 1}, {1, 0, 2}, {2, 0, 7}}, {"a\r\n", "c\r\n"}},
        {"CR LF, LF and empty lines", {"abc\r\n", "def\n", "\r\n"}, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}},
         {"abc\r\n", "def\r\n", "\r\n"}},
        {"last line without newline keeps its last byte", {"a\n", "end"}, {{1, 0, 1}}, {"end\r\n"}},
        {"ESC bytes kept", {"\x1b" "go\x1b : \x1b" "1\x1b\n"}, {{0, 0, 1}}, {"\x1b" "go\x1b : \x1b" "1\x1b\r\n"}},
        {"long line cut at 7998 bytes", {longLine + "\n"}, {{0, 0, 1}}, {std::string(7998, 'L') + "\r\n"}},
        {"offset past the end adds nothing, reading goes on", {"a\n", "b\n"}, {{-1, 0, 1}, {1, 0, 1}}, {"b\r\n"}},
        {"file without a name stops the reading", {"a\n", "b\n"}, {{0, 0, 1}, {1, 5, 1}, {1, 0, 1}}, {"a\r\n"}},
        {"first posting's file missing: nothing", {"a\n"}, {{0, 5, 1}, {0, 0, 1}}, {}},
        {"negative file number stops the reading", {"a\n", "b\n"}, {{0, 0, 1}, {1, -2, 1}, {1, 0, 1}}, {"a\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookUpRig rig;
        const DictFile d = WriteDict(rig.dir, "d.txt", c.dictLines);
        std::vector<Posting> postings;
        for (const auto& [line, file, type] : c.postings) {
            // A line index of -1 becomes offset 1000000, which lies beyond the end of every small
            // file in this table.
            const std::int32_t offset = line < 0 ? 1000000 : d.offsets[static_cast<std::size_t>(line)];
            // The casts narrow the values to the posting's 16-bit file id and 8-bit type. Negative
            // file numbers such as -2 stay negative.
            postings.push_back({offset, 0, static_cast<std::int16_t>(file), static_cast<std::uint8_t>(type)});
        }
        const std::string path = rig.Index({{"take", postings}}, {d.path});
        EXPECT_EQ(rig.doc->LookUpWord("take", path).outcome, LookUpOutcome::Done);
        EXPECT_EQ(rig.Results(), c.expected);
        EXPECT_EQ(rig.doc->IsBusy(), false);
    }
}

TEST(LookUp, PhraseNeedsWholeWordsAndAppends)
{
    LookUpRig rig;
    const DictFile d = WriteDict(rig.dir, "d.txt",
                                 {"they take offence\n", "take off, take-off\n", "\x1btake\x1b : to take\n",
                                  "retake off\n", "take off\n"});
    std::vector<Posting> postings;
    for (std::int32_t off : d.offsets)
        postings.push_back({off, 0, 0, 3});
    const std::string path = rig.Index({{"take", postings}}, {d.path});

    ASSERT_EQ(rig.doc->LookUpWord("take", path).outcome, LookUpOutcome::Done);
    ASSERT_EQ(rig.doc->GetResultList().GetCount(), 5u);
    // A phrase appends after the word's lines instead of emptying the list first, which is why the
    // list grows from 5 lines to 7.
    EXPECT_EQ(rig.Phrase(path, "take", "take off").outcome, LookUpOutcome::Done);
    const std::vector<std::string> results = rig.Results();
    ASSERT_EQ(results.size(), 7u);  // the word's five lines stay on top
    EXPECT_EQ(results[5], "take off, take-off\r\n");  // added once
    EXPECT_EQ(results[6], "take off\r\n");            // match ending at the line's end
    EXPECT_EQ(rig.doc->IsBusy(), false);
}

TEST(LookUp, MissingAndWrongIndexFiles)
{
    LookUpRig rig;
    std::string v5 = ChainIndexBytes({{"take", {{0, 1, 0, 1}}}});
    // Byte 0 holds the index version, as the offset count in the many-postings test shows. The
    // value 5 gives WrongVersion, while the untouched bytes still form a readable node.
    v5[0] = 5;
    const std::string wrong = rig.dir.Write("$$TMP$$.w", v5);
    const std::string missing = rig.dir.File("$$TMP$$.m");

    rig.doc->AppendResultLine("kept\r\n");
    EXPECT_EQ(rig.doc->LookUpWord("take", missing).outcome, LookUpOutcome::NoIndex);
    EXPECT_EQ(rig.doc->GetResultList().GetCount(), 0u);  // emptied silently, and the panes told so
    EXPECT_EQ(rig.view.updates, 1);

    rig.doc->AppendResultLine("kept\r\n");
    EXPECT_EQ(rig.doc->LookUpWord("take", wrong).outcome, LookUpOutcome::WrongVersion);
    EXPECT_EQ(rig.doc->GetResultList().GetCount(), 0u);
    EXPECT_EQ(rig.view.updates, 2);
    EXPECT_TRUE(rig.ui.messages.empty());  // a single word stays silent

    rig.doc->AppendResultLine("kept\r\n");
    EXPECT_EQ(rig.Phrase(missing, "take", "take off").outcome, LookUpOutcome::NoIndex);
    EXPECT_EQ(rig.Phrase(wrong, "take", "take off").outcome, LookUpOutcome::WrongVersion);
    EXPECT_EQ(rig.doc->GetResultList().GetCount(), 1u);  // a phrase never empties the list
    // Only the wrong version gives a message. The missing index stays silent even for a phrase.
    ASSERT_EQ(rig.ui.messages.size(), 1u);
    EXPECT_EQ(rig.ui.messages[0], kMsgIndexVersion);
    EXPECT_EQ(rig.view.updates, 2);  // a phrase changes nothing, so nothing to repaint
    EXPECT_EQ(rig.doc->IsBusy(), false);
}

TEST(LookUp, AbsentKeyAndBusyDocument)
{
    LookUpRig rig;
    const DictFile d = WriteDict(rig.dir, "d.txt", {"a\n"});
    const std::string path = rig.Index({{"take", {{0, 1, 0, 1}}}}, {d.path});
    EXPECT_EQ(rig.doc->LookUpWord("nope", path).outcome, LookUpOutcome::Done);
    EXPECT_EQ(rig.doc->GetResultList().GetCount(), 0u);
    // An absent key with a good index still gives two view updates, one more than the missing
    // index in the previous test.
    EXPECT_EQ(rig.view.updates, 2);

    // Look-ups asked for while one runs (from a view told of its first
    // batch) are refused and leave its state alone.
    std::vector<LookUpOutcome> inner;
    bool busyInside = false;
    bool setRefused = false;
    rig.view.onUpdate = [&](CTabrelDoc&) {
        // Guarded so that only the first update runs the nested calls. Later updates of the same
        // look-up must not call in again.
        if (!inner.empty())
            return;
        busyInside = rig.doc->IsBusy();
        inner.push_back(rig.doc->LookUpWord("take", path).outcome);
        inner.push_back(rig.Phrase(path, "take", "take a").outcome);
        setRefused = !rig.doc->SetWordAndPhrase("other", "other words");
    };
    EXPECT_EQ(rig.doc->LookUpWord("take", path).outcome, LookUpOutcome::Done);
    rig.view.onUpdate = nullptr;
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(inner, (std::vector<LookUpOutcome>{LookUpOutcome::Busy, LookUpOutcome::Busy}));
    EXPECT_TRUE(setRefused);
    // The single line comes from the outer look-up alone: the refused inner calls neither added
    // lines nor emptied the list.
    EXPECT_EQ(rig.Results(), std::vector<std::string>{"a\r\n"});
    EXPECT_FALSE(rig.doc->IsBusy());
}

TEST(LookUp, TruncatedIndexAbandonsAndKeepsLines)
{
    LookUpRig rig;
    const DictFile d = WriteDict(rig.dir, "d.txt", {"a\n", "b\n"});
    const std::string full = ChainIndexBytes({{"take", {{d.offsets[0], 1, 0, 1}, {d.offsets[1], 2, 0, 1}}}});
    WriteIndexIni(rig.dir, {d.path});
    rig.doc->SetIndexIni(rig.dir.File("kplindex.ini"));
    // Cut inside the second posting, and inside the node's headword.
    for (std::size_t cut : {full.size() - 10, std::size_t{3}}) {
        const std::string path = rig.dir.Write("$$TMP$$.t", full.substr(0, cut));
        const LookUpStatus st = rig.doc->LookUpWord("take", path);
        EXPECT_EQ(st.outcome, LookUpOutcome::Abandoned);
        EXPECT_EQ(st.error.code, ErrorCode::IndexTruncated);  // a cut file ends inside a record
        EXPECT_EQ(st.error.detail, path);
        EXPECT_EQ(rig.doc->IsBusy(), false);
        // Cut at byte 3, the node never completes, so no line comes. Cut 10 bytes short, the first
        // posting's line is already in the list and stays there.
        EXPECT_EQ(rig.doc->GetResultList().GetCount(), cut == 3 ? 0u : 1u);
    }
}

TEST(LookUp, ManyPostingsGiveTheirLinesInOrderUpToADamage)
{
    // More postings than are read ahead, in scrambled order, over two files,
    // with hidden ones between; then the same index cut inside posting 150.
    LookUpRig rig;
    std::vector<std::string> lines0, lines1;
    for (int i = 0; i < 300; ++i) {
        // The padding of 0 to 89 dots makes the lines differ in length, so the offsets are not
        // evenly spaced.
        lines0.push_back("zero " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 90), '.') + "\n");
        lines1.push_back("one " + std::to_string(i) + "\n");
    }
    const DictFile d0 = WriteDict(rig.dir, "d0.txt", lines0);
    const DictFile d1 = WriteDict(rig.dir, "d1.txt", lines1);
    std::vector<Posting> postings;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 300; ++i) {
        const std::size_t line = (i * 7) % 300;
        // Every fifth posting (i = 0, 5, 10, ...) is hidden: 60 of the 300 postings in file 0.
        const std::uint8_t type = i % 5 == 0 ? kHiddenPostingType : kHeadwordPostingType;
        postings.push_back({d0.offsets[line], 0, 0, type});
        if (type != kHiddenPostingType)
            expected.push_back(lines0[line].substr(0, lines0[line].size() - 1) + "\r\n");
    }
    for (std::size_t line = 0; line < 300; line += 3) {
        postings.push_back({d1.offsets[line], 0, 1, kHeadwordPostingType});
        expected.push_back(lines1[line].substr(0, lines1[line].size() - 1) + "\r\n");
    }
    const std::string path = rig.Index({{"take", postings}}, {d0.path, d1.path});
    EXPECT_EQ(rig.doc->LookUpWord("take", path).outcome, LookUpOutcome::Done);
    EXPECT_EQ(rig.Results(), expected);

    const std::size_t firstPosting = 1 + 1 + 4 + 1 + 4;  // version, length, "take", zero byte, count
    const std::string full = ChainIndexBytes({{"take", postings}});
    // Each posting takes 11 bytes, so 11 + 150*11 + 5 = 1666 bytes keeps postings 0 to 149 whole
    // and only 5 bytes of posting 150. The file replaces the one at path.
    rig.dir.Write("$$TMP$$.t", full.substr(0, firstPosting + 150 * 11 + 5));
    const LookUpStatus st = rig.doc->LookUpWord("take", path);
    EXPECT_EQ(st.outcome, LookUpOutcome::Abandoned);
    EXPECT_EQ(st.error.code, ErrorCode::IndexTruncated);
    EXPECT_EQ(rig.Results(), std::vector<std::string>(expected.begin(), expected.begin() + 120));  // 150 less 30 hidden
}

TEST(LookUp, DocumentOutlivesItsLastOwnerDuringALookUp)
{
    LookUpRig rig;
    const DictFile d = WriteDict(rig.dir, "d.txt", {"a\n", "b\n"});
    // Both FileIDs name the same dictionary, so the postings span two file ids. The view is told
    // of a batch while the look-up is still running.
    const std::string path = rig.Index({{"take", {{d.offsets[0], 1, 0, 1}, {d.offsets[1], 2, 1, 1}}}}, {d.path, d.path});
    std::weak_ptr<CTabrelDoc> weak = rig.doc;
    bool runningSeen = false;
    // The window closes (drops the document) while the look-up shows partial results.
    rig.view.onUpdate = [&](CTabrelDoc& doc) {
        // After the reset, rig.doc is empty. The check stops later updates from this look-up from
        // touching it again.
        if (!rig.doc)
            return;
        runningSeen = doc.IsBusy();
        rig.doc.reset();
    };
    // Called through a raw pointer because rig.doc is reset inside the look-up. The call itself
    // must keep the document alive until it returns.
    CTabrelDoc* raw = rig.doc.get();
    const LookUpStatus st = raw->LookUpWord("take", path);
    EXPECT_EQ(st.outcome, LookUpOutcome::Done);
    EXPECT_TRUE(runningSeen);
    EXPECT_TRUE(weak.expired());  // released once the look-up returned
}

// Names that hold something other than a plain file count as files that
// cannot be opened; a posting outside the format ends the postings.
TEST(LookUp, FilesThatAreNotWhatTheySeem)
{
    LookUpRig rig;
    const DictFile d = WriteDict(rig.dir, "d.txt", {"a\n", "b\n"});
    WriteIndexIni(rig.dir, {d.path});

    // A folder, and a FIFO with no writer (opening it must not block), as the
    // description file and as the index file.
    for (const bool fifo : {false, true}) {
        TempDir other;
        const std::string ini = other.File("kplindex.ini");
        const std::string index = other.File("$$TMP$$.t");
        for (const std::string& p : {ini, index})
            ASSERT_EQ(fifo ? ::mkfifo(p.c_str(), 0600) : ::mkdir(p.c_str(), 0700), 0) << p;
        // A description file that is a folder or a FIFO counts as absent, and the lookup of its
        // path gives an empty string.
        EXPECT_EQ(GetIndexIniPath(other.Path() + "/"), "") << fifo;
        rig.doc->AppendResultLine("old\r\n");
        // The index is not a plain file either, so this is handled like a missing index: NoIndex,
        // and the stale line is dropped.
        EXPECT_EQ(rig.doc->LookUpWord("take", index).outcome, LookUpOutcome::NoIndex) << fifo;
        EXPECT_EQ(rig.doc->GetResultList().GetCount(), 0u);
    }

    // FileID -1 as the first posting, and after a good one; -7 likewise.
    struct Case {
        std::vector<Posting> postings;
        std::vector<std::string> results;
    } cases[] = {
        {{{d.offsets[0], 1, -1, 1}, {d.offsets[1], 2, 0, 1}}, {}},
        {{{d.offsets[0], 1, 0, 1}, {d.offsets[1], 2, -1, 1}}, {"a\r\n"}},
        {{{d.offsets[0], 1, -7, 1}}, {}},
    };
    for (const Case& c : cases) {
        // Set again in each case, because the loop above last pointed the document elsewhere
        // through the failed look-ups.
        rig.doc->SetIndexIni(rig.dir.File("kplindex.ini"));
        const std::string path = rig.dir.Write("$$TMP$$.t", ChainIndexBytes({{"take", c.postings}}));
        const LookUpStatus st = rig.doc->LookUpWord("take", path);
        EXPECT_EQ(st.outcome, LookUpOutcome::Done) << st.error.detail;
        EXPECT_EQ(rig.Results(), c.results);
    }
    // Neither the odd files nor the negative FileIDs raised a message.
    EXPECT_TRUE(rig.ui.messages.empty());
}

// Without a description file the application profile names the files.
TEST(LookUp, FileIdsFromTheProfileWithoutADescriptionFile)
{
    LookUpRig rig;
    const DictFile d = WriteDict(rig.dir, "d.txt", {"a\n", "b\n"});
    // ScopedProfile in the rig keeps the user's own profile out of this. FileID 3 is read from
    // here.
    WriteProfileString("FileID", "3", d.path);
    const std::string path = rig.dir.Write("$$TMP$$.t", ChainIndexBytes({{"take", {{d.offsets[1], 2, 3, 1}}}}));
    // An empty path means no description file, so the FileID 3 of the posting resolves through the
    // profile entry above.
    rig.doc->SetIndexIni({});
    EXPECT_EQ(rig.doc->LookUpWord("take", path).outcome, LookUpOutcome::Done);
    EXPECT_EQ(rig.Results(), std::vector<std::string>{"b\r\n"});
}

}  // namespace
