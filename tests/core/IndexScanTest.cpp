/*
 * Tests the scan of a stored binary string-tree index, and the helpers that name, describe and
 * open index files. Index bytes are written by hand in pre-order: a version byte, then per node
 * its head, a before-flag and subtree, then an after-flag and subtree. Each search opens the file
 * with OpenIndexFile and runs CStringTreeIndex::FindHeadword over the stream. A hit stops the
 * stream at the node's first posting, and a miss reads to the end. Open-time checks cover the
 * version byte and the letter case of the file name.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include <cstdio>

#include "ByteString.h"
#include "IndexFixture.h"
#include "TempDir.h"
#include "index/IndexFiles.h"
#include "index/StringTreeIndex.h"
#include "platform/Profile.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// The index of "cat" (line at byte 120, line 5) with "car" (byte 96, line 4)
// in its before-subtree, written node by node.
std::string CatCarBytes()
{
    std::string out;
    AppendU8(out, kIndexVersion);
    // The root head is a size byte, "cat" with its zero and a 4-byte count, so its first posting
    // starts at byte 10; the posting and the list end fill bytes 10 to 24.
    AppendNodeHead(out, "cat", std::vector<Posting>{{120, 5, 0, 1}});
    // The root's before-flag sits at byte 25 and is nonzero, so "car" follows at once as the
    // before-subtree, with its first posting at byte 35.
    AppendU8(out, 1);
    AppendNodeHead(out, "car", std::vector<Posting>{{96, 4, 0, 1}});
    // Three zero flags close the tree: car's before-flag, car's after-flag, then cat's after-flag,
    // for 53 bytes in all.
    AppendU8(out, 0);
    AppendU8(out, 0);
    AppendU8(out, 0);
    return out;
}

// The status is checked with EXPECT, so a failed open is reported with its path. The 16-byte
// default buffer is much shorter than these files.
std::unique_ptr<CIndexStream> Open(const std::string& path, std::size_t bufferSize = 16)
{
    IndexOpenResult r = OpenIndexFile(path, bufferSize);
    EXPECT_EQ(r.status, IndexOpenStatus::Ok) << path;
    return std::move(r.stream);
}

TEST(IndexScan, WorkedExampleBytes)
{
    // The fixture's worked example must equal, byte for byte, the tree written here node by node.
    EXPECT_BYTES_EQ(WorkedExampleBytes(),
                    CatCarBytes());
}

TEST(IndexScan, FindsInStoredPreOrder)
{
    TempDir dir;
    const std::string path = dir.Write("$$TMP$$.c", CatCarBytes());
    struct Case {
        const char* key;
        bool found;
        std::uint64_t position;  // where the stream stands afterwards
        std::uint64_t nodesVisited;
        std::int32_t firstOffset;
    } cases[] = {
        {"cat", true, 10, 1, 120},   // root: version, size, word, count read
        {"car", true, 35, 2, 96},    // before-subtree
        {"cow", false, 53, 2, 0},    // absent: the whole file is read
        {"CAT", false, 53, 2, 0},    // byte for byte, case matters
        {"", false, 53, 2, 0},
        {"ca", false, 53, 2, 0},
    };
    // Each case opens a fresh stream, so its position and node count start from the beginning of
    // the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int visits = 0;
        auto stream = Open(path);
        CStringTreeIndex tree;
        tree.m_onNodes = [&] { ++visits; };
        EXPECT_EQ(tree.FindHeadword(c.key, *stream), c.found);
        // A hit leaves the stream at its first posting, byte 10 or 35. A miss, including "ca" and
        // "", leaves it at 53, the file size, so only a whole-word match counts.
        EXPECT_EQ(stream->Tell(), c.position);
        EXPECT_EQ(tree.m_nNodesRead, c.nodesVisited);
        EXPECT_EQ(visits, 1);  // a short scan lets messages through once
        if (c.found) {
            EXPECT_STREQ(tree.m_szNodeWord, c.key);
            // The next 32-bit read is the first posting's offset: 120 for "cat" and 96 for "car".
            EXPECT_EQ(stream->ReadI32(), c.firstOffset);
        } else {
            EXPECT_TRUE(stream->AtEnd());
        }
    }
}

TEST(IndexScan, BeforeSubtreeFirstAndFirstDuplicateWins)
{
    // Root "m" holds "x" in both subtrees; stored order decides, not sorting.
    std::string bytes;
    AppendU8(bytes, kIndexVersion);
    AppendNodeHead(bytes, "m", std::vector<Posting>{{1, 1, 0, 1}});
    AppendU8(bytes, 1);
    AppendNodeHead(bytes, "x", std::vector<Posting>{{111, 1, 0, 1}});
    AppendU8(bytes, 0);
    AppendU8(bytes, 0);
    // The root's after-flag is set, so the second "x" comes after the first one's two zero flags.
    AppendU8(bytes, 1);
    AppendNodeHead(bytes, "x", std::vector<Posting>{{222, 1, 0, 1}});
    AppendU8(bytes, 0);
    AppendU8(bytes, 0);
    TempDir dir;
    auto stream = Open(dir.Write("i", bytes));
    CStringTreeIndex tree;
    // The hit reads 111, not 222, so the scan stops at the first "x" in stored order.
    ASSERT_TRUE(tree.FindHeadword("x", *stream));
    EXPECT_EQ(stream->ReadI32(), 111);
}

TEST(IndexScan, TruncatedIndexThrows)
{
    TempDir dir;
    const std::string full = CatCarBytes();
    // The cuts fall in the root's word, its posting count, its posting, inside the word of "car",
    // and just before the last after-flag. Each cut must raise CIndexReadError rather than pass as
    // a miss.
    for (std::size_t cut : {2u, 9u, 20u, 30u, 52u}) {
        auto stream = Open(dir.Write("i", full.substr(0, cut)));
        CStringTreeIndex tree;
        EXPECT_THROW(tree.FindHeadword("zzz", *stream), CIndexReadError) << "cut at " << cut;
    }
}

TEST(IndexScan, MillionNodeChainDoesNotExhaustTheStack)
{
    // Every node's before-subtree holds the next one: depth one million.
    constexpr int kDepth = 1000000;
    std::string bytes;
    // The longest node, "w999999", takes 29 bytes, so 32 per node avoids regrowth.
    bytes.reserve(kDepth * 32);
    AppendU8(bytes, kIndexVersion);
    const Posting posting{0, 1, 0, 1};
    for (int i = 0; i < kDepth; ++i) {
        AppendNodeHead(bytes, "w" + std::to_string(i), std::span(&posting, 1));
        AppendU8(bytes, i + 1 < kDepth);  // BeforeFlag
    }
    bytes.append(kDepth, '\0');  // every node's AfterFlag, deepest first
    TempDir dir;
    const std::string path = dir.Write("deep", bytes);

    CStringTreeIndex tree;
    auto absent = Open(path, CIndexStream::kDefaultBufferSize);
    int dispatches = 0;
    tree.m_onNodes = [&] { ++dispatches; };
    // A miss walks all one million levels and must end at the file end, with m_nNodesRead equal to
    // the depth.
    EXPECT_FALSE(tree.FindHeadword("none", *absent));
    EXPECT_TRUE(absent->AtEnd());
    // Messages go through at the first node and then every few thousand.
    EXPECT_EQ(dispatches, (kDepth + CStringTreeIndex::kNodesPerDispatch - 1) / CStringTreeIndex::kNodesPerDispatch);
    EXPECT_EQ(tree.m_nNodesRead, std::uint64_t{kDepth});

    auto deepest = Open(path, CIndexStream::kDefaultBufferSize);
    // The deepest word sits in the last node, reached only after every before-flag has been
    // followed.
    EXPECT_TRUE(tree.FindHeadword("w999999", *deepest));
}

TEST(IndexFiles, IndexFilePathByFirstByte)
{
    struct Case {
        const char* word;
        const char* path;  // nullptr: no look-up
    } cases[] = {
        {"2nd", "D/$$TMP$$._"}, {"-ing", "D/$$TMP$$.#"}, {" x", "D/$$TMP$$.#"},   {"Take", "D/$$TMP$$.t"},
        {"take", "D/$$TMP$$.t"}, {"'tis", "D/$$TMP$$.#"}, {"\xA0x", "D/$$TMP$$.#"}, {"\xB1", "D/$$TMP$$.#"},
        {"\x8A\xBF", nullptr},  {"\xE0\x40", nullptr},   {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto path = GetIndexFilePath("D/", c.word);
        if (c.path)
            EXPECT_EQ(path.value_or("<none>"), c.path) << c.word;
        else
            EXPECT_FALSE(path) << c.word;
    }
    EXPECT_EQ(GetIndexFilePath("/dict", "a").value(), "/dict$$TMP$$.a");  // joined as it stands
}

TEST(IndexFiles, DescriptionFileAndItsFileIdTable)
{
    TempDir dir;
    const std::string d = dir.Path() + "/";
    // With no kplindex.ini in the folder, the path comes back empty.
    EXPECT_EQ(GetIndexIniPath(d), "");
    EXPECT_EQ(GetIndexIniPath(dir.Path()), "");  // no separator added
    // ReadIn tells what GetIndexIniPath tells, with one reading of the file.
    std::string readIni = "stale";
    // A failed ReadIn still overwrites its out-string, clearing "stale".
    EXPECT_FALSE(IndexDescription::ReadIn(d, readIni));
    EXPECT_EQ(readIni, "");
    {
        TempDir folderNamedIni;
        // A directory under the ini name does not count as a description file.
        std::filesystem::create_directory(folderNamedIni.Path() + "/kplindex.ini");
        EXPECT_FALSE(IndexDescription::ReadIn(folderNamedIni.Path() + "/", readIni));
        EXPECT_EQ(GetIndexIniPath(folderNamedIni.Path() + "/"), "");
    }

    // Id 1 is written empty, so GetFileName(1) returns "", just as a missing file does for id 0.
    WriteIndexIni(dir, {"/ini/zero", "", "/ini/two"});
    const std::string ini = GetIndexIniPath(d);
    EXPECT_EQ(ini, d + "kplindex.ini");
    const std::optional<IndexDescription> read = IndexDescription::ReadIn(d, readIni);
    ASSERT_TRUE(read);
    EXPECT_EQ(readIni, ini);
    EXPECT_EQ(read->fileIds.GetFileName(2), "/ini/two");
    const CFileIdTable table = CFileIdTable::Read(ini);
    EXPECT_EQ(table.GetFileName(0), "/ini/zero");
    EXPECT_EQ(table.GetFileName(2), "/ini/two");
    EXPECT_EQ(table.GetFileName(1), "");
    EXPECT_EQ(CFileIdTable::Read(d + "absent.ini").GetFileName(0), "");

    // Read once, the table names exactly what a read of each key names.
    const std::string odd = dir.Write("odd.ini", "[fileid]\r\n 0 = /a \r\n1=/b\n[Other]\n2=/x\n[FILEID]\n1=/late\n"
                                                 "2=/c\n03=/padded\n12=" + std::string(300, 'v') + "\n;13=/no\n");
    const CFileIdTable oddTable = CFileIdTable::Read(odd);
    for (int id = -1; id <= 14; ++id)
        EXPECT_EQ(oddTable.GetFileName(id), CProfileFile(odd).GetString("FileID", std::to_string(id))) << id;
    // Of the two entries for id 1, the one in the first [fileid] section is used.
    EXPECT_EQ(oddTable.GetFileName(1), "/b");
}

TEST(IndexFiles, OpenChecksVersionAndTriesTheOtherCase)
{
    TempDir dir;
    dir.Write("$$TMP$$.a", CatCarBytes());
    dir.Write("$$TMP$$.B", CatCarBytes());
    std::string v3 = CatCarBytes();
    // A version byte other than kIndexVersion gives WrongVersion, and so does the empty file
    // written below, which has no version byte.
    v3[0] = 3;
    dir.Write("$$TMP$$.c", v3);
    dir.Write("$$TMP$$.d", "");
    struct Case {
        const char* name;
        IndexOpenStatus status;
    } cases[] = {
        {"$$TMP$$.a", IndexOpenStatus::Ok},          {"$$TMP$$.A", IndexOpenStatus::Ok},  // upper finds lower
        {"$$TMP$$.b", IndexOpenStatus::Ok},                                               // lower finds upper
        {"$$TMP$$.c", IndexOpenStatus::WrongVersion}, {"$$TMP$$.d", IndexOpenStatus::WrongVersion},
        {"$$TMP$$.e", IndexOpenStatus::CannotOpen},   {"$$TMP$$._", IndexOpenStatus::CannotOpen},
    };
    // Neither "$$TMP$$.e" nor "$$TMP$$._" exists in either case, so they cannot open. A stream is
    // returned exactly when the status is Ok.
    for (const Case& c : cases) {
        const IndexOpenResult r = OpenIndexFile(dir.File(c.name));
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.stream != nullptr, c.status == IndexOpenStatus::Ok) << c.name;
    }
}

}  // namespace
