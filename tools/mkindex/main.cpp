// tabrel-mkindex: builds the reader's index directory from dictionary text files.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "index/IndexBuilder.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Version.h"
#include "text/Cp932Text.h"

using namespace tabrel;

namespace {

// Exit statuses as the usage text documents them: 1 for input that cannot be read or written or is
// too large, 2 for a usage error, 3 when --no-wait met another build.
constexpr int kExitOk = 0;
constexpr int kExitInput = 1;
constexpr int kExitUsage = 2;
constexpr int kExitBusy = 3;
// Only this many skipped-headword warnings are printed. The counter keeps running past it, so the
// "further warnings" line appears exactly once, when the count reaches 20.
constexpr std::uint64_t kMaxShownWarnings = 20;

// The tool's own words for a build's failure, naming the file or detail.
std::string Describe(const Error& error)
{
    // d is the detail the build attached to the error, usually a path. TooManyFiles puts it first
    // as a count, and BuildStopped places it after "stopped before".
    const std::string& d = error.detail;
    switch (error.code) {
    case ErrorCode::NoDictionaries:
        return "no dictionary files given";
    case ErrorCode::TooManyFiles:
        return d + " dictionary files; at most " + std::to_string(kMaxDictionaryFiles) + " can be indexed";
    case ErrorCode::NotFound:
        return d + ": no such file or directory";
    case ErrorCode::PermissionDenied:
        return d + ": permission denied";
    case ErrorCode::NoSpace:
        return d + ": no space left on the device";
    case ErrorCode::ReadOnlyFileSystem:
        return d + ": read-only file system";
    case ErrorCode::NotRegularFile:
        return d + ": not a regular file";
    case ErrorCode::FileTooLarge:
        return d + ": file of 2 GiB or more (index offsets are signed 32-bit); split it";
    case ErrorCode::PathTooLong:
        return d + ": path longer than " + std::to_string(kMaxDictionaryPathBytes) +
               " bytes, which the reader cannot use";
    case ErrorCode::PathUnusable:
        return d + ": path ends in a blank or holds a line break, which kplindex.ini cannot keep";
    case ErrorCode::FolderCreate:
        return d + ": cannot create the folder";
    case ErrorCode::BuildStopped:
        return "stopped before " + d;
    case ErrorCode::BuildBusy:
        return d + ": another build of this index directory is running";
    case ErrorCode::SizeLimit:
        return d + ": cannot write the file: File too large (the process's file size limit)";
    case ErrorCode::FileOpen:
        return d + ": cannot open the file";
    case ErrorCode::FileRead:
    case ErrorCode::FileSeek:
        return d + ": cannot read the file";
    case ErrorCode::FileSave:
        return d + ": cannot write the file";
    // These codes get no wording of their own, so the message is the bare detail. Listing every
    // code instead of using a default keeps the switch exhaustive, so a newly added ErrorCode must
    // be placed somewhere.
    case ErrorCode::None:
    case ErrorCode::IndexRead:
    case ErrorCode::IndexTruncated:
    case ErrorCode::IndexVersion:
    case ErrorCode::TextTooLarge:
    case ErrorCode::NotebookUnavailable:
    case ErrorCode::NotebookNewer:
    case ErrorCode::NotebookWrite:
    case ErrorCode::BookEncrypted:
    case ErrorCode::BookDamaged:
    case ErrorCode::BookNoPackage:
    case ErrorCode::BookTooLarge:
        break;
    }
    return d;
}

// Printed by --help. It states the rules that the argument loop in main enforces: the first
// operand is DIR, and layout options apply only to the FILEs after them.
const char kUsage[] =
    "Usage: tabrel-mkindex [OPTION]... DIR [OPTION]... FILE [[OPTION]... FILE]...\n"
    "\n"
    "Builds the dictionary index that the reader looks words up in: the index\n"
    "files $$TMP$$.a to $$TMP$$.z, $$TMP$$._ (words beginning with a digit) and\n"
    "$$TMP$$.# (any other first character), and kplindex.ini, which gives each\n"
    "FILE its number (0, 1, ... in the order given) by its absolute path.\n"
    "\n"
    "  DIR    the index directory; created when missing. The new index files go\n"
    "         into a folder of their own in DIR (.tabrel-gen-...), and replacing\n"
    "         kplindex.ini, which names it, switches readers in one step, so a\n"
    "         build that stops part-way leaves the old index answering. Copies\n"
    "         in DIR itself follow; what earlier builds left is then removed.\n"
    "         Index files of 1 MiB or more (TABREL_KEY_CACHE_MIN bytes when set)\n"
    "         get a table of their headwords beside them ($$TMP$$.a.keys ...),\n"
    "         which makes look-ups in them cost the same however large.\n"
    "  FILE   dictionary text files in code page 932, one entry per line, lines\n"
    "         ending in LF or CR LF; each below 2 GiB, its absolute path at most\n"
    "         259 bytes; at most 32767 files.\n"
    "\n"
    "Each line is found under its headword and under the other words it holds.\n"
    "By default the headword of a line is the text between an ESC (0x1B) at the\n"
    "start of the line and the next ESC. Words are lower-cased; a word beginning\n"
    "with a double-byte character is not indexed. A headword of one word is\n"
    "found under that word, a headword of several words under each of them\n"
    "(which also serves phrase look-ups). The other words of the line (those\n"
    "holding an ASCII letter and no double-byte character) are indexed but\n"
    "hidden from look-ups unless --body-type says otherwise. Headwords of 255\n"
    "bytes or more cannot be stored; they are skipped with a warning.\n"
    "\n"
    "--separator, --body-type and --stop-words apply to the FILEs given after\n"
    "them and hold until the same option comes again, so files of different\n"
    "layouts can share one index:\n"
    "  tabrel-mkindex DIR plain.txt --body-type 3 --stop-words stop.txt glosses.txt\n"
    "\n"
    "  --separator TEXT   the headword is the text before the first occurrence of\n"
    "                     TEXT in the line (for example \" : \"), compared byte for\n"
    "                     byte; a line without TEXT has no headword. An empty\n"
    "                     TEXT (--separator=) returns to the ESC layout.\n"
    "  --body-type N      posting type of the other words, 0 to 255 (default 2:\n"
    "                     hidden; 3 shows those lines in look-ups as well).\n"
    "  --stop-words FILE  words, one a line (code page 932), whose lines stay\n"
    "                     hidden when found through the other words, whatever\n"
    "                     --body-type says. Several given together add up; given\n"
    "                     again after a FILE, the new list replaces the old one\n"
    "                     (an empty FILE such as /dev/null ends the list).\n"
    "  --gloss-order      for the FILEs after it: a word's postings in a gloss\n"
    "                     dictionary (\"/\"-separated glosses, tags in brackets)\n"
    "                     put the lines whose gloss is exactly the word first,\n"
    "                     then lines marked common \"(P)\", and lines marked\n"
    "                     (vulg), (sl), (X), (arch), (rare) or (obsc) last.\n"
    "  --memory MB        how much memory the words and line positions gathered\n"
    "                     may take, in MiB (default 512); past it they are\n"
    "                     written, sorted, to temporary files in the new index\n"
    "                     folder and merged at the end, so a dictionary of any\n"
    "                     vocabulary builds in about twice MB at most. The index\n"
    "                     is the same whatever MB is; the files go when the\n"
    "                     build ends.\n"
    "  --quiet            no progress and no summary; warnings and errors only.\n"
    "  --no-wait          when another build of DIR is running, exit with a\n"
    "                     message (status 3) instead of waiting for it to end.\n"
    "  --                 ends the options.\n"
    "  --help             shows this text.\n"
    "  --version          shows the version.\n"
    "\n"
    "Nothing in DIR changes unless the whole build succeeds. Builds into one DIR\n"
    "run one at a time: each holds a lock on DIR/.kplindex.lock while it writes.\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written or is\n"
    "too large, 2 for a usage error, 3 when --no-wait found another build.\n";

// Prints the complaint and a pointer to --help on stderr and returns status 2, so main can return
// its result directly.
int UsageError(const std::string& what)
{
    std::cerr << "tabrel-mkindex: " << what << "\nTry 'tabrel-mkindex --help'.\n";
    return kExitUsage;
}

// Accepts only a whole decimal number from 0 to 255. from_chars stops at the first non-digit, so
// "3x" leaves end short of the text's end and is refused. "", "-1", "+3" (unsigned parsing takes
// no sign) and "256" fail too. type is written only on success.
bool ParseType(std::string_view text, std::uint8_t& type)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 255)
        return false;
    type = static_cast<std::uint8_t>(value);
    return true;
}

// Adds each line of the file to the stop word set, trimmed of IsPickSpace bytes at both ends and
// lower-cased with LowerCp932. Blank lines add nothing. It returns false only when the file cannot
// be read. Entries already in the set stay, so clearing the set is up to the caller.
bool ReadStopWords(const std::string& path, IndexBuildOptions& options)
{
    const std::optional<std::string> content = ReadWholeFile(path);  // a FIFO or folder is refused, not waited on
    if (!content)
        return false;
    std::string_view rest = *content;
    while (!rest.empty()) {
        // On a last line without '\n', nl is npos: substr takes the rest, remove_prefix empties
        // the view, and the loop ends. For example, "a\n\nb" yields "a", then an empty word that
        // is skipped, then "b".
        const std::size_t nl = rest.find('\n');
        std::string_view word = rest.substr(0, nl);
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        while (!word.empty() && IsPickSpace(static_cast<unsigned char>(word.back())))
            word.remove_suffix(1);
        while (!word.empty() && IsPickSpace(static_cast<unsigned char>(word.front())))
            word.remove_prefix(1);
        if (!word.empty())
            options.stopWords.insert(LowerCp932(word));
    }
    return true;
}

// Formats a byte count in MiB with one decimal; 1572864 bytes gives "1.5 MB". Even the largest
// 64-bit count needs fewer than 32 characters.
std::string Megabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();  // a write past the file-size limit fails and is reported
    // The options in force for the next FILE; each FILE keeps a copy.
    IndexBuildOptions options;
    bool stopWordsSinceFile = false;  // a --stop-words since the last FILE: more add up
    std::string layoutOptionAfterFile;  // a layout option not yet followed by a FILE
    bool quiet = false;
    bool noWait = false;
    // Held in bytes; --memory replaces it with its MiB value shifted left by 20.
    std::size_t memoryBudget = kDefaultIndexBuildMemory;
    // The first operand becomes DIR; every later operand becomes a dictionary source.
    std::optional<std::string> dir;
    std::vector<DictionarySource> sources;
    bool optionsEnded = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An argument counts as an operand when options have ended, when it is shorter than two
        // characters, or when it does not start with '-'. So a lone "-" is taken as a path.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (!dir) {
                dir = arg;
            } else {
                // The source stores the options as they stand now, so later options leave files
                // already listed alone. Resetting both flags records that the pending options now
                // apply to a file.
                sources.push_back({std::string(arg), options});
                stopWordsSinceFile = false;
                layoutOptionAfterFile.clear();
            }
            continue;
        }
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        // Only arguments beginning with "--" are split at '='. "--separator=" yields an empty
        // value with hasValue set, which returns to the ESC layout. "-q=x" is not split and ends
        // as an unknown option.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const bool takesValue =
            name == "--separator" || name == "--body-type" || name == "--stop-words" || name == "--memory";
        // Without '=', the next argument is taken verbatim as the value even when it starts with
        // '-', so "--separator -" sets the separator to "-". A value option as the very last
        // argument is a usage error.
        if (takesValue && !hasValue) {
            if (i + 1 >= argc)
                return UsageError(std::string(name) + " needs a value");
            value = argv[++i];
        } else if (!takesValue && hasValue) {
            return UsageError(std::string(name) + " takes no value");
        }
        // Notes a value-taking layout option given after at least one FILE. The next FILE clears
        // the note; if no FILE follows, the check after the loop refuses the run. --memory applies
        // to the whole build, so it is left out.
        if (takesValue && !sources.empty() && name != "--memory")
            layoutOptionAfterFile = name;

        // "--" reaches this point because it is two characters long and starts with '-'. After it,
        // every argument is an operand, even one starting with '-'.
        if (name == "--") {
            optionsEnded = true;
        } else if (name == "--help" || name == "-h") {
            std::cout << kUsage;
            return kExitOk;
        } else if (name == "--version") {
            std::cout << "tabrel-mkindex " << kVersion << '\n';
            return kExitOk;
        } else if (name == "--quiet" || name == "-q") {
            quiet = true;
        } else if (name == "--no-wait") {
            noWait = true;
        } else if (name == "--memory") {
            std::size_t mb = 0;
            // The whole value must be digits. Zero, and anything above 2^30 MiB, is refused before
            // the shift below.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mb);
            if (ec != std::errc() || end != value.data() + value.size() || mb == 0 || mb > (std::size_t{1} << 30))
                return UsageError("--memory needs a number of MiB from 1, not '" + std::string(value) + "'");
            // MiB to bytes; the default 512 would become 512 << 20 = 536870912.
            memoryBudget = mb << 20;
        } else if (name == "--separator") {
            options.separator = value;
        } else if (name == "--body-type") {
            if (!ParseType(value, options.bodyType))
                return UsageError("--body-type needs a number from 0 to 255, not '" + std::string(value) + "'");
        } else if (name == "--gloss-order") {
            options.glossOrder = true;
        } else if (name == "--stop-words") {
            // The first --stop-words after a FILE, or at the start, drops the inherited list;
            // further ones before the next FILE add to it. With "--stop-words a --stop-words b f1
            // --stop-words c f2", f1 uses a and b together, and f2 uses c alone.
            if (!stopWordsSinceFile)
                options.stopWords.clear();
            stopWordsSinceFile = true;
            if (!ReadStopWords(std::string(value), options)) {
                std::cerr << "tabrel-mkindex: " << value << ": cannot read the stop word file\n";
                return kExitInput;
            }
        } else {
            return UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    // These checks run only after the whole command line is read, so an unknown option anywhere is
    // reported before a missing DIR or FILE.
    if (!dir)
        return UsageError("no index directory DIR given");
    if (sources.empty())
        return UsageError("no dictionary FILE given");
    if (!layoutOptionAfterFile.empty())
        return UsageError(layoutOptionAfterFile + " after the last FILE applies to no file; give it before the "
                                                  "FILEs it is for");
    // Checked here too, so too many files is a usage error (status 2) found before the build
    // starts. Describe's TooManyFiles case words the same limit if the build reports it.
    if (sources.size() > kMaxDictionaryFiles)
        return UsageError(std::to_string(sources.size()) + " dictionary files given; at most " +
                          std::to_string(kMaxDictionaryFiles) + " can be indexed");

    // Progress lines, and the "\r\x1b[K" that erases them, are used only when stderr is a terminal
    // and --quiet is off. Otherwise report.progress stays unset and warnings print as plain lines.
    const bool terminal = !quiet && ::isatty(STDERR_FILENO);
    IndexBuildReport report;
    std::uint64_t warnings = 0;
    // Every skipped headword is counted, shown or not. On a terminal the warning first erases the
    // current progress line so the two do not share a line.
    report.skippedHeadword = [&](const std::string& path, std::uint32_t line, std::string_view headword) {
        if (++warnings > kMaxShownWarnings)
            return;
        if (terminal)
            std::cerr << "\r\x1b[K";
        std::cerr << "tabrel-mkindex: warning: " << path << ":" << line << ": headword of " << headword.size()
                  << " bytes skipped (at most " << kMaxHeadwordBytes << " fit in an index file)\n";
        if (warnings == kMaxShownWarnings)
            std::cerr << "tabrel-mkindex: further warnings are not shown\n";
    };
    if (terminal) {
        // fileIndex indexes sources in the order given. Each call redraws the same line; done ==
        // total ends it with a newline so the next file's progress starts on a fresh line.
        report.progress = [&](std::size_t fileIndex, std::uint64_t done, std::uint64_t total) {
            std::cerr << "\r\x1b[K" << sources[fileIndex].path << ": " << Megabytes(done) << " of "
                      << Megabytes(total) << std::flush;
            if (done == total)
                std::cerr << '\n';
        };
    }

    // The build calls this when DIR's lock is held. Returning true asks it to wait for the other
    // build. Returning false (with --no-wait) makes it give up, which shows up below as the Busy
    // status and exit status 3.
    report.otherBuildRunning = [&] {
        if (noWait)
            return false;
        if (!quiet)
            std::cerr << "tabrel-mkindex: " << *dir << ": waiting for another build of it to end\n";
        return true;
    };
    // The order of sources fixes each file's number in kplindex.ini, and memoryBudget bounds what
    // is gathered before sorted runs are spilled.
    const IndexBuildResult result = BuildIndexDirectory(*dir, sources, report, memoryBudget);
    if (result.status == IndexBuildStatus::Busy) {
        std::cerr << "tabrel-mkindex: " << Describe(result.error) << "; nothing was written (run again without --no-wait to wait)\n";
        return kExitBusy;
    }
    // Every failure other than Busy exits with status 1. Only BadInput adds the note that nothing
    // was written.
    if (result.status != IndexBuildStatus::Ok) {
        std::cerr << "tabrel-mkindex: " << Describe(result.error) << "\n";
        if (result.status == IndexBuildStatus::BadInput)
            std::cerr << "tabrel-mkindex: nothing was written\n";
        return kExitInput;
    }
    // The summary goes to stderr like the progress, so stdout stays empty. The skipped count and
    // the runs note appear only when they are nonzero.
    if (!quiet) {
        const IndexBuildStats& s = result.stats;
        std::cerr << "tabrel-mkindex: " << s.files << (s.files == 1 ? " file, " : " files, ") << s.lines
                  << " lines, " << s.headwords << " headwords";
        if (s.skippedHeadwords)
            std::cerr << " (" << s.skippedHeadwords << " skipped)";
        std::cerr << ", " << s.words << " index words, " << s.postings << " postings; " << s.bytesWritten
                  << " bytes written to " << *dir;
        if (s.runs)
            std::cerr << " (merged from " << s.runs << " sorted runs past the memory budget)";
        std::cerr << "\n";
    }
    return kExitOk;
}
