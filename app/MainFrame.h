#pragma once
// The main window: menu bar, tool bar, status bar and the MDI area holding
// the document windows. Owns one QAction per command id and routes each
// command to the active pane, its document, the child frame, itself and the
// application, in that order.

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "view/CommandTarget.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace tabrel {

class CTabrelApp;
class CSplitFrame;
class CNotebookDlg;

class CMainFrame : public QMainWindow, public ICommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(CTabrelApp& app);
    ~CMainFrame() override;

    /// Builds the actions, the menus, the tool bar and the status bar.
    bool OnCreate();

    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    QToolBar* GetToolBar() const { return m_wndToolBar; }
    /// The frame of the active document window, or nullptr.
    CSplitFrame* GetActiveFrame() const;
    std::vector<CSplitFrame*> GetFrames() const;

    /// Places a new document window in the MDI area and activates it; its
    /// panes share its width as the user last set in any window (this run
    /// or, from the profile, an earlier one).
    void AddFrame(CSplitFrame* frame);

    /// Writes the layout to the profile's "Window" section (size, maximised
    /// states, the text pane's share) and keeps every window's reading
    /// position. Run as the main window closes.
    void SaveLayout();

    /// The action of command `id` (nullptr for an unknown id).
    QAction* GetAction(int id) const;
    /// Whether the route finds a handler for `id` that is enabled now.
    bool IsCommandEnabled(int id);
    /// Runs `id` through the route when it is enabled.
    void Execute(int id);
    /// Refreshes the enabled and checked state of every action. Runs on the
    /// events that can change them: a document's lists changed or its
    /// operation ended, another pane or window became active, a window
    /// came or went, a command ran. A focus change alone does not.
    void UpdateCommandStates();
    /// How many times UpdateCommandStates has run.
    std::uint64_t CommandStateRefreshes() const { return m_nStateRefreshes; }
    /// Shows menu 3 while a document window exists, else menu 2, and the caption.
    void UpdateFrameState();

    /// The top-level menus currently on the menu bar.
    QList<QMenu*> CurrentMenus() const;
    /// Menu 2 (true) is on the menu bar.
    bool ShowsMainMenu() const { return m_bShowsMainMenu; }

    const CCommandTable& Commands() const override { return m_commands; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CCommandTable DeclareCommands();
    void CreateActions();
    QList<QMenu*> BuildMenu(bool mainMenu);
    void CreateToolBar();
    void CreateStatusBar();
    /// The size and maximised state of the last run, and the split it left.
    void RestoreLayout();
    void FillRecentFiles();
    void FillWindowList(QMenu* menu);
    void PrepareSystemMenu(QMdiSubWindow* sub);
    void TileHorizontally();
    void ArrangeIcons();
    std::vector<ICommandTarget*> RouteChain();
    /// The entry the route finds for `id` in `chain`, or nullptr.
    static const CommandEntry* FindHandler(const std::vector<ICommandTarget*>& chain, int id);
    /// Sets the enabled and checked state of the action of `id`.
    void UpdateCommandState(const std::vector<ICommandTarget*>& chain, int id, QAction* action);

    CTabrelApp& m_app;
    QMdiArea* m_pMdiArea = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* m_pIdleLabel = nullptr;
    std::map<int, QAction*> m_actions;
    QList<QMenu*> m_mainMenu;      // menu 2
    QList<QMenu*> m_documentMenu;  // menu 3
    bool m_bShowsMainMenu = false;
    QMenu* m_pRecentMenu = nullptr;        // the popup holding the recent-file list
    QAction* m_pRecentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;  // shown entries, in place of the placeholder
    std::vector<QAction*> m_windowListActions;
    std::optional<double> m_textShare;  // text pane's share the user last set; none: 350 pixels
    bool m_bMaximizeNextFrame = false;  // the last run ended with its document window maximised
    CCommandTable m_commands = DeclareCommands();
    std::uint64_t m_nStateRefreshes = 0;
    QPointer<CNotebookDlg> m_notebook;  // the notebook window while it is open
};

}  // namespace tabrel
