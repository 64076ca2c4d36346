#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/Profile.h"
#include "settings/ReadingPositions.h"

using namespace tabrel;
using tabrel::test::ScopedCurrentDir;
using tabrel::test::ScopedEnv;
using tabrel::test::ScopedProfile;
using tabrel::test::TempDir;
using Entry = CReadingPositions::Entry;

namespace {

TEST(ReadingPositions, AnyPathBytesRoundTripOnALineOfTheirOwn)
{
    const std::vector<Entry> entries = {
        {"/home/u/tab\there.txt", 12},
        {"/home/u/new\nline.txt", 0},
        {"/home/u/cr\r.txt", 3},
        {"/home/u/100% sure #1.txt", 7},
        {std::string("/home/u/\x82\xA0\xFF\x80.txt"), 18446744073709551615ull},  // not UTF-8
        {"/home/u/テキスト/不思議の国.txt", 42},
        {"/", 1},
    };
    CReadingPositions positions;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        positions.Set(it->path, it->line);
    ASSERT_EQ(positions.Entries(), entries);

    const std::string text = positions.Serialize();
    // One line per entry after the heading, each a number, one tab and printable ASCII.
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line has no end";
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.front() == '#')
            continue;
        ++lines;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1) << line;
        for (const char c : line)
            EXPECT_TRUE(c == '\t' || (c >= 0x21 && c < 0x7F)) << line;
    }
    EXPECT_EQ(lines, entries.size());

    CReadingPositions again;
    again.Parse(text);
    EXPECT_EQ(again.Entries(), entries);
}

TEST(ReadingPositions, DamagedLinesAreSkippedAndTheRestKept)
{
    struct Case {
        const char* line;
        const char* kept;  // the path read from it; nullptr: the line is skipped
    } cases[] = {
        {"5\t/good", "/good"},
        {"5\t/good\r", "/good"},  // a line end of another system
        {"0005\t/good", "/good"},
        {"5\t/a%20b%09c%25", "/a b\tc%"},
        {"", nullptr},
        {"# comment\t/bad", nullptr},
        {"x\t/bad", nullptr},
        {"-1\t/bad", nullptr},
        {"+1\t/bad", nullptr},
        {" 1\t/bad", nullptr},
        {"1 \t/bad", nullptr},
        {"99999999999999999999999\t/bad", nullptr},  // beyond the number range
        {"1/bad", nullptr},                            // no tab
        {"\t/bad", nullptr},                           // no number
        {"1\t", nullptr},                              // no path
        {"1\trelative/bad", nullptr},
        {"1\t/bad%2", nullptr},
        {"1\t/bad%", nullptr},
        {"1\t/bad%zz", nullptr},
        {"1\t/bad%00zero", nullptr},  // a zero byte cannot be in a path
        {"1\t/raw space", nullptr},
        {"1\t/raw\ttab", nullptr},
        {"1\t/raw\x82\xA0", nullptr},
        {"\x01\xFF\xFE garbage", nullptr},
    };
    for (const Case& c : cases) {
        CReadingPositions positions;
        positions.Parse(std::string("1\t/before\n") + c.line + "\n2\t/after\n");
        std::vector<Entry> expected{{"/before", 1}};
        if (c.kept)
            expected.push_back({c.kept, 5});
        expected.push_back({"/after", 2});
        EXPECT_EQ(positions.Entries(), expected) << c.line;
    }
}

TEST(ReadingPositions, NewestFirstAndBounded)
{
    CReadingPositions positions(3);
    positions.Set("/a", 1);
    positions.Set("/b", 2);
    positions.Set("/c", 3);
    positions.Set("/a", 10);  // read again: moves up with its new line
    positions.Set("/d", 4);   // the oldest, "/b", goes
    EXPECT_EQ(positions.Entries(), (std::vector<Entry>{{"/d", 4}, {"/a", 10}, {"/c", 3}}));
    EXPECT_EQ(positions.Find("/a"), 10u);
    EXPECT_EQ(positions.Find("/b"), std::nullopt);

    positions.Set("", 1);               // nothing to key on
    positions.Set("relative.txt", 1);   // not a key
    positions.Set(std::string("/a\0b", 4), 1);
    EXPECT_EQ(positions.Entries().size(), 3u);

    // A file holds the newest entry of a path; more entries than fit are dropped.
    CReadingPositions read(3);
    read.Parse("1\t/x\n2\t/x\n3\t/y\n4\t/z\n5\t/w\n");
    EXPECT_EQ(read.Entries(), (std::vector<Entry>{{"/x", 1}, {"/y", 3}, {"/z", 4}}));

    CReadingPositions full;
    for (int i = 0; i < 150; ++i)
        full.Set("/t" + std::to_string(i), static_cast<std::uint64_t>(i));
    EXPECT_EQ(full.Entries().size(), CReadingPositions::kDefaultCapacity);
    EXPECT_EQ(full.Entries().front().path, "/t149");
    EXPECT_EQ(full.Entries().back().path, "/t50");
}

TEST(ReadingPositions, FileOnDisk)
{
    TempDir dir;
    CReadingPositions positions;
    positions.Set("/x", 9);
    positions.Load(dir.File("missing"));  // a missing file is an empty list
    EXPECT_TRUE(positions.Entries().empty());
    positions.Set("/x", 9);
    positions.Load(dir.Path());  // so is a folder
    EXPECT_TRUE(positions.Entries().empty());

    const std::string file = dir.File("deep/er/positions");
    positions.Set("/x", 9);
    ASSERT_TRUE(positions.Save(file));  // makes its folder
    CReadingPositions loaded;
    loaded.Load(file);
    EXPECT_EQ(loaded.Entries(), positions.Entries());
    // Only the file itself is left: no temporary file beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.File("deep/er")))
        ++files;
    EXPECT_EQ(files, 1u);

    // A place that cannot be written fails and keeps the old file.
    const std::string blocked = dir.Write("blocker", "not a folder") + "/positions";
    EXPECT_FALSE(positions.Save(blocked));
    EXPECT_EQ(dir.Read("blocker"), "not a folder");
}

TEST(ReadingPositions, StateFolderAndRememberedLines)
{
    ScopedProfile profile;  // XDG_STATE_HOME in a temporary folder
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_TRUE(state);
    EXPECT_EQ(GetReadingPositionsPath(), std::string(state) + "/tabrel/reading-positions");
    {
        TempDir home;
        ScopedEnv homeVar("HOME", home.Path());
        ScopedEnv relative("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
        EXPECT_EQ(GetApplicationStatePath(), home.Path() + "/.local/state/tabrel/");
    }

    EXPECT_EQ(RecallReadingPosition("/books/a.txt"), std::nullopt);  // no file yet
    ASSERT_TRUE(RememberReadingPosition("/books/a.txt", 120));
    ASSERT_TRUE(RememberReadingPosition("/books/b.txt", 7));
    ASSERT_TRUE(RememberReadingPosition("/books/a.txt", 130));
    EXPECT_EQ(RecallReadingPosition("/books/a.txt"), 130u);
    EXPECT_EQ(RecallReadingPosition("/books/b.txt"), 7u);
    EXPECT_FALSE(RememberReadingPosition("", 1));

    // Lines written by someone else meanwhile stay; a damaged line is dropped at the next write.
    {
        std::ofstream out(GetReadingPositionsPath(), std::ios::binary | std::ios::app);
        out << "3\t/books/c.txt\ngarbage\n";
    }
    ASSERT_TRUE(RememberReadingPosition("/books/b.txt", 8));
    CReadingPositions now;
    now.Load(GetReadingPositionsPath());
    EXPECT_EQ(now.Entries(), (std::vector<Entry>{{"/books/b.txt", 8}, {"/books/a.txt", 130}, {"/books/c.txt", 3}}));
}

TEST(ReadingPositions, KeysAreAbsoluteNormalAndFollowLinks)
{
    TempDir dir;
    ScopedCurrentDir keep;
    const std::string text = dir.Write("book.txt", "line\n");
    const std::string real = std::filesystem::canonical(text).string();
    std::filesystem::current_path(dir.Path());
    ASSERT_EQ(::symlink("book.txt", dir.File("link.txt").c_str()), 0);
    ::mkdir(dir.File("sub").c_str(), 0700);

    EXPECT_EQ(ReadingPositionKey("book.txt"), real);
    EXPECT_EQ(ReadingPositionKey("./sub/../book.txt"), real);
    EXPECT_EQ(ReadingPositionKey(dir.File("link.txt")), real);
    EXPECT_EQ(ReadingPositionKey(""), "");
    // A text that is gone still has a key: the path made absolute and tidied.
    EXPECT_EQ(ReadingPositionKey("/no/such/./dir/../gone.txt"), "/no/such/gone.txt");
}

}  // namespace
