// The key cache answers exactly as the scan does: generated trees, intact
// and damaged, are looked up both ways side by side.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "ByteString.h"
#include "IndexFixture.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "index/IndexBuilder.h"
#include "index/IndexFiles.h"
#include "index/IndexFormat.h"
#include "index/KeyCache.h"
#include "index/KeyCacheFile.h"
#include "index/StringTreeIndex.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

std::string ReadPath(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WritePath(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every index file goes through the cache, which lives in a folder of its own.
struct CacheRig {
    TempDir dir;
    ScopedEnv cacheHome{"XDG_CACHE_HOME", dir.Path() + "/cache"};
    ScopedEnv threshold{"TABREL_KEY_CACHE_MIN", "0"};
};

// What a look-up leaves behind: the answer or the error, where the stream
// stands, and the bytes the reader of the postings would get next.
struct Outcome {
    int found = -1;  // 0, 1, or -1 when it threw
    ErrorCode error = ErrorCode::None;
    std::uint64_t position = 0;
    std::string next;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "found " << o.found << " error " << static_cast<int>(o.error) << " at " << o.position << " then "
               << Hex(o.next);
}

Outcome LookUp(const std::string& path, const std::string& key, bool cached)
{
    Outcome o;
    IndexOpenResult open = OpenIndexFile(path, 16);
    if (open.status != IndexOpenStatus::Ok)
        return o;
    CStringTreeIndex tree;
    try {
        const bool found = cached ? FindHeadwordCached(tree, key.c_str(), *open.stream)
                                  : tree.FindHeadword(key.c_str(), *open.stream);
        o.found = found ? 1 : 0;
        o.position = open.stream->Tell();
        for (int i = 0; i < 24; ++i)
            o.next.push_back(static_cast<char>(open.stream->ReadU8()));
    } catch (const CIndexReadError& e) {
        if (o.found < 0)
            o.error = e.GetError().code;
    }
    return o;
}

// Random trees in stored pre-order, with duplicate headwords, high bytes,
// zero bytes inside a headword and word sizes that do not count a trailing
// zero: whatever the format lets a file hold.
class TreeMaker {
public:
    explicit TreeMaker(unsigned seed) : m_rng(seed) {}

    std::string Make(std::set<std::string>& words)
    {
        std::string out;
        AppendU8(out, kIndexVersion);
        m_preOrder.clear();
        Node(out, Pick(0, 40), words);
        return out;
    }

    /// Each node of the tree made last, in stored pre-order: its headword as
    /// a zero-terminated string and the offset of its first posting.
    const std::vector<std::pair<std::string, std::uint64_t>>& PreOrder() const { return m_preOrder; }

    std::string Word()
    {
        static const char kBytes[] = {'a', 'b', 'c', '\0', '\x81', '\xe0', '\xff'};
        std::string w;
        for (int n = Pick(0, 4); n > 0; --n)
            w.push_back(kBytes[Pick(0, 6)]);
        return w;
    }

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

private:
    void Node(std::string& out, int size, std::set<std::string>& words)
    {
        std::string stored = Word();
        std::string word(stored.c_str());  // what a comparison as a string sees
        words.insert(word);
        switch (Pick(0, 5)) {
        case 0:  // no trailing zero stored: the word size counts only the word
            AppendU8(out, static_cast<std::uint8_t>(stored.size()));
            out += stored;
            break;
        case 1:  // a stray byte where the zero belongs
            AppendU8(out, static_cast<std::uint8_t>(stored.size() + 1));
            out += stored + "x";
            word = std::string((stored + "x").c_str());
            words.insert(word);
            break;
        default:
            AppendU8(out, static_cast<std::uint8_t>(stored.size() + 1));
            out += stored;
            out.push_back('\0');
        }
        const int postings = Pick(0, 2);
        AppendU32(out, static_cast<std::uint32_t>(postings));
        m_preOrder.emplace_back(word, out.size());
        for (int i = 0; i < postings; ++i) {
            AppendU32(out, static_cast<std::uint32_t>(Pick(0, 1000)));
            AppendU32(out, static_cast<std::uint32_t>(Pick(0, 50)));
            AppendU16(out, static_cast<std::uint16_t>(Pick(0, 3)));
            AppendU8(out, static_cast<std::uint8_t>(Pick(1, 3)));
        }
        AppendU32(out, static_cast<std::uint32_t>(kPostingListEnd));
        const int before = size > 1 ? Pick(0, size - 1) : 0;
        const int after = size > 1 ? size - 1 - before : 0;
        AppendU8(out, before > 0 ? static_cast<std::uint8_t>(Pick(1, 255)) : 0);
        if (before > 0)
            Node(out, before, words);
        AppendU8(out, after > 0 ? 1 : 0);
        if (after > 0)
            Node(out, after, words);
    }

    std::mt19937 m_rng;
    std::vector<std::pair<std::string, std::uint64_t>> m_preOrder;
};

// What the scan must give on an intact tree: the first node in stored
// pre-order whose headword equals the key, or the whole file read.
Outcome Expected(const TreeMaker& maker, const std::string& index, const std::string& key)
{
    Outcome o;
    o.found = 0;
    o.position = index.size();
    for (const auto& [word, firstPosting] : maker.PreOrder()) {
        if (word == key) {
            o.found = 1;
            o.position = firstPosting;
            break;
        }
    }
    return o;
}

// The index as generated, cut short, with bytes changed, and with bytes after the tree.
std::vector<std::string> Variants(const std::string& index, TreeMaker& maker)
{
    std::vector<std::string> out{index, index + "\x01garbage"};
    for (int i = 0; i < 2; ++i)
        out.push_back(index.substr(0, static_cast<std::size_t>(maker.Pick(2, static_cast<int>(index.size()) - 1))));
    for (int i = 0; i < 2; ++i) {
        std::string damaged = index;
        for (int n = maker.Pick(1, 3); n > 0; --n)
            damaged[static_cast<std::size_t>(maker.Pick(1, static_cast<int>(index.size()) - 1))] =
                static_cast<char>(maker.Pick(0, 255));
        out.push_back(damaged);
    }
    return out;
}

std::vector<std::string> KeysFor(const std::set<std::string>& words, TreeMaker& maker)
{
    std::vector<std::string> keys(words.begin(), words.end());
    for (const std::string& w : words) {
        if (!w.empty())
            keys.push_back(w.substr(0, w.size() - 1));
    }
    for (int i = 0; i < 4; ++i)
        keys.push_back(std::string(maker.Word().c_str()));
    keys.push_back("zzz");
    return keys;
}

// Cache file names and header checks written by earlier builds stay valid
// only while the hash is the published 64-bit FNV-1a.
TEST(KeyCache, HashIsFnv1a64)
{
    struct Case {
        std::string_view bytes;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fnv1a64(c.bytes), c.hash) << c.bytes;
}

TEST(KeyCache, AnswersAsTheScanOnGeneratedAndDamagedTrees)
{
    CacheRig rig;
    int files = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        TreeMaker maker(seed);
        std::set<std::string> words;
        const std::string index = maker.Make(words);
        const std::vector<std::string> keys = KeysFor(words, maker);
        const std::string intact = rig.dir.Write("intact" + std::to_string(seed), index);
        for (const std::string& key : keys) {
            for (const bool cached : {false, true}) {
                Outcome got = LookUp(intact, key, cached);
                got.next.clear();
                ASSERT_EQ(got, Expected(maker, index, key)) << "seed " << seed << " key " << Hex(key) << " cached " << cached;
            }
        }
        for (const std::string& bytes : Variants(index, maker)) {
            const std::string path = rig.dir.Write("i" + std::to_string(++files), bytes);
            // First through a table just made, then through the stored one.
            for (int pass = 0; pass < 2; ++pass) {
                for (const std::string& key : keys) {
                    SCOPED_TRACE("seed " + std::to_string(seed) + " pass " + std::to_string(pass) + " key " +
                                 Hex(key) + " index " + Hex(bytes));
                    ASSERT_EQ(LookUp(path, key, true), LookUp(path, key, false));
                }
            }
            EXPECT_TRUE(std::filesystem::exists(KeyCachePath(path)));
        }
    }
}

TEST(KeyCache, DamagedOrStaleTableIsNeverBelieved)
{
    CacheRig rig;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        TreeMaker maker(1000 + seed);
        std::set<std::string> words;
        const std::string index = maker.Make(words);
        const std::vector<std::string> keys = KeysFor(words, maker);
        const std::string path = rig.dir.Write("index", index);
        ASSERT_EQ(LookUp(path, "", true), LookUp(path, "", false));
        const std::string cache = KeyCachePath(path);
        std::string table = ReadPath(cache);
        ASSERT_FALSE(table.empty());

        // Changed bytes anywhere, a cut, or bytes added.
        switch (seed % 3) {
        case 0:
            for (int n = maker.Pick(1, 3); n > 0; --n)
                table[static_cast<std::size_t>(maker.Pick(0, static_cast<int>(table.size()) - 1))] =
                    static_cast<char>(maker.Pick(0, 255));
            break;
        case 1:
            table.resize(static_cast<std::size_t>(maker.Pick(0, static_cast<int>(table.size()) - 1)));
            break;
        default:
            table += "\x00\x01";
        }
        WritePath(cache, table);
        for (const std::string& key : keys) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " key " + Hex(key));
            ASSERT_EQ(LookUp(path, key, true), LookUp(path, key, false));
        }

        // A new index under the same name, as a build publishes it: the
        // table of the old one is not used.
        std::set<std::string> otherWords;
        const std::string other = maker.Make(otherWords);
        const std::string staged = rig.dir.Write("staged", other);
        std::filesystem::rename(staged, path);
        for (const std::string& key : KeysFor(otherWords, maker)) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " new index, key " + Hex(key));
            ASSERT_EQ(LookUp(path, key, true), LookUp(path, key, false));
        }
    }
}

TEST(KeyCache, IndexChangedInPlaceIsSeenByItsTime)
{
    CacheRig rig;
    const std::vector<Posting> one{{7, 1, 0, 1}};
    const std::string a = ChainIndexBytes({{"cat", one}, {"dog", one}});
    const std::string b = ChainIndexBytes({{"cow", one}, {"dog", one}});  // same size
    const std::string path = rig.dir.Write("index", a);
    EXPECT_EQ(LookUp(path, "cat", true).found, 1);
    rig.dir.Write("index", b);  // the same file rewritten
    const timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(LookUp(path, "cat", true), LookUp(path, "cat", false));
    EXPECT_EQ(LookUp(path, "cow", true), LookUp(path, "cow", false));
    EXPECT_EQ(LookUp(path, "cow", true).found, 1);
}

TEST(KeyCache, TablesOfIndexFilesThatAreGoneAreRemoved)
{
    CacheRig rig;
    const std::vector<Posting> one{{7, 1, 0, 1}};
    const std::string first = rig.dir.Write("gen1/index", ChainIndexBytes({{"cat", one}}));
    const std::string kept = rig.dir.Write("kept/index", ChainIndexBytes({{"dog", one}}));
    EXPECT_EQ(LookUp(first, "cat", true).found, 1);
    EXPECT_EQ(LookUp(kept, "dog", true).found, 1);
    const std::string stray = rig.dir.Path() + "/cache/tabrel/0000000000000000.keys";
    WritePath(stray, "not a table");
    ASSERT_TRUE(std::filesystem::exists(KeyCachePath(first)));

    std::filesystem::remove_all(rig.dir.File("gen1"));  // a later build removed that generation
    const std::string second = rig.dir.Write("gen2/index", ChainIndexBytes({{"cow", one}}));
    EXPECT_EQ(LookUp(second, "cow", true).found, 1);
    EXPECT_FALSE(std::filesystem::exists(KeyCachePath(first)));
    EXPECT_FALSE(std::filesystem::exists(stray));
    EXPECT_TRUE(std::filesystem::exists(KeyCachePath(kept)));
    EXPECT_TRUE(std::filesystem::exists(KeyCachePath(second)));
}

TEST(KeyCache, TableBesideTheIndexServesWhileItIsThatFile)
{
    CacheRig rig;
    TreeMaker maker(77);
    std::set<std::string> words;
    const std::string index = maker.Make(words);
    const std::vector<std::string> keys = KeysFor(words, maker);
    // A build folder that readers reach through a link, as a dictionary folder may be.
    const std::string built = rig.dir.Write("build1/index", index);
    ASSERT_TRUE(WriteKeyTableBeside(built));
    std::filesystem::create_directory_symlink(rig.dir.File("build1"), rig.dir.File("current"));
    const std::string path = rig.dir.File("current/index");
    const auto answersAsTheScan = [&](const char* what) {
        for (const std::string& key : keys)
            ASSERT_EQ(LookUp(path, key, true), LookUp(path, key, false)) << what << ", key " << Hex(key);
    };
    answersAsTheScan("table beside");
    EXPECT_FALSE(std::filesystem::exists(KeyCachePath(path)));  // nothing needed making

    // The table of another index file under that name is not believed: the
    // user's own is made and serves.
    std::set<std::string> otherWords;
    const std::string other = rig.dir.Write("build2/index", maker.Make(otherWords));
    ASSERT_TRUE(WriteKeyTableBeside(other));
    std::filesystem::copy_file(KeyTableBesidePath(other), KeyTableBesidePath(built),
                               std::filesystem::copy_options::overwrite_existing);
    answersAsTheScan("another file's table beside");
    EXPECT_TRUE(std::filesystem::exists(KeyCachePath(path)));

    // Nor is a damaged one, however it is damaged.
    std::filesystem::remove(KeyCachePath(path));
    ASSERT_TRUE(WriteKeyTableBeside(built));
    std::string table = ReadPath(KeyTableBesidePath(built));
    for (std::size_t at = kKeyCacheSourceBytes - 4096; at < table.size(); at += 7)
        table[at] = static_cast<char>(table[at] ^ 0x5A);
    WritePath(KeyTableBesidePath(built), table);
    answersAsTheScan("damaged table beside");
}

TEST(KeyCache, BuildLeavesATableBesideEachLargeIndexFile)
{
    CacheRig rig;  // every index file counts as large
    const std::string dict = rig.dir.Write("dict.txt", "\x1b" "apple\x1b : a\n\x1b" "berry\x1b : b\n");
    ASSERT_EQ(BuildIndexDirectory(rig.dir.File("index"), {dict}, {}).status, IndexBuildStatus::Ok);
    const std::string generation = GetIndexGeneration(rig.dir.File("index/"), rig.dir.File("index/kplindex.ini"));
    ASSERT_FALSE(generation.empty());
    for (const char* name : {"$$TMP$$.a", "$$TMP$$.b"}) {
        const std::string index = rig.dir.File("index/") + generation + name;
        EXPECT_TRUE(std::filesystem::exists(KeyTableBesidePath(index))) << name;
        EXPECT_FALSE(std::filesystem::exists(KeyTableBesidePath(rig.dir.File("index/") + name))) << name;
    }
    // Below the size, none.
    ScopedEnv small("TABREL_KEY_CACHE_MIN", "1000000");
    ASSERT_EQ(BuildIndexDirectory(rig.dir.File("index2"), {dict}, {}).status, IndexBuildStatus::Ok);
    const std::string generation2 = GetIndexGeneration(rig.dir.File("index2/"), rig.dir.File("index2/kplindex.ini"));
    EXPECT_FALSE(std::filesystem::exists(KeyTableBesidePath(rig.dir.File("index2/") + generation2 + "$$TMP$$.a")));
}

TEST(KeyCache, ThresholdAndFolderFromTheEnvironment)
{
    struct Case {
        const char* value;  // nullptr: unset
        std::uint64_t bytes;
    } cases[] = {
        {nullptr, kDefaultKeyCacheMinBytes}, {"0", 0},   {"4096", 4096}, {"", kDefaultKeyCacheMinBytes},
        {"12k", kDefaultKeyCacheMinBytes},   {"-1", kDefaultKeyCacheMinBytes},
        {"99999999999999999999999", kDefaultKeyCacheMinBytes},
    };
    for (const Case& c : cases) {
        std::optional<ScopedEnv> env;
        if (c.value)
            env.emplace("TABREL_KEY_CACHE_MIN", c.value);
        else
            ::unsetenv("TABREL_KEY_CACHE_MIN");
        EXPECT_EQ(KeyCacheMinBytes(), c.bytes) << (c.value ? c.value : "unset");
    }

    TempDir home;
    ScopedEnv homeEnv("HOME", home.Path());
    {
        ScopedEnv relative("XDG_CACHE_HOME", "relative");
        EXPECT_EQ(KeyCacheDir(), home.Path() + "/.cache/tabrel/");
    }
    ScopedEnv cache("XDG_CACHE_HOME", home.Path() + "/c");
    EXPECT_EQ(KeyCacheDir(), home.Path() + "/c/tabrel/");

    // A file below the threshold is scanned and leaves no table behind.
    const std::vector<Posting> one{{7, 1, 0, 1}};
    const std::string bytes = ChainIndexBytes({{"cat", one}});
    const std::string path = home.Write("index", bytes);
    {
        ScopedEnv threshold("TABREL_KEY_CACHE_MIN", std::to_string(bytes.size() + 1));
        EXPECT_EQ(LookUp(path, "cat", true).found, 1);
        EXPECT_FALSE(std::filesystem::exists(KeyCachePath(path)));
    }
    ScopedEnv threshold("TABREL_KEY_CACHE_MIN", std::to_string(bytes.size()));
    EXPECT_EQ(LookUp(path, "cat", true).found, 1);
    EXPECT_TRUE(std::filesystem::exists(KeyCachePath(path)));
}

}  // namespace
