// Keys in the template dialogs, and the message boxes they show. From the
// control that has the focus when a dialog opens, Tab and Shift+Tab reach
// each push button in turn; Enter and Space then press the focused button,
// and Enter presses the default button only while no push button has the
// focus. Each case says what the press did: the clipboard, the profile, the
// look-up, the settings edit after the directory chooser.

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

#include "Process.h"
#include "RecordingUi.h"
#include "SetUpCheck.h"
#include "TempDir.h"
#include "UiHelpers.h"
#include "UiTests.h"
#include "app/QtUiServices.h"
#include "dialogs/EditCopyDlg.h"
#include "dialogs/ManualDlg.h"
#include "dialogs/SelDirDlg.h"
#include "dialogs/SettingDlg.h"
#include "document/EditCopy.h"
#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "res/Resources.h"
#include "view/DialogBuilder.h"
#include "view/DicDispView.h"
#include "view/QtText.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::test;

namespace fs = std::filesystem;

namespace {

enum class Dlg { About, Manual, Settings, Copy, Chooser };

// What a case does in the dialog: the keys from the first focus ("Tab",
// "S-Tab" for Shift+Tab, separated by spaces), the control that must then
// have the focus, and the key pressed there.
struct Press {
    QString route;
    int focused = 0;
    int key = 0;
    QString selected;  // the clipboard dialog: the text selected in the box first
};

const QString kAll = QStringLiteral("dog 犬\ncat 猫\n");
const QString kPreset = QStringLiteral("before");

// The object name of the widget with the keyboard focus.
QString FocusName()
{
    const QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<none>");
}

// Walks `press.route` and presses `press.key` in `dialog` as a user's keys
// arrive: through the window, to whatever has the focus. `focusSeen` gets
// the name of the focused control before the key.
void PressIn(QWidget* dialog, const Press& press, QString& focusSeen)
{
    // Set first so that, if the dialog never becomes active, the caller's focus comparison reports
    // this text rather than an empty string.
    focusSeen = QStringLiteral("<dialog never active>");
    // The application's own view: the platform may call a window active a
    // moment before the keys go to it.
    if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
        return;
    // Keys go to the dialog's QWindow, not to a widget, so Qt routes them to the focus widget as
    // it routes real input, and Tab and Backtab move the focus through the dialog's chain.
    QWindow* window = dialog->windowHandle();
    // Each step is one press. For example, "S-Tab S-Tab" gives two Backtab presses from the
    // control that has the focus on opening, and "" gives none.
    for (const QString& step : press.route.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QStringLiteral("Tab"))
            QTest::keyClick(window, Qt::Key_Tab);
        else if (step == QStringLiteral("S-Tab"))
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QFAIL("unknown step in the route");
    }
    // The focus is checked before the key. If the route led to another control, Enter would press
    // whatever is there, such as the default button, and the facts would mislead.
    focusSeen = FocusName();
    if (focusSeen != ControlName(press.focused))
        return;  // the caller reports it; the key would press something else
    // The key is stored as an int in the data table. Rows use Key_Return, Key_Space, or Key_Enter
    // from the keypad.
    QTest::keyClick(window, static_cast<Qt::Key>(press.key));
}

// Closes a dialog that a case leaves open when a check fails.
struct CloseOnExit {
    // A QPointer goes null when the widget is destroyed, so a dialog deleted before this guard
    // ends is skipped.
    QPointer<QWidget> dialog;
    ~CloseOnExit()
    {
        // Only a dialog still shown is rejected. Because a QFAIL returns from the enclosing
        // lambda, this destructor still runs, and reject ends the dialog's modal loop so the test
        // can go on.
        if (auto* d = qobject_cast<QDialog*>(dialog.data()); d && d->isVisible())
            d->reject();
    }
};

// Answers every directory chooser that opens while it lives with Esc,
// counting them.
class ChooserAnswer {
public:
    // The chooser is opened by a key press inside PressIn and runs modally. Polling every 10 ms
    // from a timer is how this object reaches it from within that nested loop.
    ChooserAnswer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* chooser = qobject_cast<CSelDirDlg*>(QApplication::activeModalWidget());
            // m_last keeps one chooser from being counted and answered again on later ticks while
            // it is still the active modal widget.
            if (!chooser || chooser == m_last)
                return;
            m_last = chooser;
            ++opened;
            if (QTest::qWaitFor([chooser] { return QApplication::activeWindow() == chooser; }))
                QTest::keyClick(chooser->windowHandle(), Qt::Key_Escape);
            // If Esc did not close the chooser, for example because it never became active, reject
            // does, so the key press that opened it can return.
            if (chooser->isVisible())
                chooser->reject();
        });
        m_timer.start();
    }
    // Read by RunSettings; any nonzero count adds the fact "chooser opened".
    int opened = 0;

private:
    QTimer m_timer;
    QPointer<CSelDirDlg> m_last;
};

// An index directory built by the tool, entered in the profile.
void BuildIndex(const TempDir& dir)
{
    // Two headwords, "big" and "dog", are each set between ESC bytes. RunManual later reads the
    // looked-up word back from result lines by the same ESC bytes.
    const std::string dictionary = dir.Write("dict.txt", "\x1b" "big\x1b : big\n" "\x1b" "dog\x1b : dog \x8C\xA2\n");
    const std::string indexDir = dir.File("index") + "/";
    const ProcessResult built = RunProcess({TABREL_MKINDEX, "--quiet", indexDir, dictionary});
    // A failed index build stops the case as a setup failure carrying the tool's error output,
    // instead of as a wrong key result.
    TABREL_REQUIRE_SETUP(built.exitCode == 0, "tabrel-mkindex failed: " + built.err);
    WriteProfileString("Index", "Dir", indexDir);
}

// The about box: one button, which closes it.
QStringList RunAbout(const Press& press, QString& focusSeen)
{
    const res::DialogTemplate* tmpl = res::FindDialogTemplate(res::IDD_ABOUTBOX);
    // A missing template becomes the fact "no template", which fails the comparison with "closed".
    if (!tmpl)
        return {QStringLiteral("no template")};
    // The dialog is shown modeless, so PressIn runs without a nested loop, and isVisible
    // afterwards tells whether the pressed button closed it.
    std::unique_ptr<QDialog> dialog(BuildDialog(*tmpl));
    dialog->show();
    PressIn(dialog.get(), press, focusSeen);
    QStringList facts{dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")};
    return facts;
}

// The manual word dialog of a real pick: a double-click on "dog" with the
// left button set to ask first.
QStringList RunManual(const Press& press, QString& focusSeen)
{
    ScopedProfile profile;
    TempDir dir;
    BuildIndex(dir);
    // With LeftAuto off, the double-click below asks through the manual word dialog instead of
    // looking up at once.
    WriteProfileString("Option", "LeftAuto", "0");
    RecordingUi ui;
    LoneHost host;
    auto doc = std::make_shared<CTabrelDoc>(ui);
    doc->AppendTextLine("big dog");
    CTabrelView text(*doc, host);
    text.resize(400, 200);
    text.OnInitialUpdate();
    text.show();
    if (!QTest::qWaitForWindowExposed(&text))
        return {QStringLiteral("the text pane was never shown")};
    doc->UpdateAllViews();

    bool open = false;
    // The callback gets the dialog that the double-click below opens and drives it while it is
    // shown. open records whether the key left the dialog open.
    OnNextModal([&](QWidget* dialog) {
        const CloseOnExit guard{dialog};
        PressIn(dialog, press, focusSeen);
        open = dialog->isVisible();
    });
    // x falls one pixel past the advance of "big d", so the point lies inside "dog", at half a
    // line height on the first line.
    const int x = QFontMetrics(text.GetPaneFont()).horizontalAdvance(QStringLiteral("big d")) + 1;
    QTest::mouseDClick(text.viewport(), Qt::LeftButton, {}, QPoint(x, text.LineHeight() / 2));
    // A pick sets off a look-up, so the facts are read only once the document is no longer busy. A
    // cancelled dialog leaves it idle at once.
    if (!QTest::qWaitFor([&] { return !doc->IsBusy(); }))  // the look-up runs on a worker thread
        return {QStringLiteral("look-up never ended")};

    QStringList facts{open ? QStringLiteral("open") : QStringLiteral("closed")};
    QStringList words;
    for (std::string_view line : doc->GetResultList())
        words << FromCp932(line.substr(1, line.find('\x1b', 1) - 1));
    facts << (words.isEmpty() ? QStringLiteral("no look-up") : QStringLiteral("looked up ") + words.join(QLatin1Char(',')));
    return facts;
}

// The settings dialog over a profile that holds an index directory.
QStringList RunSettings(const Press& press, QString& focusSeen)
{
    ScopedProfile profile;
    const std::string prior = "[Index]\nDir=/dict/\n";
    // An index directory is present so that OK is accepted. Without one, the settings dialog
    // refuses OK, as the message box test shows.
    profile.WriteProfile(prior);
    RecordingUi ui;
    CSettingDlg dialog(ui);
    const CloseOnExit guard{&dialog};
    // Lives through the whole case, so a chooser opened by either browse button is closed by Esc
    // and the settings dialog stays open.
    const ChooserAnswer chooser;
    dialog.show();
    PressIn(&dialog, press, focusSeen);

    QStringList facts{dialog.isVisible() ? QStringLiteral("open") : QStringLiteral("closed")};
    if (chooser.opened != 0)
        facts << QStringLiteral("chooser opened");
    // Any difference from the exact text written above counts as "profile written".
    facts << (profile.ReadProfile() == prior ? QStringLiteral("profile unchanged") : QStringLiteral("profile written"));
    // Each recorded message becomes a fact, so an unexpected refusal fails the comparison.
    for (const std::string& message : ui.messages)
        facts << QStringLiteral("message ") + FromUtf8(message);
    return facts;
}

// The clipboard dialog of Copy in a dictionary pane holding two results;
// the clipboard holds "before" until something is copied.
QStringList RunCopy(const Press& press, QString& focusSeen)
{
    ScopedProfile profile;
    RecordingUi ui;
    LoneHost host;
    auto doc = std::make_shared<CTabrelDoc>(ui);
    doc->AppendResultLine("\x1b" "dog\x1b \x8C\xA2\r\n");
    doc->AppendResultLine("cat \x94\x4C\r\n");
    CDicDispView pane(*doc, host);
    pane.OnInitialUpdate();
    pane.show();
    // Preset after the pane is shown; a clipboard still equal to kPreset later yields "clipboard
    // untouched".
    QGuiApplication::clipboard()->setText(kPreset);

    bool open = false;
    QString box;
    OnNextModal([&](QWidget* w) {
        const CloseOnExit guard{w};
        auto* dialog = qobject_cast<CEditCopyDlg*>(w);
        if (!dialog)
            QFAIL("the clipboard transfer dialog was expected");
        if (!press.selected.isEmpty()) {  // made before the keys, as with the mouse
            QTextCursor cursor(dialog->Edit()->document());
            // The selection starts at the text's offset in kAll. For "cat" the offset is 6, so
            // characters 6 to 9 are selected; for "犬\nc" it is 4, so 4 to 7 are selected.
            cursor.setPosition(static_cast<int>(kAll.indexOf(press.selected)));
            cursor.setPosition(cursor.position() + static_cast<int>(press.selected.size()), QTextCursor::KeepAnchor);
            dialog->Edit()->setTextCursor(cursor);
        }
        PressIn(dialog, press, focusSeen);
        open = dialog->isVisible();
        // Read while the dialog object still exists, whether or not the key closed it.
        box = dialog->Edit()->toPlainText();
    });
    // The Copy command opens the clipboard dialog; the callback above drives it, and the facts are
    // gathered after the command returns.
    pane.RunCommand(res::ID_EDIT_COPY);

    QStringList facts{open ? QStringLiteral("open") : QStringLiteral("closed")};
    const QString clip = QGuiApplication::clipboard()->text();
    facts << (clip == kPreset ? QStringLiteral("clipboard untouched") : QStringLiteral("clipboard ") + clip);
    if (box != kAll)
        facts << QStringLiteral("box ") + box;
    // Only the refusal of an empty selection is expected to beep.
    if (ui.beeps != 0)
        facts << QStringLiteral("beep");
    for (const std::string& message : ui.messages)
        facts << QStringLiteral("message ") + FromUtf8(message);
    return facts;
}

// The directory chooser of the index directory's "参照": the settings edit
// holds a text that lists nothing, so the chooser starts in the current
// directory, "a dir".
QStringList RunChooser(const Press& press, QString& focusSeen)
{
    TempDir tree;
    tree.Write("a dir/inner/x", "");
    tree.Write("file.txt", "");
    // Makes "a dir" the directory the chooser starts in, since the edit's text names no folder.
    ScopedLastFolder lastFolder{tree.File("a dir")};
    ScopedProfile profile;
    RecordingUi ui;
    CSettingDlg dialog(ui);
    const CloseOnExit guard{&dialog};
    dialog.show();
    // The edit is typed into only once the dialog is active, before its browse button is clicked.
    if (!QTest::qWaitForWindowActive(&dialog))
        return {QStringLiteral("the settings dialog was never active")};
    // A text naming no directory. OK then writes the chooser's directory ("edit a dir/"), while
    // Cancel leaves this text ("edit as typed").
    const QString typed = QStringLiteral("typed, no folder");
    dialog.IndexDirEdit()->setText(typed);

    bool open = false;
    OnNextModal([&](QWidget* w) {
        const CloseOnExit chooserGuard{w};
        if (!qobject_cast<CSelDirDlg*>(w))
            QFAIL("the directory chooser was expected");
        PressIn(w, press, focusSeen);
        open = w->isVisible();
    });
    // The chooser is opened with the mouse, so only the chooser's own keys are under test.
    QTest::mouseClick(DialogControl<QPushButton>(&dialog, res::IDC_INDEX_DIR_BROWSE), Qt::LeftButton);

    QStringList facts{open ? QStringLiteral("chooser open") : QStringLiteral("chooser closed")};
    const QString edit = dialog.IndexDirEdit()->text();
    if (edit == typed)
        facts << QStringLiteral("edit as typed");
    else if (edit == FromPath(tree.File("a dir") + "/"))
        facts << QStringLiteral("edit a dir/");
    else
        facts << QStringLiteral("edit ") + edit;
    return facts;
}

// Turns UTF-8 literals into the list compared element by element, and in order, with what a Run
// function returns.
QStringList Facts(std::initializer_list<const char*> facts)
{
    QStringList list;
    for (const char* f : facts)
        list << QString::fromUtf8(f);
    return list;
}

}  // namespace

class DialogKeysTest : public QObject {
    Q_OBJECT
private slots:
    void enterAndSpacePressTheFocusedButton_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("facts");

        using namespace res;
        // Key_Enter is the keypad key, distinct from Key_Return; one row checks that it presses
        // the focused button too.
        const int enter = Qt::Key_Return, space = Qt::Key_Space, keypad = Qt::Key_Enter;
        const auto row = [](const char* name, Dlg d, const char* route, int focused, int key, const char* selected,
                            QStringList facts) {
            QTest::newRow(name) << int(d) << QString::fromUtf8(route) << focused << key << QString::fromUtf8(selected)
                                << facts;
        };

        // An empty route means OK already has the focus when the dialog opens.
        row("about: Enter on OK", Dlg::About, "", IDOK, enter, "", Facts({"closed"}));
        row("about: Space on OK", Dlg::About, "", IDOK, space, "", Facts({"closed"}));

        const char* dog = "looked up dog";
        row("manual: Enter on OK", Dlg::Manual, "", IDOK, enter, "", Facts({"closed", dog}));
        row("manual: Space on OK", Dlg::Manual, "", IDOK, space, "", Facts({"closed", dog}));
        // One Tab from OK reaches Cancel, a second reaches the word edit, and a third returns to
        // OK. The manual dialog's chain therefore has three stops, and two Shift+Tabs also land on
        // Cancel.
        row("manual: Enter on Cancel", Dlg::Manual, "Tab", IDCANCEL, enter, "", Facts({"closed", "no look-up"}));
        row("manual: Space on Cancel", Dlg::Manual, "Tab", IDCANCEL, space, "", Facts({"closed", "no look-up"}));
        row("manual: Enter on Cancel back", Dlg::Manual, "S-Tab S-Tab", IDCANCEL, keypad, "",
            Facts({"closed", "no look-up"}));
        // In the edit no push button has the focus, so Enter presses the default OK and the
        // look-up runs.
        row("manual: Enter in the edit", Dlg::Manual, "Tab Tab", IDC_MANUAL_WORD, enter, "", Facts({"closed", dog}));
        row("manual: Enter on OK again", Dlg::Manual, "Tab Tab Tab", IDOK, enter, "", Facts({"closed", dog}));

        row("settings: Enter on OK", Dlg::Settings, "", IDOK, enter, "", Facts({"closed", "profile written"}));
        row("settings: Space on OK", Dlg::Settings, "", IDOK, space, "", Facts({"closed", "profile written"}));
        row("settings: Enter on Cancel", Dlg::Settings, "Tab", IDCANCEL, enter, "",
            Facts({"closed", "profile unchanged"}));
        row("settings: Space on Cancel", Dlg::Settings, "Tab", IDCANCEL, space, "",
            Facts({"closed", "profile unchanged"}));
        // Seven Tabs forward and three Shift+Tabs back both reach the text browse button, so the
        // settings chain has ten stops.
        row("settings: Enter on text browse", Dlg::Settings, "Tab Tab Tab Tab Tab Tab Tab", IDC_TEXT_DIR_BROWSE,
            enter, "", Facts({"open", "chooser opened", "profile unchanged"}));
        row("settings: Enter on text browse back", Dlg::Settings, "S-Tab S-Tab S-Tab", IDC_TEXT_DIR_BROWSE, enter,
            "", Facts({"open", "chooser opened", "profile unchanged"}));
        // The chooser is answered with Esc, so the settings dialog stays open and nothing is
        // written.
        row("settings: Space on index browse", Dlg::Settings, "S-Tab", IDC_INDEX_DIR_BROWSE, space, "",
            Facts({"open", "chooser opened", "profile unchanged"}));
        row("settings: Enter on index browse", Dlg::Settings, "S-Tab", IDC_INDEX_DIR_BROWSE, enter, "",
            Facts({"open", "chooser opened", "profile unchanged"}));
        // A check box is not a push button, so Enter presses the default OK.
        row("settings: Enter on a check box", Dlg::Settings, "Tab Tab", IDC_LEFT_AUTO, enter, "",
            Facts({"closed", "profile written"}));
        row("settings: Enter in an edit", Dlg::Settings, "S-Tab S-Tab", IDC_INDEX_DIR, enter, "",
            Facts({"closed", "profile written"}));

        // The whole box text, kAll, lands on the clipboard.
        const char* all = "clipboard dog 犬\ncat 猫\n";
        const char* done = "message 転送完了(^_^)";
        row("copy: Enter on copy all", Dlg::Copy, "", IDOK, enter, "", Facts({"closed", all, done}));
        row("copy: Space on copy all", Dlg::Copy, "", IDOK, space, "", Facts({"closed", all, done}));
        row("copy: Enter on Cancel", Dlg::Copy, "Tab", IDCANCEL, enter, "", Facts({"closed", "clipboard untouched"}));
        row("copy: Space on Cancel", Dlg::Copy, "Tab", IDCANCEL, space, "", Facts({"closed", "clipboard untouched"}));
        row("copy: Enter on copy part", Dlg::Copy, "Tab Tab", IDC_COPY_PART, enter, "cat",
            Facts({"closed", "clipboard cat", done}));
        row("copy: Enter on copy part back", Dlg::Copy, "S-Tab S-Tab", IDC_COPY_PART, enter, "犬\nc",
            Facts({"closed", "clipboard 犬\nc", done}));
        row("copy: Space on copy part", Dlg::Copy, "S-Tab S-Tab", IDC_COPY_PART, space, "cat",
            Facts({"closed", "clipboard cat", done}));
        // With nothing selected, copy part refuses: a beep and a message, with the dialog left
        // open.
        row("copy: Enter on copy part, nothing selected", Dlg::Copy, "S-Tab S-Tab", IDC_COPY_PART, enter, "",
            Facts({"open", "clipboard untouched", "beep",
                   "message 転送するテキストが選択されていません(-_-ﾒ)ﾅﾒﾀﾗｲｶﾝｾﾞﾖ"}));
        // Here Enter inserts a line break at the start of the box instead of pressing a button;
        // "copy" is the one dialog where it does so.
        row("copy: Enter in the box is a new line", Dlg::Copy, "S-Tab", IDC_COPY_TEXT, enter, "",
            Facts({"open", "clipboard untouched", "box \ndog 犬\ncat 猫\n"}));

        row("chooser: Enter on OK", Dlg::Chooser, "", IDOK, enter, "", Facts({"chooser closed", "edit a dir/"}));
        row("chooser: Space on OK", Dlg::Chooser, "", IDOK, space, "", Facts({"chooser closed", "edit a dir/"}));
        // One Tab forward and five Shift+Tabs back both land on Cancel, so the chooser's chain has
        // six stops.
        row("chooser: Enter on Cancel", Dlg::Chooser, "Tab", IDCANCEL, enter, "",
            Facts({"chooser closed", "edit as typed"}));
        row("chooser: Space on Cancel", Dlg::Chooser, "Tab", IDCANCEL, space, "",
            Facts({"chooser closed", "edit as typed"}));
        row("chooser: Enter on Cancel back", Dlg::Chooser, "S-Tab S-Tab S-Tab S-Tab S-Tab", IDCANCEL, enter, "",
            Facts({"chooser closed", "edit as typed"}));
        row("chooser: Enter in the edit", Dlg::Chooser, "Tab Tab", IDC_SELDIR_PATH, enter, "",
            Facts({"chooser closed", "edit a dir/"}));
        // The folder list, like the edit, is no push button, so Enter presses the default OK.
        row("chooser: Enter in the folder list", Dlg::Chooser, "Tab Tab Tab Tab", IDC_SELDIR_DIRS, enter, "",
            Facts({"chooser closed", "edit a dir/"}));
    }

    void enterAndSpacePressTheFocusedButton()
    {
        QFETCH(int, dialog);
        QFETCH(QString, route);
        QFETCH(int, focused);
        QFETCH(int, key);
        QFETCH(QString, selected);
        QFETCH(QStringList, facts);
        const Press press{route, focused, key, selected};
        QString focusSeen;
        QStringList seen;
        switch (static_cast<Dlg>(dialog)) {
        case Dlg::About: seen = RunAbout(press, focusSeen); break;
        case Dlg::Manual: seen = RunManual(press, focusSeen); break;
        case Dlg::Settings: seen = RunSettings(press, focusSeen); break;
        case Dlg::Copy: seen = RunCopy(press, focusSeen); break;
        case Dlg::Chooser: seen = RunChooser(press, focusSeen); break;
        }
        // Checked first, so a route that went astray shows as a focus mismatch rather than as
        // wrong facts.
        QCOMPARE(focusSeen, ControlName(focused));
        QCOMPARE(seen, facts);
    }

    // Each refusing dialog's message box must show the caption, the text, no icon, and one plain
    // OK button. Enter must close it, and the dialog must stay open.
    void messageBoxesShowTheTextAndAPlainOk()
    {
        // A style that puts icons on a dialog's standard buttons, as desktop
        // themes do; the box must show none all the same.
        struct ButtonIconStyle : QProxyStyle {
            using QProxyStyle::QProxyStyle;
            int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* data) const override
            {
                // This forces button icons on, so that a box which kept the style's default would
                // show them and fail.
                if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
                    return 1;
                return QProxyStyle::styleHint(hint, option, widget, data);
            }
        };
        const QString styleName = QApplication::style()->name();
        QApplication::setStyle(new ButtonIconStyle(styleName));
        // Restores a fresh style of the same name on every exit, including an early return from a
        // failed check.
        const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(styleName)); });

        ScopedProfile profile;  // no index directory: the settings dialog refuses OK
        CQtUiServices ui;
        CExStringList results;
        // One result line gives the clipboard dialog text, but with no selection copy part
        // refuses.
        results.AddTail("dog\r\n");
        const CEditCopy copy(results);
        struct Case {
            const char* what;
            std::function<QDialog*()> make;
            int button;
            const char* message;
        } cases[] = {
            {"settings", [&] { return new CSettingDlg(ui); }, res::IDOK,
             "インデックスファイルのあるディレクトリが指定されていません!!"},
            {"manual word",
             [&] {
                 auto* d = new CManualDlg(ui);
                 // A word that begins with a space is refused on OK.
                 d->m_strWord = QStringLiteral(" take");
                 return d;
             },
             res::IDOK, "不正な文字が入力されました!!英数字で始まってないとダメです。"},
            {"clipboard", [&] { return new CEditCopyDlg(copy, ui); }, res::IDC_COPY_PART,
             "転送するテキストが選択されていません(-_-ﾒ)ﾅﾒﾀﾗｲｶﾝｾﾞﾖ"},
        };
        for (const Case& c : cases) {
            std::unique_ptr<QDialog> dialog(c.make());
            dialog->show();
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            QString caption, text, buttonText;
            // These defaults fail every check if the callback never runs.
            QMessageBox::Icon icon = QMessageBox::Warning;
            bool iconShown = true, buttonIcon = true, closedByEnter = false;
            qsizetype buttons = 0;
            OnNextModal([&](QWidget* w) {
                const CloseOnExit guard{w};
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box)
                    QFAIL("a message box was expected");
                QVERIFY(QTest::qWaitForWindowActive(box));
                caption = box->windowTitle();
                text = box->text();
                icon = box->icon();
                // The icon may be set on the box or shown through its internal label, so both are
                // checked.
                const auto* iconLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
                iconShown = !box->iconPixmap().isNull() ||
                            (iconLabel && iconLabel->isVisible() && !iconLabel->pixmap().isNull());
                buttons = box->buttons().size();
                if (buttons == 1) {
                    // Mnemonic ampersands are removed, so "&OK" compares as "OK".
                    buttonText = box->buttons().constFirst()->text().remove(QLatin1Char('&'));
                    buttonIcon = !box->buttons().constFirst()->icon().isNull();
                }
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                closedByEnter = !box->isVisible();
            });
            // Clicking the button makes the dialog refuse; the message box it opens is handled by
            // the callback above.
            QTest::mouseClick(DialogControl<QPushButton>(dialog.get(), c.button), Qt::LeftButton);
            QCOMPARE(caption, QStringLiteral("Tabrel"));
            QCOMPARE(text, QString::fromUtf8(c.message));
            QCOMPARE(icon, QMessageBox::NoIcon);
            QVERIFY2(!iconShown, c.what);
            QCOMPARE(buttons, qsizetype{1});
            QCOMPARE(buttonText, QStringLiteral("OK"));
            QVERIFY2(!buttonIcon, c.what);
            QVERIFY2(closedByEnter, c.what);
            QVERIFY2(dialog->isVisible(), c.what);  // a refusal keeps the dialog open
            // Closes the dialog before the unique_ptr deletes it.
            dialog->reject();
        }
    }
};

static RegisterUiTest<DialogKeysTest> registerDialogKeysTest("DialogKeysTest");

#include "DialogKeysTest.moc"
