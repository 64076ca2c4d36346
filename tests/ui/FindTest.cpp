// Find in the text pane, driven with the keys a reader uses: Ctrl+F, the
// text typed into the find dialog, Enter, then F3 for the next occurrence.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

#include <functional>
#include <string>

#include "AppRig.h"
#include "RecordingUi.h"
#include "UiHelpers.h"
#include "UiTests.h"
#include "dialogs/FindDlg.h"
#include "document/TabrelDoc.h"
#include "res/Resources.h"
#include "view/DialogBuilder.h"
#include "view/DicDispView.h"
#include "view/QtText.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::test;
using namespace tabrel::res;

namespace {

// `key` with `modifiers` pressed where the focus is in the active main
// window. `arm` prepares the answer to a dialog the key opens: it runs once
// the window is active, so its timer fires no sooner than the key.
void PressKey(AppRig& rig, Qt::Key key, Qt::KeyboardModifiers modifiers, const std::function<void()>& arm = {})
{
    rig.Main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.Main()));
    if (arm)
        arm();
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : rig.Main(), key, modifiers);
}

// Types `text` into the find dialog that shows next and presses `finish`
// (Enter or Esc); `shown` gets the text the dialog offered.
void AnswerFindDialog(const QString& text, Qt::Key finish, QString* shown = nullptr)
{
    OnNextModal([=](QWidget* w) {
        auto* dialog = qobject_cast<CFindDlg*>(w);
        if (!dialog) {
            static_cast<QDialog*>(w)->reject();
            QFAIL("the find dialog was expected");
        }
        if (shown)
            *shown = dialog->Edit()->text();
        if (dialog->focusWidget() != dialog->Edit()) {
            dialog->reject();
            QFAIL("the find dialog's focus is not in its edit box");
        }
        // Over the offered text, which is selected; a character no key
        // gives comes as one key event carrying it, as an input method sends.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(dialog->focusWidget(), text);
        else
            QTest::sendKeyEvent(QTest::Click, dialog->focusWidget(), Qt::Key_unknown, text, Qt::NoModifier);
        QTest::keyClick(dialog->focusWidget(), finish);
        if (dialog->isVisible()) {
            dialog->reject();
            QFAIL("the find dialog stayed open");
        }
    });
}

int FirstVisibleLine(CTabrelView* pane)
{
    return pane->verticalScrollBar()->value() / pane->LineHeight();
}

// Pixels of `rect` in the viewport painted in the selection colour.
int SelectionPixels(CTabrelView* pane, QRect rect)
{
    const QImage image = pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb selection = pane->palette().color(QPalette::Highlight).rgb();
    int n = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(rect.bottom(), image.height() - 1); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(rect.right(), image.width() - 1); ++x)
            n += image.pixel(x, y) == selection ? 1 : 0;
    return n;
}

}  // namespace

class FindTest : public QObject {
    Q_OBJECT
private slots:
    void findDialogAsksForTheText()
    {
        CFindDlg dialog;
        dialog.m_strText = QStringLiteral("last");
        OnNextModal([&](QWidget*) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("検索"));
            QStringList labels;
            for (QLabel* label : dialog.findChildren<QLabel*>())
                labels << label->text();
            QCOMPARE(labels, QStringList{QStringLiteral("検索する文字列:")});
            auto* findNext = DialogControl<QPushButton>(&dialog, IDOK);
            QCOMPARE(findNext->text(), QStringLiteral("次を検索"));
            QCOMPARE(DialogControl<QPushButton>(&dialog, IDCANCEL)->text(), QStringLiteral("ｷｬﾝｾﾙ"));
            QCOMPARE(dialog.Edit()->selectedText(), QStringLiteral("last"));
            // Nothing to find: the button is off and Enter keeps the dialog.
            QTest::keyClick(dialog.Edit(), Qt::Key_Backspace);
            QVERIFY(!findNext->isEnabled());
            QTest::keyClick(dialog.Edit(), Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            QTest::keyClicks(dialog.Edit(), QStringLiteral("cat"));
            QVERIFY(findNext->isEnabled());
            QTest::mouseClick(findNext, Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_strText, QStringLiteral("cat"));
    }

    void aBeepAndANoteOnlyWhenNothingIsFound()
    {
        ScopedProfile profile;
        RecordingUi ui;
        LoneHost host;
        const auto doc = std::make_shared<CTabrelDoc>(ui);
        for (const char* line : {"a cat", "what?", "CAT"})
            doc->AppendTextLine(line);
        CTabrelView pane(*doc, host);
        pane.resize(300, 100);
        pane.OnInitialUpdate();
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const auto find = [&](int id, const QString& text) {
            if (!text.isEmpty())
                AnswerFindDialog(text, Qt::Key_Return);
            pane.RunCommand(id);
        };
        const auto status = [&] { return QString::fromStdString(ui.statuses.back()); };

        find(ID_EDIT_FIND, QStringLiteral("cat"));
        QCOMPARE(pane.GetFindMatch(), std::optional<TextMatch>(TextMatch{0, 2, 5}));
        QCOMPARE(status(), QString());
        find(ID_EDIT_REPEAT, {});
        QCOMPARE(pane.GetFindMatch(), std::optional<TextMatch>(TextMatch{2, 0, 3}));
        find(ID_EDIT_REPEAT, {});
        QCOMPARE(pane.GetFindMatch(), std::optional<TextMatch>(TextMatch{0, 2, 5}));
        QCOMPARE(status(), LoadQString(IDS_FIND_WRAPPED));
        QCOMPARE(ui.beeps, 0);

        find(ID_EDIT_FIND, QStringLiteral("dog"));
        QVERIFY(!pane.GetFindMatch());
        QCOMPARE(status(), QStringLiteral("「dog」は見つかりませんでした。"));
        QCOMPARE(ui.beeps, 1);
        // A character code page 932 lacks is found nowhere, not as the "?" it would become.
        find(ID_EDIT_FIND, QStringLiteral("\U0001F600"));
        QVERIFY(!pane.GetFindMatch());
        QCOMPARE(ui.beeps, 2);
        QVERIFY(ui.messages.empty());
    }

    void ctrlFAndF3FindScrollAndMark()
    {
        AppRig rig;
        CSplitFrame* frame = rig.Frame();
        CTabrelDoc& doc = frame->GetDocument();
        CTabrelView* text = frame->GetTextView();
        const QStatusBar* bar = rig.Main()->statusBar();

        // 300 lines; "needle" on line 150 far right (in capitals), at the
        // start of line 220, and on line 3 only from the second byte of a
        // double-byte character on, which is no match.
        std::string lines;
        for (int i = 0; i < 300; ++i) {
            std::string line = "line " + std::to_string(i);
            if (i == 3)
                line = "\x83" "needle";
            if (i == 150)
                line = std::string(300, 'x') + " NeeDLE far right";
            if (i == 220)
                line = "needle at the start";
            lines += line + "\n";
        }
        QCOMPARE(doc.LoadTextFile(rig.dir.Write("book.txt", lines), TextEncoding::Cp932), TextLoadOutcome::Read);
        doc.UpdateAllViews();
        QCOMPARE(FirstVisibleLine(text), 0);
        QTRY_VERIFY(rig.Main()->GetAction(ID_EDIT_FIND)->isEnabled());  // once the document says it has text

        // Ctrl+F works from the dictionary pane, active in a new window, and
        // shows the occurrence in the text pane.
        QCOMPARE(frame->GetActiveView(), static_cast<CLinePane*>(frame->GetDicView()));
        QString offered = QStringLiteral("unset");
        PressKey(rig, Qt::Key_F, Qt::ControlModifier,
                 [&] { AnswerFindDialog(QStringLiteral("needle"), Qt::Key_Return, &offered); });
        QCOMPARE(offered, QString());
        QCOMPARE(frame->GetActiveView(), static_cast<CLinePane*>(text));
        QCOMPARE(text->GetFindMatch(), std::optional<TextMatch>(TextMatch{150, 301, 307}));
        QCOMPARE(FirstVisibleLine(text), 150);
        QVERIFY(text->horizontalScrollBar()->value() > 0);  // across too
        const QRect mark = text->FindMatchRect();
        QVERIFY2(text->viewport()->rect().contains(mark), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                         .arg(mark.x()).arg(mark.y())
                                                                         .arg(mark.width()).arg(mark.height())));
        QVERIFY2(SelectionPixels(text, mark) > mark.width() * mark.height() / 3,
                 qPrintable(QString::number(SelectionPixels(text, mark))));
        QVERIFY(bar->currentMessage().isEmpty());
        // Where people can look at it.
        QDir().mkpath(QStringLiteral(TABREL_ARTEFACT_DIR));
        rig.Main()->grab().save(QStringLiteral(TABREL_ARTEFACT_DIR "/find-highlight.png"));

        // F3: the next one, at the start of its line.
        PressKey(rig, Qt::Key_F3, Qt::NoModifier);
        QCOMPARE(text->GetFindMatch(), std::optional<TextMatch>(TextMatch{220, 0, 6}));
        QCOMPARE(FirstVisibleLine(text), 220);
        QCOMPARE(text->horizontalScrollBar()->value(), 0);
        QVERIFY(SelectionPixels(text, text->FindMatchRect()) > 0);
        QCOMPARE(SelectionPixels(text, mark), 0);  // the old mark is gone

        // F3 past the last one goes on from the top, past line 3, and says so.
        PressKey(rig, Qt::Key_F3, Qt::NoModifier);
        QCOMPARE(text->GetFindMatch(), std::optional<TextMatch>(TextMatch{150, 301, 307}));
        QCOMPARE(FirstVisibleLine(text), 150);
        QCOMPARE(bar->currentMessage(), LoadQString(IDS_FIND_WRAPPED));

        // A text found nowhere: a note, and nothing marked.
        PressKey(rig, Qt::Key_F, Qt::ControlModifier,
                 [&] { AnswerFindDialog(QStringLiteral("zebra"), Qt::Key_Return, &offered); });
        QCOMPARE(offered, QStringLiteral("needle"));
        QCOMPARE(bar->currentMessage(), QStringLiteral("「zebra」は見つかりませんでした。"));
        QVERIFY(!text->GetFindMatch());
        QCOMPARE(FirstVisibleLine(text), 150);

        // Cancelled: nothing changes. Then from the first visible line on.
        PressKey(rig, Qt::Key_F, Qt::ControlModifier,
                 [&] { AnswerFindDialog(QStringLiteral("needle"), Qt::Key_Escape); });
        QVERIFY(!text->GetFindMatch());
        PressKey(rig, Qt::Key_F, Qt::ControlModifier,
                 [&] { AnswerFindDialog(QStringLiteral("NEEDLE"), Qt::Key_Return); });
        QCOMPARE(text->GetFindMatch(), std::optional<TextMatch>(TextMatch{150, 301, 307}));
        QVERIFY(bar->currentMessage().isEmpty());

        // A pick takes the mark away; so does a new text.
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, text->FindMatchRect().center());
        QVERIFY(!text->GetFindMatch());
        PressKey(rig, Qt::Key_F3, Qt::NoModifier);
        QVERIFY(text->GetFindMatch());
        QCOMPARE(doc.LoadTextFile(rig.dir.Write("other.txt", "needle\n"), TextEncoding::Cp932), TextLoadOutcome::Read);
        doc.UpdateAllViews();
        QVERIFY(!text->GetFindMatch());

        // A window that has found nothing yet asks for the text on F3.
        rig.Main()->Execute(ID_WINDOW_NEW);
        CSplitFrame* second = rig.Main()->GetActiveFrame();
        QVERIFY(second != frame);
        PressKey(rig, Qt::Key_F3, Qt::NoModifier,
                 [&] { AnswerFindDialog(QStringLiteral("needle"), Qt::Key_Return, &offered); });
        QCOMPARE(offered, QString());
        QCOMPARE(second->GetTextView()->GetFindMatch(), std::optional<TextMatch>(TextMatch{0, 0, 6}));
    }
};

static RegisterUiTest<FindTest> registerFindTest("FindTest");

#include "FindTest.moc"
