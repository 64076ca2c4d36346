// The settings dialog, the directory chooser and the first-run prompt,
// driven with real clicks, keys and double-clicks on a temporary tree of
// folders and a temporary profile.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

#include <filesystem>
#include <functional>

#include <dirent.h>

#include "AppRig.h"
#include "Process.h"
#include "RecordingUi.h"
#include "UiHelpers.h"
#include "UiTests.h"
#include "dialogs/SelDirDlg.h"
#include "dialogs/SettingDlg.h"
#include "document/TabrelDoc.h"
#include "res/Resources.h"
#include "view/DialogBuilder.h"
#include "view/DicDispView.h"
#include "view/QtText.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::test;

namespace fs = std::filesystem;

namespace {

// The name is kept as raw UTF-8 bytes, as the file system and the profile hold it, so the tests
// compare FromPath of these bytes with the decoded text the dialogs show.
const std::string kJapanese = "\xE8\xBE\x9E\xE6\x9B\xB8";  // 辞書
// The exact message the settings dialog must report through RecordingUi when OK is clicked with an
// empty index directory; okStoresOrRefuses compares ui.messages with it.
const QString kRefusal = QStringLiteral("インデックスファイルのあるディレクトリが指定されていません!!");

// Folders to navigate: names with a space, Japanese letters and mixed case,
// a link to a folder, a folder nobody may read, and files.
struct DirTree {
    // Declared before root on purpose: members are initialised in declaration order, and root's
    // initialiser calls tmp.Path().
    TempDir tmp;
    // Ends in "/" so that root, Dir and RootText match the chooser's edit, which shows every
    // directory with a trailing slash.
    std::string root = tmp.Path() + "/";

    DirTree()
    {
        // Folders exist here only through the files written into them, so "a dir" holds the folder
        // "inner" and no files, which is what the navigation steps expect when they list it.
        tmp.Write("a dir/inner/deep.txt", "");
        tmp.Write(kJapanese + "/index.idx", "");
        tmp.Write("MiXed/x", "");
        tmp.Write("locked/inside/x", "");
        tmp.Write("file one.txt", "");
        // What the index builder keeps for itself is not listed.
        tmp.Write(".tabrel-gen-1700000000-42-1/$$TMP$$.a", "");
        // Like the line above, a dot-named entry that must stay out of every listing the tests
        // compare.
        tmp.Write(".kplindex.ini.Ab12Cd", "");
        // The link's target is relative, so it resolves inside the temporary root; double-clicking
        // "[link]" must therefore list the Japanese folder's "index.idx".
        fs::create_directory_symlink(kJapanese, tmp.File("link"));
        // Permissions are dropped only after "locked/inside/x" has been written; doing it first
        // would stop that write.
        fs::permissions(tmp.File("locked"), fs::perms::none);
    }

    // For example, Dir("a dir/inner") gives root + "a dir/inner/", the form the chooser's edit
    // uses.
    std::string Dir(const std::string& name) const { return root + name + "/"; }
    QString DirText(const std::string& name) const { return FromPath(Dir(name)); }
    QString RootText() const { return FromPath(root); }

    // Root may read any folder, whatever its permissions say.
    bool LockedIsReadable() const
    {
        // A successful opendir means the process can list the folder despite its permissions,
        // which decides which listing chooserShowsAnUnreadableFolderHonestly expects.
        DIR* d = ::opendir(tmp.File("locked").c_str());
        if (d)
            ::closedir(d);
        return d != nullptr;
    }
};

// Points HOME somewhere else while it lives.
class ScopedHome {
public:
    // The old value is read before HOME is replaced and is put back by the destructor, so the home
    // entry of the chooser leads to the test tree only while this object lives.
    explicit ScopedHome(const std::string& home) : m_old(qgetenv("HOME")) { qputenv("HOME", home.c_str()); }
    ~ScopedHome() { qputenv("HOME", m_old); }

private:
    QByteArray m_old;
};

// The texts of all rows in the list's own order, so comparisons also check sorting.
QStringList Entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Turns byte paths into display text with FromPath, so expected names such as the Japanese folder
// compare equal to what the lists show.
QStringList Q(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& t : texts)
        list << FromPath(t);
    return list;
}

// A user's double-click on the entry `text`: press, release, double-click, release.
bool DoubleClickEntry(QListWidget* list, const QString& text)
{
    // Exactly one row must match: no match or a duplicate text returns false, and the caller's
    // QVERIFY2 then names the entry.
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    // Scrolls first; a row outside the viewport has a rectangle that the clicks would miss.
    list->scrollToItem(items.first());
    const QPoint at = list->visualItemRect(items.first()).center();
    // The full press, release, double-click, release sequence is sent, as a real double-click
    // delivers it, not only the double-click event.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Closes a modal dialog that a handler leaves open when a check fails, so a
// failure ends the test instead of waiting on the dialog.
struct CloseOnExit {
    // The modal window handed to an OnNextModal handler; it may be any widget.
    QWidget* dialog;
    ~CloseOnExit()
    {
        // qobject_cast yields null for a widget that is not a QDialog, and a dialog already closed
        // by the handler is left alone.
        if (auto* d = qobject_cast<QDialog*>(dialog); d && d->isVisible())
            d->reject();
    }
};

// Types `text` into the focused `edit`, every character a key press with its text.
void Type(QLineEdit* edit, const QString& text)
{
    // Key events go to the widget passed in, but focus is set so that the edit also behaves as the
    // focused control.
    edit->setFocus();
    for (const QChar c : text) {
        // Key_unknown with the character as event text makes the edit insert that character
        // whatever key would produce it, which is how Japanese letters with no key of their own
        // are typed.
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), {});
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), {});
    }
}

// Replaces the edit's text the way a user does: select all, then type.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // Ctrl+A selects all the text and Delete removes it; on an empty edit both do nothing and the
    // text is simply typed.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    Type(edit, text);
}

void ClickBox(QCheckBox* box)
{
    // Clicks near the left edge where the check indicator is drawn; qMin keeps the point inside
    // narrow boxes, for example width 10 gives x = 5.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(qMin(6, box->width() / 2), box->height() / 2));
}

// Clicks the centre of the push button that DialogControl returns for the resource id.
void ClickButton(QWidget* dialog, int id)
{
    QTest::mouseClick(DialogControl<QPushButton>(dialog, id), Qt::LeftButton);
}

// The order of this array is the order of the digits in States.
constexpr ModeBox kBoxes[] = {ModeBox::LeftAuto, ModeBox::LeftManual, ModeBox::RightAuto, ModeBox::RightManual};

// The boxes as digits in the order LeftAuto, LeftManual, RightAuto, RightManual.
QString States(const CSettingDlg& dialog)
{
    // For example, with only LeftAuto and RightManual checked the string is "1001", the state a
    // dialog shows with no profile.
    QString s;
    for (ModeBox box : kBoxes)
        s += dialog.Box(box)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Dark pixels inside `control` (inset past its frame) in the picture `shot` of `dialog`.
int InkIn(const QImage& shot, const QWidget* dialog, const QWidget* control)
{
    // The control's rectangle is mapped into dialog coordinates and shrunk by 4 pixels on each
    // side so that its frame is not counted; a 200x24 edit gives a 192x16 area.
    const QRect area = QRect(control->mapTo(dialog, QPoint(0, 0)), control->size()).adjusted(4, 4, -4, -4);
    // Counts pixels whose grey level is below 96, taken as drawn text.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(shot.pixel(x, y)) < 96 ? 1 : 0;
    }
    return ink;
}

// Saves the picture of `dialog` under the artefacts and checks that the
// text of `edit` is drawn: its area holds ink, which goes when it is emptied.
void SaveShotShowingEdit(QDialog* dialog, QLineEdit* edit, const char* file)
{
    // Cursor at 0 scrolls the edit to the start of a long path, so the saved picture shows its
    // beginning.
    edit->setCursorPosition(0);
    QApplication::processEvents();
    const QImage shot = dialog->grab().toImage();
    // Creates the artefact folder, since saving the picture fails if it does not exist.
    QDir().mkpath(QStringLiteral(TABREL_ARTEFACT_DIR));
    QVERIFY(shot.save(QStringLiteral(TABREL_ARTEFACT_DIR "/") + QLatin1String(file)));
    const QString text = edit->text();
    // The edit is emptied and grabbed again to measure what its background and frame alone put
    // inside the area.
    edit->clear();
    const int blank = InkIn(dialog->grab().toImage(), dialog, edit);
    // Text and cursor are restored so the dialog continues as it was before the check.
    edit->setText(text);
    edit->setCursorPosition(0);
    // The text counts as drawn only with more than 20 dark pixels above the empty edit's count;
    // the file name labels a failure.
    QVERIFY2(InkIn(shot, dialog, edit) > blank + 20, file);
}

// A dictionary index built by the tool in `dir`, not entered in any profile.
std::string BuildIndexDir(const TempDir& dir)
{
    // Two entries whose headwords sit between ESC bytes; firstRunChoiceFindsWords later checks
    // that the look-up result begins with the second headword in that form.
    const std::string dictionary = dir.Write("dict.txt", "\x1b" "big\x1b : big\n" "\x1b" "dog\x1b : dog \x8C\xA2\n");
    const std::string indexDir = dir.File("index") + "/";
    // Runs the index tool on the dictionary; a failure is only reported as a warning, and the test
    // then fails at its later comparisons.
    const ProcessResult built = RunProcess({TABREL_MKINDEX, "--quiet", indexDir, dictionary});
    if (built.exitCode != 0)
        qWarning("tabrel-mkindex failed: %s", built.err.c_str());
    // Returned with a trailing slash, the form the chooser's edit and the stored profile value
    // take.
    return indexDir;
}

}  // namespace

// Each private slot is one test run by the Qt test runner; most create their own profile, folder
// tree or application rig so that no test sees another's state.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void dialogShowsTheProfileAndPairsFollowClicks()
    {
        // One click on a box and the four-digit state expected right after it.
        struct Click {
            ModeBox box;
            const char* after;
        };
        // A profile text, where empty means no profile is written, the state shown on opening, and
        // the clicks that follow.
        struct Case {
            const char* profile;
            const char* shown;
            std::vector<Click> clicks;
        } cases[] = {
            {"", "1001",
             {{ModeBox::LeftAuto, "0101"}, {ModeBox::LeftAuto, "1001"}, {ModeBox::LeftManual, "0101"},
              {ModeBox::RightManual, "0110"}, {ModeBox::RightAuto, "0101"}}},
            // both left boxes set stay so while the right pair is clicked
            {"[Option]\nLeftAuto=1\nLeftManual=1\n", "1101",
             {{ModeBox::RightAuto, "1110"}, {ModeBox::LeftManual, "1010"}}},
            {"[Option]\nLeftAuto=1\nLeftManual=1\n", "1101", {{ModeBox::LeftAuto, "0101"}}},
            {"[Option]\nLeftAuto=0\nLeftManual=1\nRightAuto=1\nRightManual=0\n", "0110",
             {{ModeBox::RightAuto, "0101"}}},
        };
        // Every case gets a fresh profile and a fresh dialog, so states never leak from one case
        // to the next.
        for (const Case& c : cases) {
            ScopedProfile profile;
            // An empty profile string writes nothing, and the dialog shows its defaults, "1001".
            if (*c.profile)
                profile.WriteProfile(c.profile);
            RecordingUi ui;
            CSettingDlg dialog(ui);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("設定"));
            // In the first case a click on a set box moves the mark to the other box of its pair,
            // "1001" to "0101", and clicking it again moves it back.
            QCOMPARE(States(dialog), QString::fromLatin1(c.shown));
            for (const Click& click : c.clicks) {
                ClickBox(dialog.Box(click.box));
                QCOMPARE(States(dialog), QString::fromLatin1(click.after));
            }
            // Compared with the text written at the start, which shows that clicks alone store
            // nothing.
            QCOMPARE(profile.ReadProfile(), std::string(c.profile));  // nothing stored before OK
            dialog.reject();
        }

        // The directories as the profile holds them, Japanese letters decoded.
        ScopedProfile profile;
        // The text directory is written with the raw Japanese bytes, and the index directory
        // contains a space.
        profile.WriteProfile("[Option]\nTextDir=/texts/" + kJapanese + "/\n[Index]\nDir=/dict/a b/\n");
        RecordingUi ui;
        CSettingDlg dialog(ui);
        // The edit shows the stored bytes decoded, not their escaped form.
        QCOMPARE(dialog.TextDirEdit()->text(), QStringLiteral("/texts/辞書/"));
        QCOMPARE(dialog.IndexDirEdit()->text(), QStringLiteral("/dict/a b/"));
        // The first two group boxes in findChildren order must be the left and right button groups
        // with these titles.
        const QStringList groups = {dialog.findChildren<QGroupBox*>().value(0)->title(),
                                    dialog.findChildren<QGroupBox*>().value(1)->title()};
        QCOMPARE(groups, (QStringList{QStringLiteral("左ﾎﾞﾀﾝWｸﾘｯｸ"), QStringLiteral("右ﾎﾞﾀﾝWｸﾘｯｸ")}));
    }

    void okStoresOrRefuses()
    {
        ScopedProfile profile;
        RecordingUi ui;
        CSettingDlg dialog(ui);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Starting from the default "1001", this click gives "1010", checked below after the
        // refusal.
        ClickBox(dialog.Box(ModeBox::RightAuto));
        Type(dialog.TextDirEdit(), QStringLiteral("/texts/"));

        // An empty index directory: refused, the dialog stays as it was.
        ClickButton(&dialog, res::IDOK);
        // Exactly one refusal message, the one for an empty index directory.
        QCOMPARE(ui.messages, std::vector<std::string>{kRefusal.toStdString()});
        QVERIFY(dialog.isVisible());
        QCOMPARE(States(dialog), QStringLiteral("1010"));
        QCOMPARE(dialog.TextDirEdit()->text(), QStringLiteral("/texts/"));
        // An empty string shows that the refused OK wrote no profile at all.
        QCOMPARE(profile.ReadProfile(), std::string());

        // Spaces are an index directory; Enter presses the default button.
        Type(dialog.IndexDirEdit(), QStringLiteral("  "));
        // Return in the edit reaches the dialog's default button, which is OK here.
        QTest::keyClick(dialog.IndexDirEdit(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Still only the earlier refusal; the accepted OK added no message.
        QCOMPARE(ui.messages.size(), std::size_t{1});
        QVERIFY(profile.ReadProfile().find("Dir=  \n") != std::string::npos);
        // The default 9 can never be stored by the dialog, so it would expose a missing key.
        QCOMPARE(GetProfileInt("Option", "RightAuto", 9), 1);
        QCOMPARE(GetProfileInt("Option", "RightManual", 9), 0);
        QCOMPARE(GetProfileString("Option", "TextDir"), std::string("/texts/"));

        // Typed Japanese letters are stored as the file system spells them.
        CSettingDlg again(ui);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        Retype(again.IndexDirEdit(), QStringLiteral("/dict/辞書/"));
        ClickButton(&again, res::IDOK);
        // The typed Japanese letters are stored as their UTF-8 bytes.
        QCOMPARE(GetProfileString("Index", "Dir"), "/dict/" + kJapanese + "/");
        QCOMPARE(GetProfileString("Option", "TextDir"), std::string("/texts/"));  // kept as it stood
    }

    void cancelWritesNothing()
    {
        // A comment line, CRLF line ends and spaces around a value are all in the prior profile,
        // so any rewrite of the file changes its bytes and fails the comparison.
        const std::string prior = "; mine\r\n[Option]\r\nLeftAuto = 1 \r\nTextDir=/t/\r\n[Index]\r\nDir=\r\n";
        const std::vector<std::pair<const char*, std::function<void(CSettingDlg&)>>> ways = {
            {"Cancel button", [](CSettingDlg& d) { ClickButton(&d, res::IDCANCEL); }},
            {"Escape", [](CSettingDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
            {"close box", [](CSettingDlg& d) { d.close(); }},
        };
        // Each way of cancelling runs against a freshly written profile and a new dialog.
        for (const auto& [what, cancel] : ways) {
            ScopedProfile profile;
            profile.WriteProfile(prior);
            RecordingUi ui;
            CSettingDlg dialog(ui);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            ClickBox(dialog.Box(ModeBox::LeftAuto));
            ClickBox(dialog.Box(ModeBox::RightAuto));
            Retype(dialog.TextDirEdit(), QStringLiteral("/elsewhere/"));
            // The refused OK comes between the edits and the cancel, so the test also shows that a
            // refusal does not store the edits made so far.
            ClickButton(&dialog, res::IDOK);  // refused: no index directory
            Type(dialog.IndexDirEdit(), QStringLiteral("/typed/"));
            cancel(dialog);
            QVERIFY2(!dialog.isVisible(), what);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            // Byte-for-byte equality: cancelling must leave even the formatting of the file
            // untouched.
            QVERIFY2(profile.ReadProfile() == prior, what);
        }
    }

    void chooserNavigatesWithDoubleClicks()
    {
        DirTree tree;
        // HOME points at the tree so the home entry of the drive list leads to tree.root.
        ScopedHome home(tree.root);
        CSelDirDlg dialog;
        // Set before show(), since the dialog reads its start directory when it appears.
        dialog.m_strDir = tree.root;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ディレクトリ選択"));
        QLineEdit* edit = dialog.Edit();
        QCOMPARE(edit->text(), tree.RootText());
        // Sorted with case ignored, so "MiXed" stands after "locked"; neither dot-named entry is
        // listed.
        QCOMPARE(Entries(dialog.DirList()),
                 Q({"[..]", "[a dir]", "[link]", "[locked]", "[MiXed]", "[" + kJapanese + "]"}));  // case aside
        QCOMPARE(Entries(dialog.FileList()), QStringList{QStringLiteral("file one.txt")});
        QCOMPARE(Entries(dialog.DriveList()).mid(0, 2), (QStringList{QStringLiteral("[-/-]"), QStringLiteral("[-ﾎｰﾑ-]")}));

        struct Step {
            QListWidget* list;
            std::string entry;
            std::string selected;
            // dirs are compared only when not empty; files are compared after every step in the
            // directory list and after a drive step only when given.
            std::vector<std::string> dirs;   // empty: not checked
            std::vector<std::string> files;
        };
        const std::vector<Step> steps = {
            {dialog.DirList(), "[a dir]", tree.Dir("a dir"), {"[..]", "[inner]"}, {}},
            {dialog.DirList(), "[inner]", tree.Dir("a dir/inner"), {"[..]"}, {"deep.txt"}},
            {dialog.DirList(), "[..]", tree.Dir("a dir"), {"[..]", "[inner]"}, {}},
            {dialog.DirList(), "[..]", tree.root, {}, {"file one.txt"}},
            {dialog.DirList(), "[MiXed]", tree.Dir("MiXed"), {"[..]"}, {"x"}},  // case kept
            {dialog.DirList(), "[..]", tree.root, {}, {"file one.txt"}},
            {dialog.DirList(), "[link]", tree.Dir("link"), {"[..]"}, {"index.idx"}},
            {dialog.DirList(), "[..]", tree.root, {}, {"file one.txt"}},
            {dialog.DriveList(), "[-/-]", "/", {}, {}},
            {dialog.DriveList(), "[-ﾎｰﾑ-]", tree.root, {}, {"file one.txt"}},
            {dialog.DirList(), "[" + kJapanese + "]", tree.Dir(kJapanese), {"[..]"}, {"index.idx"}},
        };
        for (const Step& step : steps) {
            QVERIFY2(DoubleClickEntry(step.list, FromPath(step.entry)), step.entry.c_str());
            QCOMPARE(edit->text(), FromPath(step.selected));
            if (!step.dirs.empty())
                QCOMPARE(Entries(dialog.DirList()), Q(step.dirs));
            // A directory-list step compares the file list even when it is expected to be empty,
            // as after double-clicking "[a dir]".
            if (!step.files.empty() || step.list == dialog.DirList())
                QCOMPARE(Entries(dialog.FileList()), Q(step.files));
            // At the file system root there is no parent, so no "[..]" entry may be shown.
            if (step.selected == "/")
                QVERIFY(!Entries(dialog.DirList()).contains(QStringLiteral("[..]")));
        }
        // After the last step the edit shows the Japanese folder decoded.
        QCOMPARE(edit->text(), QStringLiteral("%1辞書/").arg(tree.RootText()));
        SaveShotShowingEdit(&dialog, edit, "seldir-dialog.png");
        ClickButton(&dialog, res::IDOK);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // On OK, m_strDir holds the path with the raw Japanese bytes, as Dir builds it.
        QCOMPARE(dialog.m_strDir, tree.Dir(kJapanese));  // the bytes, unchanged
    }

    void chooserShowsAnUnreadableFolderHonestly()
    {
        DirTree tree;
        CSelDirDlg dialog;
        dialog.m_strDir = tree.root;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(DoubleClickEntry(dialog.DirList(), QStringLiteral("[locked]")));
        QCOMPARE(dialog.Edit()->text(), tree.DirText("locked"));
        // Which listing is correct depends on whether this process can open the folder, checked
        // directly rather than assumed.
        if (tree.LockedIsReadable())  // running as root: permissions do not stop a listing
            QCOMPARE(Entries(dialog.DirList()), (QStringList{QStringLiteral("[..]"), QStringLiteral("[inside]")}));
        else  // nothing to show but the way back
            QCOMPARE(Entries(dialog.DirList()), QStringList{QStringLiteral("[..]")});
        QVERIFY(DoubleClickEntry(dialog.DirList(), QStringLiteral("[..]")));
        // Leaving the unreadable folder must work as from any other.
        QCOMPARE(dialog.Edit()->text(), tree.RootText());
        dialog.reject();
    }

    void chooserFallsBackAndReturnsTypedText()
    {
        DirTree tree;
        // The folder where the last file was chosen, which the chooser falls back to in the cases
        // below.
        ScopedLastFolder lastFolder{tree.Dir("a dir")};
        struct Case {
            std::string start;
            std::string shown;
        } cases[] = {
            {"", tree.Dir("a dir")},                  // nothing given: where the last file was chosen
            {tree.Dir("absent"), tree.Dir("a dir")},  // lists nothing: where the last file was chosen
            {tree.root + "MiXed", tree.Dir("MiXed")},  // given without "/"
            {"inner", tree.Dir("a dir/inner")},       // relative to where the last file was chosen
        };
        for (const Case& c : cases) {
            CSelDirDlg dialog;
            dialog.m_strDir = c.start;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.Edit()->text(), FromPath(c.shown));
            ClickButton(&dialog, res::IDOK);
            // OK returns the directory that the edit showed, with the trailing slash added for
            // "MiXed".
            QCOMPARE(dialog.m_strDir, c.shown);
        }

        // Text typed into the edit comes back as typed; the dialog stands in
        // the middle of the screen.
        CSelDirDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Centring is judged against the screen the dialog is on, allowing one pixel for halving
        // odd sizes.
        const QRect screen = dialog.screen()->geometry();
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 1);
        // A relative path with no trailing slash, typed after clearing the edit.
        Retype(dialog.Edit(), QStringLiteral("typed/辞書"));
        QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The typed text comes back as its UTF-8 bytes, neither completed to an absolute path nor
        // given a trailing slash.
        QCOMPARE(dialog.m_strDir, "typed/" + kJapanese);
    }

    void chooserStandsInTheMiddleOfTheSettingsDialog()
    {
        DirTree tree;
        ScopedLastFolder lastFolder{tree.root};
        ScopedProfile profile;
        RecordingUi ui;
        CSettingDlg dialog(ui);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Moves the settings dialog away from the screen's middle so that centring on the screen
        // and centring on the dialog give different places.
        dialog.move(dialog.pos() + QPoint(-120, 80));  // away from the middle of the screen
        QApplication::processEvents();
        QRect settings, chooser;
        // The handler runs once the next modal window opens, inside its loop, so the browse click
        // below returns only after this cancel.
        OnNextModal([&](QWidget* w) {
            const CloseOnExit guard{w};
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QApplication::processEvents();
            settings = dialog.frameGeometry();
            chooser = w->frameGeometry();
            ClickButton(w, res::IDCANCEL);
        });
        ClickButton(&dialog, res::IDC_TEXT_DIR_BROWSE);
        // An empty rectangle would mean the handler never ran.
        QVERIFY(!chooser.isEmpty());
        // The message gives both frames so that a failure shows how far apart they are.
        QVERIFY2(qAbs(chooser.center().x() - settings.center().x()) <= 1 &&
                     qAbs(chooser.center().y() - settings.center().y()) <= 1,
                 qPrintable(QStringLiteral("chooser %1,%2 %3x%4 over settings %5,%6 %7x%8")
                                .arg(chooser.x()).arg(chooser.y()).arg(chooser.width()).arg(chooser.height())
                                .arg(settings.x()).arg(settings.y()).arg(settings.width()).arg(settings.height())));
    }

    void chooserShowsLongVolumeNamesWhole()
    {
        DirTree tree;
        const std::string unnamed = "a_volume_mounted_with_a_long_name";
        tree.tmp.Write("mnt/" + unnamed + "/x", "");
        tree.tmp.Write("usb/y", "");
        // An empty second field leaves the entry named after the last part of the path; the USB
        // entry shows its label.
        const std::vector<CSelDirPlace> volumes = {
            {tree.root + "mnt/" + unnamed, ""},
            {tree.root + "usb", "A USB stick with a long label"},
            {tree.root + "a dir", ""},
        };
        // The places list is built from the given home and volumes instead of the machine's own,
        // so the drive list is known in full.
        CSelDirDlg dialog(CSelDirModel::MakePlaces(tree.root, volumes), nullptr);
        dialog.m_strDir = tree.root;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget* drives = dialog.DriveList();
        // A long volume name must not make the list scroll sideways.
        QVERIFY(!drives->horizontalScrollBar()->isVisible());

        // Each entry fits the list; a long one keeps its start and its end,
        // and its tool tip gives it whole with the place's path.
        const QFontMetrics fm(drives->font());
        // Listed in the order the drive list must show, which is not the order the volumes were
        // given in.
        const struct {
            QString whole;
            std::string path;
        } expected[] = {
            {QStringLiteral("[-/-]"), "/"},
            {QStringLiteral("[-ﾎｰﾑ-]"), tree.root},
            {QStringLiteral("[-a dir-]"), tree.Dir("a dir")},
            {QStringLiteral("[-A USB stick with a long label-]"), tree.Dir("usb")},
            {QStringLiteral("[-") + FromPath(unnamed) + QStringLiteral("-]"), tree.Dir("mnt/" + unnamed)},
        };
        QCOMPARE(drives->count(), int(std::size(expected)));
        for (int i = 0; i < drives->count(); ++i) {
            const QListWidgetItem* item = drives->item(i);
            const QString& whole = expected[i].whole;
            // Every entry's text, measured in the list's font, must fit the viewport's width.
            QVERIFY2(fm.horizontalAdvance(item->text()) <= drives->viewport()->width(), qPrintable(item->text()));
            QVERIFY2(item->toolTip().contains(FromPath(expected[i].path)), qPrintable(whole));
            // Entries that fit whole are shown unchanged and need no further checks.
            if (item->text() == whole)
                continue;
            // A shortened entry contains the ellipsis character U+2026 and keeps its first and
            // last three characters, such as "[-a" and "e-]".
            QVERIFY2(item->text().contains(QChar(0x2026)), qPrintable(item->text()));
            QVERIFY(item->text().startsWith(whole.left(3)));
            QVERIFY(item->text().endsWith(whole.right(3)));
            QVERIFY2(item->toolTip().contains(whole), qPrintable(item->toolTip()));
        }

        // The shortened entry still leads to its volume.
        const QString shown = drives->item(4)->text();
        QVERIFY(DoubleClickEntry(drives, shown));
        QCOMPARE(dialog.Edit()->text(), FromPath(tree.Dir("mnt/" + unnamed)));
        QCOMPARE(Entries(dialog.FileList()), QStringList{QStringLiteral("x")});
        dialog.reject();
    }

    void browseFromTheSettings()
    {
        DirTree tree;
        ScopedLastFolder lastFolder{tree.Dir("a dir")};
        ScopedProfile profile;
        // Written before the dialog is built, so the dialog opens showing it.
        WriteProfileString("Index", "Dir", tree.Dir("MiXed"));
        RecordingUi ui;
        CSettingDlg dialog(ui);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* index = dialog.IndexDirEdit();
        QLineEdit* text = dialog.TextDirEdit();
        QCOMPARE(index->text(), tree.DirText("MiXed"));

        // A browse starts from the text typed before it; cancelling it keeps that text.
        Retype(index, QStringLiteral("typed before browse"));
        QString startedAt;
        OnNextModal([&](QWidget* w) {
            const CloseOnExit guard{w};
            auto* chooser = qobject_cast<CSelDirDlg*>(w);
            QVERIFY(chooser);
            startedAt = chooser->Edit()->text();
            // Navigating inside the chooser before cancelling shows that its position is not
            // carried back into the settings.
            QVERIFY(DoubleClickEntry(chooser->DirList(), QStringLiteral("[inner]")));
            ClickButton(chooser, res::IDCANCEL);
        });
        ClickButton(&dialog, res::IDC_INDEX_DIR_BROWSE);
        QCOMPARE(startedAt, tree.DirText("a dir"));  // "typed before browse" lists nothing here
        QCOMPARE(index->text(), QStringLiteral("typed before browse"));

        // The chooser starts from the typed Japanese folder; "[..]" then leads to the root and
        // "[link]" to the link, which OK puts into the edit.
        Retype(index, tree.RootText() + QStringLiteral("辞書"));
        OnNextModal([&](QWidget* w) {
            const CloseOnExit guard{w};
            auto* chooser = qobject_cast<CSelDirDlg*>(w);
            QVERIFY(chooser);
            startedAt = chooser->Edit()->text();
            QVERIFY(DoubleClickEntry(chooser->DirList(), QStringLiteral("[..]")));
            QVERIFY(DoubleClickEntry(chooser->DirList(), QStringLiteral("[link]")));
            ClickButton(chooser, res::IDOK);
        });
        ClickButton(&dialog, res::IDC_INDEX_DIR_BROWSE);
        QCOMPARE(startedAt, tree.DirText(kJapanese));
        QCOMPARE(index->text(), tree.DirText("link"));

        // The text directory's button fills only its own edit.
        OnNextModal([&](QWidget* w) {
            const CloseOnExit guard{w};
            auto* chooser = qobject_cast<CSelDirDlg*>(w);
            QVERIFY(chooser);
            QVERIFY(DoubleClickEntry(chooser->DirList(), QStringLiteral("[inner]")));
            ClickButton(chooser, res::IDOK);
        });
        ClickButton(&dialog, res::IDC_TEXT_DIR_BROWSE);
        QCOMPARE(text->text(), tree.DirText("a dir/inner"));
        QCOMPARE(index->text(), tree.DirText("link"));
        // The mode boxes keep their defaults through all the browsing.
        QCOMPARE(States(dialog), QStringLiteral("1001"));

        SaveShotShowingEdit(&dialog, index, "settings-dialog.png");
        // Nothing chosen by browsing is stored until OK is clicked.
        QCOMPARE(profile.ReadProfile().find("link"), std::string::npos);  // not stored before OK
        ClickButton(&dialog, res::IDOK);
        QCOMPARE(GetProfileString("Index", "Dir"), tree.Dir("link"));
        QCOMPARE(GetProfileString("Option", "TextDir"), tree.Dir("a dir/inner"));
    }

    void settingsCommandInBothPanes()
    {
        AppRig rig;
        CSplitFrame* frame = rig.Frame();
        QAction* action = rig.Main()->GetAction(res::ID_SETTINGS);
        // The command must work the same whichever pane is active.
        for (CLinePane* pane : {static_cast<CLinePane*>(frame->GetTextView()),
                                static_cast<CLinePane*>(frame->GetDicView())}) {
            frame->SetActiveView(pane);
            // Command states are refreshed after changing the active view, before the action's
            // enabled state is checked.
            rig.Main()->UpdateCommandStates();
            QVERIFY(action->isEnabled());
            QString caption;
            OnNextModal([&](QWidget* w) {
                const CloseOnExit guard{w};
                caption = w->windowTitle();
                QVERIFY(qobject_cast<CSettingDlg*>(w));
                ClickBox(DialogControl<QCheckBox>(w, res::IDC_LEFT_AUTO));  // left: manual from now on
                ClickButton(w, res::IDOK);
            });
            action->trigger();
            QCOMPARE(caption, QStringLiteral("設定"));
            // Both runs share one profile: the first click turns the default "1001" into "0101",
            // and the second dialog opens on that state and turns it back, giving LeftAuto 1 for
            // the dictionary pane.
            QCOMPARE(GetProfileInt("Option", "LeftAuto", 9), pane == frame->GetTextView() ? 0 : 1);
            QCOMPARE(GetProfileInt("Option", "LeftManual", 9), pane == frame->GetTextView() ? 1 : 0);
        }
        // Closing the only document window must disable the command; QTRY_VERIFY waits because the
        // frame is removed after the close returns.
        frame->GetSubWindow()->close();
        QTRY_VERIFY(rig.Main()->GetFrames().empty());
        rig.Main()->UpdateCommandStates();
        QVERIFY(!rig.Main()->IsCommandEnabled(res::ID_SETTINGS));
    }

    void firstRunPromptAtEveryStartUntilADirectoryIsStored()
    {
        // Each start reads this profile and passes its own profile on to the next start, as
        // successive runs share one file.
        std::string carried = "[Option]\nLeftAuto=0\nLeftManual=1\n[Index]\nDir=\n";
        struct Seen {
            bool shown = false;
            bool overVisibleMainWindow = false;
            // 99 stands in for "never read", so a handler that did not run fails the count
            // comparison.
            std::size_t documentWindows = 99;
            QString states;
        };
        const auto start = [&](const std::function<void(CSettingDlg*)>& answer) {
            // Shared between the handler and the caller, so what the handler sees outlives the
            // start-up call.
            auto seen = std::make_shared<Seen>();
            // With no answer no handler is registered, and a prompt would find nothing to answer
            // it.
            if (answer) {
                OnNextModal([seen, answer](QWidget* w) {
                    const CloseOnExit guard{w};
                    auto* dialog = qobject_cast<CSettingDlg*>(w);
                    QVERIFY2(dialog, "the settings dialog was expected");
                    seen->shown = true;
                    auto* main = qobject_cast<CMainFrame*>(dialog->parentWidget());
                    seen->overVisibleMainWindow = main && main->isVisible();
                    seen->documentWindows = main ? main->GetFrames().size() : 99;
                    seen->states = States(*dialog);
                    answer(dialog);
                });
            }
            auto rig = std::make_unique<AppRig>(AppStart{"", carried, true, {}});
            // Carries the profile as this start left it to the next start.
            carried = rig->profile.ReadProfile();
            return std::make_pair(std::move(rig), seen);
        };

        // Cancelled: start-up goes on with the directory still empty.
        {
            auto [rig, seen] = start([](CSettingDlg* d) { ClickButton(d, res::IDCANCEL); });
            QVERIFY(seen->shown);
            QVERIFY(seen->overVisibleMainWindow);
            QCOMPARE(seen->documentWindows, std::size_t{0});
            // LeftAuto=0 and LeftManual=1 come from the carried profile; the right pair shows its
            // default.
            QCOMPARE(seen->states, QStringLiteral("0101"));
            QCOMPARE(rig->app->firstRunCalls, 1);
            QCOMPARE(rig->Main()->GetFrames().size(), std::size_t{1});
            QCOMPARE(rig->Frame()->GetSubWindow()->windowTitle(), QStringLiteral("Tabrel1"));
            // The default "unset" would show a missing key; the key must remain present and empty.
            QCOMPARE(GetProfileString("Index", "Dir", "unset"), std::string());
        }
        // So it comes again; this time a directory is given.
        {
            auto [rig, seen] = start([](CSettingDlg* d) {
                Type(d->IndexDirEdit(), QStringLiteral("/some/where/"));
                ClickButton(d, res::IDOK);
            });
            QVERIFY(seen->shown);
            QCOMPARE(rig->Main()->GetFrames().size(), std::size_t{1});
            QCOMPARE(GetProfileString("Index", "Dir"), std::string("/some/where/"));
        }
        // And then no more.
        {
            auto [rig, seen] = start({});
            // No prompt once a directory is stored: the first-run hook is not called at all.
            QCOMPARE(rig->app->firstRunCalls, 0);
            QCOMPARE(rig->Main()->GetFrames().size(), std::size_t{1});
        }
    }

    void firstRunPromptIsCentredOnTheMainWindowAsTheCommandsIs()
    {
        // As a window manager does, the main window goes to its place only
        // when it first appears on the screen, after show() has returned.
        class PlacedLateApp : public CTabrelApp {
        public:
            QPoint placedAt;
            QRect dialogInMain;  ///< the first-run dialog's frame, from the main window's frame

        protected:
            void RunFirstRunSettings() override
            {
                QWindow* main = GetMainFrame()->windowHandle();
                // The filter is parented, through this object, to the main frame, so both are
                // destroyed with it.
                auto* placer = new QObject(GetMainFrame());
                struct Placer : QObject {
                    CMainFrame* frame;
                    QPoint* placedAt;
                    bool eventFilter(QObject*, QEvent* event) override
                    {
                        // Acts on the first Expose only while the window is really exposed; done
                        // keeps the move from happening twice.
                        if (event->type() == QEvent::Expose && frame->windowHandle()->isExposed() && !done) {
                            done = true;
                            // Moves the main window after show() has returned, as a window manager
                            // would, and records where it ended.
                            frame->move(frame->pos() + QPoint(90, 70));
                            *placedAt = frame->pos();
                        }
                        // Returning false passes every event on to the window unchanged.
                        return false;
                    }
                    bool done = false;
                };
                auto* filter = new Placer;
                filter->setParent(placer);
                filter->frame = GetMainFrame();
                filter->placedAt = &placedAt;
                main->installEventFilter(filter);
                OnNextModal([this](QWidget* w) {
                    const CloseOnExit guard{w};
                    QVERIFY(QTest::qWaitForWindowExposed(w));
                    QApplication::processEvents();
                    // The dialog's frame relative to the main window's top-left corner, so it
                    // compares with the command's dialog whatever the main window's position.
                    dialogInMain = w->frameGeometry().translated(-GetMainFrame()->frameGeometry().topLeft());
                    ClickButton(w, res::IDCANCEL);
                });
                // The handler and filter are in place before the base class opens the prompt.
                CTabrelApp::RunFirstRunSettings();
            }
        };

        ScopedProfile profile;
        auto app = std::make_unique<PlacedLateApp>();
        QVERIFY(app->InitInstance());
        CMainFrame* main = app->GetMainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // A null point means the filter never moved the window.
        QVERIFY(!app->placedAt.isNull());
        QCOMPARE(main->pos(), app->placedAt);
        const QRect firstRun = app->dialogInMain;

        // The settings command's dialog, where it stands on the same main window.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QRect fromCommand;
        OnNextModal([&](QWidget* w) {
            const CloseOnExit guard{w};
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QApplication::processEvents();
            fromCommand = w->frameGeometry().translated(-main->frameGeometry().topLeft());
            ClickButton(w, res::IDCANCEL);
        });
        main->Execute(res::ID_SETTINGS);
        QVERIFY(!fromCommand.isEmpty());
        // Both dialogs must stand at the same place relative to the main window.
        QCOMPARE(firstRun, fromCommand);
        // Placed at the origin to match the relative coordinates of the dialog rectangles.
        const QRect mainArea(QPoint(0, 0), main->frameGeometry().size());
        QVERIFY(qAbs(firstRun.center().x() - mainArea.center().x()) <= 1);
        QVERIFY(qAbs(firstRun.center().y() - mainArea.center().y()) <= 1);
        // Destroys the application within the test, while the profile it uses still exists.
        app.reset();
    }

    void firstRunChoiceFindsWords()
    {
        TempDir data;
        const std::string indexDir = BuildIndexDir(data);
        QString chooserShowed, settingsShowed;
        OnNextModal([&](QWidget* w) {
            const CloseOnExit guard{w};
            auto* settings = qobject_cast<CSettingDlg*>(w);
            QVERIFY2(settings, "the settings dialog was expected");
            // Registered before the browse click, so it applies to the chooser that the click
            // opens inside the settings dialog.
            OnNextModal([&](QWidget* c) {
                const CloseOnExit chooserGuard{c};
                auto* chooser = qobject_cast<CSelDirDlg*>(c);
                QVERIFY(chooser);
                // From the root down to the index, one double-click per folder.
                QVERIFY(DoubleClickEntry(chooser->DriveList(), QStringLiteral("[-/-]")));
                // SkipEmptyParts drops the empty parts left by the leading and trailing slashes,
                // so "/a/b/index/" gives "a", "b" and "index", one double-click each.
                for (const QString& part : FromPath(indexDir).split(QLatin1Char('/'), Qt::SkipEmptyParts))
                    QVERIFY2(DoubleClickEntry(chooser->DirList(), QLatin1Char('[') + part + QLatin1Char(']')),
                             qPrintable(part));
                chooserShowed = chooser->Edit()->text();
                ClickButton(chooser, res::IDOK);
            });
            ClickButton(settings, res::IDC_INDEX_DIR_BROWSE);
            settingsShowed = settings->IndexDirEdit()->text();
            ClickButton(settings, res::IDOK);
        });
        // The rig's start runs the first-run prompt, which the handlers above answer.
        AppRig rig(AppStart{"", {}, true, {}});
        QCOMPARE(chooserShowed, FromPath(indexDir));
        QCOMPARE(settingsShowed, FromPath(indexDir));
        QCOMPARE(GetProfileString("Index", "Dir"), indexDir);

        CSplitFrame* frame = rig.Frame();
        QVERIFY(frame);
        CTabrelDoc& doc = frame->GetDocument();
        doc.AppendTextLine("big dog");
        doc.UpdateAllViews();
        CTabrelView* text = frame->GetTextView();
        // The width of "big d" plus one pixel puts the pointer just inside "dog" on the first
        // line, half a line height down.
        const int x = QFontMetrics(text->GetPaneFont()).horizontalAdvance(QStringLiteral("big d")) + 1;
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, QPoint(x, text->LineHeight() / 2));
        QTRY_VERIFY(!doc.IsBusy());  // the look-up runs on a worker thread
        // Exactly one result, the entry for "dog".
        QCOMPARE(doc.GetResultList().GetCount(), std::size_t{1});
        const std::string found(*doc.GetResultList().begin());
        // The result begins with the headword between ESC bytes as written in the dictionary.
        QCOMPARE(found.substr(0, 5), std::string("\x1b" "dog\x1b"));
    }
};

// Registers the test class under this name with the UI test runner.
static RegisterUiTest<SettingsTest> registerSettingsTest("SettingsTest");

#include "SettingsTest.moc"
