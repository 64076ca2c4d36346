// tabrel-lookup: the look-up of the reader, from a shell.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "books/ReaderText.h"
#include "document/LookUpEngine.h"
#include "document/LookUpTrigger.h"
#include "document/PickLogic.h"
#include "document/PickPlanner.h"
#include "document/TabrelDoc.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/Cp932Table.h"
#include "platform/Profile.h"
#include "platform/Speech.h"
#include "platform/UiServices.h"
#include "platform/Version.h"
#include "res/ErrorText.h"
#include "settings/ProfileKeys.h"
#include "tools/StartPages.h"
#include "tools/lookup/HandOver.h"

using namespace tabrel;

namespace {

// kExitFound is also the status of --help, of --version, of --ipa that printed phonemes, and of
// --show-text that read its whole file.
constexpr int kExitFound = 0;
constexpr int kExitNone = 1;
constexpr int kExitError = 2;

// Whole strings to a stream through stdio: the C++ streams would set up
// their locales at every start of this often-run tool.
void Write(std::FILE* to, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), to);
}

void ErrorLine(std::string_view text)
{
    // The newline is joined to the text first, so each message reaches standard error in a single
    // fwrite.
    Write(stderr, std::string(text) + '\n');
}

const char kUsage[] =
    "Usage: tabrel-lookup [--index-dir DIR] [--manual] [--exact] [--raw] [--] TEXT\n"
    "       tabrel-lookup --ipa [--voice VOICE] [--] WORD\n"
    "       tabrel-lookup [--index-dir DIR] [--exact] [--raw] --text FILE --line N --column C\n"
    "       tabrel-lookup --show-text FILE\n"
    "\n"
    "Looks TEXT up in the dictionary index as a double-click in the reader does,\n"
    "and prints the dictionary lines found.\n"
    "\n"
    "  TEXT             one argument, in the locale's encoding (UTF-8); it is\n"
    "                   converted to code page 932, and text that code page 932\n"
    "                   cannot hold is refused.\n"
    "  --index-dir DIR  the index directory (holding kplindex.ini and the\n"
    "                   $$TMP$$.* index files); a missing trailing '/' is added.\n"
    "                   Default: key \"Dir\" of section \"Index\" of the profile\n"
    "                   $XDG_CONFIG_HOME/tabrel/TABREL.INI, used as stored.\n"
    "  --manual         treat TEXT as typed into the manual word dialog: text\n"
    "                   that begins with white space or holds double-byte\n"
    "                   characters is refused; several words are looked up as a\n"
    "                   phrase (lines holding the phrase as whole words), one\n"
    "                   word as the whole lower-cased text. Without --manual,\n"
    "                   TEXT is looked up as a word picked on its own, as a\n"
    "                   double-click in the dictionary pane does: lower-cased,\n"
    "                   in the index file of its first character.\n"
    "  --exact          the lines of TEXT alone. Without it, as in the reader\n"
    "                   (unless key \"BaseForms\" of section \"Option\" of the\n"
    "                   profile is 0), a headword shows its own entries first,\n"
    "                   an inflected word the entries of its base forms\n"
    "                   (\"taking\": \"take\"), a contraction its reading\n"
    "                   (\"won't\": \"will not\"), and a phrase that finds\n"
    "                   nothing is tried with its first word in a base form\n"
    "                   (\"took off\": \"take off\").\n"
    "  --raw            print the result lines exactly as held: code page 932\n"
    "                   bytes, highlight ESC bytes kept, each line ending in CR LF.\n"
    "                   Without it, lines are printed in UTF-8 ending in LF, ESC\n"
    "                   bytes removed, highlighted stretches in reverse video when\n"
    "                   standard output is a terminal.\n"
    "  --ipa            print the pronunciation of WORD (UTF-8, a word or a\n"
    "                   phrase) in the International Phonetic Alphabet, UTF-8,\n"
    "                   as the reader's status bar shows it, and look nothing up.\n"
    "                   Exit status 1 when there is nothing to pronounce, 2 when\n"
    "                   the speech engine cannot start.\n"
    "  --voice VOICE    en-us or en-gb for --ipa. Default: key \"Voice\" of\n"
    "                   section \"Option\" of the profile, else en-us.\n"
    "  --text FILE --line N --column C\n"
    "                   instead of TEXT: opens FILE as the reader does (a UTF-8\n"
    "                   or Windows-1252 text is converted) and prints what a left\n"
    "                   double-click in auto mode on byte C (from 0, in the line\n"
    "                   as the reader holds it, in code page 932) of line N (from\n"
    "                   1) shows: the phrases of its sentence that the dictionary\n"
    "                   has (\"took off → take off（句）\"), then the word, with the\n"
    "                   header lines; the words marked go to standard error.\n"
    "  --               ends the options, so TEXT may begin with '-'.\n"
    "  --show-text FILE print the lines the reader shows for FILE (a text in any\n"
    "                   encoding it reads, an EPUB book, an HTML file) in UTF-8,\n"
    "                   after a first line \"# \" and the title: the book's own\n"
    "                   title, or the file's name. Exit status 2 when FILE cannot\n"
    "                   be opened or the book is refused (the reason on standard\n"
    "                   error).\n"
    "  --help           shows this text.\n"
    "  --version        shows the version.\n"
    "\n"
    "Messages the reader would show in a message box go to standard error.\n"
    "Exit status: 0 when at least one line was found, 1 when none, 2 for a usage\n"
    "error, refused TEXT, a look-up abandoned on an unreadable file, or lines\n"
    "that could not be written to standard output.\n";

// Message boxes become lines on standard error; there is nothing to choose.
class TerminalUi : public CNullUiServices {
public:
    // Only message boxes are overridden; every other UI service keeps the behaviour of
    // CNullUiServices.
    void MessageBox(std::string_view text) override { ErrorLine(text); }
};

// --show-text: the title and the lines of `path` as the reader shows them.
int ShowText(const std::string& path)
{
    // There are three outcomes. A file that cannot be opened prints nothing. An error with no
    // lines prints only the error. An error after some lines prints those lines, then the error,
    // and still returns status 2.
    ReaderText text = ReadForReader(path);
    if (!text.opened) {
        ErrorLine("tabrel-lookup: " + res::ErrorText({ErrorCode::FileOpen, path}));
        return kExitError;
    }
    if (text.error && text.lines.empty()) {
        ErrorLine("tabrel-lookup: " + res::ErrorText(text.error));
        return kExitError;
    }
    // A book without its own title takes the file's name, e.g. "books/tale.epub" gives the heading
    // "# tale.epub".
    const std::string title =
        text.title.empty() ? std::filesystem::path(path).filename().string() : text.title;
    std::string out = "# " + title + "\n";
    const CCp932ToUtf8Table table;
    for (const std::string& line : text.lines) {
        table.Append(line, out);
        out += '\n';
    }
    // All the lines go out in one write and are flushed before any error message, so on a shared
    // terminal the lines come before the reason.
    Write(stdout, out);
    std::fflush(stdout);
    if (text.error) {
        ErrorLine("tabrel-lookup: " + res::ErrorText(text.error));  // the lines so far were shown
        return kExitError;
    }
    return kExitFound;
}

int UsageError(const std::string& what)
{
    Write(stderr, "tabrel-lookup: " + what + "\nTry 'tabrel-lookup --help'.\n");
    return kExitError;
}

// A result line for a reader, appended to `out`: UTF-8, LF, highlight
// markers turned into reverse video on a terminal or dropped elsewhere.
void ForTerminal(std::string_view line, bool terminal, const CCp932ToUtf8Table& table, std::string& out)
{
    // The CR LF ending is removed here; LF is added back at the end.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
        line.remove_suffix(2);
    bool highlighted = false;
    std::size_t start = 0;
    // The loop runs to i == size so that the stretch after the last ESC is appended too. Each ESC
    // ends a stretch and toggles the highlight. For example, "a", ESC, "big", ESC, " c" becomes
    // "a", reverse video on, "big", reverse video off, " c" on a terminal, and "abig c" elsewhere.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != '\x1b')
            continue;
        table.Append(line.substr(start, i - start), out);
        if (i < line.size()) {
            highlighted = !highlighted;
            if (terminal)
                out += highlighted ? "\x1b[7m" : "\x1b[27m";
        }
        start = i + 1;
    }
    // An odd number of ESC bytes would leave reverse video on for the next line and the shell
    // prompt, so it is turned off here.
    if (terminal && highlighted)
        out += "\x1b[27m";
    out += '\n';
}

// ASCII stands as it is in code page 932: no converter is needed for it.
bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

int main(int argc, char** argv)
{
    // Called before anything else, so the pages it maps in are ready before argument parsing and
    // the look-up touch them.
    MapInStartPages();
    IgnoreFileSizeSignal();  // a write past the file-size limit fails and is reported
    std::optional<std::string> indexDir;
    bool manual = false;
    bool raw = false;
    bool ipa = false;
    std::optional<std::string> voice;
    BaseForms baseForms = BaseForms::FromProfile;
    std::vector<std::string> texts;
    std::optional<std::string> textFile;
    std::optional<long> textLine, textColumn;
    bool optionsEnded = false;
    // Accepts only a whole non-negative decimal number: "", "12x" and "-3" all give nullopt.
    const auto number = [](const char* arg) -> std::optional<long> {
        char* end = nullptr;
        const long n = std::strtol(arg, &end, 10);
        if (!*arg || *end || n < 0)
            return std::nullopt;
        return n;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An empty argument, one not starting with '-', the lone "-", and every argument after
        // "--" is a TEXT. All of them are collected so their count can be checked after the loop.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            texts.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            Write(stdout, kUsage);
            return kExitFound;
        } else if (arg == "--version") {
            Write(stdout, std::string("tabrel-lookup ") + kVersion + '\n');
            return kExitFound;
        } else if (arg == "--manual") {
            manual = true;
        } else if (arg == "--exact") {
            baseForms = BaseForms::Off;
        } else if (arg == "--raw") {
            raw = true;
        } else if (arg == "--ipa") {
            ipa = true;
        } else if (arg == "--voice") {
            // The value is taken from the next argument even when it starts with '-'.
            if (++i >= argc)
                return UsageError("--voice needs en-us or en-gb");
            voice = argv[i];
        } else if (arg.rfind("--voice=", 0) == 0) {
            voice = arg.substr(std::strlen("--voice="));
        } else if (arg == "--text" || arg == "--line" || arg == "--column") {
            if (++i >= argc)
                return UsageError(arg + " needs a value");
            if (arg == "--text") {
                textFile = argv[i];
            } else {
                const auto n = number(argv[i]);
                if (!n || (arg == "--line" && *n < 1))
                    return UsageError(arg + " needs a number" + (arg == "--line" ? " from 1" : " from 0"));
                (arg == "--line" ? textLine : textColumn) = n;
            }
        } else if (arg == "--show-text") {
            if (++i >= argc)
                return UsageError("--show-text needs a file");
            // --show-text acts at once, and any arguments after its file are not read. In the
            // static build the twin replaces this process and parses the same argv itself; in the
            // dynamic build the call returns and ShowText runs here.
            HandOverToFullTool(argv);
            return ShowText(argv[i]);
        } else if (arg == "--index-dir") {
            if (++i >= argc)
                return UsageError("--index-dir needs a directory");
            indexDir = argv[i];
        } else if (arg.rfind("--index-dir=", 0) == 0) {
            indexDir = arg.substr(std::strlen("--index-dir="));
        } else {
            return UsageError("unknown option " + arg);
        }
    }
    // Giving any one of --text, --line or --column selects click mode, and click mode then
    // requires all three.
    const bool clickMode = textFile || textLine || textColumn;
    if (clickMode) {
        if (!textFile || !textLine || !textColumn)
            return UsageError("--text, --line and --column go together");
        if (!texts.empty() || manual || ipa)
            return UsageError("--text takes no TEXT, no --manual and no --ipa");
    } else if (texts.size() != 1) {
        return UsageError(texts.empty() ? "no TEXT given" : "give exactly one TEXT (quote a phrase)");
    }

    // A voice is accepted only when NormalizeVoice leaves it unchanged. This check comes before
    // the --ipa branch, so a bad voice is reported as such even when --ipa is missing.
    if (voice && NormalizeVoice(*voice) != *voice)
        return UsageError("--voice must be " + std::string(kVoiceEnUs) + " or " + kVoiceEnGb);
    if (ipa) {
        // In the static build the twin takes over here, before the speech engine is checked.
        HandOverToFullTool(argv);
        if (!CSpeechService::Instance().IsAvailable()) {
            ErrorLine("tabrel-lookup: the speech engine cannot start (is espeak-ng-data installed?)");
            return kExitError;
        }
        // Only the profile's voice may still need normalizing; a voice from the command line
        // already passed the check above.
        const std::string chosen =
            voice ? *voice : GetProfileString(profile::kOption, profile::kVoice, profile::kDefaultVoice);
        const std::string phonemes = IpaOf(texts[0], NormalizeVoice(chosen));
        // A word that gives no phonemes exits with status 1, and nothing is printed.
        if (phonemes.empty())
            return kExitNone;
        Write(stdout, phonemes + '\n');
        return kExitFound;
    }
    // Reached only without --ipa, so this refuses a --voice that has nothing to apply to.
    if (voice)
        return UsageError("--voice goes with --ipa");

    // ASCII TEXT is used as it stands, and other TEXT is converted from UTF-8. If even one
    // character cannot be held in code page 932, the text is refused and not looked up in a
    // changed form. In click mode the text stays empty and replaced stays 0.
    std::size_t replaced = 0;
    const std::string text = clickMode            ? std::string()
                             : IsAscii(texts[0]) ? texts[0]
                                                 : Utf8ToCp932(texts[0], &replaced);
    if (replaced != 0) {
        ErrorLine("tabrel-lookup: TEXT holds characters that code page 932 cannot represent");
        return kExitError;
    }

    std::string dir;
    if (indexDir) {
        // A folder named on the command line must be one: say what is wrong
        // rather than report that nothing was found.
        struct stat st {};
        // stat follows symbolic links, so a link to a folder passes both checks.
        if (indexDir->empty() || ::stat(indexDir->c_str(), &st) != 0) {
            ErrorLine("tabrel-lookup: --index-dir " + *indexDir + ": no such folder");
            return kExitError;
        }
        if (!S_ISDIR(st.st_mode)) {
            ErrorLine("tabrel-lookup: --index-dir " + *indexDir + ": not a folder");
            return kExitError;
        }
        // Ensures a trailing '/': "idx" becomes "idx/", while "idx/" stays as it is.
        dir = indexDir->empty() || indexDir->back() == '/' ? *indexDir : *indexDir + "/";
    } else {
        // The profile's value is used as stored; no '/' is added to it.
        dir = GetProfileWholeString(profile::kIndex, profile::kDir, "");
    }

    TerminalUi ui;
    LookUpPlan plan;
    std::shared_ptr<CTabrelDoc> doc;
    if (clickMode) {
        // In the static build the process is replaced here, before the text file is opened.
        HandOverToFullTool(argv);
        doc = std::make_shared<CTabrelDoc>(ui);
        if (doc->LoadTextFile(*textFile) != TextLoadOutcome::Read) {
            ErrorLine("tabrel-lookup: --text " + *textFile + ": cannot be read");
            return kExitError;
        }
        const CExStringList& lines = doc->GetTextList();
        const auto lineIndex = static_cast<std::size_t>(*textLine - 1);
        if (lineIndex >= lines.GetCount()) {
            ErrorLine("tabrel-lookup: --line " + std::to_string(*textLine) + ": the text has " +
                      std::to_string(lines.GetCount()) + " lines");
            return kExitError;
        }
        // The planner reads lines by index through this lambda and a count, not through the list
        // type itself.
        plan = PlanTextPick([&](std::size_t k) { return lines.GetAt(k); }, lines.GetCount(), lineIndex,
                            static_cast<std::size_t>(*textColumn), dir, baseForms);
        if (plan.marked) {
            std::string marked;
            for (std::size_t k = plan.markLine; k <= plan.markEndLine; ++k) {
                const std::string_view l = lines.GetAt(k);
                const std::size_t from = k == plan.markLine ? plan.markStart : 0;
                const std::size_t to = k == plan.markEndLine ? plan.markEnd : l.size();
                marked += (k == plan.markLine ? "" : " ") + std::string(l.substr(from, to - from));
            }
            ErrorLine("marked: " + Cp932ToUtf8(marked));
        }
    } else if (manual) {
        // CheckManualText returns a message only when the text is refused, for example when it
        // starts with white space or holds double-byte characters.
        if (const auto refusal = CheckManualText(text)) {
            ErrorLine(*refusal);
            return kExitError;
        }
        plan = PlanManualLookUp(text, dir, baseForms);
    } else {
        plan = PlanWordPick(text, dir, baseForms);
    }
    // With no request there is nothing to look up: the engine is never started and the exit status
    // is 1.
    if (!plan.request)
        return kExitNone;

    // The engine the reader uses; the lines are written once it has ended.
    std::vector<std::string> results;
    LookUpEngine engine;
    // Each batch the engine hands over is moved onto the end of results; the callback ignores its
    // second argument.
    const LookUpStatus status = engine.Run(*plan.request, [&](std::vector<std::string>&& lines, bool) {
        results.insert(results.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    });
    // The version message is shown for phrase look-ups only; other requests that meet a wrong
    // index version just find nothing.
    if (plan.request->phrase && status.outcome == LookUpOutcome::WrongVersion)
        ui.MessageBox(kMsgIndexVersion);

    // All the lines are written at once.
    const bool terminal = !raw && !results.empty() && ::isatty(STDOUT_FILENO) != 0;
    std::string out;
    const CCp932ToUtf8Table table;
    for (std::string_view line : results) {
        // With --raw, each line is copied as held, in code page 932 with its CR LF ending and its
        // ESC bytes kept.
        if (raw)
            out += line;
        else
            ForTerminal(line, terminal, table, out);
    }
    // Nothing found, nothing written: standard output is not even set up.
    if (!out.empty()) {
        Write(stdout, out);
        std::fflush(stdout);
    }
    // Lines found before the look-up was abandoned have already been written; the error follows
    // them and the status is still 2.
    if (status.outcome == LookUpOutcome::Abandoned) {
        ErrorLine("tabrel-lookup: " + res::ErrorText(status.error));
        return kExitError;
    }
    // ferror after the flush catches any failed write, including one past the file-size limit.
    if (!out.empty() && std::ferror(stdout)) {
        ErrorLine("tabrel-lookup: the lines could not be written to standard output");
        return kExitError;
    }
    // Ends without taking down the tables kept open for later look-ups:
    // the system closes and frees them at once.
    std::_Exit(results.empty() ? kExitNone : kExitFound);
}
