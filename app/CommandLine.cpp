/*
 * Sets up the program's command line for QCommandLineParser and turns its FILE arguments into
 * absolute paths. AsksForHelpOrVersion scans the raw arguments without a parser, so a caller can
 * spot a help or version request before anything else starts.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <string_view>

#include "platform/Version.h"
#include "view/QtText.h"

namespace tabrel {

void DescribeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Reads English text files with a dictionary look-up: each FILE opens in a\n"
        "window of its own, the text on the left and the dictionary on the right.\n"
        "A double-click on a word looks it up in the dictionary index (key \"Dir\"\n"
        "of section \"Index\" of $XDG_CONFIG_HOME/tabrel/TABREL.INI). Without FILE\n"
        "an empty window opens. A FILE that cannot be read is reported and the\n"
        "others still open."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("a text file to read."),
                                 QStringLiteral("[FILE...]"));
}

bool AsksForHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Everything after "--" is a FILE, so a later "--help" there names a file and is no
        // request.
        if (arg == "--")
            return false;
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v" ||
            arg == "--version")
            return true;
    }
    return false;
}

std::vector<std::string> FilesToOpen(const QCommandLineParser& parser)
{
    std::vector<std::string> files;
    // QFileInfo makes each argument absolute against the current directory without needing the
    // file to exist, so unreadable paths still reach the caller for reporting.
    for (const QString& arg : parser.positionalArguments())
        files.push_back(ToPath(QFileInfo(arg).absoluteFilePath()));
    return files;
}

}  // namespace tabrel
