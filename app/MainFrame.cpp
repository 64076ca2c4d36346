#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

#include "view/Icons.h"
#include "app/LearningTools.h"
#include "app/SplitFrame.h"
#include "app/TabrelApp.h"
#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "res/Resources.h"
#include "settings/ProfileKeys.h"
#include "settings/RecentFileList.h"
#include "dialogs/NotebookDlg.h"
#include "view/DicDispView.h"
#include "view/NotebookRecording.h"
#include "view/QtText.h"
#include "view/TabrelView.h"

namespace tabrel {

using namespace res;

namespace {
// A menu text shown as it stands: "&" is no access key there.
QString Literal(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
}  // namespace

CMainFrame::CMainFrame(CTabrelApp& app) : m_app(app)
{
    setObjectName(QStringLiteral("mainFrame"));
}

CMainFrame::~CMainFrame()
{
    // The document windows go while the actions they update still exist.
    // Windows that signal as they go find no area any more.
    disconnect(qApp, nullptr, this, nullptr);
    delete std::exchange(m_pMdiArea, nullptr);
}

bool CMainFrame::OnCreate()
{
    setWindowIcon(AppIcon(2));
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this] {
        UpdateFrameState();
        UpdateCommandStates();
    });

    CreateActions();
    m_mainMenu = BuildMenu(true);
    m_documentMenu = BuildMenu(false);
    CreateToolBar();
    CreateStatusBar();
    UpdateFrameState();
    UpdateCommandStates();

    // Command states follow the events that change them: the active window
    // (above) and pane (AddFrame), a window coming or going, commands run
    // (Execute), and the documents' own changes (CTabrelApp sets them as
    // each document tells). Focus moving elsewhere changes none of them.
    RestoreLayout();
    return true;
}

namespace {
// Sizes below these are not a layout anyone chose: the default applies.
constexpr int kMinRememberedWidth = 200;
constexpr int kMinRememberedHeight = 150;

// An exit that changed nothing leaves the profile file alone.
void WriteIfChanged(const char* key, int value)
{
    if (GetProfileString(profile::kWindow, key) != std::to_string(value))
        WriteProfileInt(profile::kWindow, key, value);
}
}  // namespace

void CMainFrame::RestoreLayout()
{
    using namespace profile;
    QSize size(800, 600);
    const QSize remembered(GetProfileInt(kWindow, kWidth, 0), GetProfileInt(kWindow, kHeight, 0));
    if (remembered.width() >= kMinRememberedWidth && remembered.height() >= kMinRememberedHeight) {
        size = remembered;
        // A screen smaller than the last one: the window still fits.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
    }
    resize(size);
    if (GetProfileInt(kWindow, kMaximized, 0) == 1)
        setWindowState(windowState() | Qt::WindowMaximized);  // shown so
    m_bMaximizeNextFrame = GetProfileInt(kWindow, kDocMaximized, 0) == 1;
    const int share = GetProfileInt(kWindow, kTextPaneShare, 0);
    if (share > 0 && share < kTextPaneShareScale)
        m_textShare = static_cast<double>(share) / kTextPaneShareScale;
}

void CMainFrame::SaveLayout()
{
    using namespace profile;
    const QSize size = isMaximized() || isFullScreen() ? normalGeometry().size() : this->size();
    if (size.width() >= kMinRememberedWidth && size.height() >= kMinRememberedHeight) {
        WriteIfChanged(kWidth, size.width());
        WriteIfChanged(kHeight, size.height());
    }
    WriteIfChanged(kMaximized, isMaximized() ? 1 : 0);
    if (const CSplitFrame* frame = GetActiveFrame()) {
        WriteIfChanged(kDocMaximized, frame->GetSubWindow()->isMaximized() ? 1 : 0);
        // The split the reader last looked at, dragged or not.
        if (frame->GetTextShare() > 0)
            m_textShare = frame->GetTextShare();
    }
    if (m_textShare) {
        const int share = static_cast<int>(std::lround(*m_textShare * kTextPaneShareScale));
        WriteIfChanged(kTextPaneShare, std::clamp(share, 1, kTextPaneShareScale - 1));
    }
    for (CSplitFrame* frame : GetFrames())
        frame->GetTextView()->SaveReadingPosition();
}

void CMainFrame::CreateActions()
{
    const auto ensure = [this](int id, std::string_view text) {
        QAction*& action = m_actions[id];
        if (!action) {
            action = new QAction(MenuText(text), this);
            action->setStatusTip(LoadQString(id));
            connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
        }
        return action;
    };
    for (auto menu : {MainMenu(), DocumentMenu()}) {
        for (const MenuItem& item : menu) {
            if (item.kind == MenuItem::Command)
                ensure(item.id, item.text);
        }
    }
    for (int i = 0; i < kMaxRecentFiles; ++i)
        ensure(ID_FILE_MRU_FILE1 + i, {});
    // Commands reached by keys only, and the help request.
    for (int id : {static_cast<int>(ID_NEXT_PANE), static_cast<int>(ID_PREV_PANE), static_cast<int>(ID_HELP)})
        addAction(ensure(id, {}));

    // Check items are the commands declared with a check state.
    for (const CommandEntry& entry : m_commands.Entries()) {
        if (entry.checked)
            ensure(entry.id, {})->setCheckable(true);
    }

    std::map<int, QList<QKeySequence>> keys;
    for (const Accelerator& acc : Accelerators())
        keys[acc.id] << QKeySequence(FromUtf8(acc.keys), QKeySequence::PortableText);
    for (const auto& [id, list] : keys) {
        QAction* action = ensure(id, {});
        action->setShortcuts(list);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);  // keys work whichever menu is shown
    }
    // Commands offered on the tool bar and in the panes' context menus only.
    ensure(ID_SPEAK, {})->setText(LoadQString(IDS_SPEAK_NAME));
}

QList<QMenu*> CMainFrame::BuildMenu(bool mainMenu)
{
    QList<QMenu*> topLevel;
    std::vector<QMenu*> open;  // popups being filled, innermost last
    for (const MenuItem& item : mainMenu ? MainMenu() : DocumentMenu()) {
        switch (item.kind) {
        case MenuItem::Popup: {
            QMenu* menu = open.empty() ? new QMenu(MenuText(item.text), this) : open.back()->addMenu(MenuText(item.text));
            if (open.empty())
                topLevel << menu;
            open.push_back(menu);
            break;
        }
        case MenuItem::EndPopup:
            if (!open.empty())
                open.pop_back();
            break;
        case MenuItem::Separator:
            if (!open.empty())
                open.back()->addSeparator();
            break;
        case MenuItem::Grayed:
            // The place of the recent-file list.
            if (!open.empty()) {
                m_pRecentMenu = open.back();
                m_pRecentPlaceholder = open.back()->addAction(MenuText(item.text));
                m_pRecentPlaceholder->setEnabled(false);
                connect(m_pRecentMenu, &QMenu::aboutToShow, this, &CMainFrame::FillRecentFiles);
            }
            break;
        case MenuItem::Command:
            if (!open.empty()) {
                open.back()->addAction(m_actions.at(item.id));
                if (item.id == ID_WINDOW_NEW) {
                    QMenu* windowMenu = open.back();
                    connect(windowMenu, &QMenu::aboutToShow, this, [this, windowMenu] { FillWindowList(windowMenu); });
                }
            }
            break;
        }
    }
    return topLevel;
}

void CMainFrame::CreateToolBar()
{
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolBar"));
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setFloatable(false);
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->toggleViewAction()->setVisible(false);  // the View menu shows and hides it
    int image = 0;
    for (int id : ToolBarButtons()) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions.at(id);
        const auto ownImage = CommandImageXpm(id);
        action->setIcon(ownImage.empty() ? QIcon(ToolBarImage(image++)) : QIcon(QPixmap(ownImage.data())));
        m_wndToolBar->addAction(action);
        if (QWidget* button = m_wndToolBar->widgetForAction(action))
            button->installEventFilter(this);  // no tool tips
    }
    AddLearningButtons(*m_wndToolBar, m_actions);
    connect(&CNotebookSignals::Instance(), &CNotebookSignals::HistoryChanged, this, [this] { UpdateCommandStates(); });
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(true);
    // Shown whenever no command prompt is: the idle text.
    m_pIdleLabel = new QLabel(LoadQString(IDS_IDLE_MESSAGE), bar);
    m_pIdleLabel->setObjectName(QStringLiteral("idleText"));
    bar->addWidget(m_pIdleLabel, 1);
    // Lock indicators. Qt offers no portable way to read the lock keys, so
    // they stay blank here; each shows its text while its lock is on where
    // the platform can tell.
    for (int id : {IDS_INDICATOR_KANA, IDS_INDICATOR_CAPS, IDS_INDICATOR_NUM, IDS_INDICATOR_SCRL}) {
        auto* indicator = new QLabel(bar);
        indicator->setObjectName(QStringLiteral("indicator%1").arg(id));
        indicator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(LoadQString(id)) + 8);
        bar->addPermanentWidget(indicator);
    }
}

QAction* CMainFrame::GetAction(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

CSplitFrame* CMainFrame::GetActiveFrame() const
{
    if (!m_pMdiArea)
        return nullptr;
    QMdiSubWindow* sub = m_pMdiArea->activeSubWindow();
    if (!sub) {
        // Without window focus (tests, start-up) the area reports no active
        // window: take the top one.
        const auto list = m_pMdiArea->subWindowList(QMdiArea::StackingOrder);
        if (!list.isEmpty())
            sub = list.constLast();
    }
    return sub ? qobject_cast<CSplitFrame*>(sub->widget()) : nullptr;
}

std::vector<CSplitFrame*> CMainFrame::GetFrames() const
{
    std::vector<CSplitFrame*> frames;
    if (!m_pMdiArea)
        return frames;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* frame = qobject_cast<CSplitFrame*>(sub->widget()))
            frames.push_back(frame);
    }
    return frames;
}

void CMainFrame::AddFrame(CSplitFrame* frame)
{
    QMdiSubWindow* sub = m_pMdiArea->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(AppIcon(3));
    PrepareSystemMenu(sub);
    frame->SetSubWindow(sub);
    connect(frame, &CSplitFrame::ActiveViewChanged, this, &CMainFrame::UpdateCommandStates);
    // Maximising or restoring a window changes who shows its title.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::UpdateFrameState);
    // A split the user sets is the one later windows, and the next run, start with.
    connect(frame, &CSplitFrame::TextShareChosen, this, [this](double share) { m_textShare = share; });
    if (m_textShare && frame->GetTextShare() <= 0)
        frame->SetTextShare(*m_textShare);
    connect(sub, &QObject::destroyed, this, [this] {
        // The window list changes once the window is gone.
        QTimer::singleShot(0, this, [this] {
            UpdateFrameState();
            UpdateCommandStates();
        });
    });
    sub->resize(m_pMdiArea->size() * 3 / 4);
    if (m_bMaximizeNextFrame) {
        m_bMaximizeNextFrame = false;  // once: later windows follow the area's own rule
        sub->showMaximized();
    } else {
        sub->show();
    }
    m_pMdiArea->setActiveSubWindow(sub);
    frame->SetActiveView(frame->GetDicView());
    UpdateFrameState();
    UpdateCommandStates();
}

void CMainFrame::PrepareSystemMenu(QMdiSubWindow* sub)
{
    QMenu* menu = sub->systemMenu();
    if (!menu)
        return;
    // Qt's items, found by their (translated) texts, get the string table's
    // prompts; "Stay on top" goes, as document windows have no such state.
    struct Item {
        const char* text;
        int prompt;
    };
    static constexpr Item kItems[] = {
        {"&Restore", IDS_SYS_RESTORE},   {"&Move", IDS_SYS_MOVE},         {"&Size", IDS_SYS_SIZE},
        {"Mi&nimize", IDS_SYS_MINIMIZE}, {"Ma&ximize", IDS_SYS_MAXIMIZE}, {"&Close", IDS_SYS_CLOSE},
    };
    const QString stayOnTop = QMdiSubWindow::tr("Stay on &Top");
    const QString close = QMdiSubWindow::tr("&Close");
    for (QAction* action : menu->actions()) {
        if (action->text() == stayOnTop) {
            menu->removeAction(action);
            continue;
        }
        for (const Item& item : kItems) {
            if (action->text() == QMdiSubWindow::tr(item.text))
                action->setStatusTip(LoadQString(item.prompt));
        }
        // Close is shown with the one key the document windows have for it.
        if (action->text() == close)
            action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4)});
    }
    // The menu is a window of its own: its prompts are passed to the status bar here.
    menu->installEventFilter(this);
}

std::vector<ICommandTarget*> CMainFrame::RouteChain()
{
    std::vector<ICommandTarget*> chain;
    if (CSplitFrame* frame = GetActiveFrame()) {
        if (CLinePane* pane = frame->GetActiveView())
            chain.push_back(pane);
        chain.push_back(&frame->GetDocumentCommands());
        chain.push_back(frame);
    }
    chain.push_back(this);
    chain.push_back(&m_app);
    return chain;
}

const CommandEntry* CMainFrame::FindHandler(const std::vector<ICommandTarget*>& chain, int id)
{
    for (ICommandTarget* target : chain) {
        if (const CommandEntry* entry = target->Commands().Find(id))
            return entry;
    }
    return nullptr;  // nothing declares it
}

bool CMainFrame::IsCommandEnabled(int id)
{
    const CommandEntry* entry = FindHandler(RouteChain(), id);
    return entry && entry->IsEnabled();
}

void CMainFrame::Execute(int id)
{
    if (const CommandEntry* entry = FindHandler(RouteChain(), id); entry && entry->IsEnabled()) {
        const std::function<void()> run = entry->run;  // the handler may close what holds the table
        run();
    }
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandState(const std::vector<ICommandTarget*>& chain, int id, QAction* action)
{
    const CommandEntry* entry = FindHandler(chain, id);
    action->setEnabled(entry && entry->IsEnabled());
    if (action->isCheckable())
        action->setChecked(entry && entry->IsChecked());
}

void CMainFrame::UpdateCommandStates()
{
    ++m_nStateRefreshes;
    const std::vector<ICommandTarget*> chain = RouteChain();
    for (const auto& [id, action] : m_actions)
        UpdateCommandState(chain, id, action);
}

void CMainFrame::UpdateFrameState()
{
    const bool mainMenu = GetFrames().empty();
    if (mainMenu != m_bShowsMainMenu || menuBar()->actions().isEmpty()) {
        m_bShowsMainMenu = mainMenu;
        menuBar()->clear();
        for (QMenu* menu : mainMenu ? m_mainMenu : m_documentMenu)
            menuBar()->addMenu(menu);
    }
    // A maximised document window adds " - [its title]" to this caption
    // itself, so the caption names it only while it is not maximised.
    QString caption = LoadQString(IDS_MAINFRAME);
    const CSplitFrame* frame = GetActiveFrame();
    if (frame && !(frame->GetSubWindow() && frame->GetSubWindow()->isMaximized()))
        caption += QLatin1String(" - ") + frame->windowTitle();
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

QList<QMenu*> CMainFrame::CurrentMenus() const
{
    return m_bShowsMainMenu ? m_mainMenu : m_documentMenu;
}

void CMainFrame::FillRecentFiles()
{
    for (QAction* a : m_recentActions)
        m_pRecentMenu->removeAction(a);
    m_recentActions.clear();
    const auto& entries = m_app.RecentFiles().Entries();
    for (std::size_t i = 0; i < entries.size() && i < kMaxRecentFiles; ++i) {
        QAction* action = m_actions.at(ID_FILE_MRU_FILE1 + static_cast<int>(i));
        action->setText(QStringLiteral("&%1 ").arg(i + 1) + Literal(FromPath(CRecentFileList::ShortName(entries[i]))));
        m_pRecentMenu->insertAction(m_pRecentPlaceholder, action);
        m_recentActions.push_back(action);
    }
    m_pRecentPlaceholder->setVisible(m_recentActions.empty());
    // The list is read here, as the menu opens: its entries take their states from it.
    const std::vector<ICommandTarget*> chain = RouteChain();
    for (int i = 0; i < kMaxRecentFiles; ++i)
        UpdateCommandState(chain, ID_FILE_MRU_FILE1 + i, m_actions.at(ID_FILE_MRU_FILE1 + i));
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    for (QAction* a : m_windowListActions) {
        menu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const auto windows = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.push_back(menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        QAction* action = menu->addAction(QStringLiteral("&%1 ").arg(++n) + Literal(sub->windowTitle()));
        action->setStatusTip(LoadQString(IDS_ACTIVATE_WINDOW));
        action->setCheckable(true);
        action->setChecked(sub == m_pMdiArea->activeSubWindow());
        connect(action, &QAction::triggered, this, [this, sub] { m_pMdiArea->setActiveSubWindow(sub); });
        m_windowListActions.push_back(action);
    }
}

void CMainFrame::TileHorizontally()
{
    // One window above another, each the full width of the area.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            windows << sub;
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_pMdiArea->viewport()->rect();
    const int height = area.height() / static_cast<int>(windows.size());
    int y = 0;
    for (QMdiSubWindow* sub : windows) {
        sub->showNormal();
        sub->setGeometry(0, y, area.width(), height);
        y += height;
    }
}

void CMainFrame::ArrangeIcons()
{
    // Minimised windows in a row along the bottom of the area.
    const QRect area = m_pMdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        sub->move(x, area.height() - sub->height());
        x += sub->width();
    }
}

CCommandTable CMainFrame::DeclareCommands()
{
    CCommandTable t;
    t.Add(
        ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setVisible(m_wndToolBar->isHidden()); }, {},
        [this] { return m_wndToolBar && !m_wndToolBar->isHidden(); });
    t.Add(
        ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(statusBar()->isHidden()); }, {},
        [this] { return !statusBar()->isHidden(); });
    const auto hasWindow = [this] { return GetActiveFrame() != nullptr; };
    t.Add(
        ID_WINDOW_NEW,
        [this] {
            CSplitFrame* frame = GetActiveFrame();
            // The new window starts where this one stands: its split and its text's line.
            const double share = frame->GetTextShare();
            const std::size_t line = frame->GetTextView()->GetFirstVisibleLine();
            if (CSplitFrame* added = m_app.CreateFrame(frame->GetDocumentPtr())) {
                added->SetTextShare(share);
                added->GetTextView()->ShowFromLine(line);
            }
        },
        hasWindow);
    t.Add(ID_WINDOW_CASCADE, [this] { m_pMdiArea->cascadeSubWindows(); }, hasWindow);
    t.Add(ID_WINDOW_TILE_HORZ, [this] { TileHorizontally(); }, hasWindow);
    t.Add(ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); }, hasWindow);
    t.Add(ID_NOTEBOOK, [this] { ShowNotebook(*this, m_notebook); });
    t.Add(ID_LEARNING_SETTINGS, [this] { EditLearningSettings(this); });
    return t;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveLayout();
    m_app.ExitInstance();
    event->accept();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && qobject_cast<QToolButton*>(watched))
        return true;  // the tool bar shows no tool tips
    if (event->type() == QEvent::StatusTip && qobject_cast<QMenu*>(watched)) {
        QApplication::sendEvent(this, event);  // a system menu's prompt
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tabrel
