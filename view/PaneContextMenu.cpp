/*
 * Filters the pane viewport's events to time the context menu: keyboard requests open it at once,
 * and mouse requests wait on a single-shot timer that a double-click stops.
 */
#include "view/PaneContextMenu.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

namespace tabrel {

CPaneContextMenu::CPaneContextMenu(QAbstractScrollArea* pane, const QList<QAction*>& actions)
    : QObject(pane), m_pMenu(new QMenu(pane))
{
    setObjectName(QStringLiteral("paneContextMenu"));
    m_pMenu->setObjectName(QStringLiteral("contextMenu"));
    m_pMenu->addActions(actions);
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, [this] { m_pMenu->popup(m_at); });
    // The filter sits on the viewport, where the pane's mouse events arrive.
    pane->viewport()->installEventFilter(this);
}

bool CPaneContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    const int doubleClickTime = QApplication::doubleClickInterval();
    switch (event->type()) {
    case QEvent::ContextMenu: {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        if (request->reason() != QContextMenuEvent::Mouse) {
            m_pMenu->popup(request->globalPos());
        } else if (!m_sinceDouble.isValid() || m_sinceDouble.elapsed() >= doubleClickTime) {
            // The second click of a double-click may still come.
            m_at = request->globalPos();
            m_pending.start(doubleClickTime);
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        m_pending.stop();  // a pick, not a request for the menu
        m_sinceDouble.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tabrel
