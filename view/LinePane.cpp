#include "view/LinePane.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

#include "document/PrintLayout.h"
#include "platform/Profile.h"
#include "res/Resources.h"
#include "settings/FontChoice.h"
#include "settings/ProfileKeys.h"
#include "view/FontMapping.h"
#include "view/IPaneDialogs.h"
#include "view/PaneHost.h"
#include "view/PrintPreviewDlg.h"
#include "view/QtText.h"

namespace tabrel {

using namespace res;

namespace {
constexpr char kEsc = '\x1b';
// Average characters that one horizontal step (arrow key, wheel line) moves.
constexpr int kCharsPerColumnStep = 4;
// Least distance between the printed text and the paper's edges.
constexpr double kPrintMarginMm = 15.0;
// Indent of a printed line that continues a long line, in average characters.
constexpr int kPrintIndentChars = 2;
}  // namespace

CLinePane::CLinePane(CTabrelDoc& doc, IPaneHost& host, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_host(host),
      m_doc(doc),
      m_nCoordLimit(CoordinateLimit())
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    ReadColors();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CLinePane::SnapToLine);
    m_doc.AddView(this);
}

CLinePane::~CLinePane()
{
    m_doc.RemoveView(this);
}

void CLinePane::ReadColors()
{
    using namespace profile;
    const std::uint64_t generation = GetProfileGeneration();
    if (generation == m_nColorGeneration)
        return;
    m_nColorGeneration = generation;
    m_colorSetting.GetColor(kColor, kBkColor, m_crBk, 255, 255, 255);
    m_colorSetting.GetColor(kColor, kTxtColor, m_crTxt, 0, 0, 0);
    // Without the keys headwords stand out as navy text on light yellow; a
    // colour the user chose stays.
    m_colorSetting.GetColorInt(kColor, kHlTxtColor, m_crHlBk, kDefaultHighlightBack);
    m_colorSetting.GetColorInt(kColor, kHlBkColor, m_crHlTxt, kDefaultHighlightText);
}

void CLinePane::OnInitialUpdate()
{
    COLORREF unused = 0;
    const std::string chosenKey = std::string(PaneFontPrefix()) + "Font";
    if (!GetProfileString(profile::kWindow, chosenKey, "").empty())
        m_fontSetting.GetFont(profile::kWindow, PaneFontPrefix(), m_logFont, unused);
    else
        m_fontSetting.GetFont(profile::kFont, profile::kDisplayPrefix, m_logFont, unused);
    m_font = FontFromRecord(m_logFont);
    OnUpdate(m_doc);  // a new window on a filled document scrolls at once
}

int CLinePane::LineHeight() const
{
    return std::max(1, QFontMetrics(m_font).height());
}

int CLinePane::AveCharWidth() const
{
    return QFontMetrics(m_font).averageCharWidth();
}

QPoint CLinePane::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

std::size_t CLinePane::GetFirstVisibleLine() const
{
    return static_cast<std::size_t>(verticalScrollBar()->value() / m_nLineHeight);
}

void CLinePane::SetScrollSizes(QSize total)
{
    m_sizeTotal = total;
    const QSize client = viewport()->size();
    QScrollBar* vbar = verticalScrollBar();
    QScrollBar* hbar = horizontalScrollBar();

    // Vertical: whole lines. A change of font keeps the top line.
    const int h = LineHeight();
    const int topLine = vbar->value() / m_nLineHeight;
    m_nLineHeight = h;
    // Lines are drawn one pixel down; the highest position shows the last one whole.
    const long long need = std::max(0LL, static_cast<long long>(total.height()) + 1 - client.height());
    const long long lastTop = std::min((need + h - 1) / h, static_cast<long long>(INT_MAX / h)) * h;
    vbar->setRange(0, static_cast<int>(lastTop));
    vbar->setSingleStep(h);
    // A page: the visible lines less one, kept for context; never more than a
    // tenth of the text, never less than a line.
    const int tenth = std::max(1, total.height() / 10);
    vbar->setPageStep(std::max(h, std::min(client.height() - h, tenth) / h * h));
    vbar->setValue(static_cast<int>(std::min(static_cast<long long>(topLine) * h, lastTop)));

    // Horizontal: a few characters per step, a page less one character.
    const int w = std::max(1, AveCharWidth());
    hbar->setRange(0, std::max(0, total.width() - client.width()));
    hbar->setSingleStep(w * kCharsPerColumnStep);
    hbar->setPageStep(std::max(w, std::min(client.width() - w, std::max(1, total.width() / 10))));
}

void CLinePane::SnapToLine(int value)
{
    // Positions that do not come from the steps (a dragged slider, a value
    // set from outside) go to the nearest whole line.
    QScrollBar* vbar = verticalScrollBar();
    const int h = m_nLineHeight;
    const int snapped = std::min(static_cast<int>((static_cast<long long>(value) + h / 2) / h * h), vbar->maximum());
    if (snapped != value)
        vbar->setValue(snapped);
}

void CLinePane::ScrollToLine(std::size_t line)
{
    const long long top = static_cast<long long>(line) * m_nLineHeight;
    verticalScrollBar()->setValue(static_cast<int>(std::min<long long>(top, verticalScrollBar()->maximum())));
    horizontalScrollBar()->setValue(0);
}

bool CLinePane::IsLineVisible(std::size_t line) const
{
    const long long top = static_cast<long long>(line) * m_nLineHeight + 1 - verticalScrollBar()->value();
    return top >= 0 && top + m_nLineHeight <= viewport()->height();
}

void CLinePane::OnUpdate(CTabrelDoc& doc)
{
    const CExStringList& lines = Lines();
    const PaneExtent extent =
        ComputePaneExtent(lines.GetCount(), lines.GetMaxLength(), LineHeight(), AveCharWidth(), m_nCoordLimit);
    SetScrollSizes(QSize(extent.width, extent.height));
    FollowDocument(doc);
    viewport()->update();
}

void CLinePane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SetScrollSizes(m_sizeTotal);
}

void CLinePane::paintEvent(QPaintEvent*)
{
    ReadColors();  // a colour chosen in any window shows at the next paint
    QPainter painter(viewport());
    // The background in the colour read for this paint.
    painter.fillRect(viewport()->rect(), ToQColor(m_crBk));
    const int h = LineHeight();
    const QPoint origin = GetScrollPosition();
    DrawLines(painter, m_font, origin, origin.y() / h, viewport()->height() / h + 2);
}

void CLinePane::DrawLines(QPainter& painter, const QFont& font, QPoint origin, int first, int count) const
{
    const CExStringList& lines = Lines();
    painter.setFont(font);
    const QFontMetrics fm(font, painter.device());
    const int h = fm.height();
    const std::size_t hidden = HiddenTailBytes();
    // A long line on the pane is drawn only where its runs reach the window.
    const bool runs = painter.device() == viewport() && font == m_font;
    const int width = viewport()->width();
    for (int k = first; k < first + count && k >= 0 && static_cast<std::size_t>(k) < lines.GetCount(); ++k) {
        std::string_view line = lines.GetAt(static_cast<std::size_t>(k));
        line = line.substr(0, line.size() >= hidden ? line.size() - hidden : 0);
        const int y = k * h + 1 - origin.y();
        if (runs && CLongLineRuns::IsLong(line)) {
            for (const CLongLineRuns::Run& run : m_longRuns.RunsBetween(line, font, origin.x(), origin.x() + width, true)) {
                if (!run.text) {
                    DrawPiece(painter, fm, line.substr(run.begin, run.end - run.begin), run.highlighted,
                              run.x - origin.x(), y);
                    continue;
                }
                // A run without ESC bytes: one colour pair, laid out at an earlier paint.
                painter.fillRect(run.x - origin.x(), y, run.width, h, ToQColor(run.highlighted ? m_crHlBk : m_crBk));
                painter.setPen(ToQColor(run.highlighted ? m_crHlTxt : m_crTxt));
                painter.drawStaticText(run.x - origin.x(), y, *run.text);
            }
            continue;
        }
        // Segments between ESC bytes alternate, starting normal.
        DrawPiece(painter, fm, line, false, -origin.x(), y);
    }
}

int CLinePane::PrefixWidth(std::string_view line, std::size_t n) const
{
    // Measured segment by segment, ESC bytes left out, as the painting draws;
    // a long line run by run, as far as `n`.
    if (CLongLineRuns::IsLong(line))
        return m_longRuns.PrefixWidth(line, m_font, n);
    return SegmentsWidth(QFontMetrics(m_font), line.substr(0, n));
}

std::pair<std::size_t, std::size_t> CLinePane::DrawnBytes(std::string_view line) const
{
    if (!CLongLineRuns::IsLong(line))
        return {0, line.size()};
    const int left = horizontalScrollBar()->value();
    const std::vector<CLongLineRuns::Run> runs = m_longRuns.RunsBetween(line, m_font, left, left + viewport()->width());
    if (runs.empty())
        return {line.size(), line.size()};
    return {runs.front().begin, runs.back().end};
}

CCommandTable CLinePane::DeclareCommands()
{
    CCommandTable t;
    t.Add(ID_FILE_OPEN, [this] {
        const std::uint64_t serial = m_doc.GetTextSerial();
        m_doc.OpenTextFile();
        m_doc.UpdateAllViews();  // whatever the outcome
        if (m_doc.GetTextSerial() != serial)  // a text was read, not cancelled or refused
            m_host.OnTextOpened(m_doc.GetTextPath());
    });
    t.Add(ID_NEXT_PANE, [this] { m_host.ActivateNextPane(this, true); });
    t.Add(ID_PREV_PANE, [this] { m_host.ActivateNextPane(this, false); });
    t.Add(ID_EDIT_COPY, [this] { m_doc.ShowCopyDialog(m_host.Dialogs()); }, [this] { return m_doc.CanCopy(); });
    t.Add(ID_TEXT_COLOR, [this] { OnColorCommand(true); });
    t.Add(ID_BK_COLOR, [this] { OnColorCommand(false); });
    t.Add(ID_FONT, [this] { OnFontCommand(); });
    t.Add(ID_SETTINGS, [this] { m_host.Dialogs().EditSettings(m_doc.GetUi(), window()); });
    t.Add(ID_FILE_PRINT, [this] { OnPrint(false); });
    t.Add(ID_FILE_PRINT_PREVIEW, [this] { OnPrint(true); });
    t.AddDisabled(ID_TAMBUN);  // short-sentence translation support: never offered
    return t;
}

void CLinePane::OnColorCommand(bool textColor)
{
    QColorDialog dialog(Qt::black, this);
    dialog.setObjectName(QStringLiteral("colorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted) {
        const COLORREF color = FromQColor(dialog.selectedColor());
        (textColor ? m_crTxt : m_crBk) = color;
        m_colorSetting.WriteColor(profile::kColor, textColor ? profile::kTxtColor : profile::kBkColor, color);
        m_nColorGeneration = 0;  // the next paint shows what the profile holds
    }
    m_doc.UpdateAllViews();  // both panes repaint either way
}

void CLinePane::OnFontCommand()
{
    CFontChoice choice = CFontChoice::Load();
    m_logFont = choice.font;
    if (!m_host.Dialogs().ChooseFont(choice, this))
        return;
    choice.Save();
    m_logFont = choice.font;
    m_crTxt = choice.color;
    m_nColorGeneration = 0;
    // Panes of this kind made later, in this run or the next, start with it.
    m_fontSetting.WriteFont(profile::kWindow, PaneFontPrefix(), m_logFont, m_crTxt);
    m_font = FontFromRecord(m_logFont);  // this pane only
    m_doc.UpdateAllViews();
}

std::optional<CLinePane::PrintPlan> CLinePane::PlanPrint(const QPaintDevice& device, const QRect& paper,
                                                         const QRect& printable, const PrintProgress& progress)
{
    ReadColors();
    PrintPlan plan;
    const int resolution = device.logicalDpiY();
    // The pane font at the device's resolution; a size in points needs no scaling.
    plan.font = m_font;
    if (m_font.pixelSize() > 0)
        plan.font.setPixelSize(std::max(1, m_font.pixelSize() * resolution / logicalDpiY()));
    const QFontMetrics fm(plan.font, &device);
    const int h = std::max(1, fm.height());
    plan.lineHeight = h;

    // The paper less the margins, where the painter's origin is the corner
    // of the printable area; page-setup margins count towards ours.
    const int margin = qRound(kPrintMarginMm / 25.4 * resolution);
    plan.body = paper.adjusted(margin, margin, -margin, -margin).intersected(printable).translated(-printable.topLeft());
    const int headingHeight = h + h / 2;
    plan.linesPerPage = std::max(1, (plan.body.height() - headingHeight) / h);

    // Long lines continue on the next printed line, indented; pages hold
    // printed lines. A long list is laid out with pauses to let a cancel in.
    plan.indent = std::min(kPrintIndentChars * std::max(1, fm.averageCharWidth()), plan.body.width() / 2);
    const ByteWidth measure = [&fm](std::string_view bytes) { return fm.horizontalAdvance(FromCp932(bytes)); };
    const CExStringList& lines = Lines();
    const std::size_t tail = HiddenTailBytes();
    constexpr std::size_t kLinesBetweenPauses = 2000;
    plan.printed.reserve(lines.GetCount());
    for (std::size_t k = 0; k < lines.GetCount(); ++k) {
        if (progress && k % kLinesBetweenPauses == kLinesBetweenPauses - 1 && !progress(0, 0))
            return std::nullopt;
        const std::string_view line = lines.GetAt(k);
        WrapLine(line.substr(0, line.size() >= tail ? line.size() - tail : 0), k, plan.body.width(), plan.indent,
                 measure, plan.printed);
    }
    plan.pages = PrintPageCount(plan.printed.size(), plan.linesPerPage);
    return plan;
}

void CLinePane::PaintPrintPage(QPainter& painter, const PrintPlan& plan, int page) const
{
    const QFontMetrics fm(plan.font, painter.device());
    const int h = plan.lineHeight;
    const QRect& body = plan.body;
    painter.setClipRect(body);
    painter.setFont(plan.font);
    painter.setPen(Qt::black);
    // The heading: the title at the left, the page number at the right.
    const QString title = FromPath(m_doc.GetTitle());
    const QString number = LoadQString(IDS_PRINT_PAGE_NUMBER).arg(page).arg(plan.pages);
    const int numberWidth = fm.horizontalAdvance(number);
    const int baseline = body.top() + fm.ascent();
    painter.drawText(body.left(), baseline,
                     fm.elidedText(title, Qt::ElideRight, std::max(0, body.width() - numberWidth - 2 * h)));
    painter.drawText(body.right() + 1 - numberWidth, baseline, number);
    painter.drawLine(body.left(), body.top() + h + h / 4, body.right(), body.top() + h + h / 4);

    const int headingHeight = h + h / 2;
    const std::size_t perPage = static_cast<std::size_t>(plan.linesPerPage);
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    for (std::size_t k = first; k < plan.printed.size() && k < first + perPage; ++k) {
        const PrintedLine& piece = plan.printed[k];
        const std::string_view line = Lines().GetAt(piece.line);
        const int y = body.top() + headingHeight + static_cast<int>(k - first) * h + 1;
        DrawPiece(painter, fm, line.substr(piece.begin, piece.end - piece.begin), piece.highlighted,
                  body.left() + (piece.continued ? plan.indent : 0), y);
    }
}

bool CLinePane::PrintList(QPrinter& printer, const PrintProgress& progress)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return true;
    const std::optional<PrintPlan> plan = PlanPrint(printer, printer.paperRect(QPrinter::DevicePixel).toRect(),
                                                    printer.pageRect(QPrinter::DevicePixel).toRect(), progress);
    if (!plan) {
        printer.abort();
        return false;
    }
    int fromPage = 1;
    int toPage = plan->pages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {  // chosen in the print dialog
        fromPage = printer.fromPage();
        toPage = std::min(printer.toPage() > 0 ? printer.toPage() : plan->pages, plan->pages);
    }
    for (int page = fromPage; page <= toPage; ++page) {
        if (progress && !progress(page, plan->pages)) {
            printer.abort();  // stopped at this page: the job is dropped
            return false;
        }
        if (page != fromPage && !printer.newPage())
            return true;
        PaintPrintPage(painter, *plan, page);
    }
    return true;
}

void CLinePane::DrawPiece(QPainter& painter, const QFontMetrics& fm, std::string_view bytes, bool highlighted, int x,
                          int y) const
{
    // Segments between ESC bytes, each switching the colour pair.
    const auto draw = [&](std::string_view segment) {
        const QString text = FromCp932(segment);
        const int width = fm.horizontalAdvance(text);
        painter.fillRect(x, y, width, fm.height(), ToQColor(highlighted ? m_crHlBk : m_crBk));
        painter.setPen(ToQColor(highlighted ? m_crHlTxt : m_crTxt));
        painter.drawText(x, y + fm.ascent(), text);
        x += width;
    };
    std::size_t start = 0;
    for (std::size_t esc = bytes.find(kEsc); esc != std::string_view::npos; esc = bytes.find(kEsc, start)) {
        draw(bytes.substr(start, esc - start));
        highlighted = !highlighted;
        start = esc + 1;
    }
    draw(bytes.substr(start));
}

void CLinePane::OnPrint(bool preview)
{
    QPrinter& printer = m_host.Printer();  // shared with printer setup
    if (preview) {
        printer.setPrintRange(QPrinter::AllPages);  // a range chosen for the last print is not previewed
        ShowPrintPreview(printer);
        return;
    }
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintWithProgress(printer);
}

bool CLinePane::PrintWithProgress(QPrinter& printer)
{
    CPrintProgress progress(this, IDS_PRINT_PROGRESS);
    return PrintList(printer, std::ref(progress));
}

void CLinePane::ShowPrintPreview(QPrinter& printer)
{
    // A blank sheet of the printer's paper at the screen's resolution, and
    // where its printable area begins.
    const int dpi = std::max(1, logicalDpiY());
    const auto inPixels = [dpi](const QRectF& inches) {
        return QRect(qRound(inches.left() * dpi), qRound(inches.top() * dpi), qRound(inches.width() * dpi),
                     qRound(inches.height() * dpi));
    };
    const QRect paper = inPixels(printer.paperRect(QPrinter::Inch));
    const QRect printable = inPixels(printer.pageRect(QPrinter::Inch));
    QImage sheet(paper.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    sheet.setDotsPerMeterX(qRound(dpi / 0.0254));
    sheet.setDotsPerMeterY(qRound(dpi / 0.0254));
    sheet.fill(Qt::white);
    std::optional<PrintPlan> plan;
    {
        CPrintProgress progress(this, IDS_PREVIEW_PROGRESS);
        plan = PlanPrint(sheet, paper, printable, std::ref(progress));
    }
    if (!plan)
        return;  // stopped while the lines were laid out
    CPrintPreviewDlg dialog(*this, printer, std::move(*plan), std::move(sheet), printable.topLeft() - paper.topLeft(),
                            this);
    dialog.exec();
}

void CLinePane::mousePressEvent(QMouseEvent* event)
{
    m_host.SetActiveView(this);
    QAbstractScrollArea::mousePressEvent(event);
}

void CLinePane::keyPressEvent(QKeyEvent* event)
{
    // Arrows and Page Up/Down are the scroll area's; the ends are added here:
    // Ctrl+Home / Ctrl+End to the first / last line, Home / End across.
    using Action = QAbstractSlider::SliderAction;
    if (event->matches(QKeySequence::MoveToStartOfDocument) || event->matches(QKeySequence::MoveToEndOfDocument)) {
        const bool start = event->matches(QKeySequence::MoveToStartOfDocument);
        verticalScrollBar()->triggerAction(start ? Action::SliderToMinimum : Action::SliderToMaximum);
        horizontalScrollBar()->triggerAction(Action::SliderToMinimum);
    } else if (event->matches(QKeySequence::MoveToStartOfLine) || event->matches(QKeySequence::MoveToEndOfLine)) {
        const bool start = event->matches(QKeySequence::MoveToStartOfLine);
        horizontalScrollBar()->triggerAction(start ? Action::SliderToMinimum : Action::SliderToMaximum);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CLinePane::focusInEvent(QFocusEvent* event)
{
    m_host.SetActiveView(this);
    QAbstractScrollArea::focusInEvent(event);
}

}  // namespace tabrel
