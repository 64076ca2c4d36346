#include "view/TabrelView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

#include "document/LookUpTrigger.h"
#include "document/NotebookRecord.h"
#include "document/PickLogic.h"
#include "document/PickPlanner.h"
#include "document/SaveTarget.h"
#include "platform/Profile.h"
#include "platform/UiServices.h"
#include "res/ErrorText.h"
#include "res/Resources.h"
#include "settings/ProfileKeys.h"
#include "settings/ReadingPositions.h"
#include "view/DicDispView.h"
#include "view/GuiThreadQueue.h"
#include "view/IPaneDialogs.h"
#include "view/NotebookRecording.h"
#include "view/PaneHost.h"
#include "view/QtText.h"

namespace tabrel {

namespace {
// Average characters kept beside an occurrence scrolled into view across.
constexpr int kFindRoomChars = 4;
}  // namespace

CTabrelView::CTabrelView(CTabrelDoc& doc, IPaneHost& host, QWidget* parent) : CLinePane(doc, host, parent)
{
    // Text file output is offered once a text is open; Find while it has lines.
    m_commands.Add(res::ID_TEXT_OUTPUT, [this] { OnTextOutput(); },
                   [this] { return GetDocument().CanOutputTextFile(true); });
    const auto hasText = [this] { return !Lines().IsEmpty(); };
    m_commands.Add(res::ID_EDIT_FIND, [this] { OnEditFind(); }, hasText);
    m_commands.Add(res::ID_EDIT_REPEAT, [this] { OnEditRepeat(); }, hasText);
    // A word recorded or changed in the notebook is marked at once.
    connect(&CNotebookSignals::Instance(), &CNotebookSignals::Changed, this, [this] { viewport()->update(); });
    m_commands.Add(res::ID_HISTORY_BACK, [this] { HistoryBack(); }, [this] { return m_history.CanGoBack(); });
    m_commands.Add(res::ID_HISTORY_FORWARD, [this] { HistoryForward(); }, [this] { return m_history.CanGoForward(); });
}

void CTabrelView::OnUpdate(CTabrelDoc& doc)
{
    // The position still stands where the reader left the old text: the
    // new text's extent has not been applied yet.
    if (doc.GetTextSerial() != m_nTextSerial)
        SaveReadingPosition();
    CLinePane::OnUpdate(doc);
}

void CTabrelView::SaveReadingPosition()
{
    if (m_strTextKey.empty() || m_nPendingLine)
        return;
    const std::uint64_t line = GetFirstVisibleLine();
    if (m_nKeptLine == line)
        return;
    if (RememberReadingPosition(m_strTextKey, line))
        m_nKeptLine = line;
}

void CTabrelView::FollowDocument(CTabrelDoc& doc)
{
    if (doc.GetTextSerial() != m_nTextSerial) {
        m_nTextSerial = doc.GetTextSerial();
        m_strTextKey = ReadingPositionKey(doc.GetTextPath());
        m_nKeptLine = RecallReadingPosition(m_strTextKey);
        m_nPendingLine = m_nKeptLine;
        m_findMatch.reset();  // it marked a line of the old text
        m_pickMark.reset();
        ScrollToLine(0);  // a new text: its first line, whatever the old one showed
    }
    // The reading position once the whole text is there, unless the reader
    // has moved meanwhile. A text that has changed since keeps its last line
    // in sight.
    if (!m_nPendingLine)
        return;
    const std::uint64_t line = *m_nPendingLine;
    m_nPendingLine.reset();
    const std::size_t count = Lines().GetCount();
    if (count > 0 && GetScrollPosition() == QPoint(0, 0))
        ScrollToLine(static_cast<std::size_t>(std::min<std::uint64_t>(line, count - 1)));
}

void CTabrelView::OnTextOutput()
{
    // The text lines to a file the user chooses, in the encoding the text
    // was read in; never over a text being read.
    CTabrelDoc& doc = GetDocument();
    if (!doc.CanOutputTextFile(true))
        return;
    const std::shared_ptr<CTabrelDoc> keepDoc = doc.weak_from_this().lock();  // the window may close meanwhile
    SaveDocument(doc, SaveContent::Text, {}, m_host.OpenTextPaths(),
                 [this](const std::string& proposed) { return m_host.ChooseSaveFile(proposed); });
}

void CTabrelView::OnEditFind()
{
    const QPointer<CTabrelView> self(this);
    const std::optional<QString> text = m_host.Dialogs().AskFindText(m_strFind, window());
    if (!text || !self)
        return;
    m_strFind = *text;
    FindNextOccurrence();
}

void CTabrelView::OnEditRepeat()
{
    if (m_strFind.isEmpty())
        OnEditFind();
    else
        FindNextOccurrence();
}

void CTabrelView::FindNextOccurrence()
{
    IUiServices& ui = GetDocument().GetUi();
    std::size_t replaced = 0;
    const std::string needle = Utf8ToCp932(m_strFind.toStdString(), &replaced);
    FindResult found;
    if (replaced == 0) {  // a character code page 932 lacks occurs in no text
        std::size_t line = static_cast<std::size_t>(std::max(0, GetScrollPosition().y()) / LineHeight());
        std::size_t from = 0;
        if (m_findMatch && IsLineVisible(m_findMatch->line)) {
            line = m_findMatch->line;
            from = m_findMatch->end;
        }
        found = FindNext(Lines(), needle, line, from);
    }
    if (!found.match) {
        m_findMatch.reset();
        viewport()->update();
        ui.Beep();
        ui.ShowStatus(LoadQString(res::IDS_FIND_NOT_FOUND).arg(m_strFind).toStdString());
        return;
    }
    ui.ShowStatus(found.wrapped ? res::LoadString(res::IDS_FIND_WRAPPED) : std::string_view());
    m_findMatch = found.match;
    ScrollToFindMatch();
    viewport()->update();
}

void CTabrelView::ScrollToFindMatch()
{
    if (!IsLineVisible(m_findMatch->line))
        ScrollToLine(m_findMatch->line);
    // Across: the whole occurrence with a few characters of room beside it,
    // its start when it is wider than the pane.
    const std::string_view line = Lines().GetAt(m_findMatch->line);
    const int left = PrefixWidth(line, m_findMatch->begin);
    const int right = PrefixWidth(line, m_findMatch->end);
    const int room = kFindRoomChars * AveCharWidth();
    QScrollBar* hbar = horizontalScrollBar();
    int value = hbar->value();
    if (right > value + viewport()->width())
        value = right + room - viewport()->width();
    if (left < value)
        value = left - room;
    hbar->setValue(std::max(0, value));
}

void CTabrelView::ClearFindMatch()
{
    if (!m_findMatch)
        return;
    m_findMatch.reset();
    viewport()->update();
}

QRect CTabrelView::FindMatchRect() const
{
    if (!m_findMatch || m_findMatch->line >= Lines().GetCount())
        return {};
    const std::string_view line = Lines().GetAt(m_findMatch->line);
    if (m_findMatch->end > line.size())
        return {};
    const QPoint origin = GetScrollPosition();
    const int left = PrefixWidth(line, m_findMatch->begin);
    const int h = LineHeight();
    return QRect(left - origin.x(), static_cast<int>(m_findMatch->line) * h + 1 - origin.y(),
                 PrefixWidth(line, m_findMatch->end) - left, h);
}

QRect CTabrelView::PickMarkRect(std::size_t k) const
{
    if (!m_pickMark || k < m_pickMark->line || k > m_pickMark->endLine || k >= Lines().GetCount())
        return {};
    const std::string_view line = Lines().GetAt(k);
    const std::size_t from = std::min(k == m_pickMark->line ? m_pickMark->start : 0, line.size());
    const std::size_t to = std::min(k == m_pickMark->endLine ? m_pickMark->end : line.size(), line.size());
    if (from >= to)
        return {};
    const QPoint origin = GetScrollPosition();
    const int h = LineHeight();
    const int left = PrefixWidth(line, from);
    return QRect(left - origin.x(), static_cast<int>(k) * h + 1 - origin.y(), PrefixWidth(line, to) - left, h);
}

void CTabrelView::paintEvent(QPaintEvent* event)
{
    CLinePane::paintEvent(event);
    if (m_pickMark) {
        // The picked words under a light wash and a line, apart from the
        // selection colours that a find uses.
        QPainter painter(viewport());
        for (std::size_t k = m_pickMark->line; k <= m_pickMark->endLine; ++k) {
            const QRect mark = PickMarkRect(k);
            if (mark.isEmpty())
                continue;
            painter.fillRect(mark, QColor(255, 200, 0, 80));
            painter.fillRect(QRect(mark.left(), mark.bottom() - 1, mark.width(), 2), QColor(230, 120, 0));
        }
    }
    PaintWordMarks();
    const QRect rect = FindMatchRect();
    if (rect.isEmpty())
        return;
    // The occurrence again, over a rectangle in the selection colours
    // (it holds no ESC byte: the text found has none).
    const std::string_view line = Lines().GetAt(m_findMatch->line);
    QPainter painter(viewport());
    painter.fillRect(rect, palette().color(QPalette::Highlight));
    painter.setFont(GetPaneFont());
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(rect.left(), rect.top() + QFontMetrics(GetPaneFont()).ascent(),
                     FromCp932(line.substr(m_findMatch->begin, m_findMatch->end - m_findMatch->begin)));
}

void CTabrelView::PaintWordMarks()
{
    if (GetProfileInt(profile::kOption, profile::kMarkWords, profile::kDefaultMarkWords) == 0)
        return;
    CNotebookRecorder& notebook = CNotebookRecorder::Instance();
    const auto& marks = notebook.WordsToMark();
    if (marks.empty())
        return;
    const bool baseForms = GetProfileInt(profile::kOption, profile::kBaseForms, profile::kDefaultBaseForms) != 0;
    const CExStringList& lines = Lines();
    const int h = LineHeight();
    const QPoint origin = GetScrollPosition();
    const QFontMetrics fm(GetPaneFont());
    QPainter painter(viewport());
    // Below the characters, so the highlight and the text stay as they are.
    painter.setPen(QPen(kWordMarkColor, 1));
    const int first = origin.y() / h;
    const int count = viewport()->height() / h + 2;
    for (int k = first; k < first + count && k >= 0 && static_cast<std::size_t>(k) < lines.GetCount(); ++k) {
        const std::string_view line = lines.GetAt(static_cast<std::size_t>(k));
        const int y = k * h + 1 - origin.y() + fm.ascent() + std::max(1, fm.descent() / 2);
        const auto [from, to] = DrawnBytes(line);  // words outside a long line's drawn part are not measured
        for (const auto& [start, end] : m_markedWords.Find(line, marks, notebook.Generation(), baseForms)) {
            if (end > from && start < to)
                painter.drawLine(PrefixWidth(line, start) - origin.x(), y, PrefixWidth(line, end) - origin.x() - 1, y);
        }
    }
}

std::optional<CTabrelView::Hit> CTabrelView::HitTest(QPoint point) const
{
    const CExStringList& lines = Lines();
    if (lines.IsEmpty())
        return std::nullopt;
    const QPoint doc = point + GetScrollPosition();
    const int lineIndex = std::max(0, doc.y()) / LineHeight();
    const std::size_t k = std::min(static_cast<std::size_t>(lineIndex), lines.GetCount() - 1);
    const std::string_view line = lines.GetAt(k);
    if (line.empty() || PrefixWidth(line, line.size()) < doc.x())
        return std::nullopt;
    // The smallest n whose prefix reaches the pointer; widths grow with n.
    std::size_t low = 1, high = line.size();
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (PrefixWidth(line, mid) >= doc.x())
            high = mid;
        else
            low = mid + 1;
    }
    return Hit{line, low - 1, k};
}

bool CTabrelView::IsPicking() const
{
    return GetDocument().IsBusy();
}

template <typename Pick>
void CTabrelView::Picking(Pick pick)
{
    if (IsPicking())
        return;  // a look-up of this document is running: this double-click is ignored
    ClearFindMatch();
    if (m_pickMark) {  // the words of the pick before
        m_pickMark.reset();
        viewport()->update();
    }
    pick();
}

void CTabrelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_host.SetActiveView(this);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(point);
    else if (event->button() == Qt::RightButton)
        OnRButtonDblClk(point);
    else
        CLinePane::mouseDoubleClickEvent(event);
}

void CTabrelView::OnLButtonDblClk(QPoint point)
{
    Picking([&] {
        if (GetProfileInt(profile::kOption, profile::kLeftAuto, profile::kDefaultLeftAuto) == 1)
            AutoLookUp(point);
        else
            ManualLookUp(point);
    });
}

void CTabrelView::OnRButtonDblClk(QPoint point)
{
    Picking([&] {
        if (GetProfileInt(profile::kOption, profile::kRightManual, profile::kDefaultRightManual) == 1)
            ManualLookUp(point);
        else
            AutoLookUp(point);
    });
}

namespace {
// After a look-up that ran: the beep, and the reason when it was abandoned.
void Finish(CTabrelDoc& doc, const LookUpStatus& status)
{
    doc.GetUi().Beep();
    if (status.outcome == LookUpOutcome::Abandoned)
        doc.GetUi().MessageBox(res::ErrorText(status.error));
    else if (status.outcome == LookUpOutcome::Failed)
        doc.GetUi().MessageBox(res::FormatString(res::IDS_ERR_UNEXPECTED, status.error.detail));
}

// After a pick's look-up: the beep, and in the status bar whether the word
// was found. Returns what the status bar says of it ("" when found).
std::string FinishPick(CTabrelDoc& doc, const LookUpStatus& status, const std::string& picked)
{
    Finish(doc, status);
    const bool none = doc.GetResultList().GetCount() <= doc.GetLookUpFirstLine();
    const bool answered = status.outcome == LookUpOutcome::Done || status.outcome == LookUpOutcome::NoIndex ||
                          status.outcome == LookUpOutcome::WrongVersion;  // no index file for its initial: none either
    std::string note;
    if (answered && none)
        note = LoadQString(res::IDS_PICK_NOT_FOUND).arg(FromCp932(picked)).toStdString();
    doc.GetUi().ShowStatus(note);
    return note;
}

// Runs the plan's look-up on a worker thread; its lines come back through
// this thread's event queue, so the panes fill while the window stays live.
// Once the result is shown, the pick is recorded in the notebook.
void Start(CTabrelDoc& doc, const LookUpPlan& plan, bool manual, CTabrelView* view, PickDescription pick = {},
           bool record = true)
{
    ReportRefusedTable(doc.GetUi(), plan);
    doc.SetIndexIni(plan.indexIni);
    if (!plan.request)
        return;
    if (manual)  // a single word keeps the phrase of an earlier pick
        doc.SetWordAndPhrase(plan.word, plan.request->phrase ? plan.phrase : std::string(doc.GetPhrase()));
    CGuiThreadQueue& queue = CGuiThreadQueue::Instance();
    const auto post = [&queue](std::function<void()> fn) { queue.Post(std::move(fn)); };
    DescribePlan(pick, *plan.request);
    const auto done = [pick = std::move(pick), record, picked = plan.picked, window = QPointer<CTabrelView>(view)](
                          CTabrelDoc& d, const LookUpStatus& status) {
        if (picked.empty()) {
            Finish(d, status);
        } else {
            const std::string note = FinishPick(d, status, picked);
            if (window)
                window->PickAnswered(picked, note);  // its IPA beside the note
        }
        if (window && status.outcome == LookUpOutcome::Done)
            window->RememberResults();
        if (record && status.outcome == LookUpOutcome::Done)
            RecordAfterPaint(pick, d);
    };
    if (!doc.StartLookUp(*plan.request, post, done))
        doc.GetUi().Beep();  // a look-up from another window of this document runs
}
}  // namespace

void CTabrelView::AutoLookUp(QPoint point)
{
    const auto hit = HitTest(point);
    if (!hit)
        return;
    const CExStringList& lines = Lines();
    const LookUpPlan plan = PlanTextPick([&](std::size_t k) { return lines.GetAt(k); }, lines.GetCount(),
                                         hit->lineIndex, hit->index,
                                         GetProfileWholeString(profile::kIndex, profile::kDir, ""));
    if (plan.picked.empty())
        return;
    if (plan.marked) {
        m_pickMark = PickMark{plan.markLine, plan.markStart, plan.markEndLine, plan.markEnd};
        viewport()->update();
    }
    Start(GetDocument(), plan, false, this, PickInText(hit->lineIndex, hit->line, hit->index, plan.picked));
}

void CTabrelView::PickAnswered(const std::string& picked, const std::string& note)
{
    m_host.OnPicked(picked, note);
}

void CTabrelView::ManualLookUp(QPoint point)
{
    const auto hit = HitTest(point);
    if (!hit)
        return;
    CTabrelDoc& doc = GetDocument();
    const std::shared_ptr<CTabrelDoc> keepDoc = doc.weak_from_this().lock();  // across the modal dialog
    const QPointer<CTabrelView> self(this);
    const std::optional<QString> confirmed =
        m_host.Dialogs().AskManualWord(FromCp932(ExtractWord(hit->line, hit->index)), doc.GetUi());
    if (!confirmed || !self)
        return;
    const std::string text = ToCp932(*confirmed);
    if (text.empty())
        return;
    if (doc.IsBusy()) {
        doc.GetUi().Beep();  // another window of this document started one while the dialog was open
        return;
    }
    Start(doc, PlanManualLookUp(text, GetProfileWholeString(profile::kIndex, profile::kDir, "")), true, this,
          PickInText(hit->lineIndex, hit->line, hit->index, ExtractWord(hit->line, hit->index)));
    m_host.OnPicked(text);
}

void CTabrelView::LookUpWord(const std::string& word, bool manual, std::optional<LookUpOrigin> origin)
{
    if (word.empty() || IsPicking())
        return;
    CTabrelDoc& doc = GetDocument();
    std::string text = word;
    if (manual) {
        const std::shared_ptr<CTabrelDoc> keepDoc = doc.weak_from_this().lock();  // across the modal dialog
        const QPointer<CTabrelView> self(this);
        const std::optional<QString> confirmed = m_host.Dialogs().AskManualWord(FromCp932(word), doc.GetUi());
        if (!confirmed || !self)
            return;
        text = ToCp932(*confirmed);
        if (text.empty() || doc.IsBusy())
            return;
    }
    PickDescription pick;
    pick.written = word;
    pick.origin = origin.value_or(LookUpOrigin::Text);
    const std::string dir = GetProfileWholeString(profile::kIndex, profile::kDir, "");
    Start(doc, manual ? PlanManualLookUp(text, dir) : PlanWordPick(text, dir), manual, this, std::move(pick),
          origin.has_value());
}

namespace {
CDicDispView* DicPaneBeside(QWidget* pane)
{
    return pane->parentWidget() ? pane->parentWidget()->findChild<CDicDispView*>() : nullptr;
}
}  // namespace

void CTabrelView::RememberResults()
{
    HistoryEntry entry;
    for (std::string_view line : GetDocument().GetResultList())
        entry.lines.emplace_back(line);
    m_history.Add(std::move(entry));
    emit CNotebookSignals::Instance().HistoryChanged();
}

void CTabrelView::ShowHistoryEntry(const HistoryEntry& entry)
{
    CTabrelDoc& doc = GetDocument();
    doc.ClearResultLines();
    for (const std::string& line : entry.lines)
        doc.AppendResultLine(line);
    doc.UpdateAllViews();
    if (CDicDispView* dic = DicPaneBeside(this)) {
        dic->horizontalScrollBar()->setValue(entry.scrollX);
        dic->verticalScrollBar()->setValue(entry.scrollY);
    }
}

bool CTabrelView::HistoryBack()
{
    if (IsPicking())
        return false;
    CDicDispView* dic = DicPaneBeside(this);
    const HistoryEntry* entry = m_history.GoBack(dic ? dic->horizontalScrollBar()->value() : 0,
                                                 dic ? dic->verticalScrollBar()->value() : 0);
    if (entry)
        ShowHistoryEntry(*entry);
    return entry != nullptr;
}

bool CTabrelView::HistoryForward()
{
    if (IsPicking())
        return false;
    CDicDispView* dic = DicPaneBeside(this);
    const HistoryEntry* entry = m_history.GoForward(dic ? dic->horizontalScrollBar()->value() : 0,
                                                    dic ? dic->verticalScrollBar()->value() : 0);
    if (entry)
        ShowHistoryEntry(*entry);
    return entry != nullptr;
}

}  // namespace tabrel
