// Lines read at offsets through small blocks are the lines a text file
// reader gives after a seek, for every offset of generated texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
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

// The offsets after offsets[i], at most `count` of them: what a caller
// passes as the lines that come next.
std::span<const std::uint64_t> Following(const std::vector<std::uint64_t>& offsets, std::size_t i, std::size_t count)
{
    return {offsets.data() + i + 1, std::min(count, offsets.size() - i - 1)};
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
        // With and without the offsets that come next: reading ahead changes no line.
        for (const std::size_t aheadCount : {std::size_t{0}, std::size_t{32}}) {
            for (const std::size_t limit : {std::size_t{7998}, std::size_t{3}, std::size_t{1}}) {
                std::string want;
                std::string got;
                for (std::size_t i = 0; i < offsets.size(); ++i) {
                    const std::uint64_t at = offsets[i];
                    expected.Seek(static_cast<std::int64_t>(at));
                    const bool wanted = expected.ReadString(want, limit);
                    ASSERT_EQ(reader.ReadLineAt(at, got, limit, Following(offsets, i, aheadCount)), wanted) << "seed " << seed << " at " << at;
                    ASSERT_TRUE(BytesEqual(want, got)) << "seed " << seed << " at " << at << " limit " << limit;
                }
            }
        }
    }
}

TEST(DictionaryLineReader, ReadsAheadOnlyThroughLinesThatLieClose)
{
    TempDir dir;
    // 2,000 lines of 100 bytes: 200,000 bytes in 49 blocks.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
    const std::string path = dir.Write("dict.txt", text);
    const auto readCalls = [&](const std::vector<std::uint64_t>& offsets, std::size_t aheadCount) {
        CDictionaryLineReader reader;
        EXPECT_TRUE(reader.Open(path));
        std::string line;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            EXPECT_TRUE(reader.ReadLineAt(offsets[i], line, 7998, Following(offsets, i, aheadCount)));
            EXPECT_EQ(line, text.substr(offsets[i], 100));
        }
        return reader.ReadCalls();
    };
    const auto linesApart = [&](std::uint64_t step) {
        std::vector<std::uint64_t> offsets;
        for (std::uint64_t at = 0; at < text.size(); at += step)
            offsets.push_back(at);
        return offsets;
    };
    const std::vector<std::uint64_t> close = linesApart(5000);  // 40 lines, about a block apart
    const std::vector<std::uint64_t> far = linesApart(41000);   // 5 lines, 10 blocks apart
    const std::vector<std::uint64_t> backwards(close.rbegin(), close.rend());

    EXPECT_GE(readCalls(close, 0), close.size());  // a read for each line
    EXPECT_LE(readCalls(close, 32), 5u);           // reads of up to 16 blocks: 49 blocks in 4 or 5
    EXPECT_EQ(readCalls(far, 32), far.size());     // too far apart to take in
    EXPECT_GE(readCalls(backwards, 32), backwards.size());  // lines behind a read are not taken in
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
