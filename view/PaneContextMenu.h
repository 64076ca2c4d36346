#pragma once
// A pane's context menu. From the keyboard it opens at once; from the mouse
// it opens once the double-click time has passed without a double-click,
// so a right double-click (a pick in the text pane) never opens it.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QTimer>

class QAbstractScrollArea;
class QAction;
class QMenu;

namespace tabrel {

class CPaneContextMenu : public QObject {
    Q_OBJECT
public:
    /// A menu of `actions` over `pane`, owned by the pane.
    CPaneContextMenu(QAbstractScrollArea* pane, const QList<QAction*>& actions);

    QMenu* Menu() const { return m_pMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* m_pMenu;
    QTimer m_pending;           // a mouse request waiting for the double-click time
    QPoint m_at;                // where it asked, on the screen
    QElapsedTimer m_sinceDouble;  // since the last double-click on the pane
};

}  // namespace tabrel
