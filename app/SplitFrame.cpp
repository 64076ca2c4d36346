#include "app/SplitFrame.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QSplitter>

#include <algorithm>
#include <cmath>

#include "app/MainFrame.h"
#include "app/TabrelApp.h"
#include "platform/Cp932.h"
#include "view/PaneContextMenu.h"
#include "view/Speaker.h"
#include "document/TabrelDoc.h"
#include "res/Resources.h"
#include "view/DicDispView.h"
#include "view/QtText.h"
#include "view/TabrelView.h"

namespace tabrel {

CSplitFrame::CSplitFrame(CTabrelApp& app, std::shared_ptr<CTabrelDoc> doc)
    : m_app(app), m_pDoc(std::move(doc)), m_docCommands(app, *m_pDoc)
{
    // Find searches the text whichever pane is active, and shows the
    // occurrence there; the panes' other commands are their own.
    for (const int id : {res::ID_EDIT_FIND, res::ID_EDIT_REPEAT}) {
        m_commands.Add(
            id,
            [this, id] {
                SetActiveView(m_pTextView);
                m_pTextView->RunCommand(id);
            },
            [this, id] { return m_pTextView && m_pTextView->CanRun(id); });
    }
    // Speaks the last pick of this window, whichever pane is active.
    m_commands.Add(res::ID_SPEAK, [this] { m_app.Speaker().Speak(m_strLastPick); },
                   [this] { return !m_strLastPick.empty(); });
    // The window's history lives in its text pane; it steps from either pane.
    for (const int id : {res::ID_HISTORY_BACK, res::ID_HISTORY_FORWARD}) {
        m_commands.Add(
            id, [this, id] { m_pTextView->RunCommand(id); },
            [this, id] { return m_pTextView && m_pTextView->CanRun(id); });
    }
}

CSplitFrame::~CSplitFrame()
{
    // The text goes out of sight here: where the reader stood is kept.
    if (m_pTextView)
        m_pTextView->SaveReadingPosition();
    // The panes go first: they leave the document's list of views while it lives.
    delete m_wndSplitter;
    m_wndSplitter = nullptr;
    m_app.OnFrameDestroyed(this);
}

bool CSplitFrame::OnCreateClient()
{
    m_wndSplitter = new QSplitter(Qt::Horizontal, this);
    m_wndSplitter->setObjectName(QStringLiteral("splitter"));
    m_wndSplitter->setChildrenCollapsible(false);
    m_pTextView = new CTabrelView(*m_pDoc, *this, m_wndSplitter);
    m_pDicView = new CDicDispView(*m_pDoc, *this, m_wndSplitter);
    m_pTextView->setObjectName(QStringLiteral("textPane"));
    m_pDicView->setObjectName(QStringLiteral("dictionaryPane"));
    m_wndSplitter->addWidget(m_pTextView);
    m_wndSplitter->addWidget(m_pDicView);
    // At every resize LayOutPanes sets the text pane's width from its share;
    // the splitter then leaves it so and gives the dictionary pane the rest.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    m_wndSplitter->setSizes({kTextPaneWidth, 1 << 20});
    m_wndSplitter->installEventFilter(this);
    connect(m_wndSplitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_wndSplitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total <= 0)
            return;
        m_dTextShare = static_cast<double>(sizes.value(0)) / total;
        emit TextShareChosen(m_dTextShare);
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wndSplitter);
    m_pTextView->OnInitialUpdate();
    m_pDicView->OnInitialUpdate();
    m_pActiveView = m_pDicView;
    // Both panes offer the speak command in their context menus.
    if (QAction* speak = m_app.GetMainFrame() ? m_app.GetMainFrame()->GetAction(res::ID_SPEAK) : nullptr) {
        for (CLinePane* pane : {static_cast<CLinePane*>(m_pTextView), static_cast<CLinePane*>(m_pDicView)})
            new CPaneContextMenu(pane, {speak});
    }
    return true;
}

void CSplitFrame::SetTextShare(double share)
{
    if (!(share > 0 && share < 1))
        return;
    m_dTextShare = share;
    if (m_wndSplitter && m_wndSplitter->isVisible())  // else at the resize that comes with showing
        LayOutPanes(m_wndSplitter->width());
}

void CSplitFrame::LayOutPanes(int splitterWidth)
{
    const int total = splitterWidth - m_wndSplitter->handleWidth();
    if (total <= 0)
        return;
    if (m_dTextShare <= 0)  // the first layout: kTextPaneWidth, unless the window is too narrow for it
        m_dTextShare = std::min(kMaxFirstTextShare, static_cast<double>(kTextPaneWidth) / total);
    const int text = static_cast<int>(std::lround(m_dTextShare * total));
    m_wndSplitter->setSizes({text, total - text});
}

void CSplitFrame::SetSubWindow(QMdiSubWindow* sub)
{
    m_pSubWindow = sub;
    sub->installEventFilter(this);
}

void CSplitFrame::SetActiveView(CLinePane* pane)
{
    if (!pane)
        return;
    const bool changed = pane != m_pActiveView;
    m_pActiveView = pane;
    if (!pane->hasFocus())
        pane->setFocus(Qt::OtherFocusReason);
    if (changed)
        emit ActiveViewChanged();
}

void CSplitFrame::ActivateNextPane(CLinePane* from, bool)
{
    // Two panes: next and previous are the same other pane.
    SetActiveView(from == m_pTextView ? static_cast<CLinePane*>(m_pDicView) : m_pTextView);
}

QPrinter& CSplitFrame::Printer()
{
    return m_app.Printer();
}

void CSplitFrame::OnTextOpened(const std::string& path)
{
    m_app.RecentFiles().Add(path);
    m_app.UpdateFrameTitles(*m_pDoc);  // every window of the document names the new text
}

std::vector<std::string> CSplitFrame::OpenTextPaths() const
{
    return m_app.OpenTextPaths();
}

std::optional<std::string> CSplitFrame::ChooseSaveFile(const std::string& proposed)
{
    const QString chosen = m_app.ChooseSaveFileName(FromPath(proposed));
    if (chosen.isEmpty())
        return std::nullopt;
    return ToPath(chosen);
}

void CSplitFrame::OnPicked(std::string_view text, std::string_view note)
{
    // Only English is pronounced: a pick that starts with a double-byte
    // character is not.
    if (text.empty() || static_cast<unsigned char>(text.front()) >= 0x80)
        return;
    m_strLastPick = Cp932ToUtf8(text);
    m_app.Speaker().OnPick(m_strLastPick, std::string(note));
    if (m_app.GetMainFrame())
        m_app.GetMainFrame()->UpdateCommandStates();  // the speak command now has something to say
}

bool CSplitFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The splitter has its new size and lays its panes out after this.
    if (watched == m_wndSplitter && event->type() == QEvent::Resize) {
        LayOutPanes(static_cast<QResizeEvent*>(event)->size().width());
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tabrel
