#include "index/ExStringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace tabrel {
namespace {

TEST(ExStringListTest, EmptyListReportsMinusOne)
{
    CExStringList list;
    EXPECT_EQ(list.GetMaxLength(), -1);
    EXPECT_EQ(list.ComputeMaxLength(), -1);
    EXPECT_EQ(list.GetMaxLength(), -1);
}

TEST(ExStringListTest, LengthIsCountedInBytes)
{
    const struct {
        const char* line;
        std::int32_t length;
    } cases[] = {
        {"", 0},
        {"abcdefghij\r\n", 12},
        {"\x8A\xBF", 2},           // 漢
        {"a\x82\xA0\r\n", 5},      // aあ + line end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CExStringList list;
        list.AddTail(c.line);
        EXPECT_EQ(list.GetMaxLength(), c.length);
    }
}

TEST(ExStringListTest, AddTailLeavesCacheUntilCompute)
{
    CExStringList list;
    list.AddTail("abc");
    list.AddTail("a");
    EXPECT_EQ(list.GetMaxLength(), 3);

    list.AddTail("abcdef");
    EXPECT_EQ(list.GetMaxLength(), 3);
    EXPECT_EQ(list.ComputeMaxLength(), 6);
    EXPECT_EQ(list.GetMaxLength(), 6);
}

TEST(ExStringListTest, ClearThenRefillReportsNewMaximum)
{
    CExStringList list;
    list.AddTail("a rather long old line");
    EXPECT_EQ(list.ComputeMaxLength(), 22);

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetMaxLength(), -1);

    list.AddTail("short");
    list.AddTail("ab");
    EXPECT_EQ(list.GetMaxLength(), 5);
}

TEST(ExStringListTest, KeepsInsertionOrder)
{
    const std::vector<std::string> lines = {"one", "two", "three"};
    CExStringList list;
    for (const std::string& line : lines)
        list.AddTail(line);

    ASSERT_EQ(list.GetCount(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(list.GetAt(i), lines[i]);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), lines);
}

TEST(ExStringListTest, RefilledAfterClearInTheBlocksItKept)
{
    // Fillings of different shapes one after another: each reads back whole,
    // whether its lines land in kept blocks, in new ones, or in one line
    // larger than any block (under the address sanitizer, no line may
    // overlap another).
    const auto filling = [](std::size_t lines, std::size_t length, char c) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < lines; ++i)
            out.push_back(std::string(length + i % 7, static_cast<char>(c + i % 3)));
        return out;
    };
    const std::vector<std::vector<std::string>> fillings = {
        filling(5000, 150, 'a'),                          // past what is kept
        filling(3, 10, 'k'),                              // a few lines
        {std::string(3u << 20, 'x'), "after", ""},        // one line larger than a block
        filling(2000, 100, 'p'),
        {},
        filling(40000, 30, 'A'),
    };
    CExStringList list;
    for (const std::vector<std::string>& lines : fillings) {
        list.Clear();
        for (const std::string& line : lines)
            list.AddTail(line);
        ASSERT_EQ(std::vector<std::string>(list.begin(), list.end()), lines);
    }
}

// Lines added to be made later are made, a group at a time, only when one
// of them is first read; a group interrupted by a copied line, or a source
// that does not follow on, is made at once, so every line reads as added.
TEST(ExStringListTest, LinesAddedLaterReadAsAdded)
{
    // The "conversion": upper case, each line ending in its line feed.
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 2600; ++i) {
        const std::string line = "line " + std::to_string(i) + (i % 7 == 0 ? " and more words" : "");
        text += line + "\n";
    }
    int conversions = 0;
    CExStringList list;
    list.SetConvertLater([&conversions](std::string_view source, std::string& converted) {
        ++conversions;
        converted.assign(source);
        for (char& c : converted)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    const auto upper = [](std::string line) {
        for (char& c : line)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return line;
    };
    std::size_t at = 0;
    for (int i = 0; i < 2600; ++i) {
        const std::size_t lf = text.find('\n', at);
        const std::string_view source(text.data() + at, lf + 1 - at);
        const std::string line = upper(std::string(text, at, lf - at));
        if (i == 1500) {
            list.AddTail("copied");  // in the middle of the second group
            expected.push_back("copied");
        }
        list.AddLater(source, line);
        expected.push_back(line);
        at = lf + 1;
    }
    EXPECT_EQ(conversions, 1);  // the second group, made before the copied line
    ASSERT_EQ(list.GetCount(), expected.size());
    std::size_t longest = 0;
    for (const std::string& line : expected)
        longest = std::max(longest, line.size());
    EXPECT_EQ(list.ComputeMaxLength(), static_cast<std::int32_t>(longest));
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(list.GetAt(2599 + 1), expected.back());  // the last group alone
    EXPECT_EQ(conversions, 2);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(list.GetAt(i), expected[i]) << "line " << i;
    EXPECT_EQ(conversions, 3);  // the first group; each made once
    list.Clear();
    list.AddLater("a\n", "A");  // no conversion set after Clear: copied
    EXPECT_EQ(list.GetAt(0), "A");
}

}  // namespace
}  // namespace tabrel
