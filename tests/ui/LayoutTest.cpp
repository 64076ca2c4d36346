// The layout of the windows: how the two panes share a window's width as it
// changes, and what a restart brings back (window size, split, pane fonts,
// the line each text was left at).

#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <fstream>

#include "AppRig.h"
#include "UiHelpers.h"
#include "UiTests.h"
#include "document/TabrelDoc.h"
#include "res/Resources.h"
#include "settings/ReadingPositions.h"
#include "view/DicDispView.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::test;
using namespace tabrel::res;

namespace {

// A text of `count` numbered lines.
std::string Book(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Line " + std::to_string(i) + " of a book that goes on and on.\n";
    return text;
}

// The text pane's part of the two panes' width.
double TextShare(const CSplitFrame* frame)
{
    const double text = frame->GetTextView()->width();
    return text / (text + frame->GetDicView()->width());
}

// Exits the application as the user does and starts it again on the same
// profile and state folder.
void Restart(AppRig& rig)
{
    rig.Main()->close();
    QTRY_VERIFY(!rig.Main()->isVisible());
    rig.app.reset();
    rig.app = std::make_unique<ObservedApp>();
    QVERIFY(rig.app->InitInstance());
    QVERIFY(QTest::qWaitForWindowExposed(rig.Main()));
    rig.Main()->activateWindow();
    QApplication::processEvents();
}

void CloseAllWindows(AppRig& rig)
{
    for (CSplitFrame* frame : rig.Main()->GetFrames())
        frame->GetSubWindow()->close();
    QTRY_VERIFY(rig.Main()->GetFrames().empty());
}

// Drags the bar between the panes of `frame` by `dx` pixels with the mouse.
void DragSplitter(CSplitFrame* frame, int dx)
{
    QSplitterHandle* handle = frame->GetSplitter()->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, grip + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(dx, 0));
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void bothPanesWidenAndNarrowInProportion()
    {
        AppRig rig;
        CSplitFrame* frame = rig.Frame();
        QCOMPARE(frame->GetTextView()->width(), CSplitFrame::kTextPaneWidth);  // the first layout
        const double share = TextShare(frame);
        const int textBefore = frame->GetTextView()->width();
        const int dicBefore = frame->GetDicView()->width();

        // Maximised in the main window: both panes take part of the new width.
        frame->GetSubWindow()->showMaximized();
        QTRY_VERIFY(frame->GetDicView()->width() > dicBefore);
        QVERIFY2(frame->GetTextView()->width() > textBefore + 20, "the text pane kept its width");
        QVERIFY(std::abs(TextShare(frame) - share) < 0.01);

        // A much narrower window squeezes both alike, and widening it again
        // brings back the same widths: nothing drifts.
        const int textMaximised = frame->GetTextView()->width();
        rig.Main()->resize(420, 400);
        QTRY_VERIFY(frame->GetTextView()->width() < textBefore);
        QVERIFY(std::abs(TextShare(frame) - share) < 0.02);
        QVERIFY2(frame->GetDicView()->width() > 150, "the dictionary pane was squeezed");
        rig.Main()->resize(800, 600);
        QTRY_COMPARE(frame->GetTextView()->width(), textMaximised);

        // The split the user drags to is kept through resizes too, and a new
        // window starts with it.
        DragSplitter(frame, 90);
        QTRY_VERIFY(frame->GetTextView()->width() >= textMaximised + 80);
        const double dragged = TextShare(frame);
        QVERIFY(std::abs(frame->GetTextShare() - dragged) < 0.01);
        rig.Main()->resize(600, 500);
        QTRY_VERIFY(std::abs(TextShare(frame) - dragged) < 0.01);
        rig.Main()->Execute(ID_FILE_NEW);
        CSplitFrame* added = rig.Main()->GetFrames().back();
        QVERIFY(added != frame);
        QTRY_VERIFY(added->GetTextView()->width() > 0);
        QVERIFY(std::abs(TextShare(added) - dragged) < 0.01);
    }

    void aNarrowFirstLayoutLeavesTheDictionaryRoom()
    {
        AppRig rig;
        CloseAllWindows(rig);
        rig.Main()->resize(420, 360);
        rig.Main()->Execute(ID_FILE_NEW);  // the window is too narrow for 350 pixels of text
        CSplitFrame* frame = rig.Frame();
        QTRY_VERIFY(frame->GetTextView()->width() > 0);
        QVERIFY(frame->GetTextView()->width() < CSplitFrame::kTextPaneWidth);
        QVERIFY(TextShare(frame) < CSplitFrame::kMaxFirstTextShare + 0.01);
        frame->GetSubWindow()->showMaximized();
        rig.Main()->resize(800, 600);
        QTRY_VERIFY(frame->GetDicView()->width() > 200);
        QVERIFY(TextShare(frame) < CSplitFrame::kMaxFirstTextShare + 0.01);
    }

    // The split the reader last saw comes back, whether or not it was dragged.
    void anUndraggedSplitIsRememberedToo()
    {
        AppRig rig;
        QTRY_VERIFY(rig.Frame()->GetTextView()->width() > 0);
        const double first = TextShare(rig.Frame());
        // A window laid out in a larger main window gets another share.
        rig.Main()->resize(1000, 700);
        QTRY_COMPARE(rig.Main()->size(), QSize(1000, 700));
        rig.Main()->Execute(ID_FILE_NEW);
        CSplitFrame* seen = rig.Main()->GetFrames().back();
        QTRY_VERIFY(seen->GetTextView()->width() > 0);
        const double share = TextShare(seen);
        QVERIFY2(std::abs(share - first) > 0.05, qPrintable(QStringLiteral("%1 %2").arg(share).arg(first)));
        Restart(rig);
        QTRY_VERIFY(rig.Frame()->GetTextView()->width() > 0);
        QVERIFY2(std::abs(TextShare(rig.Frame()) - share) < 0.01, qPrintable(QString::number(TextShare(rig.Frame()))));
    }

    void restartRestoresTheLayout()
    {
        AppRig rig;
        ScopedCurrentDir cwd;  // the chooser moves into the text's folder
        const std::string book = rig.dir.Write("book.txt", Book(600));

        // Read into the first window with the pane's Open.
        CSplitFrame* frame = rig.Frame();
        AnswerNextFileDialog(book);
        rig.Main()->Execute(ID_FILE_OPEN);
        QCOMPARE(frame->GetDocument().GetTextList().GetCount(), std::size_t{600});

        // The user's layout: a window size, a split, a font for the text pane, a place in the text.
        rig.Main()->resize(720, 540);
        QTRY_COMPARE(rig.Main()->size(), QSize(720, 540));
        DragSplitter(frame, 60);
        QTRY_VERIFY(frame->GetTextView()->width() >= CSplitFrame::kTextPaneWidth + 40);
        const double share = TextShare(frame);

        CTabrelView* text = frame->GetTextView();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(frame->GetActiveView(), static_cast<CLinePane*>(text));
        OnNextModal([](QWidget* dialog) {
            auto* chooser = dialog->findChild<QFontDialog*>(QStringLiteral("fontChooser"));
            QFont big = chooser->currentFont();
            big.setPointSize(18);
            chooser->setCurrentFont(big);
            qobject_cast<QDialog*>(dialog)->accept();
        });
        rig.Main()->Execute(ID_FONT);
        const int fontSize = text->GetPaneFont().pixelSize();
        QVERIFY(fontSize > 13);

        for (int i = 0; i < 6; ++i)
            QTest::keyClick(text, Qt::Key_PageDown);
        const std::size_t line = text->GetFirstVisibleLine();
        QVERIFY(line > 20);
        QVERIFY(line < 500);

        Restart(rig);
        QCOMPARE(rig.Main()->size(), QSize(720, 540));
        QVERIFY(!rig.Main()->isMaximized());
        // The same text, from the recent files: in a new window, where it was left.
        rig.Main()->Execute(ID_FILE_MRU_FILE1);
        CSplitFrame* again = rig.Main()->GetFrames().back();
        QCOMPARE(again->GetDocument().GetTextPath(), book);
        QTRY_VERIFY(again->GetTextView()->width() > 0);
        QCOMPARE(again->GetTextView()->GetFirstVisibleLine(), line);
        QVERIFY(std::abs(TextShare(again) - share) < 0.01);
        QCOMPARE(again->GetTextView()->GetPaneFont().pixelSize(), fontSize);
        QCOMPARE(again->GetDicView()->GetPaneFont().pixelSize(), 13);  // the other pane keeps its own
        // The font key the font command always wrote is written still.
        QVERIFY(!GetProfileString("Font", "DispFont").empty());

        // Maximised, the window comes back maximised and keeps its normal
        // size for later; so does a maximised document window.
        rig.Main()->showMaximized();
        again->GetSubWindow()->showMaximized();
        QTRY_VERIFY(rig.Main()->isMaximized());
        Restart(rig);
        QTRY_VERIFY(rig.Main()->isMaximized());
        QVERIFY(rig.Frame()->GetSubWindow()->isMaximized());
        rig.Main()->showNormal();
        QTRY_COMPARE(rig.Main()->size(), QSize(720, 540));
    }

    void readingPositionsFollowEachText()
    {
        AppRig rig;
        ScopedCurrentDir cwd;
        const std::string first = rig.dir.Write("first.txt", Book(600));
        const std::string second = rig.dir.Write("second.txt", Book(300));
        CSplitFrame* frame = rig.Frame();
        CTabrelView* text = frame->GetTextView();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));

        AnswerNextFileDialog(first);
        rig.Main()->Execute(ID_FILE_OPEN);
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        const std::size_t end = text->GetFirstVisibleLine();
        QVERIFY(end > 500);
        QVERIFY(!RecallReadingPosition(ReadingPositionKey(first)));  // nothing written while scrolling

        // Another text into the same window: the first one's place is kept,
        // the second starts at its top.
        AnswerNextFileDialog(second);
        rig.Main()->Execute(ID_FILE_OPEN);
        QCOMPARE(RecallReadingPosition(ReadingPositionKey(first)), std::optional<std::uint64_t>(end));
        QCOMPARE(text->GetFirstVisibleLine(), std::size_t{0});
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(text, Qt::Key_PageDown);
        const std::size_t secondLine = text->GetFirstVisibleLine();
        QVERIFY(secondLine > 0);

        // A second window on the document starts where this one stands.
        rig.Main()->Execute(ID_WINDOW_NEW);
        CSplitFrame* twin = rig.Main()->GetFrames().back();
        QVERIFY(twin != frame);
        QCOMPARE(twin->GetTextView()->GetFirstVisibleLine(), secondLine);
        twin->GetSubWindow()->close();
        QTRY_COMPARE(rig.Main()->GetFrames().size(), std::size_t{1});

        // Closing the window keeps the second text's place.
        QTest::keyClick(text, Qt::Key_PageDown);
        const std::size_t lastLine = text->GetFirstVisibleLine();
        QVERIFY(lastLine > secondLine);
        frame->GetSubWindow()->close();
        QTRY_VERIFY(rig.Main()->GetFrames().empty());
        QTRY_COMPARE(RecallReadingPosition(ReadingPositionKey(second)).value_or(0), std::uint64_t{lastLine});

        // The first text has since lost most of its lines: opened again by
        // the application's Open, it shows its last lines.
        rig.dir.Write("first.txt", Book(100));
        AnswerNextFileDialog(first);
        rig.Main()->Execute(ID_FILE_OPEN);
        QTRY_COMPARE(rig.Main()->GetFrames().size(), std::size_t{1});
        CTabrelView* reopened = rig.Frame()->GetTextView();
        QCOMPARE(reopened->GetDocument().GetTextList().GetCount(), std::size_t{100});
        QScrollBar* bar = reopened->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }
};

static RegisterUiTest<LayoutTest> registerLayoutTest("LayoutTest");

#include "LayoutTest.moc"
