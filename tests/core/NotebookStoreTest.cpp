/*
 * Tests the notebook store and its two exports. Look-ups go in through Record, which folds them
 * into one row per lower-cased word with a count, first and last times, the first meaning and the
 * latest sentence; Words, Sentences, WordsToMark, SetStatus and DeleteWord read and change that
 * state. Further tests open new, empty, newer, damaged, plain-text, directory and read-only files,
 * then record from two processes at once and kill a recording process mid-run. The Anki and CSV
 * exports are parsed back or compared byte for byte. Count and IntegrityCheck open their own
 * SQLite connection, so they see what the file holds and not the store's view.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "notebook/NotebookExport.h"
#include "notebook/NotebookStore.h"
#include "platform/Cp932.h"

using namespace tabrel;
using tabrel::test::TempDir;

namespace {

// Test sentences are written in UTF-8 but enter the store as code page 932, as texts bring them;
// the store's answers are compared against UTF-8 literals.
std::string Sjis(std::string_view utf8)
{
    return Utf8ToCp932(utf8);
}

// One query's integer answer, through a connection of the test's own.
std::int64_t Count(const std::string& path, const char* sql)
{
    // Opens without SQLITE_OPEN_CREATE, so it never creates a missing file; -1 means the open, the
    // prepare or the first step failed, and no expected count is negative.
    sqlite3* db = nullptr;
    std::int64_t value = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        // Finalize and close accept null handles, so this one cleanup path serves every failure
        // above.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// Any failure before a row arrives leaves "cannot open", so a test expecting "ok" fails on it too.
std::string IntegrityCheck(const std::string& path)
{
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return answer;
}

// Builds a look-up as a pick in a text would produce it, with the written form found inside its
// sentence.
NotebookLookUp TextLookUp(std::string word, std::string written, std::string sentence, std::int64_t time)
{
    NotebookLookUp l;
    l.word = std::move(word);
    l.written = written;
    // The offset is searched before the sentence is moved into the look-up; after the move the
    // local string could no longer be searched.
    l.offset = sentence.find(written);
    l.length = written.size();
    l.sentence = std::move(sentence);
    // The meaning is wrapped as a dictionary line, with ESC around the word and CRLF at the end;
    // the first test expects the store to strip both.
    l.meaning = "\x1b" + l.word + "\x1b " + Sjis("意味") + "\r\n";
    l.textPath = "/books/emma.txt";
    l.textTitle = "emma.txt";
    l.line = 7;
    l.time = time;
    return l;
}

// Five look-ups become three words: "taking", "Takes" and the dictionary pick all count on "take",
// the phrase is its own word, and so is "cafe".
TEST(NotebookStore, LookUpsInWordsAndSentencesOut)
{
    TempDir dir;
    CNotebookStore store;
    ASSERT_FALSE(store.Open(dir.File("nb.sqlite3")));

    struct Case {
        NotebookLookUp in;
    };
    NotebookLookUp fromDictionary;
    fromDictionary.word = "take";
    fromDictionary.written = "take";
    fromDictionary.meaning = "take " + Sjis("取る");
    fromDictionary.time = 500;
    fromDictionary.origin = LookUpOrigin::Dictionary;
    NotebookLookUp phrase = TextLookUp("take off", "took off", "The plane took off at noon.", 300);
    phrase.meaning = Sjis("離陸する");
    // The cases go in out of time order (100, 200, 300, 500, 400), so first and last come from the
    // times and not from insertion order.
    const Case cases[] = {
        {TextLookUp("take", "taking", "She was taking\nher time.", 100)},  // base form, across a line break
        {TextLookUp("Take", "Takes", "Takes two.", 200)},                  // lower-cased: counted on "take"
        {phrase},                                                          // a phrase is a word of its own
        {fromDictionary},                                                  // no sentence, no text
        {TextLookUp("cafe", "cafe", Sjis("「cafe」で会う。"), 400)},        // double-byte sentence
    };
    for (const Case& c : cases)
        ASSERT_FALSE(store.Record(c.in));

    const std::vector<NotebookWord> words = store.Words();
    ASSERT_EQ(words.size(), 3u);
    std::map<std::string, NotebookWord> byWord;
    for (const NotebookWord& w : words)
        byWord[w.word] = w;

    const NotebookWord& take = byWord.at("take");
    // Times 100, 200 and 500 fold into "take": count 3, first 100, last 500.
    EXPECT_EQ(take.count, 3);
    EXPECT_EQ(take.firstTime, 100);
    EXPECT_EQ(take.lastTime, 500);
    EXPECT_EQ(take.meaning, "take 意味");  // the first meaning stays, without ESC or line end
    // The last sentence is the latest one that had a sentence.
    EXPECT_EQ(take.sentence, "Takes two.");
    EXPECT_EQ(take.sentence.substr(take.offset, take.length), "Takes");
    EXPECT_EQ(take.textTitle, "emma.txt");

    const NotebookWord& takeOff = byWord.at("take off");
    EXPECT_EQ(takeOff.count, 1);
    EXPECT_EQ(takeOff.meaning, "離陸する");
    EXPECT_EQ(takeOff.sentence.substr(takeOff.offset, takeOff.length), "took off");

    const NotebookWord& cafe = byWord.at("cafe");
    EXPECT_EQ(cafe.sentence, "「cafe」で会う。");
    // "「" is three bytes in UTF-8 but two in code page 932, so an offset of 3 shows the store
    // moved it into UTF-8.
    EXPECT_EQ(cafe.offset, std::string("「").size());  // offsets count UTF-8 bytes
    EXPECT_EQ(cafe.sentence.substr(cafe.offset, cafe.length), "cafe");

    const std::vector<NotebookSentence> sentences = store.Sentences(take.id);
    ASSERT_EQ(sentences.size(), 3u);
    // Sentences come newest first: 500, then 200, then 100.
    EXPECT_EQ(sentences[0].origin, LookUpOrigin::Dictionary);
    EXPECT_EQ(sentences[0].sentence, "");
    EXPECT_EQ(sentences[0].written, "take");
    EXPECT_EQ(sentences[0].textTitle, "");
    EXPECT_EQ(sentences[1].sentence, "Takes two.");
    EXPECT_EQ(sentences[2].sentence, "She was taking\nher time.");
    EXPECT_EQ(sentences[2].written, "taking");
    EXPECT_EQ(sentences[2].origin, LookUpOrigin::Text);
    EXPECT_EQ(sentences[2].line, 7);

    // Known words are not marked; the rest are, as code page 932.
    ASSERT_TRUE(store.SetStatus(cafe.id, WordStatus::Known));
    const auto marks = store.WordsToMark();
    EXPECT_EQ(marks, (std::unordered_set<std::string>{"take", "take off"}));

    // Deleting a word takes its look-ups with it.
    ASSERT_TRUE(store.DeleteWord(take.id));
    EXPECT_TRUE(store.Sentences(take.id).empty());
    EXPECT_EQ(store.Words().size(), 2u);
    // Five look-ups less the three of "take" leave two rows in the file itself.
    EXPECT_EQ(Count(dir.File("nb.sqlite3"), "SELECT count(*) FROM lookups"), 2);
}

// Covers a path whose directory does not exist yet and a zero-byte file; both must end at the
// current schema.
TEST(NotebookStore, MigratesFromAnEmptyFileAndReopens)
{
    TempDir dir;
    for (const bool emptyFile : {false, true}) {
        const std::string path = dir.File(emptyFile ? "empty.sqlite3" : "sub/absent.sqlite3");
        if (emptyFile)
            dir.Write("empty.sqlite3", "");
        {
            CNotebookStore store;
            ASSERT_FALSE(store.Open(path)) << path;
            EXPECT_EQ(store.SchemaVersion(), CNotebookStore::kSchemaVersion);
            ASSERT_FALSE(store.Record(TextLookUp("word", "word", "A word.", 1)));
        }
        // The store is closed by now, so these checks see the committed file.
        EXPECT_EQ(Count(path, "PRAGMA user_version"), CNotebookStore::kSchemaVersion);
        EXPECT_EQ(Count(path, "SELECT count(*) FROM sqlite_master WHERE name IN ('texts', 'words', 'lookups')"), 3);
        CNotebookStore again;
        ASSERT_FALSE(again.Open(path));
        ASSERT_FALSE(again.Record(TextLookUp("word", "word", "A word.", 2)));
        ASSERT_EQ(again.Words().size(), 1u);
        // A count of 2 shows the reopen kept the first row and did not recreate the tables.
        EXPECT_EQ(again.Words()[0].count, 2);
    }
}

// Files the store must refuse, each left byte for byte as it was.
TEST(NotebookStore, RefusesUnusableFilesWithoutTouchingThem)
{
    TempDir dir;
    const std::string newer = dir.File("newer.sqlite3");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
        // A user_version of 99 must be reported as NotebookNewer, not as damage.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE future(x); PRAGMA user_version=99;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // A sound notebook whose pages are overwritten past the header.
    const std::string damaged = dir.File("damaged.sqlite3");
    {
        CNotebookStore store;
        ASSERT_FALSE(store.Open(damaged));
        // Two hundred look-ups make the file larger than 8192 bytes, as the assertion below needs.
        for (int i = 0; i < 200; ++i)
            ASSERT_FALSE(store.Record(TextLookUp("w" + std::to_string(i), "w", "A w here.", i + 1)));
    }
    // A TRUNCATE checkpoint moves every WAL page into the main file and empties the log, so the
    // bytes read next hold the whole notebook; the first column is 0 when it was not blocked.
    ASSERT_EQ(Count(damaged, "PRAGMA wal_checkpoint(TRUNCATE)"), 0);
    {
        std::string bytes = dir.Read("damaged.sqlite3");
        ASSERT_GT(bytes.size(), 8192u);
        // The first 4096 bytes stay intact, so the file still begins as SQLite, and every seventh
        // byte after them is overwritten: i = 4096 gives 126976, low byte 0; i = 4103 gives
        // 127193, low byte 217.
        for (std::size_t i = 4096; i < bytes.size(); i += 7)
            bytes[i] = static_cast<char>(i * 31);
        dir.Write("damaged.sqlite3", bytes);
    }
    dir.Write("text.sqlite3", "This is not a notebook at all, just some text that is long enough.\n");
    std::filesystem::create_directory(dir.File("folder.sqlite3"));

    struct Case {
        const char* name;
        ErrorCode code;
    };
    const Case cases[] = {
        {"newer.sqlite3", ErrorCode::NotebookNewer},
        {"damaged.sqlite3", ErrorCode::NotebookUnavailable},
        {"text.sqlite3", ErrorCode::NotebookUnavailable},
        {"folder.sqlite3", ErrorCode::NotebookUnavailable},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        // A directory cannot be read, so its "before" is empty and the byte comparison below is
        // skipped for it.
        const std::string before = std::filesystem::is_directory(path) ? "" : dir.Read(c.name);
        CNotebookStore store;
        const Error error = store.Open(path);
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_EQ(error.detail, path);
        EXPECT_FALSE(store.IsOpen());
        // Record returns an error (truthy) when nothing is open.
        EXPECT_TRUE(store.Record(TextLookUp("x", "x", "x.", 1))) << c.name << ": a closed store records nothing";
        if (!before.empty()) {
            EXPECT_EQ(dir.Read(c.name), before) << c.name;
        }
        // A refused open must not leave a WAL file behind.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.sqlite3")));
}

TEST(NotebookStore, RefusesAReadOnlyFile)
{
    TempDir dir;
    const std::string path = dir.File("ro.sqlite3");
    {
        CNotebookStore store;
        ASSERT_FALSE(store.Open(path));
        ASSERT_FALSE(store.Record(TextLookUp("word", "word", "A word.", 1)));
    }
    // Checkpointing and removing the -wal and -shm files leaves the data in the main file alone,
    // so the byte comparison covers everything.
    ASSERT_EQ(Count(path, "PRAGMA wal_checkpoint(TRUNCATE)"), 0);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    const std::string before = dir.Read("ro.sqlite3");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // With the directory 0755, a user other than the owner cannot create a -wal or -shm file
    // beside the notebook either.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    // Root passes every permission check, so it tries as "nobody".
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        CNotebookStore store;
        // _exit ends the child without running its copy of the test framework's exit handlers.
        const Error error = store.Open(path);
        ::_exit(error.code == ErrorCode::NotebookUnavailable && !store.IsOpen() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "cannot become an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.Read("ro.sqlite3"), before);
}

// Records `n` look-ups in a child process and returns its pid.
pid_t RecordInChild(const std::string& path, const std::string& prefix, int n)
{
    // The parent gets the pid, or -1 if fork failed, which callers catch with ASSERT_GT.
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    CNotebookStore store;
    // Exit codes: 2 if the open failed, 1 if a record failed, 0 when all were recorded.
    if (store.Open(path))
        ::_exit(2);
    for (int i = 0; i < n; ++i) {
        // i % 10 cycles over ten words per prefix, so repeated look-ups must update existing
        // words.
        if (store.Record(TextLookUp(prefix + std::to_string(i % 10), "w", "A w here.", i + 1)))
            ::_exit(1);
    }
    ::_exit(0);
}

TEST(NotebookStore, TwoProcessesRecordingAtOnceLoseNothing)
{
    TempDir dir;
    const std::string path = dir.File("shared.sqlite3");
    // Neither child waits for the other, so the file may even be created by both at once.
    const pid_t a = RecordInChild(path, "alpha", 100);
    const pid_t b = RecordInChild(path, "beta", 100);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    for (const pid_t child : {a, b}) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(Count(path, "SELECT count(*) FROM lookups"), 200);
    // Ten words per prefix give 20 words; a summed count of 200 means each of the 200 look-ups
    // counted its word exactly once.
    EXPECT_EQ(Count(path, "SELECT count(*) FROM words"), 20);
    EXPECT_EQ(Count(path, "SELECT sum(count) FROM words"), 200);
}

TEST(NotebookStore, KillDuringRecordingKeepsTheFileSound)
{
    TempDir dir;
    const std::string path = dir.File("killed.sqlite3");
    {
        CNotebookStore created;
        // The file is created here first, so the killed children never race to create it.
        ASSERT_FALSE(created.Open(path));
    }
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random(24);
    std::int64_t previous = 0;
    for (int round = 0; round < 20; ++round) {
        // A million look-ups means the child is still recording when it is killed.
        const pid_t child = RecordInChild(path, "r" + std::to_string(round) + "-", 1000000);
        ASSERT_GT(child, 0);
        if (round == 0) {
            // The first child is killed once it has recorded, however slowly
            // it starts (a loaded machine, a sanitizer build); the others at
            // random moments.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Before the first commit Count returns 0, or -1 if the read fails, so the loop waits
            // up to 20 seconds for a row.
            while (Count(path, "SELECT count(*) FROM lookups") <= 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Kills come between 2 and 32 milliseconds after the wait.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(IntegrityCheck(path), "ok") << "round " << round;
        // Every look-up that was committed stays, and each counted its word once.
        const std::int64_t rows = Count(path, "SELECT count(*) FROM lookups");
        EXPECT_GE(rows, previous) << "round " << round;
        // A sum equal to the row count means each look-up row and its word's count were committed
        // together or not at all.
        EXPECT_EQ(Count(path, "SELECT sum(count) FROM words"), rows) << "round " << round;
        previous = rows;
    }
    EXPECT_GT(previous, 0) << "no child lived long enough to record";
    CNotebookStore store;
    // After twenty kills the file must still open.
    EXPECT_FALSE(store.Open(path));
}

// A small reader of Anki's text import: header lines, then tab-separated
// quoted fields.
struct AnkiFile {
    // Each "#key:value" header line is split at its first colon.
    std::map<std::string, std::string> headers;
    // Rows hold fields with quotes undone; a field may contain tabs and newlines.
    std::vector<std::vector<std::string>> rows;
};

// For example, "\"a\"\"b\"\t\"c\"\n" reads as one row {a"b, c}.
AnkiFile ParseAnki(const std::string& text)
{
    AnkiFile file;
    std::size_t at = 0;
    // Header lines come only before the first field; a '#' later is read as data.
    while (at < text.size() && text[at] == '#') {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at + 1, end - at - 1);
        const std::size_t colon = line.find(':');
        file.headers[line.substr(0, colon)] = line.substr(colon + 1);
        at = end + 1;
    }
    std::vector<std::string> row;
    while (at < text.size()) {
        EXPECT_EQ(text[at], '"') << "unquoted field at " << at;
        std::string field;
        for (++at; at < text.size(); ++at) {
            if (text[at] == '"') {
                // A doubled quote inside a field is one literal quote; a single quote ends the
                // field.
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    field += '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            field += text[at];
        }
        row.push_back(field);
        // A newline or the end of text after a closing quote ends the row; any other byte there
        // must be the tab between fields.
        if (at >= text.size() || text[at] == '\n') {
            file.rows.push_back(std::move(row));
            row.clear();
        } else {
            EXPECT_EQ(text[at], '\t');
        }
        ++at;
    }
    return file;
}

TEST(NotebookExport, AnkiFileReadsBack)
{
    // Fields in order: id, word, meaning, status, count, first and last time, sentence, offset,
    // length, text title; offset 8 and length 6 pick "taking".
    NotebookWord take{1, "take", "取る\t\"持って\"いく", WordStatus::New, 3, 10, 20,
                      "She was taking\nher time.", 8, 6, "emma.txt"};
    NotebookWord amp{2, "r&d", "研究 <開発>", WordStatus::Learning, 1, 10, 10, "R&D costs.", 0, 3, "a<b>.txt"};
    NotebookWord bare{3, "plain", "平易な", WordStatus::Known, 1, 10, 10, "", 0, 0, ""};
    // A pronunciation per word; "<" in one shows it escaped like the rest.
    const auto ipa = [](const std::string& word) { return word == "plain" ? std::string() : "/" + word + "<ˈ/"; };
    const std::string text = ExportAnki({take, amp, bare}, ipa);
    const AnkiFile file = ParseAnki(text);

    EXPECT_EQ(file.headers.at("separator"), "tab");
    EXPECT_EQ(file.headers.at("html"), "true");
    EXPECT_EQ(file.headers.at("guid column"), "1");
    EXPECT_EQ(file.headers.at("tags column"), "5");
    ASSERT_EQ(file.rows.size(), 3u);
    struct Case {
        std::string guid, front, back, ipa;
    };
    const Case cases[] = {
        {AnkiGuid("take"), "take",
         "取る\t\"持って\"いく<br><br>She was <b>taking</b><br>her time.<br><i>emma.txt</i>", "/take&lt;ˈ/"},
        {AnkiGuid("r&d"), "r&amp;d", "研究 &lt;開発&gt;<br><br><b>R&amp;D</b> costs.<br><i>a&lt;b&gt;.txt</i>",
         "/r&amp;d&lt;ˈ/"},
        {AnkiGuid("plain"), "plain", "平易な", ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(file.rows[i].size(), 5u) << i;
        EXPECT_EQ(file.rows[i][0], cases[i].guid);
        EXPECT_EQ(file.rows[i][1], cases[i].front);
        EXPECT_EQ(file.rows[i][2], cases[i].back);
        EXPECT_EQ(file.rows[i][3], cases[i].ipa);
        EXPECT_EQ(file.rows[i][4].substr(0, 6), "tabrel");
    }
    // Ids differ between words and stay the same when exported again, in
    // another order, with other meanings.
    EXPECT_NE(AnkiGuid("take"), AnkiGuid("r&d"));
    take.meaning = "changed";
    // The guid depends on the word alone: a new order, a changed meaning and no pronunciation
    // function still give the same ids.
    const AnkiFile again = ParseAnki(ExportAnki({bare, take}));
    ASSERT_EQ(again.rows.size(), 2u);
    EXPECT_EQ(again.rows[0][0], file.rows[2][0]);
    EXPECT_EQ(again.rows[1][0], file.rows[0][0]);
}

TEST(NotebookExport, CsvQuotesEveryField)
{
    // First time 0 exports as an empty field; last time 86400 seconds, one day after the epoch, as
    // 1970-01-02.
    const NotebookWord w{1, "say", "言う, \"述べる\"", WordStatus::Known, 2, 0, 86400, "He said,\nno.", 3, 4, "t.txt"};
    // The export starts with a UTF-8 byte order mark; every field is quoted, quotes are doubled,
    // rows end in CRLF, the sentence keeps its bare newline, and offset and length are not
    // exported.
    EXPECT_EQ(ExportCsv({w}),
              "\xEF\xBB\xBF\"word\",\"meaning\",\"status\",\"count\",\"sentence\",\"text\",\"first\",\"last\"\r\n"
              "\"say\",\"言う, \"\"述べる\"\"\",\"known\",\"2\",\"He said,\nno.\",\"t.txt\",\"\",\"1970-01-02\"\r\n");
}

}  // namespace
