// Command states as the user sees them on the actions, driven by real
// events only (double-clicks, keys, windows opening, activating and
// closing, the document's own changes): never by asking the main window to
// refresh them. And a focus change alone re-queries no command.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AppRig.h"
#include "Process.h"
#include "SetUpCheck.h"
#include "UiTests.h"
#include "document/TabrelDoc.h"
#include "res/Resources.h"
#include "view/DicDispView.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::res;
using namespace tabrel::test;

namespace {

// An index over one dictionary holding "dog", built by the tool.
std::string BuildDogIndex(const TempDir& dir)
{
    const std::string indexDir = dir.File("index") + "/";
    const std::string dict = dir.Write("dict.txt", "\x1b" "dog\x1b : dog\n");
    const ProcessResult built = RunProcess({TABREL_MKINDEX, "--quiet", indexDir, dict});
    TABREL_REQUIRE_SETUP(built.exitCode == 0, "tabrel-mkindex failed: " + built.err);
    return indexDir;
}

using States = std::vector<std::pair<int, bool>>;

// The commands whose states the situations below tell apart.
const int kWatched[] = {ID_FILE_CLOSE,  ID_FILE_SAVE,   ID_FILE_PRINT,  ID_EDIT_COPY,
                        ID_EDIT_FIND,   ID_EDIT_REPEAT, ID_TEXT_OUTPUT, ID_WINDOW_NEW,
                        ID_NEXT_PANE,   ID_FILE_NEW,    ID_TAMBUN};

// The states a situation expects: `enabled` lists the watched commands that are on.
States Expect(std::initializer_list<int> enabled)
{
    States states;
    for (const int id : kWatched)
        states.emplace_back(id, std::find(enabled.begin(), enabled.end(), id) != enabled.end());
    return states;
}

}  // namespace

class CommandTest : public QObject {
    Q_OBJECT

    // The actions show `expected` once the pending events are handled; the
    // refresh is never asked for here.
    static void Check(CMainFrame* main, const char* situation, const States& expected)
    {
        QApplication::processEvents();
        for (const auto& [id, enabled] : expected) {
            QVERIFY2(main->GetAction(id)->isEnabled() == enabled,
                     qPrintable(QStringLiteral("%1: command %2 should be %3")
                                    .arg(QString::fromUtf8(situation))
                                    .arg(id)
                                    .arg(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))));
            QCOMPARE(main->IsCommandEnabled(id), enabled);  // the route agrees with the action
        }
    }

private slots:
    void statesFollowRealEvents()
    {
        TempDir data;
        AppRig rig(BuildDogIndex(data));
        CMainFrame* main = rig.Main();
        QVERIFY(QTest::qWaitForWindowActive(main));
        CSplitFrame* first = rig.Frame();
        CTabrelDoc& doc = first->GetDocument();

        const std::initializer_list<int> window = {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_PRINT, ID_WINDOW_NEW,
                                                   ID_NEXT_PANE, ID_FILE_NEW};
        Check(main, "new window, dictionary pane active", Expect(window));

        // F6: the text pane, still without text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(first->GetActiveView(), static_cast<CLinePane*>(first->GetTextView()));
        Check(main, "text pane active, no text", Expect(window));

        // A text arrives as a load brings it: the lines, then the views told.
        doc.AppendTextLine("big dog");
        doc.UpdateAllViews();
        Check(main, "text pane active, text",
              Expect({ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_PRINT, ID_WINDOW_NEW, ID_NEXT_PANE, ID_FILE_NEW,
                      ID_TEXT_OUTPUT, ID_EDIT_FIND, ID_EDIT_REPEAT}));

        // A double-click on "dog" looks it up: results, so Copy.
        CTabrelView* text = first->GetTextView();
        const int x = QFontMetrics(text->GetPaneFont()).horizontalAdvance(QStringLiteral("big d")) + 1;
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, QPoint(x, text->LineHeight() / 2));
        QTRY_VERIFY(!doc.IsBusy());  // the look-up runs on a worker thread
        QCOMPARE(doc.GetResultList().GetCount(), std::size_t{1});
        const std::initializer_list<int> withResults = {ID_FILE_CLOSE, ID_FILE_SAVE,   ID_FILE_PRINT,
                                                        ID_WINDOW_NEW, ID_NEXT_PANE,   ID_FILE_NEW,
                                                        ID_EDIT_COPY,  ID_EDIT_FIND,   ID_EDIT_REPEAT};
        Check(main, "text pane active, results",
              Expect({ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_PRINT, ID_WINDOW_NEW, ID_NEXT_PANE, ID_FILE_NEW,
                      ID_EDIT_COPY, ID_EDIT_FIND, ID_EDIT_REPEAT, ID_TEXT_OUTPUT}));

        // Shift+F6: the dictionary pane; Find still searches the text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(first->GetActiveView(), static_cast<CLinePane*>(first->GetDicView()));
        Check(main, "dictionary pane active, results", Expect(withResults));

        // Ctrl+N: a second, empty document in a window of its own, which becomes active.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(main->GetFrames().size(), std::size_t{2});
        QVERIFY(rig.Frame() != first);
        Check(main, "a new document's window active", Expect(window));

        // Back to the first window: its document's states again.
        main->GetMdiArea()->setActiveSubWindow(first->GetSubWindow());
        QCOMPARE(rig.Frame(), first);
        Check(main, "the first window active again", Expect(withResults));

        // The document's results emptied from outside any command.
        doc.ClearResultLines();
        doc.UpdateAllViews();
        Check(main, "the first window, results gone", Expect({ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_PRINT,
                                                             ID_WINDOW_NEW, ID_NEXT_PANE, ID_FILE_NEW,
                                                             ID_EDIT_FIND, ID_EDIT_REPEAT}));

        // Every window closed: the document commands go, the application's stay.
        for (CSplitFrame* frame : main->GetFrames())
            frame->GetSubWindow()->close();
        QTRY_VERIFY(main->GetFrames().empty());
        Check(main, "no document", Expect({ID_FILE_NEW}));
    }

    void copyEnabledWhileALookUpGoesOn()
    {
        // "take" has 40 lines in each of three dictionaries: the results
        // reach the panes in batches, and Copy is on before the last arrives.
        TempDir data;
        const std::string indexDir = data.File("index") + "/";
        std::vector<std::string> args{TABREL_MKINDEX, "--quiet", indexDir};
        for (int file = 0; file < 3; ++file) {
            std::string dict;
            for (int i = 0; i < 40; ++i)
                dict += "\x1b" "take\x1b : sense " + std::to_string(file) + "." + std::to_string(i) + "\n";
            args.push_back(data.Write("dict" + std::to_string(file) + ".txt", dict));
        }
        const ProcessResult built = RunProcess(args);
        QVERIFY2(built.exitCode == 0, built.err.c_str());
        AppRig rig(indexDir);
        CMainFrame* main = rig.Main();
        CSplitFrame* frame = rig.Frame();
        CTabrelDoc& doc = frame->GetDocument();
        doc.SetBatchHold(std::chrono::milliseconds(0));  // each batch shown as it comes, as in a long look-up
        doc.AppendTextLine("take");
        doc.UpdateAllViews();
        QApplication::processEvents();
        QVERIFY(!main->GetAction(ID_EDIT_COPY)->isEnabled());

        struct Watcher : IDocView {
            std::function<void(CTabrelDoc&)> onUpdate;
            void OnUpdate(CTabrelDoc& d) override { onUpdate(d); }
        } watcher;
        std::vector<std::pair<std::size_t, bool>> seen;  // result lines and Copy's state at each update
        watcher.onUpdate = [&](CTabrelDoc& d) {
            seen.emplace_back(d.GetResultList().GetCount(), main->GetAction(ID_EDIT_COPY)->isEnabled());
        };
        doc.AddView(&watcher);
        CTabrelView* text = frame->GetTextView();
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, QPoint(2, text->LineHeight() / 2));
        QTRY_COMPARE(doc.GetResultList().GetCount(), std::size_t{120});
        doc.RemoveView(&watcher);
        const bool onBeforeTheEnd = std::any_of(seen.begin(), seen.end(), [](const auto& update) {
            return update.first > 0 && update.first < 120 && update.second;
        });
        QVERIFY2(onBeforeTheEnd, "Copy stayed off until the look-up had ended");
        QApplication::processEvents();
        QVERIFY(main->GetAction(ID_EDIT_COPY)->isEnabled());
    }

    void focusAloneRequeriesNoCommand()
    {
        AppRig rig;
        CMainFrame* main = rig.Main();
        QVERIFY(QTest::qWaitForWindowActive(main));
        CSplitFrame* frame = rig.Frame();
        CDicDispView* dic = frame->GetDicView();
        frame->GetDocument().AppendResultLine("result\r\n");
        frame->GetDocument().UpdateAllViews();
        QApplication::processEvents();
        QVERIFY(dic->hasFocus());
        QVERIFY(main->GetAction(ID_EDIT_COPY)->isEnabled());

        // Focus leaves the pane and comes back to it, by a click and by a
        // click on the window's own frame area; menus open. None of it
        // changes a command's state, so none of it re-queries them.
        QSignalSpy focusMoves(qApp, &QApplication::focusChanged);
        const std::uint64_t before = main->CommandStateRefreshes();
        dic->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::mouseClick(dic->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dic->hasFocus());
        main->GetMdiArea()->setFocus();
        dic->setFocus();
        for (QMenu* menu : main->CurrentMenus())
            emit menu->aboutToShow();
        QApplication::processEvents();
        QVERIFY(focusMoves.count() >= 4);
        QCOMPARE(main->CommandStateRefreshes(), before);
        QVERIFY(main->GetAction(ID_EDIT_COPY)->isEnabled());
        QVERIFY(!main->GetAction(ID_TEXT_OUTPUT)->isEnabled());

        // Another pane taking the focus is a change of the active pane: the
        // states follow it, once.
        QTest::mouseClick(frame->GetTextView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(frame->GetActiveView(), static_cast<CLinePane*>(frame->GetTextView()));
        QApplication::processEvents();
        QCOMPARE(main->CommandStateRefreshes(), before + 1);
    }
};

static RegisterUiTest<CommandTest> registerCommandTest("CommandTest");

#include "CommandTest.moc"
