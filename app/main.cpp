// Tabrel: an English text reader with a dictionary look-up.

#include <QCommandLineParser>
#include <QCoreApplication>

#include "app/CommandLine.h"
#include "app/TabrelApp.h"
#include "app/TabrelApplication.h"
#include "platform/AtomicFile.h"
#include "platform/Version.h"

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("tabrel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tabrel::kVersion));
    QCommandLineParser parser;
    tabrel::DescribeCommandLine(parser);
    if (tabrel::AsksForHelpOrVersion(argc, argv)) {
        // Printed without a display: the text goes out and the program ends.
        QCoreApplication text(argc, argv);
        parser.process(text);
        return 0;
    }

    tabrel::IgnoreFileSizeSignal();  // a save past the file-size limit fails with a message
    tabrel::CTabrelApplication qapp(argc, argv);
    parser.process(qapp);  // an unknown option ends the program with a message
    tabrel::CTabrelApp app;
    if (!app.InitInstance(tabrel::FilesToOpen(parser)))
        return 0;
    return QApplication::exec();
}
