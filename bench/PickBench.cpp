// Pick latency in the real application on the offscreen platform: a
// double-click on a word of the text pane, until the dictionary pane's last
// paint. Median of 50 picks after 5 to warm up, per word.
//
//   QT_QPA_PLATFORM=offscreen build/bin/tabrel_pick_bench [--speak] INDEX_DIR [WORD]...
//
// With --speak every pick is also spoken (profile "Option"/"Speak" 1), as a
// reader with speaking on has it: the synthesis runs on the speech thread.
// Words default to "take", "of" and an absent word. The profile and the
// notebook go to temporary folders (the base-form tables are copied there);
// the key cache follows XDG_CACHE_HOME and TABREL_KEY_CACHE_MIN as in the
// application.
//
//   QT_QPA_PLATFORM=offscreen build/bin/tabrel_pick_bench INDEX_DIR --sentences
//
// picks words in their sentences instead: "took" in "She took off her coat"
// and "the" in a sentence of 12 words, each with phrases and base forms on
// (profile "Option"/"BaseForms"=1) and as --exact (0), in one run.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "GeneratedDictionary.h"
#include "app/MainFrame.h"
#include "app/SplitFrame.h"
#include "app/TabrelApp.h"
#include "app/TabrelApplication.h"
#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "text/BaseForms.h"
#include "view/DicDispView.h"
#include "view/TabrelView.h"

using namespace tabrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWarmUp = 5;
constexpr int kRuns = 50;

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One pick: the double-click, then events until a round brings no paint of
// the dictionary pane; the time runs to the end of the round that painted last.
double PickMs(CSplitFrame& frame, PaintCounter& counter, QPoint at)
{
    const Clock::time_point start = Clock::now();
    const int before = counter.paints;
    QTest::mouseDClick(frame.GetTextView()->viewport(), Qt::LeftButton, {}, at);
    // The look-up runs on a worker: its batches come back through the event queue.
    while (frame.GetDocument().IsBusy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Clock::time_point end = Clock::now();
    int seen = counter.paints;
    for (int quiet = 0; quiet < 3; ++quiet) {
        QApplication::processEvents();
        if (counter.paints != seen) {
            seen = counter.paints;
            end = Clock::now();
            quiet = -1;
        }
    }
    if (seen == before)
        std::fprintf(stderr, "warning: the dictionary pane did not repaint\n");
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Words picked in their sentences, with phrases and base forms on and off.
int SentenceBench(CTabrelApp& app, CMainFrame& main, CSplitFrame& frame)
{
    struct Pick {
        const char* sentence;
        const char* word;
    } const picks[] = {
        {"She took off her coat", "took"},
        {"It was the best of times and the worst of all days", "the"},
    };
    CTabrelDoc& doc = frame.GetDocument();
    for (const Pick& p : picks)
        doc.AppendTextLine(p.sentence);
    doc.UpdateAllViews();
    if (!QTest::qWaitForWindowExposed(&main)) {
        std::fprintf(stderr, "the main window was never shown\n");
        return 1;
    }
    QApplication::processEvents();
    PaintCounter counter;
    frame.GetDicView()->viewport()->installEventFilter(&counter);
    const QFontMetrics metrics(frame.GetTextView()->GetPaneFont());
    const int h = frame.GetTextView()->LineHeight();
    std::printf("%-8s %-8s %8s %8s %8s %6s\n", "word", "mode", "median", "min", "max", "lines");
    for (std::size_t k = 0; k < std::size(picks); ++k) {
        const std::string sentence = picks[k].sentence;
        const std::string before = sentence.substr(0, sentence.find(picks[k].word));
        const QPoint at(metrics.horizontalAdvance(QString::fromLatin1(before.data(), static_cast<qsizetype>(before.size()))) +
                            metrics.horizontalAdvance(QLatin1Char('m')) / 2,
                        static_cast<int>(k) * h + h / 2);
        for (const int baseForms : {1, 0}) {
            WriteProfileInt("Option", "BaseForms", baseForms);
            for (int w = 0; w < kWarmUp; ++w)
                PickMs(frame, counter, at);
            std::vector<double> ms;
            for (int r = 0; r < kRuns; ++r)
                ms.push_back(PickMs(frame, counter, at));
            std::sort(ms.begin(), ms.end());
            std::printf("%-8s %-8s %7.3fms %7.3fms %7.3fms %6zu\n", picks[k].word, baseForms ? "phrases" : "exact",
                        (ms[kRuns / 2 - 1] + ms[kRuns / 2]) / 2, ms.front(), ms.back(), doc.GetResultList().GetCount());
        }
    }
    app.ExitInstance();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool speak = argc > 1 && std::string(argv[1]) == "--speak";
    const int first = speak ? 2 : 1;
    if (argc < first + 1) {
        std::fprintf(stderr, "usage: tabrel_pick_bench [--speak] INDEX_DIR [--sentences | WORD...]\n");
        return 2;
    }
    std::string indexDir = argv[first];
    if (indexDir.back() != '/')
        indexDir += '/';
    std::vector<std::string> words;
    const bool sentences = argc > first + 1 && std::string(argv[first + 1]) == "--sentences";
    for (int i = first + (sentences ? 2 : 1); i < argc; ++i)
        words.emplace_back(argv[i]);
    if (words.empty())
        words = {"take", "of", bench::GeneratedWords::kAbsent};

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The picks are recorded, as a reader's are, into a notebook of the
    // bench's own, beside copies of the user's base-form tables: never into
    // the user's notebook.
    QTemporaryDir data;
    const QString tables = QString::fromStdString(GetApplicationDataPath());
    QDir().mkpath(data.filePath(QStringLiteral("tabrel")));
    for (const char* name : {kIrregularFormsName, kLemmasName})
        QFile::copy(tables + QLatin1String(name), data.filePath(QStringLiteral("tabrel/") + QLatin1String(name)));
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    CTabrelApplication qapp(argc, argv);
    WriteProfileString("Index", "Dir", indexDir);
    if (speak)
        WriteProfileInt("Option", "Speak", 1);
    CTabrelApp app;
    if (!app.InitInstance())
        return 1;
    CMainFrame* main = app.GetMainFrame();
    CSplitFrame* frame = main->GetActiveFrame();
    main->resize(1000, 700);
    frame->GetSubWindow()->showMaximized();

    if (sentences)
        return SentenceBench(app, *main, *frame);

    // One text line holding every word, each picked by a double-click on its first letter.
    std::string line;
    std::vector<int> xs;
    const QFontMetrics metrics(frame->GetTextView()->GetPaneFont());
    for (const std::string& word : words) {
        xs.push_back(metrics.horizontalAdvance(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()))) +
                     metrics.horizontalAdvance(QLatin1Char('m')) / 2);
        line += word + " ";
    }
    CTabrelDoc& doc = frame->GetDocument();
    doc.AppendTextLine(line);
    doc.UpdateAllViews();
    if (!QTest::qWaitForWindowExposed(main)) {
        std::fprintf(stderr, "the main window was never shown\n");
        return 1;
    }
    QApplication::processEvents();

    PaintCounter counter;
    frame->GetDicView()->viewport()->installEventFilter(&counter);
    const QPoint row(0, frame->GetTextView()->LineHeight() / 2);
    std::printf("%-14s %8s %8s %8s %6s %7s\n", "word", "median", "min", "max", "lines", "paints");
    for (std::size_t i = 0; i < words.size(); ++i) {
        const QPoint at(xs[i], row.y());
        for (int w = 0; w < kWarmUp; ++w)
            PickMs(*frame, counter, at);
        std::vector<double> ms;
        const int paintsBefore = counter.paints;
        for (int r = 0; r < kRuns; ++r)
            ms.push_back(PickMs(*frame, counter, at));
        std::sort(ms.begin(), ms.end());
        std::printf("%-14s %7.3fms %7.3fms %7.3fms %6zu %7.1f\n", words[i].c_str(),
                    (ms[kRuns / 2 - 1] + ms[kRuns / 2]) / 2, ms.front(), ms.back(), doc.GetResultList().GetCount(),
                    static_cast<double>(counter.paints - paintsBefore) / kRuns);
    }
    app.ExitInstance();
    return 0;
}
