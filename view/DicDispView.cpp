#include "view/DicDispView.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "platform/Profile.h"
#include "res/Resources.h"
#include "text/Cp932Text.h"
#include "view/PaneHost.h"
#include "view/TabrelView.h"

namespace tabrel {

CDicDispView::CDicDispView(CTabrelDoc& doc, IPaneHost& host, QWidget* parent)
    : CLinePane(doc, host, parent), m_nLookUpSerial(doc.GetLookUpSerial())
{
    m_commands.AddDisabled(res::ID_TEXT_OUTPUT);  // text file output never applies to the results
}

void CDicDispView::FollowDocument(CTabrelDoc& doc)
{
    if (doc.GetLookUpSerial() != m_nLookUpSerial) {
        m_nLookUpSerial = doc.GetLookUpSerial();
        m_nFirstLine = doc.GetLookUpFirstLine();
        m_nPlacedAt = -1;
        m_bFollowing = m_nFirstLine > 0;
        if (!m_bFollowing)
            ScrollToLine(0);  // a fresh list shows from the top
    }
    if (!m_bFollowing)
        return;
    if (!doc.IsBusy()) {
        m_bFollowing = false;  // the look-up has ended: later updates move nothing
        return;
    }
    if (m_nPlacedAt >= 0 && (verticalScrollBar()->value() != m_nPlacedAt || horizontalScrollBar()->value() != 0)) {
        m_bFollowing = false;  // the user has scrolled since: leave the position to them
        return;
    }
    if (Lines().GetCount() <= m_nFirstLine)
        return;  // nothing added yet
    if (m_nPlacedAt < 0 && IsLineVisible(m_nFirstLine)) {
        m_bFollowing = false;  // already in sight
        return;
    }
    // Lines that arrive later let the first one move further up, until it is the top line.
    ScrollToLine(m_nFirstLine);
    m_nPlacedAt = verticalScrollBar()->value();
    m_bFollowing = m_nPlacedAt < static_cast<long long>(m_nFirstLine) * LineHeight();
}

void CDicDispView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    if ((!left && event->button() != Qt::RightButton) ||
        GetProfileInt(profile::kOption, profile::kDicPaneLookUp, profile::kDefaultDicPaneLookUp) == 0) {
        CLinePane::mouseDoubleClickEvent(event);
        return;
    }
    m_host.SetActiveView(this);
    // The word under the pointer, found as the text pane finds it.
    const CExStringList& lines = Lines();
    if (lines.IsEmpty())
        return;
    const QPoint doc = event->position().toPoint() + GetScrollPosition();
    const std::size_t k = std::min(static_cast<std::size_t>(std::max(0, doc.y()) / LineHeight()), lines.GetCount() - 1);
    const std::string_view line = lines.GetAt(k);
    if (line.empty() || PrefixWidth(line, line.size()) < doc.x())
        return;
    std::size_t low = 1, high = line.size();
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (PrefixWidth(line, mid) >= doc.x())
            high = mid;
        else
            low = mid + 1;
    }
    // The highlight's ESC bytes separate words here.
    std::string plain(line);
    std::replace(plain.begin(), plain.end(), '\x1b', ' ');
    const std::string word = ExtractWord(plain, low - 1);
    if (word.empty())
        return;
    // The text pane of this window runs it, with its rules for each button.
    CTabrelView* text = parentWidget() ? parentWidget()->findChild<CTabrelView*>() : nullptr;
    if (!text)
        return;
    const bool manual =
        left ? GetProfileInt(profile::kOption, profile::kLeftAuto, profile::kDefaultLeftAuto) != 1
             : GetProfileInt(profile::kOption, profile::kRightManual, profile::kDefaultRightManual) == 1;
    text->LookUpWord(word, manual, LookUpOrigin::Dictionary);
}

}  // namespace tabrel
