// Pronunciation in the reader: the IPA of a pick in the status bar, the
// pick spoken when the profile says so, and the speak command on F5, the
// tool bar and both panes' context menus. The speech engine is the real
// one; only the sound output is a double, which records what it is handed.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "AppRig.h"
#include "UiTests.h"
#include "app/MainFrame.h"
#include "app/SplitFrame.h"
#include "app/TabrelApp.h"
#include "document/TabrelDoc.h"
#include "platform/Speech.h"
#include "res/Resources.h"
#include "view/AudioSink.h"
#include "view/DicDispView.h"
#include "view/PaneContextMenu.h"
#include "view/QtText.h"
#include "view/Speaker.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::test;
using namespace tabrel::res;

namespace {

// What the sound output double was handed, and whether it has a device.
struct SinkLog {
    std::vector<SpeechBuffer> played;
    bool hasDevice = true;

    QStringList Texts() const
    {
        QStringList texts;
        for (const SpeechBuffer& buffer : played)
            texts << QString::fromStdString(buffer.text);
        return texts;
    }
};

class RecordingSink : public IAudioSink {
public:
    explicit RecordingSink(std::shared_ptr<SinkLog> log) : m_log(std::move(log)) {}
    bool Play(const SpeechBuffer& buffer) override
    {
        m_log->played.push_back(buffer);
        return m_log->hasDevice;
    }

private:
    std::shared_ptr<SinkLog> m_log;
};

const char kLine[] = "He took a tomato.";
// The rig has no dictionary: a pick's IPA comes with the note that the word was not found.
const char kTookStatus[] = "took /tˈʊk/\u3000「took」は辞書にありません";

// The application with kLine in its window and the sound output recorded.
struct SpeechRig {
    AppRig rig;
    std::shared_ptr<SinkLog> sink = std::make_shared<SinkLog>();
    QSignalSpy played;

    explicit SpeechRig(const std::string& options = {})
        : rig(AppStart{"/nonexistent/index/", options.empty() ? std::string() : "[Option]\n" + options, false, {}}),
          played(&rig.app->Speaker(), &CSpeaker::Played)
    {
        rig.app->Speaker().SetSink(std::make_unique<RecordingSink>(sink));
        Doc().AppendTextLine(kLine);
        Doc().UpdateAllViews();
    }

    CTabrelDoc& Doc() const { return rig.Frame()->GetDocument(); }
    CTabrelView* Text() const { return rig.Frame()->GetTextView(); }
    QString Status() const { return rig.Main()->statusBar()->currentMessage(); }

    // A double-click on byte `i` of the line, and the look-up it starts run to its end.
    void Pick(std::size_t i, Qt::MouseButton button = Qt::LeftButton)
    {
        const std::string_view line(kLine);
        const int x = QFontMetrics(Text()->GetPaneFont()).horizontalAdvance(FromCp932(line.substr(0, i))) + 1;
        QTest::mouseDClick(Text()->viewport(), button, {}, QPoint(x, Text()->LineHeight() / 2));
        QTRY_VERIFY(!Doc().IsBusy());
    }

    // A key where the focus is in the active main window.
    void Press(Qt::Key key)
    {
        rig.Main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.Main()));
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : rig.Main(), key);
    }

    // Waits for the sink to have been handed `count` buffers in all.
    bool WaitForPlays(qsizetype count) { return QTest::qWaitFor([&] { return played.count() >= count; }, 10000); }
};

}  // namespace

class SpeechTest : public QObject {
    Q_OBJECT
private slots:
    void pickShowsTheIpaAndSpeaksWhenAsked()
    {
        struct Case {
            const char* name;
            std::string options;  // the profile's "Option" section
            std::size_t byte;     // where the double-click falls in kLine
            const char* status;   // exactly, or what it holds when `exact` is false
            bool exact;
            bool spoken;          // the pick itself is spoken
        } cases[] = {
            {"speaking on", "Speak=1\n", 4, kTookStatus, true, true},
            {"speaking off (the default)", "", 4, kTookStatus, true, false},
            {"speaking 0", "Speak=0\n", 4, kTookStatus, true, false},
            {"British voice", "Voice=en-gb\nSpeak=1\n", 12, "tomato /", false, true},
            {"American voice", "Voice=en-us\n", 12, "tomato /", false, false},
        };
        for (const Case& c : cases) {
            SpeechRig rig(c.options);
            rig.Pick(c.byte);
            QTRY_VERIFY2(rig.Status().startsWith(QString::fromUtf8(c.status)), c.name);
            if (c.exact)
                QCOMPARE(rig.Status(), QString::fromUtf8(c.status));
            if (QString::fromUtf8(c.options.c_str()).contains(QStringLiteral("en-gb")))
                QVERIFY2(rig.Status().contains(QStringLiteral("ɑː")), qPrintable(rig.Status()));
            else if (rig.Status().startsWith(QStringLiteral("tomato")))
                QVERIFY2(rig.Status().contains(QStringLiteral("eɪ")), qPrintable(rig.Status()));

            // F5 speaks the pick once more; the buffers come in the order asked.
            rig.Press(Qt::Key_F5);
            const int expected = c.spoken ? 2 : 1;
            QVERIFY2(rig.WaitForPlays(expected), c.name);
            const QString word = rig.Status().section(QLatin1Char(' '), 0, 0);
            QCOMPARE(rig.sink->Texts(), QStringList(expected, word));
            for (const SpeechBuffer& buffer : rig.sink->played) {
                QVERIFY2(buffer.sampleRate > 0, c.name);
                QVERIFY2(buffer.Seconds() > 0.2, c.name);
            }
        }
    }

    void speakCommandFollowsTheWindowsLastPick()
    {
        SpeechRig rig;
        CMainFrame* main = rig.rig.Main();
        QAction* speak = main->GetAction(ID_SPEAK);
        QVERIFY(speak);
        QCOMPARE(speak->text(), QStringLiteral("発音"));
        QCOMPARE(speak->shortcut(), QKeySequence(Qt::Key_F5));
        QVERIFY(!speak->isEnabled());  // nothing picked yet
        rig.Press(Qt::Key_F5);
        QTest::qWait(50);
        QCOMPARE(rig.played.count(), 0);

        rig.Pick(0);  // "He"
        QVERIFY(speak->isEnabled());
        rig.Pick(4);  // "took": the last pick is the one spoken
        QTRY_COMPARE(rig.Status(), QString::fromUtf8(kTookStatus));
        QCOMPARE(rig.rig.Frame()->GetLastPick(), std::string("took"));

        // The tool bar's button.
        QVERIFY(main->GetToolBar()->actions().contains(speak));
        QWidget* button = main->GetToolBar()->widgetForAction(speak);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(rig.WaitForPlays(1));
        QCOMPARE(rig.sink->Texts(), QStringList{QStringLiteral("took")});

        // A new window on the same document has picked nothing yet.
        CSplitFrame* first = rig.rig.Frame();
        main->Execute(ID_WINDOW_NEW);
        QVERIFY(rig.rig.Frame() != first);
        QVERIFY(!speak->isEnabled());
        main->GetMdiArea()->setActiveSubWindow(first->GetSubWindow());
        QTRY_VERIFY(speak->isEnabled());
    }

    void bothPanesOfferSpeakingInTheirContextMenus()
    {
        SpeechRig rig;
        rig.Pick(4);
        CSplitFrame* frame = rig.rig.Frame();
        for (CLinePane* pane : {static_cast<CLinePane*>(frame->GetTextView()), static_cast<CLinePane*>(frame->GetDicView())}) {
            auto* menu = pane->findChild<CPaneContextMenu*>()->Menu();
            QVERIFY(!menu->isVisible());
            const int before = static_cast<int>(rig.played.count());
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(10, 10), pane->viewport()->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(pane->viewport(), &request);
            QTRY_VERIFY(menu->isVisible());
            QAction* speak = rig.rig.Main()->GetAction(ID_SPEAK);
            QCOMPARE(menu->actions(), QList<QAction*>{speak});
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(speak).center());
            QVERIFY(rig.WaitForPlays(before + 1));
            QCOMPARE(rig.sink->played.back().text, std::string("took"));
            QTRY_VERIFY(!menu->isVisible());
        }
    }

    void aMouseRequestWaitsForAPossibleDoubleClick()
    {
        SpeechRig rig("RightManual=0\n");  // a right double-click looks up at once
        CTabrelView* text = rig.Text();
        QMenu* menu = text->findChild<CPaneContextMenu*>()->Menu();
        const auto request = [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), text->viewport()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(text->viewport(), &event);
        };
        const int wait = QApplication::doubleClickInterval() * 2 + 100;

        // The right button's press asks for the menu; the double-click that
        // follows is a pick, and the menu never opens.
        request();
        QVERIFY(!menu->isVisible());
        rig.Pick(4, Qt::RightButton);
        QTest::qWait(wait);
        QVERIFY(!menu->isVisible());

        // A single right click: the menu, once the double-click time has passed.
        QTest::qWait(wait);
        request();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), wait);
        menu->close();
    }

    void noSoundDeviceIsSaidOnce()
    {
        SpeechRig rig;
        rig.sink->hasDevice = false;
        rig.Pick(4);
        QTRY_COMPARE(rig.Status(), QString::fromUtf8(kTookStatus));
        const QString noDevice = LoadQString(IDS_NO_SOUND_OUTPUT);
        rig.Press(Qt::Key_F5);
        QVERIFY(rig.WaitForPlays(1));
        QCOMPARE(rig.Status(), QString::fromUtf8("took /tˈʊk/") + QChar(0x3000) + noDevice);  // the IPA stays
        rig.rig.Main()->statusBar()->clearMessage();
        rig.Press(Qt::Key_F5);
        QVERIFY(rig.WaitForPlays(2));
        QApplication::processEvents();
        QCOMPARE(rig.Status(), QString());
        // The picks still show their IPA.
        rig.Pick(12);
        QTRY_VERIFY(rig.Status().startsWith(QStringLiteral("tomato /")));
    }
};

static RegisterUiTest<SpeechTest> registerSpeechTest("SpeechTest");

#include "SpeechTest.moc"
