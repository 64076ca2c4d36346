#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "IndexFixture.h"
#include "RecordingUi.h"
#include "TempDir.h"
#include "document/LookUpEngine.h"
#include "document/TabrelDoc.h"
#include "index/IndexFiles.h"
#include "platform/Profile.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// One index over two dictionary files, looked up through the engine alone.
struct EngineRig {
    ScopedProfile profile;  // no stray FileID entries from the user's profile
    TempDir dir;
    DictFile d0 = WriteDict(dir, "d0.txt", {"\x1btake\x1b : a\r\n", "\x1btake\x1b off : b\n", "\x1btook\x1b : c\n"});
    DictFile d1 = WriteDict(dir, "d1.txt", {"x\n", "\x1btake\x1b : d\n", "hidden\n"});
    std::string indexPath;

    EngineRig()
    {
        WriteIndexIni(dir, {d0.path, d1.path});
        indexPath = dir.Write("$$TMP$$.t",
                              ChainIndexBytes({{"other", {{0, 1, 0, 1}}},
                                               {"take",
                                                {{d0.offsets[0], 1, 0, 1},
                                                 {d0.offsets[1], 2, 0, 2},
                                                 {d1.offsets[1], 2, 1, 1},
                                                 {d1.offsets[2], 3, 1, 2}}},
                                               {"took", {{d0.offsets[2], 3, 0, 1}}}}));
    }

    LookUpRequest Request(const std::string& key) const
    {
        LookUpRequest request;
        request.key = key;
        request.indexPath = indexPath;
        request.fileIds = CFileIdTable::Read(dir.File("kplindex.ini"));
        return request;
    }
};

// Every batch the engine hands over, in order.
struct Batches {
    std::vector<std::vector<std::string>> batches;
    int lastCalls = 0;
    LookUpSink Sink()
    {
        return [this](std::vector<std::string>&& lines, bool last) {
            EXPECT_EQ(lastCalls, 0) << "a batch after the last one";
            lastCalls += last ? 1 : 0;
            batches.push_back(std::move(lines));
        };
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> all;
        for (const auto& b : batches)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

// The engine, called directly, gives the lines the document's look-up gives,
// in batches split where the dictionary file changes.
TEST(LookUpEngine, GivesTheDocumentsLinesInBatches)
{
    EngineRig rig;
    struct Case {
        const char* name;
        const char* key;
        const char* phrase;  // nullptr: a single word
        bool withBase;       // "took" with the base form "take" first
        std::vector<std::string> lines;
    } cases[] = {
        {"word", "take", nullptr, false, {"\x1btake\x1b : a\r\n", "\x1btake\x1b : d\r\n"}},
        {"absent", "nope", nullptr, false, {}},
        {"phrase", "take", "take off", false, {}},  // the line holding it is of type 2, hidden
        {"phrase found", "take", "take", false, {"\x1btake\x1b : a\r\n", "\x1btake\x1b : d\r\n"}},
        {"base form", "took", nullptr, true, {}},  // header and lines checked against the document
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookUpRequest request = rig.Request(c.key);
        if (c.phrase)
            request.phrase = c.phrase;
        if (c.withBase)
            request.bases.push_back({"take", rig.indexPath});
        Batches got;
        LookUpEngine engine;
        EXPECT_EQ(engine.Run(request, got.Sink()).outcome, LookUpOutcome::Done);
        EXPECT_EQ(got.lastCalls, 1);

        RecordingUi ui;
        auto doc = std::make_shared<CTabrelDoc>(ui);
        doc->SetIndexIni(rig.dir.File("kplindex.ini"));
        const LookUpStatus st = c.phrase ? doc->LookUpPhrase(c.key, c.phrase, rig.indexPath)
                                         : doc->LookUpWord(c.key, rig.indexPath, request.bases);
        EXPECT_EQ(st.outcome, LookUpOutcome::Done);
        const std::vector<std::string> fromDoc(doc->GetResultList().begin(), doc->GetResultList().end());
        EXPECT_EQ(got.Lines(), fromDoc);
        if (!c.withBase) {
            EXPECT_EQ(got.Lines(), c.lines);
        }
    }

    // "take" reads d0, then d1: a batch ends before each file.
    Batches take;
    LookUpEngine engine;
    engine.Run(rig.Request("take"), take.Sink());
    ASSERT_GE(take.batches.size(), 3u);
    EXPECT_TRUE(take.batches[0].empty());
    EXPECT_EQ(take.batches[1], std::vector<std::string>{"\x1btake\x1b : a\r\n"});

    // The base form's header, then its headword lines, then the word's own.
    Batches took;
    LookUpRequest withBase = rig.Request("took");
    withBase.bases.push_back({"take", rig.indexPath});
    engine.Run(withBase, took.Sink());
    const std::vector<std::string> lines = took.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\x1btook\x1b"), std::string::npos);
    EXPECT_NE(lines[0].find("\x1btake\x1b"), std::string::npos);
    EXPECT_EQ(lines[1], "\x1btake\x1b : a\r\n");
    EXPECT_EQ(lines[2], "\x1btake\x1b : d\r\n");
    EXPECT_EQ(lines[3], "\x1btook\x1b : c\r\n");
}

TEST(LookUpEngine, MissingIndexAndPhraseRetries)
{
    EngineRig rig;
    LookUpEngine engine;
    LookUpRequest missing = rig.Request("take");
    missing.indexPath = rig.dir.File("$$TMP$$.m");
    Batches none;
    EXPECT_EQ(engine.Run(missing, none.Sink()).outcome, LookUpOutcome::NoIndex);
    EXPECT_TRUE(none.Lines().empty());

    // "tooks took" finds nothing; the retry "took" is tried next and finds.
    LookUpRequest phrase = rig.Request("tooks");
    phrase.phrase = "tooks";
    phrase.retries.push_back({"nope", "nope", rig.indexPath});
    phrase.retries.push_back({"took", "took", rig.indexPath});
    phrase.retries.push_back({"take", "take", rig.indexPath});  // not reached: "took" found lines
    Batches retried;
    EXPECT_EQ(engine.Run(phrase, retried.Sink()).outcome, LookUpOutcome::Done);
    EXPECT_EQ(retried.Lines(), std::vector<std::string>{"\x1btook\x1b : c\r\n"});
}

// A stop asked for ends the look-up at the next posting or index node, with
// no last batch and nothing after the stop.
TEST(LookUpEngine, StopsWhenAsked)
{
    EngineRig rig;
    LookUpEngine engine;
    std::stop_source before;
    before.request_stop();
    Batches nothing;
    EXPECT_EQ(engine.Run(rig.Request("take"), nothing.Sink(), before.get_token()).outcome, LookUpOutcome::Stopped);
    EXPECT_TRUE(nothing.batches.empty());

    // Stopped from inside the first batch: no line of the second file comes.
    std::stop_source during;
    std::vector<std::string> seen;
    const LookUpStatus st = engine.Run(
        rig.Request("take"),
        [&](std::vector<std::string>&& lines, bool) {
            seen.insert(seen.end(), lines.begin(), lines.end());
            if (!lines.empty())
                during.request_stop();
        },
        during.get_token());
    EXPECT_EQ(st.outcome, LookUpOutcome::Stopped);
    EXPECT_EQ(seen, std::vector<std::string>{"\x1btake\x1b : a\r\n"});

    // A long index scan stops at the node where the stop is seen.
    std::vector<FixtureNode> nodes;
    for (int i = 0; i < 20000; ++i)
        nodes.push_back({"w" + std::to_string(i), {{0, 1, 0, 1}}});
    const std::string chain = rig.dir.Write("$$TMP$$.c", ChainIndexBytes(nodes));
    LookUpRequest absent = rig.Request("absent");
    absent.indexPath = chain;
    std::stop_source inScan;
    int steps = 0;
    const LookUpStatus scan = engine.Run(absent, nothing.Sink(), inScan.get_token(), [&] {
        if (++steps == 2)
            inScan.request_stop();
    });
    EXPECT_EQ(scan.outcome, LookUpOutcome::Stopped);
    EXPECT_EQ(steps, 2);  // the scan went no further than the node after the stop
    EXPECT_TRUE(nothing.batches.empty());

    // The engine serves the next look-up as if nothing had happened.
    Batches again;
    EXPECT_EQ(engine.Run(rig.Request("take"), again.Sink()).outcome, LookUpOutcome::Done);
    EXPECT_EQ(again.Lines().size(), 2u);
}

}  // namespace
