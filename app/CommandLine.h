#pragma once
// The command line of tabrel: options, and the text files to open.

#include <QStringList>

#include <string>
#include <vector>

class QCommandLineParser;

namespace tabrel {

/// Gives `parser` the program's description, --help, --version and the
/// FILE arguments.
void DescribeCommandLine(QCommandLineParser& parser);

/// Whether `argc`/`argv` ask only for the help or the version text, which
/// need no display.
bool AsksForHelpOrVersion(int argc, char** argv);

/// The FILE arguments of a parsed command line as absolute paths, in the
/// order given.
std::vector<std::string> FilesToOpen(const QCommandLineParser& parser);

}  // namespace tabrel
