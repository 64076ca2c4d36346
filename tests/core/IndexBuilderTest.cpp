/*
 * Tests of the index builder: each writes dictionary text into a temporary folder, builds an index
 * directory from it, and reads the stored index files back with RecordReader to compare words,
 * postings, tree depths and file names with what each case expects. Build writes the dictionaries
 * and calls BuildIndexDirectory; FileNames and Generations list the index folder without, or with
 * only, the builder's own generation folders. Other tests check the kplindex.ini a build writes,
 * the tidying of what earlier or killed builds left, the refusal of bad input without touching the
 * old index, the mapping of errno values to error codes, and the recording of the path actually
 * read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ByteString.h"
#include "IndexFixture.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "index/IndexBuilder.h"
#include "index/IndexFiles.h"

using namespace tabrel;
using namespace tabrel::test;
namespace fs = std::filesystem;

namespace {

// One record of an index file as stored, with its depth in the tree.
struct StoredNode {
    // The headword with its stored zero byte taken off.
    std::string word;
    std::vector<Posting> postings;
    // 0 for the root record, one more for each level below it.
    int depth = 0;
};

// Parses one index file: a version byte, then one tree of records in pre-order, each a length byte
// (counting the final zero byte), the headword, a four-byte posting count, postings of offset (4),
// line (4), file id (2) and type (1) bytes ended by an offset of 0xFFFFFFFF, then one flag byte
// for each child. Malformed bytes throw std::runtime_error.
class RecordReader {
public:
    // The bytes are viewed, not copied; in these tests they are a temporary string that lives to
    // the end of the same full expression, and ReadAll copies each word out into a std::string.
    explicit RecordReader(std::string_view bytes) : m_bytes(bytes) {}

    // Returns the records in stored order, root first; any byte left after the tree makes the file
    // invalid, so the parse checks the full length as well as the layout.
    std::vector<StoredNode> ReadAll()
    {
        // On empty input Take throws before the index [0] is reached.
        if (Take(1)[0] != kIndexVersion)
            throw std::runtime_error("wrong version byte");
        std::vector<StoredNode> nodes;
        ReadNode(0, nodes);
        if (m_pos != m_bytes.size())
            throw std::runtime_error("bytes after the tree");
        return nodes;
    }

private:
    // The check is written as size minus position because the position never passes the size, so
    // it cannot wrap as position plus n could for a large n.
    std::string_view Take(std::size_t n)
    {
        if (m_bytes.size() - m_pos < n)
            throw std::runtime_error("index file ends inside a record");
        m_pos += n;
        return m_bytes.substr(m_pos - n, n);
    }
    // Reads n bytes, least significant first, by walking them from the last to the first; the
    // bytes 01 02 give 0x0201 = 513. n is at most 4 here.
    std::uint32_t U(std::size_t n)
    {
        std::uint32_t v = 0;
        const std::string_view b = Take(n);
        for (std::size_t i = n; i-- > 0;)
            v = v << 8 | static_cast<unsigned char>(b[i]);
        return v;
    }

    // Recurses once per tree level, reading a record, then its left subtree, then its right
    // subtree, so `out` ends in pre-order.
    void ReadNode(int depth, std::vector<StoredNode>& out)
    {
        StoredNode node;
        node.depth = depth;
        // A length byte can say at most 255, so a stored headword has at most 254 bytes before its
        // zero byte.
        const std::string_view word = Take(U(1));
        if (word.empty() || word.back() != '\0')
            throw std::runtime_error("headword without its zero byte");
        node.word = word.substr(0, word.size() - 1);
        // The stored count is read before the postings and checked only after them, against the
        // number actually found before the end marker.
        const std::uint32_t count = U(4);
        // The end marker means no posting can have the offset 0xFFFFFFFF.
        for (std::uint32_t offset = U(4); offset != 0xFFFFFFFF; offset = U(4)) {
            Posting p;
            p.offset = static_cast<std::int32_t>(offset);
            p.lineNumber = U(4);
            p.fileId = static_cast<std::int16_t>(U(2));
            p.type = static_cast<std::uint8_t>(U(1));
            node.postings.push_back(p);
        }
        // A test expectation, not a throw: a wrong count is reported and parsing goes on.
        EXPECT_EQ(count, node.postings.size()) << node.word;
        out.push_back(node);
        // A nonzero flag means a subtree follows; the left flag and subtree always come before the
        // right flag.
        if (U(1))
            ReadNode(depth + 1, out);
        if (U(1))
            ReadNode(depth + 1, out);
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// The files of a folder, without the generation folders a build leaves.
std::set<std::string> FileNames(const TempDir& dir, const std::string& sub)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File(sub))) {
        const std::string name = e.path().filename().string();
        // Skips entries starting with kGenerationPrefix and the build lock, so the comparisons see
        // only the files a reader without generations uses.
        if (!name.starts_with(kGenerationPrefix) && name != kBuildLockName)  // the builder's own
            names.insert(name);
    }
    return names;
}

// The generation folders in dir/sub.
std::vector<std::string> Generations(const TempDir& dir, const std::string& sub)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File(sub))) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(kGenerationPrefix))
            names.push_back(name);
    }
    return names;
}

// Builds dir/"index" from dictionary files given as their lines; each file
// is read with fileOptions[i] when given, else with `options`.
IndexBuildResult Build(const TempDir& dir, const std::vector<std::vector<std::string>>& dicts,
                       const IndexBuildOptions& options = {}, const IndexBuildReport& report = {},
                       const std::vector<IndexBuildOptions>& fileOptions = {})
{
    // Dictionary i is written as "dict<i>.txt", its lines joined as given, so each line brings its
    // own line end or none.
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < dicts.size(); ++i) {
        std::string text;
        for (const std::string& line : dicts[i])
            text += line;
        paths.push_back(dir.Write("dict" + std::to_string(i) + ".txt", text));
    }
    // Without per-file options every file is read with `options`; with them, fileOptions.at(i)
    // throws if fewer options than dictionaries are given.
    if (fileOptions.empty())
        return BuildIndexDirectory(dir.File("index"), paths, options, report);
    std::vector<DictionarySource> sources;
    for (std::size_t i = 0; i < paths.size(); ++i)
        sources.push_back({paths[i], fileOptions.at(i)});
    return BuildIndexDirectory(dir.File("index"), sources, report);
}

TEST(IndexBuilder, WritesTheWorkedExampleBytes)
{
    // Set only for this test's scope.
    const ScopedEnv small("TABREL_KEY_CACHE_MIN", "1000000");  // no key table beside this small file
    TempDir dir;
    // "car" on line 4 at byte 96, "cat" on line 5 at byte 120.
    const std::string filler(31, '-');
    const IndexBuildResult r = Build(dir, {{filler + "\n", filler + "\n", filler + "\n",
                                            "\x1b" "car\x1b" + std::string(18, '.') + "\n", "\x1b" "cat\x1b\n"}});
    ASSERT_EQ(r.status, IndexBuildStatus::Ok) << r.error.detail;
    EXPECT_BYTES_EQ(WorkedExampleBytes(),
                    dir.Read("index/$$TMP$$.c"));
    // One generation folder holds the index files; kplindex.ini names it, and
    // the index directory holds the same files for readers without generations.
    const std::vector<std::string> generations = Generations(dir, "index");
    ASSERT_EQ(generations.size(), 1u);
    // The generation is named with a trailing slash, after the FileID section that maps id 0 to
    // the dictionary's path.
    EXPECT_EQ(dir.Read("index/kplindex.ini"),
              "[FileID]\n0=" + dir.File("dict0.txt") + "\n[Index]\nGeneration=" + generations[0] + "/\n");
    EXPECT_EQ(FileNames(dir, "index"), (std::set<std::string>{"$$TMP$$.c", "kplindex.ini"}));
    EXPECT_EQ(FileNames(dir, "index/" + generations[0]), std::set<std::string>{"$$TMP$$.c"});
    EXPECT_BYTES_EQ(WorkedExampleBytes(), dir.Read("index/" + generations[0] + "/$$TMP$$.c"));
    // Counts the 53-byte index file once, plus the size of kplindex.ini.
    EXPECT_EQ(r.stats.bytesWritten, 53 + dir.Read("index/kplindex.ini").size());
}

// One layout of dictionaries to index and the complete set of words and postings it must give.
struct PostingCase {
    const char* name;
    IndexBuildOptions options;
    std::vector<std::vector<std::string>> dicts;
    // Index file initial, word, and its postings as "file:line:type" in stored order.
    std::map<std::string, std::pair<char, std::string>> expected;
    std::vector<IndexBuildOptions> fileOptions = {};  // one per file, replacing `options`

    // Lets gtest print a failing case by its name.
    friend void PrintTo(const PostingCase& c, std::ostream* os) { *os << c.name; }
};

class IndexBuilderPostings : public ::testing::TestWithParam<PostingCase> {};

// Every word of every index file with its postings; each posting's offset
// must be the first byte of the line it names.
TEST_P(IndexBuilderPostings, IndexesEachWordOncePerLine)
{
    const PostingCase& c = GetParam();
    TempDir dir;
    const IndexBuildResult r = Build(dir, c.dicts, c.options, {}, c.fileOptions);
    ASSERT_EQ(r.status, IndexBuildStatus::Ok) << r.error.detail;

    std::map<std::string, std::pair<char, std::string>> actual;
    for (const std::string& name : FileNames(dir, "index")) {
        if (name == "kplindex.ini")
            continue;
        // Each record's word must appear in only one index file and only once in it; emplace's
        // second is false for a repeat.
        for (const StoredNode& node : RecordReader(dir.Read("index/" + name)).ReadAll()) {
            std::string postings;
            for (const Posting& p : node.postings) {
                // Recomputes the posting's offset by adding the lengths of the lines before its
                // line in file fileId; with first lines of 10 and 12 bytes, a line-3 posting must
                // have offset 22. The at() calls throw on a file id or line number the case does
                // not have.
                std::int32_t lineStart = 0;
                for (std::uint32_t i = 1; i < p.lineNumber; ++i)
                    lineStart += static_cast<std::int32_t>(c.dicts.at(p.fileId).at(i - 1).size());
                EXPECT_EQ(p.offset, lineStart) << node.word << " line " << p.lineNumber;
                postings += (postings.empty() ? "" : " ") + std::to_string(p.fileId) + ":" +
                            std::to_string(p.lineNumber) + ":" + std::to_string(p.type);
            }
            // name.back() is the index file's initial, compared with the expected initial.
            EXPECT_TRUE(actual.emplace(node.word, std::make_pair(name.back(), postings)).second)
                << node.word << " stored twice";
        }
    }
    EXPECT_EQ(actual, c.expected);
}

// In the expectations of the case using it, "the" is posted with type 2 while other body words
// take bodyType 3.
IndexBuildOptions SeparatorLayout()
{
    IndexBuildOptions o;
    o.separator = " : ";
    o.bodyType = 3;
    o.stopWords = {"the"};
    return o;
}

IndexBuildOptions VisibleBody(std::unordered_set<std::string> stopWords)
{
    IndexBuildOptions o;
    o.bodyType = 3;
    o.stopWords = std::move(stopWords);
    return o;
}

// In the default layout, the expected types read 1 where the word is the whole headword, 3 where
// it is one word of a longer headword, and 2 in the line's other text; words not starting with a
// letter are expected in the files ending in '#' or '_'.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IndexBuilderPostings,
    ::testing::Values(
        PostingCase{"EscHeadwords",
                    {},
                    {{
                         "\x1b" "Take off\x1b : leave the ground; take\r\n",  // phrase words 3, body 2, "take" once
                         "\x1b" "take\x1b : \x8E\xE6\x82\xE9 (take a seat)\r\n",  // kanji word not indexed
                         "\x1b" "-ing\x1b : suffix\r\n",                     // found as typed and as picked
                         "\x1b" "\x82\xE8\x82\xF1\x82\xB2 Apple\x1b : APPLE pie\r\n",
                         "no headword here, 1997 x2\r\n",  // a word needs a letter
                         "\r\n",
                     },
                     {
                         "\x1b" "take\x1b\n",
                         "\x1b" "3rd\x1b tAkE\n",
                         "\x1b" "Don't\x1b ok",  // last line without a line end
                     }},
                    {
                        {"take", {'t', "0:2:1 0:1:3 1:1:1 1:2:2"}},  // the entry "take" first
                        {"off", {'o', "0:1:3"}},
                        {"leave", {'l', "0:1:2"}},
                        {"the", {'t', "0:1:2"}},
                        {"ground", {'g', "0:1:2"}},
                        {"a", {'a', "0:2:2"}},
                        {"seat", {'s', "0:2:2"}},
                        {"-ing", {'#', "0:3:1"}},
                        {"ing", {'i', "0:3:1"}},
                        {"suffix", {'s', "0:3:2"}},
                        {"apple", {'a', "0:4:3"}},
                        {"pie", {'p', "0:4:2"}},
                        {"no", {'n', "0:5:2"}},
                        {"headword", {'h', "0:5:2"}},
                        {"here", {'h', "0:5:2"}},
                        {"x2", {'x', "0:5:2"}},
                        {"3rd", {'_', "1:2:1"}},
                        {"don't", {'d', "1:3:1"}},
                        {"ok", {'o', "1:3:2"}},
                    }},
        // Within each file: the lines whose headword is the key, then the
        // other headwords that hold it, then the rest, each in file order;
        // the files keep their order.
        PostingCase{"EntryFirst",
                    {},
                    {
                        {
                            "we take it\n",
                            "\x1b" "double take\x1b : a second look\n",
                            "\x1b" "-take\x1b : suffix\n",
                            "\x1b" "Take\x1b : to grasp\n",
                            "\x1b" "take\x1b : to carry\n",
                        },
                        {"\x1b" "take in\x1b\n", "\x1b" "take\x1b : later file\n"},
                    },
                    {
                        {"take", {'t', "0:4:1 0:5:1 0:2:3 0:3:1 0:1:2 1:2:1 1:1:3"}},
                        {"we", {'w', "0:1:2"}},
                        {"it", {'i', "0:1:2"}},
                        {"double", {'d', "0:2:3"}},
                        {"a", {'a', "0:2:2"}},
                        {"second", {'s', "0:2:2"}},
                        {"look", {'l', "0:2:2"}},
                        {"-take", {'#', "0:3:1"}},
                        {"suffix", {'s', "0:3:2"}},
                        {"to", {'t', "0:4:2 0:5:2"}},
                        {"grasp", {'g', "0:4:2"}},
                        {"carry", {'c', "0:5:2"}},
                        {"in", {'i', "1:1:3"}},
                        {"later", {'l', "1:2:2"}},
                        {"file", {'f', "1:2:2"}},
                    }},
        PostingCase{"SeparatorBodyTypeAndStopWords",
                    SeparatorLayout(),
                    {{
                        "Take off : leave the ground\n",
                        "apple : the fruit\n",
                        "no separator apple\n",
                    }},
                    {
                        {"take", {'t', "0:1:3"}},
                        {"off", {'o', "0:1:3"}},
                        {"leave", {'l', "0:1:3"}},
                        {"the", {'t', "0:1:2 0:2:2"}},
                        {"ground", {'g', "0:1:3"}},
                        {"apple", {'a', "0:2:1 0:3:3"}},
                        {"fruit", {'f', "0:2:3"}},
                        {"no", {'n', "0:3:3"}},
                        {"separator", {'s', "0:3:3"}},
                    }},
        // Each file read its own way: file 0 hides its body words, file 1
        // shows them but for its stop words, file 2 has a separator layout.
        PostingCase{"OptionsPerFile",
                    {},
                    {
                        {"\x1b" "take\x1b : to grasp\n"},
                        {"\x1b" "\x8E\xE6\x82\xE9\x1b /to take/to grasp/\n", "\x1b" "AV\x1b /to view/\n"},
                        {"grasp : take hold\n"},
                    },
                    {
                        {"take", {'t', "0:1:1 1:1:3 2:1:2"}},
                        {"to", {'t', "0:1:2 1:1:2 1:2:2"}},
                        {"grasp", {'g', "0:1:2 1:1:3 2:1:1"}},
                        {"av", {'a', "1:2:1"}},
                        {"view", {'v', "1:2:3"}},
                        {"hold", {'h', "2:1:2"}},
                    },
                    {IndexBuildOptions{}, VisibleBody({"to"}), IndexBuildOptions{" : ", kHiddenPostingType, {}}}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Each case's expected tree takes the middle word of the sorted run as the root and does the same
// for each half: of aa..ag, "ad" is the root, "ab" and "af" are at depth 1 and the rest are
// leaves.
TEST(IndexBuilder, StoresABalancedTreeInPreOrder)
{
    struct Case {
        std::vector<std::string> headwords;  // in dictionary order
        char initial;
        std::vector<std::pair<std::string, int>> stored;  // word and depth, in stored order
    } cases[] = {
        {{"ag", "ab", "af", "aa", "ae", "ac", "ad"},
         'a',
         {{"ad", 0}, {"ab", 1}, {"aa", 2}, {"ac", 2}, {"af", 1}, {"ae", 2}, {"ag", 2}}},
        // Bytes compare unsigned: single-byte katakana sorts after ASCII.
        {{"\xB1x", "-ing", "'tis"}, '#', {{"-ing", 0}, {"'tis", 1}, {"\xB1x", 1}}},
    };
    // Each headword is a line of its own with increasing line numbers and offsets 10 bytes apart;
    // Serialize().at throws if no file has the case's initial.
    for (const Case& c : cases) {
        CIndexBuilder builder;
        Posting where;
        for (const std::string& h : c.headwords) {
            ++where.lineNumber;
            builder.AddLine("\x1b" + h + "\x1b", where);
            where.offset += 10;
        }
        std::vector<std::pair<std::string, int>> stored;
        for (const StoredNode& node : RecordReader(builder.Serialize().at(c.initial)).ReadAll())
            stored.emplace_back(node.word, node.depth);
        EXPECT_EQ(stored, c.stored) << c.initial;
    }
}

// A file read a part at a time indexes as the whole text does: offsets and
// line numbers run on across parts, whatever a part boundary cuts.
TEST(IndexBuilder, FileReadInPartsIndexesAsTheWholeText)
{
    // Covers CRLF, LF, an empty line, a line ending in CR CR LF and a last line with no line end,
    // so part boundaries fall inside each kind of line end.
    const std::string text = "\x1b" "take\x1b off\r\n\x1b" "cat\x1b a cat\n\n" + std::string(40, 'x') + " word\r\n"
                             "\x1b" "take\x1b again\r\r\n\x1b" "dog\x1b last line without an end";
    TempDir dir;
    const std::string path = dir.Write("dict.txt", text);
    CIndexBuilder whole;
    whole.AddDictionary(text, 3);
    // Part sizes from one byte up to the whole text and the default part size; each must serialize
    // exactly as the text added in one call.
    for (std::size_t partBytes : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{16}, text.size(),
                                  kDictionaryPartBytes}) {
        CIndexBuilder parts;
        std::vector<std::size_t> progress;
        // The progress callback's values must never decrease across parts.
        ASSERT_EQ(AddDictionaryFile(parts, path, 3, [&](std::size_t done) { progress.push_back(done); }, partBytes), Error{});
        EXPECT_EQ(parts.Serialize(), whole.Serialize()) << partBytes;
        EXPECT_EQ(parts.Stats().lines, whole.Stats().lines) << partBytes;
        EXPECT_EQ(parts.Stats().files, 1u);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << partBytes;
    }
    CIndexBuilder missing;
    // A missing file gives NotFound with the path as given.
    EXPECT_EQ(AddDictionaryFile(missing, dir.File("none.txt"), 0), (Error{ErrorCode::NotFound, dir.File("none.txt")}));
}

TEST(IndexBuilder, SkipsHeadwordsTooLongForANodeWithAWarning)
{
    TempDir dir;
    // A headword of exactly kMaxHeadwordBytes is kept; one byte more is skipped, reported with its
    // line (2) and its size.
    const std::string longest(kMaxHeadwordBytes, 'x');
    std::vector<std::pair<std::uint32_t, std::size_t>> warnings;
    IndexBuildReport report;
    report.skippedHeadword = [&](const std::string& path, std::uint32_t line, std::string_view headword) {
        EXPECT_EQ(path, dir.File("dict0.txt"));
        warnings.emplace_back(line, headword.size());
    };
    const IndexBuildResult r =
        Build(dir, {{"\x1b" + longest + "\x1b\n", "\x1b" + longest + "y\x1b : body\n"}}, {}, report);
    ASSERT_EQ(r.status, IndexBuildStatus::Ok) << r.error.detail;
    EXPECT_EQ(warnings, (std::vector<std::pair<std::uint32_t, std::size_t>>{{2, kMaxHeadwordBytes + 1}}));
    EXPECT_EQ(r.stats.skippedHeadwords, 1u);
    std::vector<std::string> words;
    // Only the kept headword of x's is stored in the 'x' file.
    for (const StoredNode& node : RecordReader(dir.Read("index/$$TMP$$.x")).ReadAll())
        words.push_back(node.word);
    EXPECT_EQ(words, std::vector<std::string>{longest});
    EXPECT_NE(dir.Read("index/$$TMP$$.b"), "");  // the rest of the line is still indexed
}

// Old index files of any initial, '_' and upper case 'C' among them, go; a name with a further
// suffix, such as ".z.bak", stays.
TEST(IndexBuilder, RemovesIndexFilesOfAnEarlierBuild)
{
    TempDir dir;
    for (const char* name : {"index/$$TMP$$.z", "index/$$TMP$$._", "index/$$TMP$$.C", "index/$$TMP$$.z.bak"})
        dir.Write(name, "old");
    ASSERT_EQ(Build(dir, {{"\x1b" "cat\x1b\n"}}).status, IndexBuildStatus::Ok);
    EXPECT_EQ(FileNames(dir, "index"), (std::set<std::string>{"$$TMP$$.c", "$$TMP$$.z.bak", "kplindex.ini"}));
}

// A build killed while it writes kplindex.ini (here by the file-size limit,
// whose signal ends the process in the middle of the write) leaves its
// temporary file. The next build, holding the directory's lock, removes it
// whatever its age; files and folders of other names stay.
TEST(IndexBuilder, RemovesTheTemporaryIniOfAKilledBuild)
{
    TempDir dir;
    ASSERT_EQ(Build(dir, {{"\x1b" "cat\x1b\n"}}).status, IndexBuildStatus::Ok);
    const std::string dict = dir.File("dict0.txt");
    const std::set<std::string> published = FileNames(dir, "index");

    // The child's file-size limit of 64 bytes lets the 53-byte index file through but kills the
    // process with SIGXFSZ while kplindex.ini is written; core files are turned off so the kill
    // leaves nothing else behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The index file (53 bytes) fits; kplindex.ini, naming paths, does not.
        const rlimit size{64, 64};
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, SIG_DFL);
        BuildIndexDirectory(dir.File("index"), std::vector<std::string>{dict}, {});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the build was not killed: " << status;
    std::vector<std::string> temps;
    for (const std::string& name : FileNames(dir, "index")) {
        if (!published.count(name))
            temps.push_back(name);
    }
    ASSERT_EQ(temps.size(), 1u);
    const std::string leftover = temps[0];
    // ".kplindex.ini." is 14 characters, so the leftover carries a 6-character suffix.
    EXPECT_TRUE(leftover.starts_with(".kplindex.ini.") && leftover.size() == 20) << leftover;

    // Old files and a folder of names like it that the builder does not make.
    const auto old = fs::file_time_type::clock::now() - 2 * kLeftoverAge;
    const std::vector<std::string> others{".kplindex.ini.bak", ".kplindex.ini.ABCDE", ".kplindex.ini.ABCDEFG",
                                          "kplindex.ini.ABCDEF", ".kplindex.ini.ABC-EF", ".KPLINDEX.INI.ABCDEF"};
    for (const std::string& name : others)
        fs::last_write_time(dir.Write("index/" + name, "other"), old);
    fs::create_directory(dir.File("index/.kplindex.ini.folder"));
    fs::last_write_time(dir.File("index/.kplindex.ini.folder"), old);

    // Written just now, yet no other build can be writing it: the next build
    // holds the directory's lock while it cleans up.
    ASSERT_EQ(Build(dir, {{"\x1b" "cat\x1b\n"}}).status, IndexBuildStatus::Ok);
    EXPECT_FALSE(fs::exists(dir.File("index/" + leftover)));
    std::set<std::string> expected = published;
    expected.insert(others.begin(), others.end());
    expected.insert(".kplindex.ini.folder");
    EXPECT_EQ(FileNames(dir, "index"), expected);
    // After the second build only one generation folder remains.
    EXPECT_EQ(Generations(dir, "index").size(), 1u);
}

// Each bad input must give BadInput with its own error code and detail, and leave the old index
// folder's file as it was.
TEST(IndexBuilder, RefusesBadInputAndLeavesTheIndexAlone)
{
    TempDir dir;
    const std::string good = dir.Write("good.txt", "\x1b" "cat\x1b\n");
    const std::string huge = dir.Write("huge.txt", "");
    // A sparse file of 2^31 bytes, to reach FileTooLarge without writing that much data.
    fs::resize_file(huge, std::uintmax_t{1} << 31);  // sparse
    // A path of 150 + 110 characters plus the folder's own; the error detail is its canonical
    // form.
    const std::string deep = dir.Write(std::string(150, 'd') + "/" + std::string(110, 'e') + ".txt", "x\n");
    dir.Write("index/$$TMP$$.z", "old");
    struct Case {
        std::vector<std::string> files;
        Error error;
    } cases[] = {
        {{good, dir.File("missing.txt")}, {ErrorCode::NotFound, dir.File("missing.txt")}},
        {{good, dir.Path()}, {ErrorCode::NotRegularFile, dir.Path()}},
        {{good, huge}, {ErrorCode::FileTooLarge, huge}},
        {{deep}, {ErrorCode::PathTooLong, fs::canonical(deep).string()}},
        {std::vector<std::string>(kMaxDictionaryFiles + 1, good), {ErrorCode::TooManyFiles, "32768"}},
        {{}, {ErrorCode::NoDictionaries, ""}},
    };
    for (const Case& c : cases) {
        const IndexBuildResult r = BuildIndexDirectory(dir.File("index"), c.files, {});
        EXPECT_EQ(r.status, IndexBuildStatus::BadInput) << c.error.detail;
        EXPECT_EQ(r.error.code, c.error.code) << c.error.detail;
        EXPECT_EQ(r.error.detail, c.error.detail);
        // The old file stays and nothing new appears in the index folder, whichever check failed.
        EXPECT_EQ(FileNames(dir, "index"), std::set<std::string>{"$$TMP$$.z"}) << c.error.detail;
    }
}

TEST(Error, SystemErrorNumbersMapToCodes)
{
    struct Case {
        int err;
        ErrorCode code;
    } cases[] = {
        {ENOENT, ErrorCode::NotFound},           {EACCES, ErrorCode::PermissionDenied},
        {EPERM, ErrorCode::PermissionDenied},    {ENOSPC, ErrorCode::NoSpace},
        {EDQUOT, ErrorCode::NoSpace},            {EROFS, ErrorCode::ReadOnlyFileSystem},
        {EFBIG, ErrorCode::SizeLimit},           {EIO, ErrorCode::FileSave},  // nothing more to say: the operation's own
        {ENOTDIR, ErrorCode::FileSave},          {0, ErrorCode::FileSave},
    };
    // Codes without a mapping, and 0, give the fallback code passed in; the path is kept as the
    // detail.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorFromErrno(c.err, ErrorCode::FileSave, "/x/y"), (Error{c.code, "/x/y"})) << c.err;
}

// A path through a symbolic link and ".." is recorded as the file that was
// read, not as its lexical shortening (which would name another file).
TEST(IndexBuilder, RecordsThePathThatWasRead)
{
    TempDir dir;
    dir.Write("real/dict.txt", "\x1b" "cat\x1b right\n");
    dir.Write("other/dict.txt", "\x1b" "cat\x1b wrong\n");
    fs::create_directories(dir.File("real/sub"));
    // other/link points to real/sub, so other/link/.. is real physically, while a lexical
    // shortening would give other/dict.txt.
    fs::create_directory_symlink(dir.File("real/sub"), dir.File("other/link"));
    const std::string given = dir.File("other/link/../dict.txt");  // reads real/dict.txt
    const IndexBuildResult r = BuildIndexDirectory(dir.File("index"), std::vector<std::string>{given}, {});
    ASSERT_EQ(r.status, IndexBuildStatus::Ok) << r.error.detail;
    // The FileID entry must be the canonical path of the file that was read.
    EXPECT_TRUE(dir.Read("index/kplindex.ini").starts_with("[FileID]\n0=" + fs::canonical(dir.File("real/dict.txt")).string() + "\n"));
}

}  // namespace
