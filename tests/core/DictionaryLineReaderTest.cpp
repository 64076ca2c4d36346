// Lines read at offsets through small blocks are the lines a text file
// reader gives after a seek, for every offset of generated texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ByteString.h"
#include "TempDir.h"
#include "document/DictionaryLineReader.h"
#include "platform/TextFile.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// Lines of every length around the block size and the byte limit, ending
// in LF, CR LF, a lone CR or nothing, with CR LF pairs across block edges.
std::string GeneratedText(unsigned seed)
{
    std::mt19937 rng(seed);
    const auto pick = [&](std::size_t lo, std::size_t hi) { return std::uniform_int_distribution<std::size_t>(lo, hi)(rng); };
    static const std::size_t kLengths[] = {0, 1, 2, 100, CDictionaryLineReader::kBlockBytes - 1,
                                           CDictionaryLineReader::kBlockBytes, 7997, 7998, 7999, 9000};
    static const char* const kEnds[] = {"\n", "\r\n", "\r", "\r\r\n", ""};
    std::string text;
    for (int i = 0; i < 12; ++i) {
        const std::size_t length = kLengths[pick(0, std::size(kLengths) - 1)];
        for (std::size_t n = 0; n < length; ++n)
            text.push_back(pick(0, 20) == 0 ? '\r' : static_cast<char>(pick(0x20, 0xFF)));
        text += kEnds[pick(0, std::size(kEnds) - 1)];
    }
    return text;
}

TEST(DictionaryLineReader, GivesTheLinesOfATextFileAtEveryOffset)
{
    TempDir dir;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string text = GeneratedText(seed);
        const std::string path = dir.Write("dict" + std::to_string(seed), text);
        CTextFile expected;
        ASSERT_TRUE(expected.Open(path));
        CDictionaryLineReader reader;
        ASSERT_TRUE(reader.Open(path));
        // Forward, backward and scattered: the block read last is reused or not.
        std::vector<std::uint64_t> offsets;
        for (std::uint64_t at = 0; at <= text.size() + 2; at += 37)
            offsets.push_back(at);
        for (std::uint64_t at = text.size() + 2; at > 41; at -= 41)
            offsets.push_back(at);
        std::shuffle(offsets.begin(), offsets.end() - static_cast<std::ptrdiff_t>(offsets.size() / 2), std::mt19937(seed));
        for (const std::size_t limit : {std::size_t{7998}, std::size_t{3}}) {
            std::string want;
            std::string got;
            for (const std::uint64_t at : offsets) {
                expected.Seek(static_cast<std::int64_t>(at));
                const bool wanted = expected.ReadString(want, limit);
                ASSERT_EQ(reader.ReadLineAt(at, got, limit), wanted) << "seed " << seed << " at " << at;
                ASSERT_TRUE(BytesEqual(want, got)) << "seed " << seed << " at " << at << " limit " << limit;
            }
        }
    }
}

TEST(DictionaryLineReader, UnopenableAndClosedFilesGiveNothing)
{
    TempDir dir;
    CDictionaryLineReader reader;
    std::string line = "old";
    EXPECT_FALSE(reader.ReadLineAt(0, line, 10));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(reader.Open(dir.File("none.txt")));
    EXPECT_FALSE(reader.Open(dir.Path()));  // a folder
    ASSERT_TRUE(reader.Open(dir.Write("a.txt", "one\ntwo\n")));
    EXPECT_TRUE(reader.ReadLineAt(4, line, 10));
    EXPECT_EQ(line, "two\n");
    ASSERT_TRUE(reader.Open(dir.Write("b.txt", "other\n")));  // a new file: nothing of the old block stays
    EXPECT_TRUE(reader.ReadLineAt(4, line, 10));
    EXPECT_EQ(line, "r\n");
    reader.Close();
    EXPECT_FALSE(reader.ReadLineAt(0, line, 10));
}

}  // namespace
