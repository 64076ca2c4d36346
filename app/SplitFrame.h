#pragma once
// A document window: a static splitter of one row and two columns over one
// document, the text pane on the left and the dictionary pane on the right.
// The panes share the window's width in the proportion the user set with
// the splitter, so a wider or narrower window widens or narrows both.

#include <QWidget>

#include <memory>

#include "app/DocumentCommands.h"
#include "dialogs/PaneDialogs.h"
#include "view/CommandTarget.h"
#include "view/PaneHost.h"

class QMdiSubWindow;
class QSplitter;

namespace tabrel {

class CTabrelApp;
class CTabrelDoc;
class CTabrelView;
class CDicDispView;
class CLinePane;

class CSplitFrame : public QWidget, public IPaneHost, public ICommandTarget {
    Q_OBJECT
public:
    /// Width of the text pane in a new window, in pixels.
    static constexpr int kTextPaneWidth = 350;
    /// Most of the width the text pane starts with in a window too narrow
    /// for kTextPaneWidth, so that the dictionary pane keeps room.
    static constexpr double kMaxFirstTextShare = 2.0 / 3.0;

    CSplitFrame(CTabrelApp& app, std::shared_ptr<CTabrelDoc> doc);
    ~CSplitFrame() override;

    /// Creates the splitter and both panes; the dictionary pane becomes active.
    bool OnCreateClient();

    /// The text pane's part of the panes' width, 0 to 1; 0 until the first
    /// layout, which gives the text pane kTextPaneWidth pixels (at most
    /// kMaxFirstTextShare of the width) unless a part was set before.
    double GetTextShare() const { return m_dTextShare; }
    /// Sets the text pane's part of the width (above 0, below 1) and lays
    /// the panes out by it, now and at every resize.
    void SetTextShare(double share);

    CTabrelDoc& GetDocument() const { return *m_pDoc; }
    const std::shared_ptr<CTabrelDoc>& GetDocumentPtr() const { return m_pDoc; }
    CTabrelView* GetTextView() const { return m_pTextView; }
    CDicDispView* GetDicView() const { return m_pDicView; }
    QSplitter* GetSplitter() const { return m_wndSplitter; }
    CLinePane* GetActiveView() const { return m_pActiveView; }
    ICommandTarget& GetDocumentCommands() { return m_docCommands; }

    /// The MDI window holding this frame, once it is placed in the main window.
    QMdiSubWindow* GetSubWindow() const { return m_pSubWindow; }
    void SetSubWindow(QMdiSubWindow* sub);

    void SetActiveView(CLinePane* pane) override;
    void ActivateNextPane(CLinePane* from, bool forward) override;
    QPrinter& Printer() override;
    void OnTextOpened(const std::string& path) override;
    std::vector<std::string> OpenTextPaths() const override;
    std::optional<std::string> ChooseSaveFile(const std::string& proposed) override;
    IPaneDialogs& Dialogs() override { return m_dialogs; }
    /// Keeps `text` as this window's last pick, shows its IPA and speaks
    /// it when the profile says so (CSpeaker::OnPick).
    void OnPicked(std::string_view text, std::string_view note = {}) override;
    /// The word or phrase last picked in this window (UTF-8); "発音" speaks it.
    const std::string& GetLastPick() const { return m_strLastPick; }

    const CCommandTable& Commands() const override { return m_commands; }

signals:
    void ActiveViewChanged();
    /// The user moved the bar between the panes, giving the text pane `share` of the width.
    void TextShareChosen(double share);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Gives the text pane its share of a splitter `splitterWidth` pixels wide.
    void LayOutPanes(int splitterWidth);

    CTabrelApp& m_app;
    std::shared_ptr<CTabrelDoc> m_pDoc;
    CDocumentCommands m_docCommands;
    CCommandTable m_commands;
    CPaneDialogs m_dialogs;
    QSplitter* m_wndSplitter = nullptr;
    CTabrelView* m_pTextView = nullptr;
    CDicDispView* m_pDicView = nullptr;
    CLinePane* m_pActiveView = nullptr;
    QMdiSubWindow* m_pSubWindow = nullptr;
    double m_dTextShare = 0;       // see GetTextShare
    std::string m_strLastPick;     // see GetLastPick
};

}  // namespace tabrel
