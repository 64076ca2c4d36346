#pragma once
// The main window's learning tools: the notebook window, the learning
// settings dialog and their tool-bar buttons with the history arrows.

#include <QPointer>

#include <map>

class QAction;
class QToolBar;
class QWidget;

namespace tabrel {

class CMainFrame;
class CNotebookDlg;

/// Adds the notebook button and the back and forward arrows, with icons
/// drawn here, to the end of `bar`.
void AddLearningButtons(QToolBar& bar, const std::map<int, QAction*>& actions);

/// Shows the notebook window of `frame` (one at a time), made when needed;
/// a double-click in it looks the word up again in the active window.
CNotebookDlg* ShowNotebook(CMainFrame& frame, QPointer<CNotebookDlg>& window);

/// Runs the learning settings dialog.
void EditLearningSettings(QWidget* parent);

}  // namespace tabrel
