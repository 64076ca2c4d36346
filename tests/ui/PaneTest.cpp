// The two line panes: painting with highlight markers, extents and
// scrolling, fonts and colours, opening a text file, printing.

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "AppRig.h"
#include "RecordingUi.h"
#include "SetUpCheck.h"
#include "UiHelpers.h"
#include "UiTests.h"
#include "document/TabrelDoc.h"
#include "res/Resources.h"
#include "view/DicDispView.h"
#include "view/FontMapping.h"
#include "view/PaneHost.h"
#include "view/PrintPreviewDlg.h"
#include "view/QtText.h"
#include "view/TabrelView.h"

using namespace tabrel;
using namespace tabrel::test;
using namespace tabrel::res;

namespace {

// Opaque red as a QRgb value. Images converted to Format_RGB32 read back with alpha 0xFF, so plain
// equality with their pixels works.
constexpr QRgb kRed = 0xFFFF0000;


// A document with one pane of each kind, shown off screen.
struct PaneRig {
    // Declared first, so it is built before and destroyed after everything that reads the profile.
    ScopedProfile profile;
    RecordingUi ui;
    LoneHost host;
    // Both panes take `*doc` by reference. They are declared after it, so they are destroyed
    // before it.
    std::shared_ptr<CTabrelDoc> doc = std::make_shared<CTabrelDoc>(ui);
    std::unique_ptr<CTabrelView> text;
    std::unique_ptr<CDicDispView> dic;

    /// `gdi32`: the profile's "UnSupported"/"32bitGDI", or nullptr for none.
    explicit PaneRig(bool highlightKeys = true, const char* gdi32 = nullptr)
    {
        // These keys are written before the panes exist, so construction and the first paint
        // already see them.
        if (gdi32)
            WriteProfileString("UnSupported", "32bitGDI", gdi32);
        if (highlightKeys) {
            WriteProfileString("Color", "HlTxtColor", "255");       // highlighted background: red
            WriteProfileString("Color", "HlBkColor", "16711680");   // highlighted characters: blue
        }
        text = std::make_unique<CTabrelView>(*doc, host);
        dic = std::make_unique<CDicDispView>(*doc, host);
        // Both panes get the same size, initial update and show. Only the text pane's exposure is
        // awaited.
        for (CLinePane* pane : {static_cast<CLinePane*>(text.get()), static_cast<CLinePane*>(dic.get())}) {
            pane->resize(400, 200);
            pane->OnInitialUpdate();
            pane->show();
        }
        TABREL_REQUIRE_SETUP(QTest::qWaitForWindowExposed(text.get()), "the text pane was never shown");
    }

    QImage Shot(CLinePane* pane)
    {
        // Updates all views first so that appended lines are measured, then converts the grab to
        // RGB32 so pixels can be compared with kRed.
        doc->UpdateAllViews();
        return pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Columns of line 0 where the highlight background shows.
std::pair<int, int> RedColumns(const QImage& image, int lineHeight)
{
    // Scans column by column, and a column counts if any row from 1 to lineHeight - 1 is red. Row
    // 0 is skipped because text starts one pixel below the line's top. The result is {-1, -1} when
    // nothing is red. A highlight drawn over x = 14..29 gives {14, 29}, so callers compare last +
    // 1 with the width up to the highlight's end.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 1; y < lineHeight; ++y) {
            if (image.pixel(x, y) == kRed) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// First and last rows where the highlight background shows; -1 when none.
std::pair<int, int> RedRows(const QImage& image)
{
    // Works like RedColumns with rows and columns swapped, over the whole image: each row stops at
    // its first red pixel.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == kRed) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// A word as pdftotext places it (points).
struct PrintedWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// One page of a PDF as pdftotext reads it: its words joined by spaces, the
// numbers after each word "line", and where the words lie (points).
struct PrintedPage {
    QString text;
    std::vector<int> lines;
    std::vector<PrintedWord> words;
    double width = 0, height = 0;
    // The minimum and maximum fields start at 1e9 and 0 so that the first word sets them. A page
    // with no words keeps these values.
    double minX = 1e9, minY = 1e9, maxX = 0, maxY = 0;
    double charHeight = 0;  // height of the first word "line"

    // The printed lines: the words of each row, top to bottom, the heading first.
    std::vector<std::vector<PrintedWord>> Rows() const
    {
        // A word joins the row whose first word's yMin lies within 1 pt of its own, and otherwise
        // starts a new row. Words keep pdftotext's order within a row, and rows are then sorted by
        // yMin, so the heading, being highest, comes first.
        std::vector<std::vector<PrintedWord>> rows;
        for (const PrintedWord& w : words) {
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const auto& r) { return std::abs(r.front().yMin - w.yMin) < 1; });
            if (row == rows.end())
                rows.push_back({w});
            else
                row->push_back(w);
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.front().yMin < b.front().yMin; });
        return rows;
    }
};

// Prints `pane`'s list to the PDF `path` (pages `from` to `to`, or all with
// 0) and reads it back with pdftotext.
std::vector<PrintedPage> PrintToPdf(CLinePane& pane, const std::string& path, int from, int to)
{
    // A high-resolution printer writing a PDF file. A page range is set only when `from` is
    // positive.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(FromPath(path));
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
    pane.PrintList(printer);

    QProcess pdftotext;
    // pdftotext -bbox writes every page and word with its box as HTML, here to standard output
    // ("-").
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), FromPath(path), QStringLiteral("-")});
    // If pdftotext does not finish within 60 s, callers get no pages at all.
    if (!pdftotext.waitForFinished(60000))
        return {};
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PrintedPage> pages;
    // Splitting on "<page " leaves the preamble in parts[0], so pages start at index 1. The prefix
    // is put back so that pageRe matches.
    const QStringList parts = html.split(QStringLiteral("<page "));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = QStringLiteral("<page ") + parts[i];
        PrintedPage page;
        const QRegularExpressionMatch size = pageRe.match(part);
        page.width = size.captured(1).toDouble();
        page.height = size.captured(2).toDouble();
        QStringList words;
        bool afterLine = false;
        for (const QRegularExpressionMatch& m : wordRe.globalMatch(part)) {
            const QString word = m.captured(5);
            words << word;
            page.words.push_back({word, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                  m.captured(4).toDouble()});
            page.minX = std::min(page.minX, m.captured(1).toDouble());
            page.minY = std::min(page.minY, m.captured(2).toDouble());
            page.maxX = std::max(page.maxX, m.captured(3).toDouble());
            page.maxY = std::max(page.maxY, m.captured(4).toDouble());
            if (afterLine)
                page.lines.push_back(word.toInt());
            afterLine = word == QStringLiteral("line");
            if (afterLine && page.charHeight == 0)
                page.charHeight = m.captured(4).toDouble() - m.captured(2).toDouble();
        }
        page.text = words.join(QLatin1Char(' '));
        pages.push_back(std::move(page));
    }
    return pages;
}

// The words below the headings of all pages, row after row, joined by spaces.
QString BodyText(const std::vector<PrintedPage>& pages)
{
    // Skips row 0 of each page, which is the heading. The result is wrapped in spaces so searches
    // such as " word12 " match at either end too.
    QStringList words;
    for (const PrintedPage& page : pages) {
        const auto rows = page.Rows();
        for (std::size_t r = 1; r < rows.size(); ++r)
            for (const PrintedWord& w : rows[r])
                words << w.text;
    }
    return QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

// Turns the wheel by `notches` notches over the pane (negative: towards the end).
void Wheel(CLinePane* pane, int notches)
{
    const QPoint at = pane->viewport()->rect().center();
    // An angle delta of 120 is one notch. The event goes straight to the viewport at its centre,
    // with no buttons or modifiers.
    QWheelEvent event(at, pane->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane->viewport(), &event);
}

// Drags the vertical slider's handle by `dy` pixels with the mouse.
void DragSlider(QScrollBar* bar, int dy)
{
    // The option is filled from the bar's current state so that the style reports where the slider
    // handle is drawn. The drag then presses the handle's centre, moves it dy pixels and releases
    // it there.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QPoint from =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(bar, from + QPoint(0, dy));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, dy));
}


// Pixel width of the UTF-8 text in `font`. Every caller passes ASCII, which matches what a pane
// draws for the same bytes.
int Width(const QFont& font, const char* text)
{
    return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text));
}

}  // namespace

class PaneTest : public QObject {
    Q_OBJECT
private slots:
    void highlightSegmentsAlternate()
    {
        struct Case {
            const char* name;
            bool dictionaryPane;
            std::string line;
            const char* redFrom;   // text drawn before the highlight; nullptr: no highlight at all
            const char* redUpTo;   // text drawn up to its end
        } cases[] = {
            {"one ESC: normal, then highlighted", false, "ab\x1b" "cd", "ab", "abcd"},
            {"ESC last: empty highlighted segment", false, "ab\x1b", nullptr, nullptr},
            {"two ESC in a row: empty highlight, then normal", false, "ab\x1b\x1b" "cd", nullptr, nullptr},
            {"three segments: only the middle one", false, "a\x1b" "bc\x1b" "d", "a", "abc"},
            {"dictionary pane hides CR LF", true, "\x1b" "ab\r\n", "", "ab"},
            {"last ESC right before CR LF draws nothing", true, "ab\x1b\r\n", nullptr, nullptr},
        };
        // Each case gets a fresh rig so that no lines carry over between cases. Red must begin at
        // the width of redFrom and its last column must be the width of redUpTo minus 1, each
        // within 1 pixel. For "ab", ESC, "cd", red spans from Width("ab") to Width("abcd") - 1.
        for (const Case& c : cases) {
            PaneRig rig;
            CLinePane* pane = c.dictionaryPane ? static_cast<CLinePane*>(rig.dic.get()) : rig.text.get();
            if (c.dictionaryPane)
                rig.doc->AppendResultLine(c.line);
            else
                rig.doc->AppendTextLine(c.line);
            const auto [first, last] = RedColumns(rig.Shot(pane), pane->LineHeight());
            if (!c.redFrom) {
                QVERIFY2(first < 0, c.name);
                continue;
            }
            // The ESC bytes take no width, so the highlight starts exactly where the text before
            // it ends.
            QVERIFY2(std::abs(first - Width(pane->GetPaneFont(), c.redFrom)) <= 1, c.name);
            QVERIFY2(std::abs(last + 1 - Width(pane->GetPaneFont(), c.redUpTo)) <= 1, c.name);
        }
    }

    // A long line is drawn only where it reaches the window, run by run; what
    // shows lies where the whole line would put it, highlighted as the ESC
    // bytes before it say, however far across the pane is scrolled.
    void longLinesAreDrawnWhereTheWholeLineWouldBe()
    {
        std::string words;
        // Repeats "wordN " (6 bytes) until the string reaches 2000 bytes: 334 words, 2004 bytes.
        for (int i = 0; words.size() < 2000; ++i)
            words += "word" + std::to_string(i % 10) + ' ';
        const struct {
            const char* name;
            std::size_t esc1, esc2;  // where the highlight starts and ends, in `words`
            int shownFrom;           // pixels of the highlight's end left of the pane's middle
        } cases[] = {
            {"highlight far into the line", 1500, 1520, 150},
            {"highlight from an early run on", 300, 1500, 150},
            {"highlight ending near the start", 10, 200, 20},
        };
        for (const auto& c : cases) {
            PaneRig rig;
            std::string line = words;
            // The later ESC is inserted first so that esc1 still points at the right byte.
            // Inserting the earlier one first would shift esc2's place by one.
            line.insert(c.esc2, "\x1b");
            line.insert(c.esc1, "\x1b");
            rig.doc->AppendTextLine(line);
            const QFont& font = rig.text->GetPaneFont();
            // These widths leave out the ESC bytes, so they are the highlight's start and end on
            // the whole line.
            const int red1 = Width(font, words.substr(0, c.esc1).c_str());
            const int red2 = Width(font, words.substr(0, c.esc2).c_str());
            // The highlight's end is expected at red2 - origin, which is shownFrom + 200 unless
            // origin is clamped at 0. The first case thus puts it at x = 350.
            const int origin = std::max(0, red2 - c.shownFrom - 200);
            rig.doc->UpdateAllViews();
            rig.text->horizontalScrollBar()->setValue(origin);
            // The bar accepted the value, so its range covers the whole long line.
            QCOMPARE(rig.text->horizontalScrollBar()->value(), origin);
            const auto [first, last] = RedColumns(rig.Shot(rig.text.get()), rig.text->LineHeight());
            // When the highlight began before the visible part, as in the second case, red starts
            // at column 0. The tolerance of 2 pixels allows for joins between runs.
            QVERIFY2(std::abs(first - std::max(0, red1 - origin)) <= 2, c.name);
            QVERIFY2(std::abs(last + 1 - (red2 - origin)) <= 2, c.name);
        }
    }

    // The runs of a long line, laid out once and kept between paints, show
    // the same pixels as the same words on a short line, also when painted
    // again from the kept layout after a scroll away and back.
    void longLineLooksAsTheSameWordsOnAShortLine()
    {
        std::string words;
        for (int i = 0; words.size() < 2000; ++i)
            words += "word" + std::to_string(i % 10) + ' ';
        PaneRig rig;
        rig.doc->AppendTextLine(words.substr(0, 200));  // short: drawn whole
        rig.doc->AppendTextLine(words);                 // long: drawn run by run
        CTabrelView* pane = rig.text.get();
        const int h = pane->LineHeight();
        // The first shot lays out the long line. Scrolling to its far end and back makes the last
        // shot paint from the kept layout.
        const QImage first = rig.Shot(pane);
        pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->maximum());
        rig.Shot(pane);
        pane->horizontalScrollBar()->setValue(0);
        const QImage again = rig.Shot(pane);
        // Only the width that the short line covers is compared, and no more than the viewport
        // shows.
        const int width = std::min(pane->viewport()->width(), Width(pane->GetPaneFont(), words.substr(0, 200).c_str()));
        for (const QImage& shot : {first, again}) {
            int differing = 0, inked = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < width; ++x) {
                    differing += shot.pixel(x, y + 1) != shot.pixel(x, y + 1 + h);
                    inked += shot.pixel(x, y + 1 + h) != shot.pixel(0, 0);
                }
            }
            QCOMPARE(differing, 0);
            QVERIFY(inked > width);  // characters, not an empty line
        }
    }

    void withoutHighlightKeysHighlightIsNavyOnLightYellow()
    {
        // Without the highlight keys, the pane falls back to its own highlight colours.
        PaneRig rig(false);
        rig.doc->AppendTextLine("ab\x1b" "cd\x1b" "ef");
        const QImage shot = rig.Shot(rig.text.get());
        const int from = Width(rig.text->GetPaneFont(), "ab");
        const int upTo = Width(rig.text->GetPaneFont(), "abcd");
        // The highlighted stretch alone has the light yellow background and navy characters.
        int yellowOutside = 0, yellowInside = 0, navyInside = 0;
        for (int y = 0; y < rig.text->LineHeight(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // One pixel on each side is left out of both bands for rounding. Pixels in neither
                // band are not counted.
                const bool inside = x >= from + 1 && x < upTo - 1;
                const bool outside = x < from - 1 || x > upTo;  // a pixel of rounding either side
                if (shot.pixel(x, y) == 0xFFFFEBB3u)
                    yellowInside += inside, yellowOutside += outside;
                else if (inside && shot.pixel(x, y) == 0xFF000080u)
                    ++navyInside;
            }
        }
        QCOMPARE(yellowOutside, 0);
        QVERIFY(yellowInside > 0);
        QVERIFY(navyInside > 0);
        WriteProfileString("Color", "BkColor", "0x00FF00");  // read again at the next paint
        const QImage green = rig.Shot(rig.text.get());
        QCOMPARE(green.pixel(green.width() - 1, green.height() - 1), 0xFF00FF00u);
    }

    void extentsFollowTheList()
    {
        PaneRig rig;
        for (int i = 0; i < 1000; ++i)
            rig.doc->AppendTextLine("0123456789");
        rig.doc->UpdateAllViews();
        const int h = rig.text->LineHeight();
        // The width is the longest line's byte count times the average character width, plus 20.
        // With an average width of 7, ten characters give 90. The height is one line height per
        // line.
        QCOMPARE(rig.text->GetTotalExtent(), QSize(rig.text->AveCharWidth() * 10 + 20, h * 1000));

        QScrollBar* bar = rig.text->verticalScrollBar();
        bar->setValue(400 * h);
        rig.doc->UpdateAllViews();
        // An update with the same list leaves the position where it was.
        QCOMPARE(bar->value(), 400 * h);  // kept
        rig.doc->ClearTextLines();
        for (int i = 0; i < 50; ++i)
            rig.doc->AppendTextLine("x");
        rig.doc->UpdateAllViews();
        // Fifty lines cannot reach 400 lines down, so the value is clamped to the maximum, which
        // is a whole number of lines.
        QCOMPARE(bar->value(), bar->maximum());  // clamped to the shorter list, on a whole line
        QCOMPARE(bar->value() % h, 0);
        QVERIFY(bar->maximum() < 400 * h);

        // Line 300 is reached directly and drawn at the top after scrolling there.
        rig.doc->ClearTextLines();
        for (int i = 0; i < 1000; ++i)
            rig.doc->AppendTextLine(i == 300 ? "\x1b" "here" : "plain");
        rig.doc->UpdateAllViews();
        bar->setValue(300 * h);
        const auto [first, last] = RedColumns(rig.Shot(rig.text.get()), h);
        QCOMPARE(first, 0);
        QVERIFY(last > 0);
    }

    void lastOfManyLinesIsPaintedWhole()
    {
        struct Case {
            bool dictionaryPane;
            const char* gdi32;  // nullptr: key absent
        } cases[] = {{false, nullptr}, {false, "0"}, {false, "1"}, {true, nullptr}, {true, "1"}};
        for (const Case& c : cases) {
            // The name goes into failure messages: the pane kind, followed by the 32bitGDI value
            // or "absent".
            const QByteArray name = QByteArray(c.dictionaryPane ? "dictionary pane" : "text pane") +
                                    ", 32bitGDI " + (c.gdi32 ? c.gdi32 : "absent");
            PaneRig rig(true, c.gdi32);
            CLinePane* pane = c.dictionaryPane ? static_cast<CLinePane*>(rig.dic.get()) : rig.text.get();
            const auto append = [&](const std::string& line) {
                if (c.dictionaryPane)
                    rig.doc->AppendResultLine(line + "\r\n");
                else
                    rig.doc->AppendTextLine(line);
            };
            constexpr int kLines = 20000;
            for (int i = 0; i < kLines - 1; ++i)
                append("line " + std::to_string(i));
            append("\x1b" "the end");  // the only highlight
            rig.doc->UpdateAllViews();
            const int h = pane->LineHeight();
            QCOMPARE(pane->GetTotalExtent().height(), kLines * h);

            QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
            QScrollBar* bar = pane->verticalScrollBar();
            // 20000 lines at any usual line height put the end far past this value.
            QVERIFY2(bar->value() > 30767, name.constData());  // past the old 16-bit cap
            QVERIFY2(bar->value() % h == 0, name.constData());
            const QImage shot = rig.Shot(pane);
            // The last line starts one pixel below its line's top and fits in the viewport.
            const int lastTop = (kLines - 1) * h + 1 - bar->value();
            const auto [first, last] = RedRows(shot);
            QVERIFY2(first == lastTop, name.constData());
            QVERIFY2(last == lastTop + h - 1, name.constData());
            QVERIFY2(last < shot.height(), name.constData());
        }
    }

    void scrollingKeepsWholeLinesAndSkipsNothing()
    {
        PaneRig rig;
        for (int i = 0; i < 20000; ++i)
            rig.doc->AppendTextLine(std::string(300, 'x'));
        rig.doc->UpdateAllViews();
        CTabrelView* pane = rig.text.get();
        const int h = pane->LineHeight();
        const int w = pane->AveCharWidth();
        const int visible = pane->viewport()->height();
        QScrollBar* bar = pane->verticalScrollBar();
        QScrollBar* across = pane->horizontalScrollBar();
        // A wheel notch moves by wheelScrollLines lines, but never by more than a page.
        const int wheelStep = std::min(QApplication::wheelScrollLines() * h, bar->pageStep());

        struct Step {
            const char* name;
            std::function<void()> act;
            int moved;  // expected change of the vertical position; 0: any change
        };
        // Returns a step that clicks key `k` with modifiers `m` on the pane.
        const auto key = [pane](Qt::Key k, Qt::KeyboardModifiers m = {}) {
            return [pane, k, m] { QTest::keyClick(pane, k, m); };
        };
        // The steps run in order, each from where the last one left off. Every step must leave the
        // position on a whole line, and a step with moved 0 must only change it. The value of 1234
        // lines and a third must snap to a whole line, and Ctrl+Home ends at the top.
        const Step steps[] = {
            {"Down", key(Qt::Key_Down), h},
            {"Down", key(Qt::Key_Down), h},
            {"Up", key(Qt::Key_Up), -h},
            {"Page Down", key(Qt::Key_PageDown), 0},
            {"Page Up", key(Qt::Key_PageUp), 0},
            {"wheel towards the end", [pane] { Wheel(pane, -1); }, wheelStep},
            {"wheel back", [pane] { Wheel(pane, 1); }, -wheelStep},
            {"a value between lines", [bar, h] { bar->setValue(1234 * h + h / 3); }, 0},
            {"drag", [bar] { DragSlider(bar, 37); }, 0},
            {"Ctrl+End", key(Qt::Key_End, Qt::ControlModifier), 0},
            {"Ctrl+Home", key(Qt::Key_Home, Qt::ControlModifier), 0},
        };
        for (const Step& step : steps) {
            const int before = bar->value();
            step.act();
            QVERIFY2(bar->value() % h == 0, step.name);
            QVERIFY2(step.moved ? bar->value() - before == step.moved : bar->value() != before, step.name);
        }
        QCOMPARE(bar->value(), 0);  // Ctrl+Home: the first line

        // One page: less than what shows, more than half of it.
        QTest::keyClick(pane, Qt::Key_PageDown);
        // A page keeps part of what showed in view, yet moves by more than half of the viewport.
        QVERIFY(bar->value() < visible);
        QVERIFY(bar->value() > visible / 2);
        QTest::keyClick(pane, Qt::Key_PageUp);
        QCOMPARE(bar->value(), 0);

        // Across: a few characters per arrow, End to the longest line's end, Home back.
        QTest::keyClick(pane, Qt::Key_Right);
        // One arrow moves at least one average character, and less than a page.
        QVERIFY(across->value() >= w && across->value() < across->pageStep());
        QTest::keyClick(pane, Qt::Key_Left);
        QCOMPARE(across->value(), 0);
        QTest::keyClick(pane, Qt::Key_End);
        // End goes to the maximum: the total width less the viewport width.
        QCOMPARE(across->value(), pane->GetTotalExtent().width() - pane->viewport()->width());
        QTest::keyClick(pane, Qt::Key_Home);
        QCOMPARE(across->value(), 0);

        // The dictionary pane takes the keys too.
        rig.doc->AppendResultLine("a\r\n");
        for (int i = 0; i < 100; ++i)
            rig.doc->AppendResultLine("b\r\n");
        rig.doc->UpdateAllViews();
        QTest::keyClick(rig.dic.get(), Qt::Key_Down);
        // The dictionary pane now has 101 lines, and Down moves it by one line.
        QCOMPARE(rig.dic->verticalScrollBar()->value(), rig.dic->LineHeight());
        QTest::keyClick(rig.dic.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(rig.dic->verticalScrollBar()->value(), rig.dic->verticalScrollBar()->maximum());
    }

    void aNewTextStartsAtItsFirstLineWithItsTrueWidth()
    {
        PaneRig rig;
        ScopedCurrentDir cwd;
        TempDir dir;
        std::string first, second;
        for (int i = 0; i < 500; ++i)
            first += std::string(200, 'a') + "\n";
        // The longest line comes late, after views have measured the lines read so far.
        for (int i = 0; i < 500; ++i)
            second += (i == 400 ? std::string(1500, 'b') + "\x1b" "end" : std::string("short")) + "\n";
        const std::string firstFile = dir.Write("first.txt", first);
        const std::string secondFile = dir.Write("second.txt", second);
        CTabrelView* pane = rig.text.get();
        QScrollBar* bar = pane->verticalScrollBar();
        const int h = pane->LineHeight();

        // The recording UI answers the next file chooser with this path.
        rig.ui.nextChoice = firstFile;
        pane->RunCommand(ID_FILE_OPEN);
        bar->setValue(300 * h);
        pane->horizontalScrollBar()->setValue(100);
        rig.ui.nextChoice.reset();  // cancelled: nothing new, the position stays
        pane->RunCommand(ID_FILE_OPEN);
        QCOMPARE(bar->value(), 300 * h);
        QCOMPARE(pane->horizontalScrollBar()->value(), 100);

        // A second text starts at its top, measured whole.
        rig.ui.nextChoice = secondFile;
        pane->RunCommand(ID_FILE_OPEN);
        QCOMPARE(rig.doc->GetTextList().GetCount(), std::size_t{500});
        QCOMPARE(bar->value(), 0);
        QCOMPARE(pane->horizontalScrollBar()->value(), 0);
        // 1500 'b' bytes, the ESC byte and "end" make 1504 bytes. The width counts each of them at
        // the average width, plus 20.
        QCOMPARE(pane->GetTotalExtent().width(), pane->AveCharWidth() * 1504 + 20);

        // The long line's end can be scrolled to and shows at the right.
        const int lineWidth = Width(pane->GetPaneFont(), (std::string(1500, 'b') + "end").c_str());
        QVERIFY(pane->horizontalScrollBar()->maximum() >= lineWidth - pane->viewport()->width());
        pane->horizontalScrollBar()->setValue(lineWidth - pane->viewport()->width());
        bar->setValue(400 * h);
        const auto [from, to] = RedColumns(rig.Shot(pane), h);
        QVERIFY(from > 0);
        QVERIFY(std::abs(to + 1 - pane->viewport()->width()) <= 1);
    }

    void aNewWindowScrollsAtOnce()
    {
        AppRig rig;
        CTabrelDoc& doc = rig.Frame()->GetDocument();
        for (int i = 0; i < 500; ++i)
            doc.AppendTextLine(i == 7 ? std::string(300, 'w') : "line");
        doc.UpdateAllViews();
        rig.Main()->Execute(ID_WINDOW_NEW);
        QCOMPARE(rig.Main()->GetFrames().size(), std::size_t{2});
        CTabrelView* pane = rig.Main()->GetFrames().back()->GetTextView();
        // No document update since: the window measured the lines itself.
        QCOMPARE(pane->GetTotalExtent(), QSize(pane->AveCharWidth() * 300 + 20, 500 * pane->LineHeight()));
        // The scroll bar's range is checked only after pending events have been handled.
        QApplication::processEvents();
        QVERIFY(pane->verticalScrollBar()->maximum() > 0);
        QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(pane->verticalScrollBar()->value() > 0);
    }

    void fontCommandWritesDispAndThisPaneOnly()
    {
        AppRig rig;
        CSplitFrame* frame = rig.Frame();
        // The handler sets 20 pt in the chooser and clicks a colour swatch before accepting.
        OnNextModal([](QWidget* dialog) {
            QFont big = dialog->findChild<QFontDialog*>(QStringLiteral("fontChooser"))->currentFont();
            big.setPointSize(20);
            dialog->findChild<QFontDialog*>(QStringLiteral("fontChooser"))->setCurrentFont(big);
            QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("swatch9")), Qt::LeftButton);  // red
            qobject_cast<QDialog*>(dialog)->accept();
        });
        rig.Main()->Execute(ID_FONT);
        QVERIFY(!GetProfileString("Font", "DispFont").empty());
        QVERIFY(!GetProfileString("Font", "DispFontFace").empty());
        // The font is written under "DispFont" and "DispFontFace", while "DisplayFont" stays
        // unwritten.
        QCOMPARE(GetProfileString("Font", "DisplayFont", "absent"), std::string("absent"));
        QCOMPARE(GetProfileString("Color", "TxtColor"), std::string("255"));
        const int chosen = frame->GetDicView()->GetPaneFont().pixelSize();
        QVERIFY(chosen > 13);
        QCOMPARE(frame->GetTextView()->GetPaneFont().pixelSize(), 13);  // the other pane keeps its font

        // Dictionary panes made later start with the font chosen for this
        // one; text panes still from "Display".
        QVERIFY(!GetProfileString("Window", "DicPaneFont").empty());
        QCOMPARE(GetProfileString("Window", "TextPaneFont", "absent"), std::string("absent"));
        rig.Main()->Execute(ID_WINDOW_NEW);
        QCOMPARE(rig.Main()->GetFrames().back()->GetDicView()->GetPaneFont().pixelSize(), chosen);
        QCOMPARE(rig.Main()->GetFrames().back()->GetTextView()->GetPaneFont().pixelSize(), 13);

        // Cancel changes nothing.
        OnNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        // The new window became the active one, so the first frame is made active again before the
        // cancelled command.
        rig.Main()->GetMdiArea()->setActiveSubWindow(frame->GetSubWindow());
        rig.Main()->Execute(ID_FONT);
        QCOMPARE(frame->GetDicView()->GetPaneFont().pixelSize(), chosen);
    }

    void colourCommandsStartAtBlackAndWrite()
    {
        AppRig rig;
        QColor initial;
        OnNextModal([&](QWidget* dialog) {
            auto* colors = qobject_cast<QColorDialog*>(dialog);
            initial = colors->currentColor();
            colors->setCurrentColor(QColor(0, 255, 0));
            colors->accept();
        });
        rig.Main()->Execute(ID_BK_COLOR);
        // The background dialog opens at black. Accepting it writes BkColor, while cancelling the
        // text colour dialog writes no TxtColor at all.
        QCOMPARE(initial, QColor(Qt::black));
        QCOMPARE(GetProfileString("Color", "BkColor"), std::string("65280"));
        OnNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        rig.Main()->Execute(ID_TEXT_COLOR);
        QCOMPARE(GetProfileString("Color", "TxtColor", "absent"), std::string("absent"));
    }

    void openLoadsIntoTheTextPane()
    {
        AppRig rig;
        ScopedCurrentDir cwd;
        const std::string texts = rig.dir.File("texts");
        QDir().mkpath(FromPath(texts));
        // The file lives in "other", outside TextDir, so the dialog starting in "texts" shows that
        // its folder comes from the profile. The content includes a NUL byte, which is why the
        // explicit length of 12 is given.
        const std::string file = rig.dir.Write("other/story.txt", std::string("one\r\ntwo\n") + std::string(5000, 'x') +
                                                                      std::string("\nze\0ro\nlast", 12));
        WriteProfileString("Option", "TextDir", texts);
        const QString before = QDir::currentPath();

        QString dirDuringDialog;
        QStringList filters;
        QStringList listed;     // what the dialog offers at its start
        QStringList listedAll;  // and with "all files" chosen
        QStringList listedHtml; // and with the HTML files chosen
        // Installs a handler for the file dialog and then runs Open. The handler records the
        // starting folder, the filter descriptions and three listings, and then either types
        // `path` and accepts, or rejects when there is none.
        const auto choose = [&](std::optional<std::string> path) {
            OnNextModal([&, path](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                dirDuringDialog = dialog->directory().canonicalPath();  // where it starts
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                filters.clear();
                for (int i = 0; i < types->count(); ++i)
                    filters << types->itemText(i);
                // The folder is listed in the background; the dialog is closed whatever it shows.
                auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
                // Polls up to 100 times, every 20 ms (2 s in all), until at least `atLeast` rows
                // are listed, then returns the names sorted.
                const auto list = [&](qsizetype atLeast) {
                    for (int tries = 0; tries < 100 && view->model()->rowCount(view->rootIndex()) < atLeast; ++tries)
                        QTest::qWait(20);
                    QStringList names;
                    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                    names.sort();
                    return names;
                };
                listed = list(1);
                types->setCurrentIndex(4);  // HTML: several patterns
                // setCurrentIndex alone does not emit activated, and emitting activated applies
                // the filter as a user's choice would.
                types->activated(4);
                listedHtml = list(2);
                types->setCurrentIndex(types->count() - 1);  // "すべてのﾌｧｲﾙ", last
                types->activated(types->count() - 1);
                listedAll = list(4);
                if (path) {
                    // Typed as a whole path, as a user may.
                    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(FromPath(*path));
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    static_cast<QDialog*>(dialog)->reject();
                }
            });
            rig.Main()->Execute(ID_FILE_OPEN);
        };
        // Four files in the start folder: "*.TXT" lists one of them, the HTML filter two, and
        // "*.*" all four.
        rig.dir.Write("texts/lower.txt", "x");
        rig.dir.Write("texts/README", "x");
        rig.dir.Write("texts/page.xhtml", "x");
        rig.dir.Write("texts/old.htm", "x");
        choose(file);
        QCOMPARE(dirDuringDialog, QDir(FromPath(texts)).canonicalPath());
        QCOMPARE(QDir::currentPath(), before);
        // The descriptions as stored, nothing added.
        QCOMPARE(filters, (QStringList{QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.TXT)"), QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.DOC)"),
                                       QStringLiteral("HTML文書(*.HTM)"), QStringLiteral("電子書籍(*.epub)"),
                                       QStringLiteral("HTML(*.html;*.htm;*.xhtml)"),
                                       QStringLiteral("すべてのﾌｧｲﾙ(*.*)")}));
        QCOMPARE(listed, QStringList{QStringLiteral("lower.txt")});  // "*.TXT" regardless of case
        // "*.*" lists every file, also one without a dot.
        QCOMPARE(listedAll, (QStringList{QStringLiteral("README"), QStringLiteral("lower.txt"),
                                         QStringLiteral("old.htm"), QStringLiteral("page.xhtml")}));
        QCOMPARE(listedHtml, (QStringList{QStringLiteral("old.htm"), QStringLiteral("page.xhtml")}));
        CTabrelDoc& doc = rig.Frame()->GetDocument();
        const std::vector<std::string> lines(doc.GetTextList().begin(), doc.GetTextList().end());
        // The 5000 x bytes come back cut into lines of at most 2047 bytes: 2047 + 2047 + 906. The
        // line holding a NUL keeps only the bytes before it.
        const std::vector<std::string> expected{"one", "two", std::string(2047, 'x'), std::string(2047, 'x'),
                                                std::string(906, 'x'), "ze", "last"};
        QCOMPARE(lines, expected);
        QCOMPARE(rig.Frame()->GetSubWindow()->windowTitle(), QStringLiteral("story.txt"));
        QVERIFY(rig.Frame()->GetTextView()->GetTotalExtent().height() > 0);

        choose(std::nullopt);  // cancel
        QCOMPARE(QDir::currentPath(), before);
        // The open fails and the document keeps its seven lines.
        choose(rig.dir.File("texts/missing.txt"));  // a typed name that is not there
        QCOMPARE(QDir::currentPath(), before);
        QCOMPARE(doc.GetTextList().GetCount(), expected.size());
    }

    void utf8TextIsConvertedAndTheStatusBarSaysSo()
    {
        AppRig rig;
        const std::string utf8 = rig.dir.Write("utf8.txt", "\xE2\x80\x9CWell,\xE2\x80\x9D said Alice\xE2\x80\x94" "caf\xC3\xA9\n");
        const std::string cp932 = rig.dir.Write("cp932.txt", "\x89\x70\x8C\xEA\n");
        const QStatusBar* bar = rig.Main()->statusBar();

        CSplitFrame* frame = rig.app->OpenDocumentFile(utf8);
        QVERIFY(frame);
        // The status bar shows the resource string that notes the conversion from UTF-8.
        QCOMPARE(bar->currentMessage(), LoadQString(IDS_TEXT_FROM_UTF8));
        QCOMPARE(std::string(frame->GetDocument().GetTextList().GetAt(0)),
                 std::string("\"Well,\" said Alice\x81\x5C" "cafe"));
        // What the pane draws: the code page 932 text read back, with ASCII
        // quotes and the em dash's code page 932 form.
        QCOMPARE(FromCp932(frame->GetDocument().GetTextList().GetAt(0)),
                 QStringLiteral("\"Well,\" said Alice\u2015cafe"));

        // A text read as it is clears the note.
        QVERIFY(rig.app->OpenDocumentFile(cp932));
        QVERIFY2(bar->currentMessage().isEmpty(), qPrintable(bar->currentMessage()));
    }

    void printsTheWholeListOnNumberedPagesToPdf()
    {
        PaneRig rig;
        rig.doc->SetTitle("story.txt");
        constexpr int kLines = 500;
        for (int i = 0; i < kLines; ++i) {
            std::string line = "line " + std::to_string(i);
            if (i == 0)
                line += " first";
            if (i == 100)
                line += " " + std::string(400, 'x') + " TAILWORD";  // far past the right margin
            if (i == 250)
                line += " \x1bmarked\x1b";
            if (i == kLines - 1)
                line += " last";
            rig.doc->AppendTextLine(line);
        }
        rig.doc->UpdateAllViews();
        TempDir out;

        // Written where people can look at it.
        QDir().mkpath(QStringLiteral(TABREL_ARTEFACT_DIR));
        // Written to the artefact folder rather than a temporary one, so the file stays after the
        // run.
        const std::vector<PrintedPage> pages = PrintToPdf(*rig.text, TABREL_ARTEFACT_DIR "/print-list.pdf", 0, 0);
        QVERIFY(pages.size() > 2);
        // Every line once, in order, page after page, all pages full of
        // printed lines (the long line takes several) but the last.
        const std::size_t perPage = pages[0].lines.size();
        QVERIFY(perPage > 0);
        QCOMPARE(pages[0].Rows().size(), perPage + 1);  // and the heading
        std::size_t rows = 0;
        std::vector<int> printed;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const PrintedPage& page = pages[p];
            // Adds up the body rows, that is, every row below the heading.
            rows += page.Rows().size() - 1;
            if (p + 1 < pages.size())
                QCOMPARE(page.Rows().size(), perPage + 1);
            printed.insert(printed.end(), page.lines.begin(), page.lines.end());
            // The heading: the title and "page / pages".
            const QString number = QStringLiteral(" %1 / %2 ").arg(p + 1).arg(pages.size());
            QVERIFY2(page.text.startsWith(QStringLiteral("story.txt ")) && page.text.contains(number),
                     qPrintable(page.text.left(40) + QStringLiteral(" ... ") + page.text.right(40)));
            // Inside margins of 15 mm (42.5 pt); a cut line may end one character past the right one.
            const double margin = 15 / 25.4 * 72;
            QVERIFY2(page.minX >= margin - 1 && page.minY >= margin - 1 && page.maxY <= page.height - margin + 1,
                     qPrintable(QStringLiteral("page %1: x >= %2, y %3..%4 of %5")
                                    .arg(p + 1).arg(page.minX).arg(page.minY).arg(page.maxY).arg(page.height)));
            // On the right, a word may reach one character height past the margin.
            QVERIFY2(page.maxX <= page.width - margin + page.charHeight,
                     qPrintable(QStringLiteral("page %1: x <= %2 of %3").arg(p + 1).arg(page.maxX).arg(page.width)));
        }
        std::vector<int> expected(kLines);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(printed, expected);
        QVERIFY(rows > kLines);
        // Pages are the body rows divided by rows per page, rounded up: 520 rows at 60 per page
        // make 9 pages.
        QCOMPARE(pages.size(), (rows + perPage - 1) / perPage);
        const QString all = pages.front().text + pages.back().text + pages[250 / perPage].text + pages[100 / perPage].text;
        QVERIFY(pages.front().text.contains(QStringLiteral("line 0 first")));
        QVERIFY(pages.back().text.contains(QStringLiteral("line 499 last")));
        QVERIFY(pages[250 / perPage].text.contains(QStringLiteral("line 250 marked")));  // the markers are not printed
        QVERIFY(!all.contains(QLatin1Char('\x1b')));
        // The long line goes on below, whole, before the next line.
        const QString body = BodyText(pages);
        static const QRegularExpression wrapped(QStringLiteral(" line 100 (x+ )+TAILWORD line 101 "));
        const QRegularExpressionMatch m = wrapped.match(body);
        QVERIFY2(m.hasMatch(), qPrintable(body.mid(body.indexOf(QStringLiteral(" line 100 ")), 600)));
        // All 400 x characters are printed, split over rows.
        QCOMPARE(m.captured().count(QLatin1Char('x')), 400);

        // The pane font, scaled from the screen to the printer: its height in points.
        const double expectedPoints = rig.text->GetPaneFont().pixelSize() * 72.0 / rig.text->logicalDpiY();
        QVERIFY2(pages[0].charHeight > expectedPoints * 0.8 && pages[0].charHeight < expectedPoints * 1.6,
                 qPrintable(QStringLiteral("%1 pt printed, %2 pt on screen").arg(pages[0].charHeight).arg(expectedPoints)));

        // A page range prints those pages only, numbered as in the whole.
        const std::vector<PrintedPage> range = PrintToPdf(*rig.text, out.File("range.pdf"), 2, 3);
        // Printing pages 2 to 3 gives two pages, carrying the whole print's numbers and lines.
        QCOMPARE(range.size(), std::size_t{2});
        QVERIFY(range[0].text.contains(QStringLiteral(" 2 / %1 ").arg(pages.size())));
        QCOMPARE(range[0].lines, pages[1].lines);
        QCOMPARE(range[1].lines, pages[2].lines);
    }

    void printingWrapsLongLinesIndentedAndLosesNothing()
    {
        PaneRig rig;  // highlighted stretches on red
        rig.doc->SetTitle("wrap.txt");
        // "first" followed by word10 to word49, which is long enough to wrap at spaces.
        std::string words = "first";
        for (int i = 10; i < 50; ++i)
            words += " word" + std::to_string(i);
        std::string kana = "third ";
        for (int i = 0; i < 150; ++i)
            kana += "\x82\xA0";  // あ
        std::string marked = "fourth \x1b";
        // ESC opens before hl10 and closes before " plain". The highlight therefore covers every
        // row after the first row of that line.
        for (int i = 10; i < 40; ++i)
            marked += "hl" + std::to_string(i) + " ";
        marked += "\x1b plain";
        const std::vector<std::string> lines{words, "second " + std::string(300, 'y') + "END", kana, marked, "fifth"};
        for (const std::string& line : lines)
            rig.doc->AppendTextLine(line);
        rig.doc->UpdateAllViews();
        QDir().mkpath(QStringLiteral(TABREL_ARTEFACT_DIR));
        const std::string pdf = TABREL_ARTEFACT_DIR "/print-wrap.pdf";
        const std::vector<PrintedPage> pages = PrintToPdf(*rig.text, pdf, 0, 0);
        QCOMPARE(pages.size(), std::size_t{1});
        const PrintedPage& page = pages[0];

        // Everything is printed, in order; the spaces at the breaks aside.
        QString expected;
        // The expected body is every line converted from code page 932, with spaces and ESC bytes
        // removed.
        for (const std::string& line : lines)
            expected += FromCp932(line);
        expected.remove(QLatin1Char(' ')).remove(QLatin1Char('\x1b'));
        QString body = BodyText(pages);
        QCOMPARE(body.remove(QLatin1Char(' ')), expected);
        // Breaks fall between words where there are spaces.
        for (int i = 10; i < 50; ++i)
            QVERIFY2(BodyText(pages).contains(QStringLiteral(" word%1 ").arg(i)), qPrintable(QString::number(i)));

        // Each line starts at the margin and goes on indented, within the margins.
        const auto rows = page.Rows();
        // The x-coordinate of the first body row's first word, where every text line must start.
        const double left = rows[1].front().xMin;
        const double margin = 15 / 25.4 * 72;
        std::vector<int> rowsOfLine;
        std::vector<std::pair<double, double>> markedRows, plainRows;  // y ranges
        // The indent is measured on the first continuation row, and each later continuation row
        // must match it within 0.5 pt.
        double indent = -1;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const PrintedWord& first = rows[r].front();
            QVERIFY2(rows[r].back().xMax <= page.width - margin + 1, qPrintable(first.text));
            static const QStringList starts{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                                            QStringLiteral("fourth"), QStringLiteral("fifth")};
            if (starts.contains(first.text)) {
                QVERIFY2(std::abs(first.xMin - left) < 0.5, qPrintable(first.text));
                rowsOfLine.push_back(1);
            } else {
                if (indent < 0)
                    indent = first.xMin - left;
                QVERIFY2(std::abs(first.xMin - left - indent) < 0.5, qPrintable(first.text));
                QVERIFY(!rowsOfLine.empty());
                ++rowsOfLine.back();
            }
            (rowsOfLine.size() == 4 && rowsOfLine.back() > 1 ? markedRows : plainRows)
                .emplace_back(first.yMin, first.yMax);
        }
        // Two average characters: about the height of a line.
        const double charHeight = rows[1].front().yMax - rows[1].front().yMin;
        // The indent must lie between half a line height and one and a half line heights.
        QVERIFY2(indent > charHeight / 2 && indent < charHeight * 1.5,
                 qPrintable(QStringLiteral("%1 pt for a line of %2 pt").arg(indent).arg(charHeight)));
        QCOMPARE(rowsOfLine.size(), lines.size());
        for (std::size_t k = 0; k + 1 < lines.size(); ++k)
            QVERIFY2(rowsOfLine[k] > 1, qPrintable(QStringLiteral("line %1 was not wrapped").arg(k)));
        // Every line but "fifth" wraps, and "fifth" fits on one row.
        QCOMPARE(rowsOfLine.back(), 1);

        // The highlight goes on past the breaks of the marked line, and only there.
        QVERIFY(!markedRows.empty());
        TempDir out;
        QProcess render;
        // Rendering at 72 dpi makes one pixel one point, so the word boxes can be used as pixel
        // rows. -singlefile writes the page as "page.png".
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), FromPath(pdf),
                                                  FromPath(out.File("page"))});
        QVERIFY(render.waitForFinished(60000));
        const QImage image = QImage(FromPath(out.File("page.png"))).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        const auto hasRed = [&](std::pair<double, double> y) {
            // Scans the rows inside a word box, keeping one pixel off its top and bottom, across
            // the whole image width.
            for (int py = qRound(y.first) + 1; py < qRound(y.second) - 1; ++py)
                for (int px = 0; px < image.width(); ++px)
                    if (image.pixel(px, py) == kRed)
                        return true;
            return false;
        };
        for (const auto& y : markedRows)
            QVERIFY2(hasRed(y), qPrintable(QStringLiteral("row at %1").arg(y.first)));
        std::size_t plainWithRed = 0;
        for (const auto& y : plainRows)
            plainWithRed += hasRed(y) ? 1 : 0;
        QCOMPARE(plainWithRed, std::size_t{1});  // the marked line's first row, from its marker on
    }

    // A print of 100,000 lines, cancelled from its progress dialog after its
    // first pages, stops there; the preview of the same list draws only the
    // pages it shows.
    void longPrintIsCancelledAndPreviewDrawsOnDemand()
    {
        PaneRig rig;
        for (int i = 0; i < 100000; ++i)
            rig.doc->AppendTextLine("line " + std::to_string(i));
        rig.doc->UpdateAllViews();
        TempDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FromPath(out.File("long.pdf")));

        int cancelledAt = 0;
        int total = 0;
        QTimer poll;
        // Every millisecond, looks for a visible progress dialog that has reached at least 3. The
        // first time it finds one, it records the value and maximum and clicks the dialog's
        // button.
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                if (!progress || !progress->isVisible() || progress->value() < 3 || cancelledAt)
                    continue;
                cancelledAt = progress->value();
                total = progress->maximum();
                QPushButton* cancel = progress->findChild<QPushButton*>();
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        poll.start(1);
        // Returns false when the print was cancelled.
        QVERIFY(!rig.text->PrintWithProgress(printer));
        poll.stop();
        // The print must stop soon after the cancel: before the tenth page.
        QVERIFY2(cancelledAt >= 3 && cancelledAt < 10, qPrintable(QString::number(cancelledAt)));
        QVERIFY2(total > 1000, qPrintable(QString::number(total)));

        int pages = 0;
        int drawn = 0;
        int drawnAfterNext = 0;
        int current = 0;
        QTimer previewPoll;
        // While the preview is open, records its page count and drawn pages, shows page 2, counts
        // again and closes it with reject.
        connect(&previewPoll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* preview = qobject_cast<CPrintPreviewDlg*>(w);
                if (!preview || !preview->isVisible())
                    continue;
                pages = preview->PageCount();
                drawn = preview->PagesDrawn();
                preview->ShowPage(2);
                drawnAfterNext = preview->PagesDrawn();
                current = preview->CurrentPage();
                preview->reject();
            }
        });
        previewPoll.start(1);
        // Returns once the timer has closed the preview. The values recorded there show that the
        // first page alone was drawn at the start, and that showing page 2 drew one more.
        rig.text->ShowPrintPreview(printer);
        previewPoll.stop();
        QVERIFY2(pages > 1000, qPrintable(QString::number(pages)));
        QCOMPARE(drawn, 1);
        QCOMPARE(drawnAfterNext, 2);
        QCOMPARE(current, 2);
    }
};

static RegisterUiTest<PaneTest> registerPaneTest("PaneTest");

#include "PaneTest.moc"
