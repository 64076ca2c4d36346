// The application shell: start-up, menus, command states, pane activation,
// windows on one document, and a screenshot.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>

#include "AppRig.h"
#include "IndexFixture.h"
#include "UiHelpers.h"
#include "UiTests.h"
#include "document/TabrelDoc.h"
#include "platform/Version.h"
#include "res/Resources.h"
#include "view/DialogBuilder.h"
#include "view/DicDispView.h"
#include "view/GuiThreadQueue.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::test;
using namespace tabrel::res;

namespace {


// A menu as text lines: "popup text" items, "  " per nesting level,
// "-" for separators; hidden items are left out.
QStringList Describe(const QList<QMenu*>& menus)
{
    // Walks each top-level menu depth first, so a submenu's items follow its own line one level
    // deeper. For example, a menu "File" holding "New", a separator and a submenu "Colors" with
    // "Text" gives "[File]", "  New", "  -", "  [Colors]", "    Text". Disabled items are still
    // listed; only visibility decides.
    QStringList lines;
    // A lambda cannot name itself, so the recursion goes through a std::function that captures
    // itself and the result list by reference.
    std::function<void(QMenu*, int)> walk = [&](QMenu* menu, int depth) {
        const QString indent(depth * 2, QLatin1Char(' '));
        for (QAction* a : menu->actions()) {
            // Hidden items are skipped so the description matches what the user sees, such as
            // items hidden in one menu state.
            if (!a->isVisible())
                continue;
            if (a->isSeparator())
                lines << indent + QLatin1String("-");
            else if (a->menu()) {
                // A submenu's own title is bracketed like a top-level title, then its items are
                // walked two spaces further in.
                lines << indent + QLatin1String("[") + a->text() + QLatin1String("]");
                walk(a->menu(), depth + 1);
            } else
                lines << indent + a->text();
        }
    };
    // Top-level titles sit at depth zero and their items start at depth one, which is why every
    // expected item line begins with two spaces.
    for (QMenu* m : menus) {
        lines << QLatin1String("[") + m->title() + QLatin1String("]");
        walk(m, 1);
    }
    return lines;
}

// Builds a std::vector from the document's text lines so QCOMPARE can check it against a braced
// list of literals.
std::vector<std::string> TextLines(const CTabrelDoc& doc)
{
    return {doc.GetTextList().begin(), doc.GetTextList().end()};
}

// Closes every document window and waits until the main window shows its own menu.
void CloseAllWindows(AppRig& rig)
{
    // Each frame's sub-window is asked to close; the frames may go later, in the event loop, which
    // is why the next line polls.
    for (CSplitFrame* frame : rig.Main()->GetFrames())
        frame->GetSubWindow()->close();
    // QTRY_VERIFY keeps running the event loop until the main window's own menu is back or the
    // timeout passes, so callers can rely on having no document window afterwards.
    QTRY_VERIFY(rig.Main()->ShowsMainMenu());
}

// Ctrl+`key` pressed in the main window, which a modal dialog before may
// have left inactive. `arm` prepares the answer to a dialog the key opens:
// it runs once the window is active, so its timer fires no sooner than the key.
void PressKey(AppRig& rig, Qt::Key key, const std::function<void()>& arm = {})
{
    // Activation first, because a modal dialog that just closed may leave the main window inactive
    // and the key would then miss the shortcuts.
    rig.Main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.Main()));
    if (arm)
        arm();
    // The key goes to the focused widget so a pane's own handling applies, for example the text
    // pane's Open; with nothing focused it goes to the main window.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : rig.Main(), key, Qt::ControlModifier);
}

// The literals hold Japanese text, so each is read as UTF-8 rather than Latin-1 before being
// compared with menu, prompt or combo box texts.
QStringList Lines(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

}  // namespace

// Each slot builds its own AppRig, so no window, document or recent-file entry carries over from
// one slot to the next.
class ShellTest : public QObject {
    Q_OBJECT
private slots:
    // Start-up gives one document window split in two: the text pane first at its fixed width, the
    // dictionary pane filling the rest and active.
    void startUpOpensOneSplitWindow()
    {
        AppRig rig;
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
        CSplitFrame* frame = rig.Frame();
        QVERIFY(frame);
        // A single window on the document has no ":1" suffix; the main caption puts the
        // application name before it.
        QCOMPARE(frame->GetSubWindow()->windowTitle(), QStringLiteral("Tabrel1"));
        QCOMPARE(rig.Main()->windowTitle(), QStringLiteral("Tabrel - Tabrel1"));
        QCOMPARE(frame->GetSplitter()->count(), 2);
        QCOMPARE(frame->GetSplitter()->widget(0), static_cast<QWidget*>(frame->GetTextView()));
        QCOMPARE(frame->GetTextView()->width(), CSplitFrame::kTextPaneWidth);
        QVERIFY(frame->GetDicView()->width() > 0);
        QCOMPARE(frame->GetActiveView(), static_cast<CLinePane*>(frame->GetDicView()));
        QCOMPARE(rig.app->firstRunCalls, 0);  // an index directory is set
    }

    // With this rig the first-run hook runs exactly once, while the main window is already visible
    // and before any document window exists; the usual single window still follows.
    void firstRunHookComesBeforeTheDocumentWindow()
    {
        AppRig rig("");
        QCOMPARE(rig.app->firstRunCalls, 1);
        QCOMPARE(rig.app->framesAtFirstRun, std::size_t{0});
        QVERIFY(rig.app->mainWindowVisibleAtFirstRun);
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
    }

    // The menu bar switches between two sets: seven menus while a document window is open, three
    // without one.
    void menusFollowTheTables()
    {
        AppRig rig;
        const QStringList menu3 = Lines({
            "[ﾌｧｲﾙ(&F)]", "  新規作成(&N)\tCtrl+N", "  開く(&O)...\tCtrl+O", "  閉じる(&C)", "  上書き保存(&S)\tCtrl+S",
            "  名前を付けて保存(&A)...", "  -", "  印刷(&P)...\tCtrl+P", "  印刷プレビュー(&V)", "  プリンタの設定(&R)...",
            "  -", "  終了(&X)",
            "[編集(&E)]", "  アンドゥ(&U)\tCtrl+Z", "  -", "  切り取り(&T)\tCtrl+X", "  コピー(&C)\tCtrl+C",
            "  貼り付け(&P)\tCtrl+V", "  -", "  検索(&F)...\tCtrl+F",
            "[ｵﾌﾟｼｮﾝ]", "  ﾌｫﾝﾄ", "  [色指定]", "    文字色", "    背景色", "  設定", "  学習の設定", "  単語帳",
            "[おまけ]", "  ﾃｷｽﾄﾌｧｲﾙ出力", "  短文翻訳支援",
            "[表示(&V)]", "  ツールバー(&T)", "  ステータス バー(&S)",
            "[ｳｨﾝﾄﾞｳ(&W)]", "  新しいウィンドウを開く(&N)", "  重ねて表示(&C)", "  並べて表示(&T)", "  アイコンの整列(&A)",
            "  -", "  &1 Tabrel1",
            "[ﾍﾙﾌﾟ(&H)]", "  目次", "  バージョン情報(&A)...",
        });
        for (QMenu* m : rig.Main()->CurrentMenus())
            emit m->aboutToShow();  // fills the window list
        // A document window is open, so the menus in use are the document set, not the main menu.
        QVERIFY(!rig.Main()->ShowsMainMenu());
        QCOMPARE(Describe(rig.Main()->CurrentMenus()), menu3);

        // Only the menu text is checked, so the recent entry need not exist on disk; it appears as
        // "&1" in the no-document File menu.
        rig.app->RecentFiles().Add("/texts/alice.txt");
        rig.Frame()->GetSubWindow()->close();
        QTRY_VERIFY(rig.Main()->ShowsMainMenu());
        const QStringList menu2 = Lines({
            "[ﾌｧｲﾙ(&F)]", "  新規作成(&N)\tCtrl+N", "  開く(&O)...\tCtrl+O", "  -", "  プリンタの設定(&R)...", "  -",
            "  &1 /texts/alice.txt", "  -", "  終了(&X)",
            "[表示(&V)]", "  ツールバー(&T)", "  ステータス バー(&S)",
            "[ﾍﾙﾌﾟ(&H)]", "  バージョン情報(&A)...",
        });
        for (QMenu* m : rig.Main()->CurrentMenus())
            emit m->aboutToShow();
        QCOMPARE(Describe(rig.Main()->CurrentMenus()), menu2);
        // The no-document menu bar holds exactly the three menus listed above.
        QCOMPARE(rig.Main()->menuBar()->actions().size(), 3);

        // The place of the recent-file list shows greyed while the list is empty.
        rig.app->RecentFiles().Remove(0);
        // Only the File menu holds the recent-file list, so only its aboutToShow needs emitting
        // again after the removal.
        emit rig.Main()->CurrentMenus().first()->aboutToShow();
        QVERIFY(Describe(rig.Main()->CurrentMenus()).contains(QStringLiteral("  以前開いたファイル")));
    }

    // Command states are checked in a series of program states, from a fresh window through
    // results and recent files to no window at all.
    void commandStatesFollowTheState()
    {
        AppRig rig;
        CMainFrame* main = rig.Main();
        // Each check first refreshes the states, then for every listed id compares both the main
        // window's own record and the QAction's enabled flag, so the two cannot drift apart; the
        // message names the state and the id that failed.
        const auto check = [&](const char* state, std::initializer_list<std::pair<int, bool>> expected) {
            main->UpdateCommandStates();
            for (const auto& [id, enabled] : expected) {
                QVERIFY2(main->IsCommandEnabled(id) == enabled, qPrintable(QStringLiteral("%1: command %2")
                                                                              .arg(QString::fromUtf8(state))
                                                                              .arg(id)));
                QCOMPARE(main->GetAction(id)->isEnabled(), enabled);
            }
        };
        // These twelve hold both with and without a document window; Undo, Cut, Paste and the
        // short-text command stay disabled in every state checked here.
        const std::initializer_list<std::pair<int, bool>> always = {
            {ID_FILE_NEW, true}, {ID_FILE_OPEN, true}, {ID_FILE_PRINT_SETUP, true}, {ID_APP_EXIT, true},
            {ID_HELP_INDEX, true}, {ID_APP_ABOUT, true}, {ID_VIEW_TOOLBAR, true}, {ID_VIEW_STATUS_BAR, true},
            {ID_EDIT_UNDO, false}, {ID_EDIT_CUT, false}, {ID_EDIT_PASTE, false}, {ID_TAMBUN, false},
        };
        check("always", always);
        // Each later check lists only the ids the step is about; ids left out are not checked in
        // that step.
        check("new window, dictionary pane active",
              {{ID_FILE_CLOSE, true}, {ID_FILE_SAVE, true}, {ID_FILE_SAVE_AS, true}, {ID_WINDOW_NEW, true},
               {ID_WINDOW_CASCADE, true}, {ID_WINDOW_TILE_HORZ, true}, {ID_WINDOW_ARRANGE, true},
               {ID_NEXT_PANE, true}, {ID_EDIT_COPY, false}, {ID_TEXT_OUTPUT, false},
               {ID_FILE_MRU_FILE1, false}, {ID_EDIT_FIND, false}, {ID_EDIT_REPEAT, false}});

        CTabrelDoc& doc = rig.Frame()->GetDocument();
        // One text line enables Find and Repeat whichever pane is active, while text output still
        // waits for the text pane.
        doc.AppendTextLine("some text");
        // Find searches the text from either pane.
        check("text lines, dictionary pane active",
              {{ID_TEXT_OUTPUT, false}, {ID_EDIT_FIND, true}, {ID_EDIT_REPEAT, true}});
        // Making the text pane active is what enables text output; Copy stays off until there are
        // results.
        rig.Frame()->SetActiveView(rig.Frame()->GetTextView());
        check("text lines, text pane active",
              {{ID_TEXT_OUTPUT, true}, {ID_EDIT_COPY, false}, {ID_EDIT_FIND, true}, {ID_EDIT_REPEAT, true}});
        // A result line enables Copy, and the next check shows it stays on after switching back to
        // the dictionary pane.
        doc.AppendResultLine("result\r\n");
        check("results, text pane active", {{ID_EDIT_COPY, true}});
        rig.Frame()->SetActiveView(rig.Frame()->GetDicView());
        check("results, dictionary pane active", {{ID_EDIT_COPY, true}, {ID_TEXT_OUTPUT, false}});

        // Recent-file commands use consecutive ids from ID_FILE_MRU_FILE1: with one entry, the
        // first is on and the one after it off.
        rig.app->RecentFiles().Add("/a.txt");
        check("one recent file", {{ID_FILE_MRU_FILE1, true}, {ID_FILE_MRU_FILE1 + 1, false}});

        // The frame list empties only once the window has gone, hence the poll before the last
        // checks.
        rig.Frame()->GetSubWindow()->close();
        QTRY_VERIFY(main->GetFrames().empty());
        check("no document window",
              {{ID_FILE_CLOSE, false}, {ID_FILE_SAVE, false}, {ID_FILE_SAVE_AS, false}, {ID_EDIT_COPY, false},
               {ID_FILE_PRINT, false}, {ID_FILE_PRINT_PREVIEW, false}, {ID_WINDOW_NEW, false},
               {ID_WINDOW_CASCADE, false}, {ID_TEXT_OUTPUT, false}, {ID_NEXT_PANE, false},
               {ID_EDIT_FIND, false}, {ID_EDIT_REPEAT, false}});
        check("always, without a window", always);
    }

    // F6 and Shift+F6 step the active pane forward and back; with two panes each press toggles.
    // The window must be active first, because the keys go to the focused widget.
    void f6AndClicksMoveActivation()
    {
        AppRig rig;
        CSplitFrame* frame = rig.Frame();
        QVERIFY(QTest::qWaitForWindowActive(rig.Main()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(frame->GetActiveView(), static_cast<CLinePane*>(frame->GetTextView()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(frame->GetActiveView(), static_cast<CLinePane*>(frame->GetDicView()));
        // A click inside the text pane's viewport makes it the active pane and gives it keyboard
        // focus.
        QTest::mouseClick(frame->GetTextView()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(frame->GetActiveView(), static_cast<CLinePane*>(frame->GetTextView()));
        QVERIFY(frame->GetTextView()->hasFocus());
    }

    // A second window on the same document adds two panes and numbers both window titles.
    void newWindowSharesTheDocument()
    {
        AppRig rig;
        CSplitFrame* first = rig.Frame();
        rig.Main()->Execute(ID_WINDOW_NEW);
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{2});
        CSplitFrame* second = rig.Main()->GetFrames().back();
        QCOMPARE(&second->GetDocument(), &first->GetDocument());
        QCOMPARE(first->GetSubWindow()->windowTitle(), QStringLiteral("Tabrel1:1"));
        QCOMPARE(second->GetSubWindow()->windowTitle(), QStringLiteral("Tabrel1:2"));
        QCOMPARE(second->GetActiveView(), static_cast<CLinePane*>(second->GetDicView()));
        // Four views: the two panes of each of the two frames.
        QCOMPARE(first->GetDocument().GetViews().size(), std::size_t{4});

        // New makes a second document; Close shuts every window of the first.
        rig.Main()->Execute(ID_FILE_NEW);
        QCOMPARE(rig.Main()->GetActiveFrame()->GetSubWindow()->windowTitle(), QStringLiteral("Tabrel2"));
        rig.Main()->GetMdiArea()->setActiveSubWindow(first->GetSubWindow());
        // Close acts on the active window's document, so both windows of the first document close
        // while the second document stays.
        rig.Main()->Execute(ID_FILE_CLOSE);
        // The document count drops only after its windows are gone, so this polls rather than
        // checking at once.
        QTRY_COMPARE(rig.app->GetDocuments().size(), std::size_t{1});  // once its windows are gone
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{1});

        // Closing the last window of the last document leaves no document and brings back the main
        // menu.
        rig.Main()->GetFrames().front()->GetSubWindow()->close();
        QTRY_VERIFY(rig.Main()->ShowsMainMenu());
        QTRY_VERIFY(rig.app->GetDocuments().empty());
    }

    // The tool bar is fixed in place, and each View toggle hides its bar and unchecks its action.
    void barsShowAndHide()
    {
        AppRig rig;
        QToolBar* toolBar = rig.Main()->GetToolBar();
        // The table's buttons, then a separator, the history arrows and the notebook.
        QCOMPARE(toolBar->actions().size(), 16);
        QVERIFY(!toolBar->isMovable());
        QVERIFY(!toolBar->isFloatable());
        QVERIFY(rig.Main()->GetAction(ID_VIEW_TOOLBAR)->isChecked());
        rig.Main()->Execute(ID_VIEW_TOOLBAR);
        QVERIFY(toolBar->isHidden());
        QVERIFY(!rig.Main()->GetAction(ID_VIEW_TOOLBAR)->isChecked());
        rig.Main()->Execute(ID_VIEW_STATUS_BAR);
        QVERIFY(rig.Main()->statusBar()->isHidden());
        QVERIFY(!rig.Main()->GetAction(ID_VIEW_STATUS_BAR)->isChecked());
    }

    // A command's prompt shows in the status bar; once the message is cleared, the idle label
    // shows again.
    void promptsAboutBoxAndHelp()
    {
        AppRig rig;
        rig.Main()->GetAction(ID_FILE_OPEN)->showStatusText(rig.Main());
        QCOMPARE(rig.Main()->statusBar()->currentMessage(), QStringLiteral("保存されているﾌｧｲﾙを開く"));
        // Shown a second time before clearing, so clearing follows a prompt that is currently
        // displayed.
        rig.Main()->GetAction(ID_FILE_OPEN)->showStatusText(rig.Main());
        rig.Main()->statusBar()->clearMessage();
        QVERIFY(rig.Main()->findChild<QLabel*>(QStringLiteral("idleText"))->isVisible());
        QCOMPARE(rig.Main()->findChild<QLabel*>(QStringLiteral("idleText"))->text(), QStringLiteral("がんばろう!KOBE"));

        QString version, caption, number;
        // Execute blocks while the About box is modal, so the handler runs inside it: it reads the
        // caption, the version-number label and every other label joined, then clicks OK so
        // Execute can return.
        OnNextModal([&](QWidget* about) {
            caption = about->windowTitle();
            auto* numberLabel = tabrel::DialogControl<QLabel>(about, res::IDC_ABOUT_VERSION);
            number = numberLabel ? numberLabel->text() : QString();
            // Every label except the number is concatenated in child order, so any extra label
            // text would show in the comparison below.
            for (QLabel* label : about->findChildren<QLabel*>()) {
                if (label != numberLabel)
                    version += label->text();
            }
            QTest::mouseClick(tabrel::DialogControl<QPushButton>(about, res::IDOK), Qt::LeftButton);
        });
        rig.Main()->Execute(ID_APP_ABOUT);
        QCOMPARE(caption, QStringLiteral("TABREL のバージョン情報"));
        QCOMPARE(version, QStringLiteral("Tabrel ver.0.02"));
        QCOMPARE(number, QString::fromLatin1(kVersion));  // the build's own version beside it

        // Help opens a visible child widget named "helpWindow" of the main window.
        rig.Main()->Execute(ID_HELP_INDEX);
        QWidget* help = rig.Main()->findChild<QWidget*>(QStringLiteral("helpWindow"));
        QVERIFY(help && help->isVisible());
    }

    // Save writes the result lines to the document's path, and a path that cannot be written gives
    // a message and touches nothing.
    void saveWritesResultsAndReportsFailure()
    {
        AppRig rig;
        CTabrelDoc& doc = rig.Frame()->GetDocument();
        doc.AppendResultLine("a\r\n");
        const std::string path = rig.dir.File("saved.txt");
        doc.SetPathName(path);  // saved before: Save writes without asking
        rig.Main()->Execute(ID_FILE_SAVE);
        // One result line "a\r\n" is written as "a\r\n\r\n": each result line gets a further CRLF
        // after it.
        QCOMPARE(rig.dir.Read("saved.txt"), std::string("a\r\n\r\n"));

        rig.dir.Write("folder/keep.txt", "old");
        // The path names an existing folder; the save must fail rather than replace it or write
        // into it.
        doc.SetPathName(rig.dir.File("folder"));  // a folder cannot be written over
        QString message;
        OnNextModal([&](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        });
        rig.Main()->Execute(ID_FILE_SAVE);
        // The message box is accepted by the handler, so Execute returns and the message text can
        // be checked.
        QVERIFY(message.contains(QStringLiteral("保存できませんでした")));
        QCOMPARE(rig.dir.Read("folder/keep.txt"), std::string("old"));
    }

    // Save may never replace the text that was read, whether it is named by a bare name, a "./"
    // name, a full path or a symbolic link.
    void saveNeverWritesOverTheOpenedText()
    {
        AppRig rig;
        ScopedCurrentDir cwd;  // the chooser moves into the text's folder
        const std::string text = "The quick brown fox\r\njumps over\n";
        const std::string book = rig.dir.Write("mybook.txt", text);
        // The link lets the test choose the text by another name that leads to the same file.
        std::filesystem::create_symlink(book, rig.dir.File("link.txt"));
        // With no document window, Ctrl+O reaches the application's Open rather than a pane's.
        CloseAllWindows(rig);

        // The application's Open, the only one without a document window, loads the text.
        PressKey(rig, Qt::Key_O, [&] { AnswerNextFileDialog(book); });
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
        CSplitFrame* frame = rig.Frame();
        CTabrelDoc& doc = frame->GetDocument();
        // Both the CRLF and the LF line ends are stripped, leaving two lines.
        QCOMPARE(TextLines(doc), (std::vector<std::string>{"The quick brown fox", "jumps over"}));
        QCOMPARE(frame->GetSubWindow()->windowTitle(), QStringLiteral("mybook.txt"));
        // Reading a text gives the document a window title from it but no save target.
        QVERIFY(doc.GetPathName().empty());

        // Opened again from the text pane, then a word's results.
        QTest::mouseClick(frame->GetTextView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        PressKey(rig, Qt::Key_O, [&] { AnswerNextFileDialog(book); });
        QCOMPARE(TextLines(doc).size(), std::size_t{2});
        // A result line with escape and non-ASCII bytes, which the saves below must write back
        // byte for byte.
        doc.AppendResultLine("fox\x1b n \x1b\x82\xAB\x82\xC2\x82\xCB\r\n");

        // Ctrl+S proposes a name of its own beside the text. The text's own
        // name, typed or chosen however, is refused with a message and the
        // dialog stays for another name.
        QString proposed;
        QStringList refusals;
        bool stayed = true;
        // The modal handler is registered inside the arm callback, after activation, so it answers
        // the save dialog the key opens.
        PressKey(rig, Qt::Key_S, [&] {
            OnNextModal([&](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                QVERIFY(dialog);
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                // The proposal is read before anything is typed, so it is the name the command
                // chose itself.
                proposed = dialog->selectedFiles().value(0);
                // The picture of the proposal is kept in the artefact directory for inspection.
                QDir().mkpath(QStringLiteral(TABREL_ARTEFACT_DIR));
                dialog->grab().save(QStringLiteral(TABREL_ARTEFACT_DIR "/save-proposal.png"));
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(edit);
                // Each refusal registers a handler that records the message and dismisses it with
                // Return, then enters the name; stayed remains true only if the save dialog is
                // still open after every refusal.
                const auto refused = [&](const std::function<void()>& enter) {
                    OnNextModal([&](QWidget* box) {
                        refusals << qobject_cast<QMessageBox*>(box)->text();
                        QTest::keyClick(box, Qt::Key_Return);
                    });
                    enter();
                    stayed = stayed && dialog->isVisible();
                };
                // Typed over the proposal, then Enter.
                refused([&] {
                    edit->selectAll();
                    QTest::keyClicks(edit, QStringLiteral("mybook.txt"));
                    QTest::keyClick(edit, Qt::Key_Return);
                });
                refused([&] {
                    edit->selectAll();
                    QTest::keyClicks(edit, QStringLiteral("./mybook.txt"));
                    QTest::keyClick(edit, Qt::Key_Return);
                });
                // As a whole path, and through a link to it.
                for (const std::string& path : {book, rig.dir.File("link.txt")}) {
                    refused([&] {
                        dialog->selectFile(FromPath(path));
                        // Called through QDialog so the file dialog's own accept runs, as if Save
                        // had been pressed.
                        static_cast<QDialog*>(dialog)->accept();
                    });
                }
                // Rejecting after the four refusals ends this Save without writing anything.
                static_cast<QDialog*>(dialog)->reject();
            });
        });
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("mybook の検索結果.txt"));
        QCOMPARE(QFileInfo(proposed).absolutePath(), QFileInfo(FromPath(book)).absolutePath());
        // Four refusals: two typed names, then the full path and the link.
        QCOMPARE(refusals.size(), 4);
        for (const QString& message : refusals)
            QVERIFY2(message.contains(QStringLiteral("開いているテキスト")), qPrintable(message));
        // The first refusal, for the typed name, quotes the text's file name.
        QVERIFY(refusals.first().contains(QStringLiteral("mybook.txt")));
        QVERIFY(stayed);
        QCOMPARE(rig.dir.Read("mybook.txt"), text);
        QVERIFY(std::filesystem::is_symlink(rig.dir.File("link.txt")));
        QVERIFY(doc.GetPathName().empty());

        // The proposal taken as it stands becomes the save target; the next
        // Ctrl+S writes there unasked, and the window still names the text.
        const std::string results = rig.dir.File("mybook の検索結果.txt");
        PressKey(rig, Qt::Key_S, [&] {
            // Accepting without changes takes the proposal as it stands.
            OnNextModal([&](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        });
        QCOMPARE(doc.GetPathName(), results);
        QCOMPARE(frame->GetSubWindow()->windowTitle(), QStringLiteral("mybook.txt"));
        doc.AppendResultLine("more\r\n");
        bool askedAgain = false;
        // A zero-delay timer looks for a modal dialog; it fires once the event loop runs, either
        // inside a dialog's own loop or in the processEvents below, so a second prompt would be
        // seen and rejected.
        PressKey(rig, Qt::Key_S, [&] {
            QTimer::singleShot(0, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    askedAgain = true;
                    static_cast<QDialog*>(modal)->reject();
                }
            });
        });
        QApplication::processEvents();
        QVERIFY(!askedAgain);
        // Both result lines, each followed by a further CRLF, now sit in the results file; the
        // text itself is unchanged.
        QCOMPARE(rig.dir.Read("mybook の検索結果.txt"),
                 std::string("fox\x1b n \x1b\x82\xAB\x82\xC2\x82\xCB\r\n\r\nmore\r\n\r\n"));
        QCOMPARE(rig.dir.Read("mybook.txt"), text);
        // The list holds the text read, not the results saved.
        QCOMPARE(rig.app->RecentFiles().Entries(), std::vector<std::string>{book});

        // The saved results read as a text in a second document: the first
        // one's Save would now write over a text being read, and is refused.
        QVERIFY(rig.app->OpenDocumentFile(results));
        rig.Main()->GetMdiArea()->setActiveSubWindow(frame->GetSubWindow());
        QString refusal;
        OnNextModal([&](QWidget* box) {
            refusal = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        });
        // The handler accepts the refusal message, so Execute returns without writing; the file
        // keeps its earlier contents.
        rig.Main()->Execute(ID_FILE_SAVE);
        QVERIFY2(refusal.contains(QStringLiteral("開いているテキスト")), qPrintable(refusal));
        QCOMPARE(rig.dir.Read("mybook の検索結果.txt"),
                 std::string("fox\x1b n \x1b\x82\xAB\x82\xC2\x82\xCB\r\n\r\nmore\r\n\r\n"));
    }

    // A window's title names the text it shows, with ":1", ":2" where a
    // document has several windows; the main window's caption follows the
    // active one. Saving the results leaves the titles alone.
    void titlesNameTheTextBeingRead()
    {
        // Each step acts, then the titles of all windows and the main caption are compared with
        // the step's expected values.
        AppRig rig;
        ScopedCurrentDir cwd;
        const std::string alice = rig.dir.Write("alice.txt", "Alice\n");
        const std::string bob = rig.dir.Write("bob.txt", "Bob\n");
        // The dialog answer is registered before Execute, because Execute blocks while the dialog
        // is modal.
        const auto open = [&](const std::string& path) {
            AnswerNextFileDialog(path);
            rig.Main()->Execute(ID_FILE_OPEN);
        };
        // Save As is answered with a name in the test folder and must create that file.
        const auto saveAs = [&](const std::string& name) {
            AnswerNextFileDialog(rig.dir.File(name));
            rig.Main()->Execute(ID_FILE_SAVE_AS);
            QVERIFY(std::filesystem::exists(rig.dir.File(name)));
        };
        // One row per step; a failure message names the step and joins the actual titles with "|".
        const struct Step {
            const char* name;
            std::function<void()> act;
            QStringList titles;  // every window's, in the order they opened
            QString caption;
        } steps[] = {
            {"a new document", [] {}, {QStringLiteral("Tabrel1")}, QStringLiteral("Tabrel - Tabrel1")},
            {"a text opened into the first window", [&] { open(alice); }, {QStringLiteral("alice.txt")},
             QStringLiteral("Tabrel - alice.txt")},
            {"another text into it", [&] { open(bob); }, {QStringLiteral("bob.txt")},
             QStringLiteral("Tabrel - bob.txt")},
            {"a second window", [&] { rig.Main()->Execute(ID_WINDOW_NEW); },
             {QStringLiteral("bob.txt:1"), QStringLiteral("bob.txt:2")}, QStringLiteral("Tabrel - bob.txt:2")},
            {"a text opened from the second window", [&] { open(alice); },
             {QStringLiteral("alice.txt:1"), QStringLiteral("alice.txt:2")}, QStringLiteral("Tabrel - alice.txt:2")},
            {"Save As", [&] { saveAs("results.txt"); },
             {QStringLiteral("alice.txt:1"), QStringLiteral("alice.txt:2")}, QStringLiteral("Tabrel - alice.txt:2")},
            // Maximised, the window's title goes in brackets after the
            // application's, once.
            {"the second window maximised", [&] { rig.Main()->GetFrames().back()->GetSubWindow()->showMaximized(); },
             {QStringLiteral("alice.txt:1"), QStringLiteral("alice.txt:2")},
             QStringLiteral("Tabrel - [alice.txt:2]")},
            {"and restored", [&] { rig.Main()->GetFrames().back()->GetSubWindow()->showNormal(); },
             {QStringLiteral("alice.txt:1"), QStringLiteral("alice.txt:2")}, QStringLiteral("Tabrel - alice.txt:2")},
            {"the first window active",
             [&] { rig.Main()->GetMdiArea()->setActiveSubWindow(rig.Main()->GetFrames().front()->GetSubWindow()); },
             {QStringLiteral("alice.txt:1"), QStringLiteral("alice.txt:2")}, QStringLiteral("Tabrel - alice.txt:1")},
            {"the second window closed",
             [&] {
                 // The closed window goes only in the event loop, so both the frame count and the
                 // renumbered title are polled.
                 rig.Main()->GetFrames().back()->GetSubWindow()->close();
                 QTRY_COMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
                 // Renumbered once the window has gone.
                 QTRY_COMPARE(rig.Main()->GetFrames().front()->GetSubWindow()->windowTitle(),
                              QStringLiteral("alice.txt"));
             },
             {QStringLiteral("alice.txt")}, QStringLiteral("Tabrel - alice.txt")},
            {"a new document beside it", [&] { rig.Main()->Execute(ID_FILE_NEW); },
             {QStringLiteral("alice.txt"), QStringLiteral("Tabrel2")}, QStringLiteral("Tabrel - Tabrel2")},
            {"Save As of a document without a text", [&] { saveAs("tabrel2.txt"); },
             {QStringLiteral("alice.txt"), QStringLiteral("Tabrel2")}, QStringLiteral("Tabrel - Tabrel2")},
        };
        // Steps run in order and each builds on the state left by the ones before it.
        for (const Step& step : steps) {
            step.act();
            QStringList titles;
            for (CSplitFrame* frame : rig.Main()->GetFrames()) {
                titles << frame->GetSubWindow()->windowTitle();
                // The frame's own title must mirror its sub-window's title at every step.
                QCOMPARE(frame->windowTitle(), frame->GetSubWindow()->windowTitle());
            }
            QVERIFY2(titles == step.titles, qPrintable(QString::fromUtf8(step.name) + QStringLiteral(": ") +
                                                       titles.join(QLatin1Char('|'))));
            QVERIFY2(rig.Main()->windowTitle() == step.caption,
                     qPrintable(QString::fromUtf8(step.name) + QStringLiteral(": ") + rig.Main()->windowTitle()));
        }
        // Cascaded so every window's title bar shows in the saved picture.
        QDir().mkpath(QStringLiteral(TABREL_ARTEFACT_DIR));
        rig.Main()->GetMdiArea()->cascadeSubWindows();
        QApplication::processEvents();
        rig.Main()->grab().save(QStringLiteral(TABREL_ARTEFACT_DIR "/window-titles.png"));
    }

    // "ﾃｷｽﾄﾌｧｲﾙ出力" writes the text pane's lines in the encoding the text
    // was read in, to a name of its own, never over a text being read.
    void textOutputWritesTheTextAsItWasRead()
    {
        // Text output is enabled only from the text pane, and refuses the name of any text open in
        // any document.
        AppRig rig;
        ScopedCurrentDir cwd;
        // A text with a CRLF end, a LF end and a last line without an end.
        const std::string cp932 = "\x89\x70\x8C\xEA English\r\n\x82\xA0 \xB1\xB2\nlast";
        // A byte-order mark: read as UTF-8 whatever else the bytes look like.
        const std::string utf8 = "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC English\r\n\xE3\x81\x82 \xEF\xBD\xB1\n";
        const std::string book = rig.dir.Write("alice.txt", cp932);
        const std::string other = rig.dir.Write("utf8.txt", utf8);
        QAction* action = rig.Main()->GetAction(ID_TEXT_OUTPUT);

        // The UTF-8 text is opened first, so the other text's window is the active one afterwards.
        CSplitFrame* utf8Frame = rig.app->OpenDocumentFile(other);
        CSplitFrame* frame = rig.app->OpenDocumentFile(book);
        QVERIFY(utf8Frame && frame);
        // Opening a text leaves the dictionary pane active, so the command starts disabled.
        QVERIFY(!action->isEnabled());  // the dictionary pane is active
        QTest::mouseClick(frame->GetTextView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // Polled, because the command states follow the active pane only after the click has been
        // handled.
        QTRY_VERIFY(action->isEnabled());

        // Either open text, however named, is refused and the dialog stays.
        QString proposed;
        QStringList refusals;
        // The handler tries three names that each name an open text: this text, the other
        // document's text and this text by a "./" path.
        AnswerNextFileDialog({}, [&](QFileDialog* dialog) {
            proposed = dialog->selectedFiles().value(0);
            for (const std::string& path : {book, other, rig.dir.File("./alice.txt")}) {
                OnNextModal([&](QWidget* box) {
                    refusals << qobject_cast<QMessageBox*>(box)->text();
                    qobject_cast<QMessageBox*>(box)->accept();
                });
                dialog->selectFile(FromPath(path));
                static_cast<QDialog*>(dialog)->accept();
                // After each refusal the output dialog is still open for another name.
                QVERIFY(dialog->isVisible());
            }
        });
        action->trigger();
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("alice のﾃｷｽﾄ出力.txt"));
        QCOMPARE(QFileInfo(proposed).absolutePath(), QFileInfo(FromPath(book)).absolutePath());
        QCOMPARE(refusals.size(), 3);
        // The second refusal, for the other document's text, names that file.
        QVERIFY(refusals[1].contains(QStringLiteral("utf8.txt")));
        QCOMPARE(rig.dir.Read("alice.txt"), cp932);
        QCOMPARE(rig.dir.Read("utf8.txt"), utf8);

        // The proposal taken: the lines as the pane shows them, each with "\n".
        OnNextModal([&](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        action->trigger();
        // Each line is written as the pane holds it, followed by "\n": the CRLF becomes LF and the
        // last line gains one.
        QCOMPARE(rig.dir.Read("alice のﾃｷｽﾄ出力.txt"), std::string("\x89\x70\x8C\xEA English\n\x82\xA0 \xB1\xB2\nlast\n"));

        // A UTF-8 text comes out as UTF-8 (without the byte-order mark).
        rig.Main()->GetMdiArea()->setActiveSubWindow(utf8Frame->GetSubWindow());
        // Activating the sub-window makes its frame the rig's current frame.
        QCOMPARE(rig.Frame(), utf8Frame);
        QTest::mouseClick(utf8Frame->GetTextView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(action->isEnabled());
        // The answer names a file in a subfolder; the folder is created after the answer is
        // registered but before the command runs.
        AnswerNextFileDialog(rig.dir.File("out/utf8 text.txt"));
        std::filesystem::create_directory(rig.dir.File("out"));
        action->trigger();
        // The byte-order mark is dropped and every line ends with "\n".
        QCOMPARE(rig.dir.Read("out/utf8 text.txt"),
                 std::string("\xE6\x97\xA5\xE6\x9C\xAC English\n\xE3\x81\x82 \xEF\xBD\xB1\n"));
        QCOMPARE(rig.dir.Read("utf8.txt"), utf8);

        // Nothing from the dictionary pane.
        QTest::mouseClick(utf8Frame->GetDicView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!action->isEnabled());
    }

    // Recent entries open their text through the menu keys, and an entry whose file is gone is
    // reported and removed.
    void recentEntryOpensItsTextAndDropsAGoneFile()
    {
        AppRig rig;
        const std::string story = rig.dir.Write("story.txt", "Once upon a time\n");
        const std::string gone = rig.dir.File("gone.txt");
        CloseAllWindows(rig);
        // The later addition comes first in the list, so the story is entry 1 and the missing file
        // entry 2.
        rig.app->RecentFiles().Add(gone);
        rig.app->RecentFiles().Add(story);

        // Alt+F opens the File menu; "1" picks the first entry.
        QTest::keyClick(rig.Main(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_1);
        QTRY_COMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
        CSplitFrame* frame = rig.Frame();
        QCOMPARE(TextLines(frame->GetDocument()), std::vector<std::string>{"Once upon a time"});
        QCOMPARE(frame->GetSubWindow()->windowTitle(), QStringLiteral("story.txt"));
        QVERIFY(frame->GetDocument().GetPathName().empty());
        // The text pane paints it: dark characters on the white background.
        const QImage shot = frame->GetTextView()->viewport()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        QVERIFY2(dark > 20, "the text pane shows no text");

        // An entry whose file is gone: a message, no window, and the entry leaves the list.
        QString message;
        OnNextModal([&](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        });
        // The second recent command is the missing file's entry.
        rig.Main()->Execute(ID_FILE_MRU_FILE1 + 1);
        QVERIFY(message.contains(QStringLiteral("開けませんでした")));
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
        // The failed open adds no document to the one already open.
        QCOMPARE(rig.app->GetDocuments().size(), std::size_t{1});
        QCOMPARE(rig.app->RecentFiles().Entries(), std::vector<std::string>{story});
    }

    // Each Ctrl+O from the text pane is answered in turn, and the recent list is checked after
    // each.
    void textPaneOpenEntersTheRecentFiles()
    {
        AppRig rig;
        ScopedCurrentDir cwd;
        const std::string a = rig.dir.Write("a.txt", "a\n");
        const std::string b = rig.dir.Write("b.txt", "b\n");
        CSplitFrame* frame = rig.Frame();
        QTest::mouseClick(frame->GetTextView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // Traced: a gives {a}; cancelling and an unreadable file leave {a}; b goes in front, {b,
        // a}; a again moves to the front without a duplicate, {a, b}.
        const struct {
            std::string choice;  // empty: cancelled
            std::vector<std::string> entries;
        } steps[] = {
            {a, {a}},
            {"", {a}},                           // cancelled
            {rig.dir.File("missing.txt"), {a}},  // cannot be opened
            {b, {b, a}},
            {a, {a, b}},
        };
        for (const auto& step : steps) {
            PressKey(rig, Qt::Key_O, [&] { AnswerNextFileDialog(step.choice); });
            QCOMPARE(rig.app->RecentFiles().Entries(), step.entries);
        }
        // The window names the text it shows; the document has no save target.
        QCOMPARE(frame->GetSubWindow()->windowTitle(), QStringLiteral("a.txt"));
        QVERIFY(frame->GetDocument().GetPathName().empty());
        QCOMPARE(TextLines(frame->GetDocument()), std::vector<std::string>{"a"});
    }

    // The Open dialog offers the encodings, "自動" first; the one chosen
    // overrides what the bytes say, through a pane's Open and through the
    // application's Open alike.
    void openDialogChoiceForcesTheEncoding()
    {
        // The offered encodings are, in order: 自動 at index 0, シフトJIS at 1, UTF-8 at 2 and
        // Windows-1252 at 3, so the number of Down presses selects by index.
        AppRig rig;
        ScopedCurrentDir cwd;
        const std::string utf8 = rig.dir.Write("utf8.txt", "\xE2\x80\x9CHi\xE2\x80\x9D\n");
        const std::string w1252 = rig.dir.Write("w1252.txt", "I\x92ve \x93Whenever\x94 you\n");
        const std::string kana = rig.dir.Write("kana.txt", "\xC3\xBD\xC3\xA1\n");  // ﾃｽﾃ｡, or ýá in UTF-8
        const QStatusBar* bar = rig.Main()->statusBar();

        // Opens `path` with the encoding `downs` presses of Down below "自動" in the box.
        QStringList offered;
        QString firstShown;
        QString label;
        // Within the Open dialog the handler records the combo box's items, its first shown item
        // and the text of the label whose buddy it is, then moves the choice down.
        const auto open = [&](const std::string& path, int downs) {
            PressKey(rig, Qt::Key_O, [&] {
                AnswerNextFileDialog(path, [&](QFileDialog* dialog) {
                    auto* box = dialog->findChild<QComboBox*>(QStringLiteral("encodingCombo"));
                    QVERIFY(box && box->isVisible());
                    offered.clear();
                    for (int i = 0; i < box->count(); ++i)
                        offered << box->itemText(i);
                    firstShown = box->currentText();
                    for (QLabel* l : dialog->findChildren<QLabel*>()) {
                        if (l->buddy() == box)
                            label = l->text();
                    }
                    // Focus goes to the combo box so the Down keys change its choice.
                    box->setFocus();
                    for (int i = 0; i < downs; ++i)
                        QTest::keyClick(box, Qt::Key_Down);
                });
            });
        };

        // One Down selects シフトJIS, so the bytes are kept as they are regardless of their content.
        open(utf8, 1);  // シフトJIS: the bytes as they are
        QCOMPARE(offered, Lines({"自動", "シフトJIS", "UTF-8", "Windows-1252"}));
        QCOMPARE(firstShown, QStringLiteral("自動"));
        QCOMPARE(label, LoadQString(IDS_OPEN_ENCODING));
        CTabrelDoc& doc = rig.Frame()->GetDocument();
        QCOMPARE(TextLines(doc), std::vector<std::string>{"\xE2\x80\x9CHi\xE2\x80\x9D"});
        QCOMPARE(doc.GetTextEncoding(), TextEncoding::Cp932);
        // A chosen encoding shows no status message.
        QVERIFY(bar->currentMessage().isEmpty());

        // No Down leaves 自動, so the encoding is told from the bytes.
        open(w1252, 0);  // 自動: told by the bytes
        QCOMPARE(firstShown, QStringLiteral("自動"));  // each dialog starts from it
        QCOMPARE(TextLines(doc), std::vector<std::string>{"I've \"Whenever\" you"});
        QCOMPARE(doc.GetTextEncoding(), TextEncoding::Windows1252);
        // An encoding found from the bytes is announced in the status bar.
        QCOMPARE(bar->currentMessage(), LoadQString(IDS_TEXT_FROM_WINDOWS1252));

        // 自動 again, this time giving シフトJIS for these bytes.
        open(kana, 0);
        QCOMPARE(TextLines(doc), std::vector<std::string>{"\xC3\xBD\xC3\xA1"});
        QCOMPARE(doc.GetTextEncoding(), TextEncoding::Cp932);

        // The application's Open, without a document window: a new window
        // shows the text in the encoding chosen.
        CloseAllWindows(rig);
        // Two Downs select UTF-8.
        open(kana, 2);  // UTF-8
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
        QCOMPARE(TextLines(rig.Frame()->GetDocument()), std::vector<std::string>{"ya"});
        QCOMPARE(rig.Frame()->GetDocument().GetTextEncoding(), TextEncoding::Utf8);
        QCOMPARE(bar->currentMessage(), LoadQString(IDS_TEXT_FROM_UTF8));
        CloseAllWindows(rig);
        // Three Downs select Windows-1252.
        open(kana, 3);  // Windows-1252
        QCOMPARE(TextLines(rig.Frame()->GetDocument()), std::vector<std::string>{"A?A!"});
        QCOMPARE(rig.Frame()->GetDocument().GetTextEncoding(), TextEncoding::Windows1252);
    }

    // Runs only where Qt's Japanese translation file is installed; otherwise the slot is skipped
    // before any rig is built.
    void qtDialogsSpeakJapanese()
    {
        const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
        if (!QFile::exists(qm))
            QSKIP("Qt's Japanese translation (qt6-translations-l10n) is not installed");
        AppRig rig;
        QStringList buttons;
        // The handler only reads the button texts; it does not choose a file.
        AnswerNextFileDialog({}, [&](QFileDialog* dialog) {
            for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
                buttons << button->text();
        });
        rig.Main()->Execute(ID_FILE_SAVE_AS);
        QCOMPARE(buttons.size(), 2);
        QVERIFY2(buttons.contains(QStringLiteral("保存(&S)")), qPrintable(buttons.join(QLatin1Char('|'))));
        QVERIFY2(buttons.contains(QStringLiteral("キャンセル")), qPrintable(buttons.join(QLatin1Char('|'))));
        // A document window's system menu too.
        QCOMPARE(rig.Frame()->GetSubWindow()->systemMenu()->actions().first()->text(), QStringLiteral("元に戻す(&R)"));
    }

    // The system menu of a document window has six prompts in order, no checkable item and no
    // Ctrl+W shortcut.
    void systemMenuHasPromptsAndNoExtras()
    {
        AppRig rig;
        QMdiSubWindow* sub = rig.Frame()->GetSubWindow();
        QMenu* menu = sub->systemMenu();
        QStringList prompts;
        for (QAction* action : menu->actions()) {
            QVERIFY2(!action->isCheckable(), qPrintable(action->text()));  // "Stay on top" was the one
            // Ctrl+W must not be a shortcut of any system-menu item.
            QVERIFY(!action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)));
            if (!action->isSeparator())
                prompts << action->statusTip();
        }
        QCOMPARE(prompts, Lines({"ｳｨﾝﾄﾞｳを通常のｻｲｽﾞに戻す", "ｳｨﾝﾄﾞｳを移動", "ｳｨﾝﾄﾞｳのｻｲｽﾞを変更", "ｳｨﾝﾄﾞｳのｱｲｺﾝ化",
                                 "ｳｨﾝﾄﾞｳの最大表示", "作業中のｳｨﾝﾄﾞｳを閉じ文書保管を確認"}));

        // The prompt of the item under the pointer shows in the status bar.
        sub->showSystemMenu();
        QTRY_VERIFY(menu->isVisible());
        // The second item is the move command, whose prompt is checked below.
        QAction* move = menu->actions().at(1);
        // Moving the pointer over the item is what shows its prompt in the status bar.
        QTest::mouseMove(menu, menu->actionGeometry(move).center());
        QTRY_COMPARE(rig.Main()->statusBar()->currentMessage(), QStringLiteral("ｳｨﾝﾄﾞｳを移動"));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        // Closing the menu clears the prompt.
        QCOMPARE(rig.Main()->statusBar()->currentMessage(), QString());

        // Ctrl+W is no key of the document windows; Ctrl+F4 closes one.
        rig.Frame()->GetDicView()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        // Ctrl+W leaves the window open; Ctrl+F4 then closes it.
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY(rig.Main()->GetFrames().empty());
    }

    // The Window menu lists the windows' titles as they are, so an "&" in a file name shows as a
    // literal character.
    void windowListShowsTitlesLiterally()
    {
        AppRig rig;
        const std::string path = rig.dir.Write("a & b.txt", "x\n");
        QVERIFY(rig.app->OpenDocumentFile(path));
        QMenu* windowMenu = nullptr;
        for (QMenu* m : rig.Main()->CurrentMenus()) {
            // The Window menu is found by its title's prefix, since its position in the menu bar
            // is not assumed.
            if (m->title().startsWith(QStringLiteral("ｳｨﾝﾄﾞｳ")))
                windowMenu = m;
        }
        QVERIFY(windowMenu);
        // The window list is filled only when the menu is about to show.
        emit windowMenu->aboutToShow();
        QStringList shown;  // as the menu draws them: "&&" is one "&", a lone "&" marks the access key
        for (QAction* a : windowMenu->actions()) {
            // The window entries are the checkable actions; the other Window commands are not.
            if (!a->isSeparator() && a->isCheckable())
                shown << a->iconText();
        }
        QCOMPARE(shown, Lines({"1 Tabrel1", "2 a & b.txt"}));
    }

    // Closing the window and then the application while a look-up is still showing lines must
    // finish at once, with the worker stopped.
    void closingDuringALookUpClosesAtOnce()
    {
        AppRig rig;
        // The index file lists the same dictionary file twice, and the chain index holds one key,
        // "take".
        const DictFile dict = WriteDict(rig.dir, "d.txt", {"a\n", "b\n"});
        WriteIndexIni(rig.dir, {dict.path, dict.path});
        const std::string index = rig.dir.Write("$$TMP$$.t", ChainIndexBytes({{"take", {{0, 1, 0, 1}, {2, 2, 1, 1}}}}));
        CSplitFrame* frame = rig.Frame();
        std::shared_ptr<CTabrelDoc> doc = frame->GetDocumentPtr();
        // A zero hold shows lines as soon as they arrive, so the first update comes while the
        // look-up is still running.
        doc->SetBatchHold(std::chrono::milliseconds(0));  // its first lines shown as they come
        // The weak pointer watches the document's lifetime without keeping it alive.
        const std::weak_ptr<CTabrelDoc> weak = doc;
        // QPointer turns null when the sub-window is deleted, which the poll below waits for.
        QPointer<QMdiSubWindow> sub = frame->GetSubWindow();

        // The user closes the window, then the application, while the look-up
        // shows its first lines: both close then, without waiting for it.
        struct Closer : IDocView {
            std::function<void()> onUpdate;
            void OnUpdate(CTabrelDoc&) override { onUpdate(); }
        } closer;
        bool asked = false;
        bool busyWhenAsked = false;
        closer.onUpdate = [&] {
            // Later updates must not close again; the guard lets only the first one act.
            if (asked)
                return;
            asked = true;
            // The lock succeeds here because the window still holds the document during the
            // update.
            busyWhenAsked = weak.lock()->IsBusy();
            sub->close();
            rig.Main()->close();
        };
        doc->AddView(&closer);
        LookUpRequest request;
        request.key = "take";
        request.indexPath = index;
        request.fileIds = CFileIdTable::Read(rig.dir.File("kplindex.ini"));
        // The queue instance is created on the GUI thread; the worker's callbacks are posted
        // through it back to that thread.
        CGuiThreadQueue& queue = CGuiThreadQueue::Instance();  // made here, on the GUI thread
        const auto post = [&queue](std::function<void()> fn) { queue.Post(std::move(fn)); };
        QVERIFY(doc->StartLookUp(request, post, {}));
        // After this reset the window is the document's only holder in the test, so the document
        // goes when the window does.
        doc.reset();  // the window holds it alone
        QTRY_VERIFY(asked);
        QVERIFY(busyWhenAsked);
        QTRY_VERIFY(sub.isNull());
        QTRY_VERIFY(!rig.Main()->isVisible());
        // The weak pointer expires only once the document itself has been destroyed.
        QTRY_VERIFY(weak.expired());  // its worker stopped and joined
    }

    // A profile that cannot be written (a link to itself) costs the session
    // nothing: start-up reads the defaults, and exit, which writes the
    // recent files, ends normally.
    void exitWithAnUnwritableProfileEndsNormally()
    {
        AppStart start;
        start.indexDir.clear();
        // The profile's parent folder is made first; section with 0 and -2 drops the last path
        // component to give that folder.
        start.beforeStart = [](const std::string& profilePath) {
            QDir().mkpath(FromPath(profilePath).section(QLatin1Char('/'), 0, -2));
            QVERIFY(QFile::link(QStringLiteral("TABREL.INI"), FromPath(profilePath)));
        };
        AppRig rig(start);
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
        // A recent entry gives exit something to write to the profile.
        rig.app->RecentFiles().Add(rig.dir.Write("read.txt", "x\n"));
        rig.Main()->close();
        QTRY_VERIFY(!rig.Main()->isVisible());
        // The profile is still a link after exit: it was not replaced by a regular file.
        QVERIFY(QFileInfo(FromPath(rig.profile.ProfilePath())).isSymLink());
    }

    // The main window is pictured at a fixed size, and the picture is checked for the text line
    // and the idle prompt.
    void screenshotShowsTheTextInItsPane()
    {
        AppRig rig;
        CSplitFrame* frame = rig.Frame();
        frame->GetDocument().AppendTextLine("The quick brown fox jumps over the lazy dog.");
        // The views repaint only after this update, so the text line is drawn before the grab.
        frame->GetDocument().UpdateAllViews();
        // A fixed size keeps the saved picture and the pane's area the same from run to run.
        rig.Main()->resize(800, 600);
        QApplication::processEvents();
        const QImage shot = rig.Main()->grab().toImage();
        QDir().mkpath(QStringLiteral(TABREL_ARTEFACT_DIR));
        QVERIFY(shot.save(QStringLiteral(TABREL_ARTEFACT_DIR "/main-window.png")));

        // Where the text pane stands in the picture, its first line holds
        // drawn text and the rest of the pane only background.
        const CLinePane* text = frame->GetTextView();
        // The pane's rectangle in main-window coordinates, so it indexes pixels of the main
        // window's grab.
        const QRect pane(text->viewport()->mapTo(rig.Main(), QPoint(0, 0)), text->viewport()->size());
        const int h = text->LineHeight();
        // The background is sampled near the pane's bottom-right corner, where nothing is drawn.
        const QRgb background = shot.pixel(pane.right() - 2, pane.bottom() - 2);
        const auto inkIn = [&](const QRect& area) {
            int ink = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    ink += shot.pixel(x, y) != background;
            return ink;
        };
        // The left half of the first line, h + 1 rows high, must hold more than 20 pixels
        // differing from the background.
        QVERIFY2(inkIn(QRect(pane.left(), pane.top(), pane.width() / 2, h + 1)) > 20, "the first line is not drawn");
        // Starting two pixels below the first line, the rest of the pane must match the background
        // in every pixel.
        QCOMPARE(inkIn(QRect(pane.left(), pane.top() + h + 2, pane.width(), pane.height() - h - 2)), 0);
        // The status bar shows the idle prompt.
        const QString idle = LoadQString(res::IDS_IDLE_MESSAGE);
        bool idleShown = false;
        // Any visible label in the status bar showing the idle message counts.
        for (const QLabel* label : rig.Main()->statusBar()->findChildren<QLabel*>())
            idleShown = idleShown || (label->isVisible() && label->text() == idle);
        QVERIFY(idleShown);
    }
};

// The static object registers the class under its name with the UI test runner.
static RegisterUiTest<ShellTest> registerShellTest("ShellTest");

#include "ShellTest.moc"
