#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "ByteString.h"
#include "TempDir.h"
#include "index/IndexBuilder.h"
#include "settings/SelDirModel.h"

using namespace tabrel;
using tabrel::test::TempDir;

namespace fs = std::filesystem;

namespace {

const std::string kJapanese = "\xE8\xBE\x9E\xE6\x9B\xB8";  // 辞書
const std::string kLong = "a folder name longer than fourteen bytes";

// A small tree: folders with a space, Japanese letters, mixed case and a
// leading dot, a link to a folder, a broken link, an unreadable folder,
// an empty folder and two files.
struct Tree {
    TempDir tmp;
    std::string root = tmp.Path() + "/";

    Tree()
    {
        tmp.Write(kJapanese + "/index.idx", "x");
        tmp.Write(kLong + "/empty/.keep", "");
        fs::remove(tmp.File(kLong + "/empty/.keep"));
        tmp.Write("MiXed/file", "");
        tmp.Write(".dot/file", "");
        tmp.Write("locked/inside/file", "");
        tmp.Write("file.txt", "text");
        tmp.Write("b file", "");
        fs::create_directory_symlink(kJapanese, tmp.File("link"));
        fs::create_symlink("nowhere", tmp.File("broken"));
        fs::permissions(tmp.File("locked"), fs::perms::none);
    }

    std::string Dir(const std::string& name) const { return root + name + "/"; }

    // Whether this process can list the unreadable folder (it can as root).
    bool LockedIsReadable() const
    {
        DIR* d = ::opendir(tmp.File("locked").c_str());
        if (d)
            ::closedir(d);
        return d != nullptr;
    }
};

std::size_t Row(const CSelDirModel& m, const std::string& entry)
{
    const auto& e = m.DirEntries();
    const auto it = std::find(e.begin(), e.end(), entry);
    EXPECT_NE(it, e.end()) << entry;
    return static_cast<std::size_t>(it - e.begin());
}

TEST(SelDirModel, ListsFoldersAndFilesWithoutRegardToCase)
{
    Tree tree;
    CSelDirModel m({});
    m.Open(tree.root, {});
    EXPECT_EQ(m.GetDir(), tree.root);
    EXPECT_TRUE(m.IsListed());
    // Names keep their case and length; a link to a folder is a folder, a
    // broken link is neither.
    EXPECT_EQ(m.DirEntries(), (std::vector<std::string>{"[..]", "[.dot]", "[" + kLong + "]", "[link]", "[locked]",
                                                        "[MiXed]", "[" + kJapanese + "]"}));
    EXPECT_EQ(m.FileEntries(), (std::vector<std::string>{"b file", "file.txt"}));
}

TEST(SelDirModel, NamesSortWithoutRegardToCaseThenByBytes)
{
    // In the order the lists show them: ASCII letters compared as lower
    // case (so "_" comes before every letter), a name before its longer
    // relatives, names equal but for case by their bytes, UTF-8 as bytes.
    const std::vector<std::string> sorted = {
        ".dot", "10",     "9",      "_under",       "Ab",     "aB",    "ab",    "abc",
        "Banana", "banana", "banana split", "Cherry", "Zebra", "zebra", "\xC3\x84pfel", "\xC3\xA4pfel",
        kJapanese,
    };
    std::vector<std::string> names(sorted.rbegin(), sorted.rend());
    std::rotate(names.begin(), names.begin() + 5, names.end());
    std::sort(names.begin(), names.end(), NameBefore);
    EXPECT_EQ(names, sorted);
    for (const std::string& name : sorted)
        EXPECT_FALSE(NameBefore(name, name)) << name;
}

TEST(SelDirModel, HidesTheIndexBuildersOwnEntries)
{
    TempDir tmp;
    const std::string dictionary = tmp.Write("dict.txt", "\x1b" "big\x1b : big\n" "\x1b" "dog\x1b : dog\n");
    const std::string indexDir = tmp.File("index") + "/";
    // A build stopped before its clean-up leaves the earlier generation
    // beside its own.
    ASSERT_EQ(BuildIndexDirectory(indexDir, {dictionary}, IndexBuildOptions{}).status, IndexBuildStatus::Ok);
    IndexBuildReport stopped;
    stopped.publishStep = [](const std::string& step) { return step != "clean up"; };
    BuildIndexDirectory(indexDir, {dictionary}, IndexBuildOptions{}, stopped);
    std::vector<std::string> generations;
    for (const auto& entry : fs::directory_iterator(indexDir)) {
        if (entry.is_directory())
            generations.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(generations.size(), 2u) << "the builder no longer leaves its generation folders";
    // Temporary files of writes and links that were stopped; then the
    // user's own things, some named much like them.
    tmp.Write("index/.$$TMP$$.d.new12345-1", "");
    tmp.Write("index/.kplindex.ini.a1B2c3", "");
    tmp.Write("index/.tabrel-general/x", "");
    tmp.Write("index/notes/x", "");
    tmp.Write("index/.kplindex.ini.old", "");
    tmp.Write("index/kplindex.ini.a1B2c3", "");

    CSelDirModel m({});
    m.Open(indexDir, {});
    EXPECT_EQ(m.DirEntries(), (std::vector<std::string>{"[..]", "[.tabrel-general]", "[notes]"}));
    EXPECT_EQ(m.FileEntries(), (std::vector<std::string>{"$$TMP$$.b", "$$TMP$$.d", ".kplindex.ini.old", "kplindex.ini",
                                                         "kplindex.ini.a1B2c3"}));
    for (const std::string& generation : generations)
        EXPECT_TRUE(IsIndexBuilderEntry(generation, true)) << generation;
}

TEST(SelDirModel, OpenNormalisesOrFallsBack)
{
    Tree tree;
    const std::string cwd = tree.Dir(kJapanese);  // where the last file was chosen
    const std::string lockedOutcome = tree.LockedIsReadable() ? tree.Dir("locked") : cwd;
    struct Case {
        std::string start;
        std::string selected;
    } cases[] = {
        {"", cwd},                                        // nothing given: the folder given
        {tree.root + "MiXed", tree.Dir("MiXed")},          // "/" appended, case kept
        {tree.root + "MiXed/", tree.Dir("MiXed")},
        {tree.root + kLong + "/.././/MiXed", tree.Dir("MiXed")},  // resolved in the text
        {"../MiXed", tree.Dir("MiXed")},                  // relative to the folder given
        {tree.root + kLong + "/empty", tree.Dir(kLong + "/empty")},  // empty, but listed: kept
        {tree.root + "absent/", cwd},                     // cannot be listed: the folder given
        {tree.root + "file.txt", cwd},
        {tree.root + "broken", cwd},
        {tree.root + "locked", lockedOutcome},
        {"//", "/"},
    };
    for (const Case& c : cases) {
        CSelDirModel m({});
        m.Open(c.start, cwd);
        EXPECT_BYTES_EQ(c.selected, m.GetDir()) << "start " << c.start;
        EXPECT_TRUE(m.IsListed()) << c.start;
    }
}

TEST(SelDirModel, NoReadableFallbackEmptiesTheSelection)
{
    Tree tree;
    tree.tmp.Write("gone/x", "");
    const std::string gone = tree.Dir("gone");
    fs::remove_all(gone);
    CSelDirModel m({});
    m.Open(tree.root + "absent", gone);
    EXPECT_EQ(m.GetDir(), "");
    EXPECT_TRUE(m.DirEntries().empty());
    EXPECT_TRUE(m.FileEntries().empty());
    EXPECT_FALSE(m.OpenDirEntry(0));
}

TEST(SelDirModel, DoubleClicksNavigate)
{
    Tree tree;
    CSelDirModel m({});
    m.Open(tree.root, {});

    ASSERT_TRUE(m.OpenDirEntry(Row(m, "[" + kLong + "]")));
    EXPECT_EQ(m.GetDir(), tree.Dir(kLong));
    EXPECT_EQ(m.DirEntries(), (std::vector<std::string>{"[..]", "[empty]"}));
    ASSERT_TRUE(m.OpenDirEntry(Row(m, "[empty]")));
    EXPECT_EQ(m.DirEntries(), std::vector<std::string>{"[..]"});  // an empty folder still leads back
    EXPECT_TRUE(m.FileEntries().empty());
    ASSERT_TRUE(m.OpenDirEntry(0));
    ASSERT_TRUE(m.OpenDirEntry(0));
    EXPECT_EQ(m.GetDir(), tree.root);

    // Through the link: the path keeps the link's name, and "[..]" goes
    // back the way it came.
    ASSERT_TRUE(m.OpenDirEntry(Row(m, "[link]")));
    EXPECT_EQ(m.GetDir(), tree.Dir("link"));
    EXPECT_EQ(m.FileEntries(), std::vector<std::string>{"index.idx"});
    ASSERT_TRUE(m.OpenDirEntry(0));
    EXPECT_EQ(m.GetDir(), tree.root);

    ASSERT_TRUE(m.OpenDirEntry(Row(m, "[" + kJapanese + "]")));
    EXPECT_EQ(m.GetDir(), tree.Dir(kJapanese));

    // Up to the root, where no "[..]" is offered.
    for (int guard = 0; m.GetDir() != "/" && guard < 100; ++guard)
        ASSERT_TRUE(m.OpenDirEntry(0));
    EXPECT_EQ(m.GetDir(), "/");
    ASSERT_FALSE(m.DirEntries().empty());
    EXPECT_NE(m.DirEntries().front(), "[..]");
    EXPECT_FALSE(m.OpenDirEntry(m.DirEntries().size()));
    EXPECT_EQ(m.GetDir(), "/");
}

TEST(SelDirModel, UnreadableFolderShowsOnlyTheWayBack)
{
    Tree tree;
    CSelDirModel m({});
    m.Open(tree.root, {});
    ASSERT_TRUE(m.OpenDirEntry(Row(m, "[locked]")));
    EXPECT_EQ(m.GetDir(), tree.Dir("locked"));
    if (tree.LockedIsReadable()) {  // as root permissions do not stop a listing
        EXPECT_TRUE(m.IsListed());
        EXPECT_EQ(m.DirEntries(), (std::vector<std::string>{"[..]", "[inside]"}));
    } else {
        EXPECT_FALSE(m.IsListed());
        EXPECT_EQ(m.DirEntries(), std::vector<std::string>{"[..]"});
        EXPECT_TRUE(m.FileEntries().empty());
    }
    ASSERT_TRUE(m.OpenDirEntry(0));
    EXPECT_EQ(m.GetDir(), tree.root);
}

TEST(SelDirModel, PlacesAndTheirEntries)
{
    Tree tree;
    tree.tmp.Write("other/empty/x", "");
    struct Case {
        const char* what;
        std::string home;
        std::vector<CSelDirPlace> volumes;
        std::vector<std::string> paths;
        std::vector<std::string> entries;
    } cases[] = {
        {"no home", "", {}, {"/"}, {"[-/-]"}},
        {"home is the root", "/", {}, {"/"}, {"[-/-]"}},
        {"home without slash", tree.tmp.Path(), {}, {"/", tree.root}, {"[-/-]", "[-ﾎｰﾑ-]"}},
        {"volumes by name, once each, folders only",
         tree.root,
         {{tree.root + kJapanese, "DICT"},
          {"/", "rootfs"},
          {tree.root + "file.txt", "a file"},
          {tree.root, "the home again"},
          {tree.root + "MiXed/", ""},
          {tree.root + "absent", "gone"},
          {tree.root + "link", "backup"},
          {tree.root + "link/", "twice"},
          {tree.root + kLong, "Archive"}},
         {"/", tree.root, tree.Dir(kLong), tree.Dir("link"), tree.Dir(kJapanese), tree.Dir("MiXed")},
         {"[-/-]", "[-ﾎｰﾑ-]", "[-Archive-]", "[-backup-]", "[-DICT-]", "[-MiXed-]"}},
        {"the same name: by path",
         "",
         {{tree.root + "link", "disk"}, {tree.root + "MiXed", "disk"}, {tree.root + kLong, "Disk"}},
         {"/", tree.Dir(kLong), tree.Dir("MiXed"), tree.Dir("link")},
         {"[-/-]", "[-Disk-]", "[-disk-]", "[-disk-]"}},
        {"no name: the last folder, or the whole path where another place has that name",
         "",
         {{tree.Dir(kLong + "/empty"), ""}, {tree.Dir("other/empty"), ""}, {tree.Dir("MiXed"), ""},
          {tree.Dir(kJapanese), "MiXed"}},
         {"/", tree.Dir(kLong + "/empty"), tree.Dir("MiXed"), tree.Dir("other/empty"), tree.Dir(kJapanese)},
         {"[-/-]", "[-" + tree.Dir(kLong + "/empty") + "-]", "[-" + tree.Dir("MiXed") + "-]",
          "[-" + tree.Dir("other/empty") + "-]", "[-MiXed-]"}},
    };
    for (const Case& c : cases) {
        CSelDirModel m(CSelDirModel::MakePlaces(c.home, c.volumes));
        std::vector<std::string> paths, entries;
        for (std::size_t i = 0; i < m.Places().size(); ++i) {
            paths.push_back(m.Places()[i].path);
            entries.push_back(m.PlaceEntry(i));
        }
        EXPECT_EQ(paths, c.paths) << c.what;
        EXPECT_EQ(entries, c.entries) << c.what;
    }

    // A double-click on a place selects its folder.
    CSelDirModel m(CSelDirModel::MakePlaces(tree.root, {{tree.Dir(kJapanese), "DICT"}}));
    m.Open(tree.Dir("MiXed"), {});
    ASSERT_TRUE(m.OpenPlace(2));
    EXPECT_EQ(m.GetDir(), tree.Dir(kJapanese));
    EXPECT_EQ(m.FileEntries(), std::vector<std::string>{"index.idx"});
    ASSERT_TRUE(m.OpenPlace(0));
    EXPECT_EQ(m.GetDir(), "/");
    ASSERT_TRUE(m.OpenPlace(1));
    EXPECT_EQ(m.GetDir(), tree.root);
    EXPECT_FALSE(m.OpenPlace(3));
    EXPECT_EQ(m.GetDir(), tree.root);
}

}  // namespace
