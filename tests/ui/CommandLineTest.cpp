// tabrel FILE...: the command line as main() parses it, and the windows the
// start then opens.

#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <filesystem>

#include "AppRig.h"
#include "UiTests.h"
#include "app/CommandLine.h"
#include "document/TabrelDoc.h"
#include "view/QtText.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// Answers every message box while it lives, keeping the texts.
struct MessageRecorder {
    // Texts of the boxes, in the order they were answered.
    QStringList texts;
    QTimer timer;

    // The timer runs inside any modal loop a message box starts, so boxes raised while the
    // application starts get answered too.
    MessageRecorder()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Any other modal window is left alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                // Accepting closes the box and lets the start go on to the next file.
                box->accept();
            }
        });
        timer.start();
    }
};

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void opensEachFileInAWindowOfItsOwn()
    {
        TempDir books;
        const std::string alice = books.Write("alice.txt", "Alice was beginning\r\nto get very tired\r\n");
        const std::string bob = books.Write("bob.txt", "Bob\r\n");
        const std::string missing = books.File("missing.txt");
        ScopedCurrentDir cwd;
        // Relative names on the command line, such as "bob.txt", now resolve inside the books
        // folder.
        std::filesystem::current_path(books.Path());

        struct Case {
            const char* name;
            QStringList args;               // after the program name
            std::vector<std::string> texts;  // the text path of each window, in order
            // Matched by index against the recorded texts: the i-th message must contain the i-th
            // path.
            QStringList messagesAbout;       // one message per file that does not open
        } cases[] = {
            {"no file: one empty window", {}, {""}, {}},
            {"one file", {FromPath(alice)}, {alice}, {}},
            {"relative name", {QStringLiteral("bob.txt")}, {bob}, {}},
            {"a missing file among others", {FromPath(alice), FromPath(missing), QStringLiteral("bob.txt")},
             {alice, bob}, {FromPath(missing)}},
            {"only missing files: the empty window", {FromPath(missing)}, {""}, {FromPath(missing)}},
            {"a folder does not open", {FromPath(books.Path())}, {""}, {FromPath(books.Path())}},
        };
        for (const Case& c : cases) {
            QCommandLineParser parser;
            DescribeCommandLine(parser);
            // The program name goes first, as it does in main's argv.
            QVERIFY2(parser.parse(QStringList{QStringLiteral("tabrel")} + c.args), c.name);

            // Made before the rig, so it is already polling when the start raises its messages.
            MessageRecorder messages;
            AppRig rig(AppStart{}, FilesToOpen(parser));

            std::vector<std::string> texts;
            // An empty text path marks the empty window that opens when no file opens.
            for (CSplitFrame* frame : rig.Main()->GetFrames())
                texts.push_back(frame->GetDocument().GetTextPath());
            QVERIFY2(texts == c.texts, c.name);
            // The counts must agree before the index loop below, which reads both lists.
            QCOMPARE(messages.texts.size(), c.messagesAbout.size());
            for (int i = 0; i < c.messagesAbout.size(); ++i)
                QVERIFY2(messages.texts[i].contains(c.messagesAbout[i]), qPrintable(messages.texts[i]));
            for (CSplitFrame* frame : rig.Main()->GetFrames()) {
                // A window with a path must also hold lines, so a path with no text read fails.
                if (!frame->GetDocument().GetTextPath().empty())
                    QVERIFY2(!frame->GetDocument().GetTextList().IsEmpty(), c.name);  // the text was read
            }
        }
    }

    // The raw argv is checked before any display is needed; after "--", "--help" is a file name
    // and asks nothing.
    void helpAndVersionAreAskedWithoutADisplay()
    {
        struct Case {
            std::vector<const char*> argv;
            bool asks;
        } cases[] = {
            {{"tabrel", "--version"}, true},
            {{"tabrel", "-v"}, true},
            {{"tabrel", "book.txt", "--help"}, true},
            {{"tabrel", "-h"}, true},
            {{"tabrel", "book.txt"}, false},
            {{"tabrel", "--", "--help"}, false},  // a file named --help
        };
        for (const Case& c : cases) {
            std::vector<char*> argv;
            // The arguments are given as char pointers, in the form main receives them.
            for (const char* a : c.argv)
                argv.push_back(const_cast<char*>(a));
            QCOMPARE(AsksForHelpOrVersion(static_cast<int>(argv.size()), argv.data()), c.asks);
        }
    }
};

// Registers the test class under this name with the UI test runner.
static RegisterUiTest<CommandLineTest> registerCommandLineTest("CommandLineTest");

#include "CommandLineTest.moc"
