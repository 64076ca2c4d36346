// The reading companion end to end: a double-click records the word with
// its sentence, the notebook window lists it, Alt+Left and Alt+Right step
// through the window's results, a double-click in the dictionary pane looks
// up, and a recorded word is underlined in the text.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <filesystem>

#include "AppRig.h"
#include "Process.h"
#include "SetUpCheck.h"
#include "TempDir.h"
#include "UiTests.h"
#include "app/MainFrame.h"
#include "app/SplitFrame.h"
#include "dialogs/NotebookDlg.h"
#include "document/NotebookRecord.h"
#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "res/Resources.h"
#include "view/DicDispView.h"
#include "view/QtText.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

// Source for the index builder. Each entry line starts with its headword between ESC bytes, and a
// look-up's first result line starts the same way, which is why the history test checks results
// with startsWith on ESC plus the word. The meaning column shows the entry without those bytes.
const char kDictionary[] =
    "\x1b" "dog\x1b : a dog barks\n"
    "\x1b" "barks\x1b : barks loudly\n"
    "\x1b" "cat\x1b : cat\n";

const char* const kText[] = {"The cat sat. A big", "dog was here. Then"};

// Builds the index in a subfolder of `dir` with the external tool and returns that folder's path
// with a trailing slash. A non-zero exit stops the test as a set-up failure that carries the
// tool's error output.
std::string BuildIndex(const TempDir& dir)
{
    const std::string indexDir = dir.File("index") + "/";
    const ProcessResult built = RunProcess({TABREL_MKINDEX, "--quiet", indexDir, dir.Write("dict.txt", kDictionary)});
    TABREL_REQUIRE_SETUP(built.exitCode == 0, "tabrel-mkindex failed: " + built.err);
    return indexDir;
}

// Members are initialised in declaration order, and that order matters here: `data` must exist
// before `rig` is built from the index inside it, and `frame` and `doc` are taken from `rig` after
// it.
struct CompanionRig {
    ScopedProfile outer;
    TempDir data;
    AppRig rig{BuildIndex(data)};
    CSplitFrame* frame = rig.Frame();
    CTabrelDoc& doc = frame->GetDocument();

    CompanionRig()
    {
        // The recorder is one instance for the whole process, so it is reset for each test and no
        // word recorded by an earlier test shows up in this one.
        CNotebookRecorder::Instance().Reset();
        for (const char* line : kText)
            doc.AppendTextLine(line);
        // Views measure the appended lines only on an update, and the clicks below need those
        // lines laid out.
        doc.UpdateAllViews();
        rig.Main()->resize(900, 500);
        frame->GetSubWindow()->showMaximized();
        QApplication::processEvents();
    }

    // A double-click on the word starting at byte `i` of line `k` of `pane`,
    // its look-up run to the end and recorded.
    void DoubleClick(CLinePane* pane, std::string_view line, int k, std::size_t i)
    {
        // The x-coordinate is the pixel advance of the bytes before the word, converted from code
        // page 932 as the pane draws them, plus 2 so the click lands inside the word's first
        // character. For "The cat sat. A big" with i = 4, this is the width of "The " plus 2.
        const int x = QFontMetrics(pane->GetPaneFont()).horizontalAdvance(FromCp932(line.substr(0, i))) + 2;
        const int y = k * pane->LineHeight() + pane->LineHeight() / 2 - pane->GetScrollPosition().y();
        QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        // The document reports busy while the look-up runs, and the result list is read only once
        // it is done.
        QTRY_VERIFY(!doc.IsBusy());
        QApplication::processEvents();  // the recording waits for the paint
        QApplication::processEvents();
    }

    QString FirstResult() const
    {
        return doc.GetResultList().IsEmpty() ? QString() : FromCp932(doc.GetResultList().GetAt(0));
    }
};

class NotebookTest : public QObject {
    Q_OBJECT
private slots:
    void pickRecordsTheWordWithItsSentence()
    {
        CompanionRig r;
        r.DoubleClick(r.frame->GetTextView(), kText[1], 1, 0);  // "dog", its sentence begun on line 0
        QVERIFY(r.FirstResult().contains(QStringLiteral("a dog barks")));

        QVERIFY(r.rig.Main()->IsCommandEnabled(res::ID_NOTEBOOK));
        r.rig.Main()->Execute(res::ID_NOTEBOOK);
        // The notebook window is found among the main window's children by its object name.
        auto* window = r.rig.Main()->findChild<CNotebookDlg*>(QStringLiteral("notebookDialog"));
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        const QAbstractItemModel* model = window->Table().model();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, CNotebookModel::Word).data().toString(), QStringLiteral("dog"));
        QCOMPARE(model->index(0, CNotebookModel::Meaning).data().toString(), QStringLiteral("dog : a dog barks"));
        QCOMPARE(model->index(0, CNotebookModel::Sentence).data().toString(), QStringLiteral("A big 【dog】 was here."));
        QCOMPARE(model->index(0, CNotebookModel::Count).data().toLongLong(), 1LL);

        // Another pick shows up in the open window; the filter narrows it.
        r.DoubleClick(r.frame->GetTextView(), kText[0], 0, 4);  // "cat"
        // The open window's model takes up the new word on its own, so the row count is awaited.
        // The filter "sat" then matches only cat's sentence.
        QTRY_COMPARE(model->rowCount(), 2);
        window->findChild<QLineEdit*>(QStringLiteral("notebookFilter"))->setText(QStringLiteral("sat"));
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, CNotebookModel::Word).data().toString(), QStringLiteral("cat"));
        window->close();
    }

    void historyStepsBackAndForward()
    {
        CompanionRig r;
        CTabrelView* text = r.frame->GetTextView();
        r.DoubleClick(text, kText[1], 1, 0);  // dog
        r.DoubleClick(text, kText[0], 0, 4);  // cat
        // After two picks the history holds dog, then cat. Back is enabled, and Forward stays
        // disabled until Back has been used.
        QVERIFY(r.FirstResult().startsWith(QStringLiteral("\x1b" "cat")));
        QTRY_VERIFY(r.rig.Main()->IsCommandEnabled(res::ID_HISTORY_BACK));
        QVERIFY(!r.rig.Main()->IsCommandEnabled(res::ID_HISTORY_FORWARD));

        QTest::keyClick(text, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(r.FirstResult().startsWith(QStringLiteral("\x1b" "dog")));
        QVERIFY(r.rig.Main()->IsCommandEnabled(res::ID_HISTORY_FORWARD));
        QTest::keyClick(text, Qt::Key_Right, Qt::AltModifier);
        QVERIFY(r.FirstResult().startsWith(QStringLiteral("\x1b" "cat")));
        QVERIFY(!r.rig.Main()->IsCommandEnabled(res::ID_HISTORY_FORWARD));
    }

    void doubleClickInTheDictionaryPaneLooksUp()
    {
        CompanionRig r;
        r.DoubleClick(r.frame->GetTextView(), kText[1], 1, 0);  // dog : a dog barks
        const std::string line(r.doc.GetResultList().GetAt(0));
        r.DoubleClick(r.frame->GetDicView(), line, 0, line.find("barks"));
        QVERIFY(r.FirstResult().contains(QStringLiteral("barks loudly")));
        CNotebookStore* store = CNotebookRecorder::Instance().Store();
        QVERIFY(store);
        bool found = false;
        // A pick in the dictionary pane is recorded under origin Dictionary, with no sentence.
        for (const NotebookWord& w : store->Words()) {
            if (w.word != "barks")
                continue;
            found = true;
            const auto sentences = store->Sentences(w.id);
            QCOMPARE(sentences.size(), std::size_t{1});
            QVERIFY(sentences[0].origin == LookUpOrigin::Dictionary);
            QVERIFY(sentences[0].sentence.empty());
        }
        QVERIFY(found);
        // Alt+Left returns to the result the word came from.
        QTest::keyClick(r.frame->GetDicView(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(r.FirstResult().contains(QStringLiteral("a dog barks")));
    }

    void recordedWordIsUnderlined()
    {
        CompanionRig r;
        CTabrelView* text = r.frame->GetTextView();
        const auto markPixels = [&] {
            const QImage image = text->viewport()->grab().toImage();
            int count = 0;
            const int h = text->LineHeight();
            const int x1 = QFontMetrics(text->GetPaneFont()).horizontalAdvance(QStringLiteral("dog"));
            for (int y = h; y < 2 * h + 2 && y < image.height(); ++y)
                for (int x = 0; x <= x1 && x < image.width(); ++x)
                    count += image.pixel(x, y) == CTabrelView::kWordMarkColorRgb ? 1 : 0;
            return count;
        };
        QCOMPARE(markPixels(), 0);
        r.DoubleClick(text, kText[1], 1, 0);  // dog
        QTRY_VERIFY(markPixels() > 0);
        // Marked known, it is drawn plainly again.
        CNotebookStore* store = CNotebookRecorder::Instance().Store();
        QVERIFY(store);
        // "dog" is the only recorded word, so entry 0 is it. Changed() and a repaint must then
        // drop the underline.
        store->SetStatus(store->Words().at(0).id, WordStatus::Known);
        CNotebookRecorder::Instance().Changed();
        text->viewport()->update();
        QTRY_COMPARE(markPixels(), 0);
    }

    void learningSettingsTurnRecordingOff()
    {
        CompanionRig r;
        QVERIFY(r.rig.Main()->IsCommandEnabled(res::ID_LEARNING_SETTINGS));
        // The dialog's check boxes are named "ctl" followed by these ids. Each id is paired with
        // the profile key under "Option" that it sets.
        struct Box {
            int id;
            const char* key;
        } boxes[] = {{200, "Notebook"}, {201, "DicPaneLookUp"}, {202, "MarkWords"}, {203, "BaseForms"}};
        bool seen = false;
        // The zero-delay timer fires once the modal dialog's event loop runs, so the dialog can be
        // inspected and answered. `seen` proves the callback ran before Execute returned.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("学習の設定"));
            for (const Box& b : boxes) {
                auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(b.id));
                QVERIFY(box);
                QVERIFY(box->isChecked());  // each 1 by default
            }
            auto* notebook = dialog->findChild<QCheckBox*>(QStringLiteral("ctl200"));
            QTest::mouseClick(notebook, Qt::LeftButton, {}, QPoint(5, notebook->height() / 2));
            QVERIFY(!notebook->isChecked());
            // Speaking is off and the voice American until chosen.
            auto* speak = dialog->findChild<QCheckBox*>(QStringLiteral("ctl204"));
            auto* voice = dialog->findChild<QComboBox*>(QStringLiteral("ctl205"));
            QVERIFY(speak && voice);
            QVERIFY(!speak->isChecked());
            QCOMPARE(voice->currentData().toString(), QStringLiteral("en-us"));
            QTest::mouseClick(speak, Qt::LeftButton, {}, QPoint(5, speak->height() / 2));
            voice->setFocus();
            QTest::keyClick(voice, Qt::Key_Down);
            QCOMPARE(voice->currentData().toString(), QStringLiteral("en-gb"));
            // Return accepts the dialog, which writes the choices that the checks below read from
            // the profile.
            QTest::keyClick(dialog, Qt::Key_Return);
            seen = true;
        });
        r.rig.Main()->Execute(res::ID_LEARNING_SETTINGS);
        QVERIFY(seen);
        QCOMPARE(GetProfileString("Option", "Notebook"), std::string("0"));
        QCOMPARE(GetProfileString("Option", "MarkWords"), std::string("1"));
        QCOMPARE(GetProfileString("Option", "Speak"), std::string("1"));
        QCOMPARE(GetProfileString("Option", "Voice"), std::string("en-gb"));

        // With Notebook off, a pick still looks the word up but leaves the store empty.
        r.DoubleClick(r.frame->GetTextView(), kText[1], 1, 0);
        QVERIFY(r.FirstResult().contains(QStringLiteral("a dog barks")));
        CNotebookStore* store = CNotebookRecorder::Instance().Store();
        QVERIFY(store);
        QVERIFY(store->Words().empty());
    }

    void unavailableNotebookIsSaidOnceAndReadingGoesOn()
    {
        CompanionRig r;
        // A folder where the file goes.
        CNotebookRecorder::Instance().Reset();
        const std::string path = CNotebookStore::DefaultPath();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
        std::filesystem::create_directories(path);
        // A paint finds it first, and cannot say so; the pick that follows does,
        // once, whatever else the status bar shows after it (the IPA).
        QStringList said;
        // Only messages that name the notebook file are collected, so the other status messages do
        // not count.
        QObject::connect(r.rig.Main()->statusBar(), &QStatusBar::messageChanged, [&said](const QString& m) {
            if (m.contains(QStringLiteral("notebook.sqlite3")))
                said << m;
        });
        // This is the query a paint makes. It meets the unusable store first, without any message.
        CNotebookRecorder::Instance().WordsToMark();
        r.DoubleClick(r.frame->GetTextView(), kText[1], 1, 0);
        QVERIFY(r.FirstResult().contains(QStringLiteral("a dog barks")));
        QTRY_COMPARE(said.size(), 1);
        r.DoubleClick(r.frame->GetTextView(), kText[0], 0, 4);
        QVERIFY(r.FirstResult().startsWith(QStringLiteral("\x1b" "cat")));
        // The wait gives a second message time to arrive before the count is checked.
        QTest::qWait(100);  // the recording after the paint, and the IPA
        QCOMPARE(said.size(), 1);
        QVERIFY(std::filesystem::is_directory(CNotebookStore::DefaultPath()));
    }
};

}  // namespace

static RegisterUiTest<NotebookTest> registerNotebookTest("NotebookTest");

#include "NotebookTest.moc"
