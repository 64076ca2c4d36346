// tabrel-notebook: lists the vocabulary notebook and writes it out for Anki
// or a spreadsheet.

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "notebook/NotebookExport.h"
#include "notebook/NotebookStore.h"
#include "platform/AtomicFile.h"
#include "platform/Version.h"
#include "res/ErrorText.h"

using namespace tabrel;

namespace {

// Exit statuses as listed at the end of the usage text.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the notebook cannot be read, or the file cannot be written
constexpr int kExitUsage = 2;

// Printed by --help; the commands it lists are the only ones main accepts.
const char kUsage[] =
    "Usage: tabrel-notebook list\n"
    "       tabrel-notebook export --anki FILE\n"
    "       tabrel-notebook export --csv FILE\n"
    "       tabrel-notebook --help | --version\n"
    "\n"
    "Reads the vocabulary notebook, $XDG_DATA_HOME/tabrel/notebook.sqlite3\n"
    "(~/.local/share/tabrel/notebook.sqlite3 when XDG_DATA_HOME is unset).\n"
    "\n"
    "  list           prints one line per word: the word, its count, its status\n"
    "                 (new, learning, known) and its meaning, separated by tabs.\n"
    "  export --anki  writes FILE for Anki's text import (UTF-8, tab-separated,\n"
    "                 HTML fields, a stable id per word so a second import updates\n"
    "                 the cards).\n"
    "  export --csv   writes FILE as comma-separated values for a spreadsheet.\n"
    "  --help         shows this text.\n"
    "  --version      shows the version.\n"
    "\n"
    "Exit status: 0 on success; 1 when the notebook cannot be read or FILE cannot\n"
    "be written; 2 for a usage error.\n";

// Prints the complaint and a pointer to --help on stderr, and returns status 2 for main to return.
int UsageError(const std::string& what)
{
    std::cerr << "tabrel-notebook: " << what << "\nTry 'tabrel-notebook --help'.\n";
    return kExitUsage;
}

// The words of the notebook; an absent notebook has none and is not created.
bool ReadWords(std::vector<NotebookWord>& words)
{
    // The existence check comes first, so list or export with no notebook yields no words and
    // status 0 instead of creating the file. Because ec keeps exists from throwing, a failed check
    // is treated like absence.
    const std::string path = CNotebookStore::DefaultPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    CNotebookStore store;
    // Error tests true when set, so a failed Open is printed through res::ErrorText and gives
    // status 1.
    if (const Error error = store.Open(path)) {
        std::cerr << "tabrel-notebook: " << res::ErrorText(error) << '\n';
        return false;
    }
    words = store.Words();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // args leaves out the program name, so args[0] is the command.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty())
        return UsageError("no command given");
    const std::string_view command = args[0];
    // --help and --version are recognised only as the first argument.
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return kExitOk;
    }
    if (command == "--version") {
        std::cout << "tabrel-notebook " << kVersion << '\n';
        return kExitOk;
    }
    if (command == "list") {
        if (args.size() != 1)
            return UsageError("list takes no operands");
        std::vector<NotebookWord> words;
        if (!ReadWords(words))
            return kExitFailure;
        for (const NotebookWord& w : words)
            std::cout << w.word << '\t' << w.count << '\t' << WordStatusName(w.status) << '\t' << w.meaning << '\n';
        return kExitOk;
    }
    if (command == "export") {
        // The command must be exactly export, a format flag and FILE; the flag may not come after
        // FILE.
        if (args.size() != 3 || (args[1] != "--anki" && args[1] != "--csv"))
            return UsageError("export needs --anki FILE or --csv FILE");
        std::vector<NotebookWord> words;
        if (!ReadWords(words))
            return kExitFailure;
        const std::string file(args[2]);
        // The whole content is built before anything is written, so a notebook that cannot be read
        // leaves FILE untouched.
        const std::string content = args[1] == "--anki" ? ExportAnki(words, AnkiIpa()) : ExportCsv(words);
        // WriteFileAtomically's false result becomes status 1 with the file named.
        if (!WriteFileAtomically(file, content)) {
            std::cerr << "tabrel-notebook: cannot write " << file << '\n';
            return kExitFailure;
        }
        return kExitOk;
    }
    return UsageError("unknown command '" + std::string(command) + "'");
}
