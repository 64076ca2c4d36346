/*
 * Draws the learning tools' tool-bar icons in code and runs the notebook window and the learning
 * settings dialog. AddLearningButtons gives icons to actions taken from the map; ShowNotebook
 * reuses one notebook window through the caller's QPointer and reloads its model each time.
 */
#include "app/LearningTools.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolBar>

#include "app/MainFrame.h"
#include "app/SplitFrame.h"
#include "dialogs/LearningDlg.h"
#include "dialogs/NotebookDlg.h"
#include "res/Resources.h"
#include "view/TabrelView.h"

namespace tabrel {

using namespace res;

namespace {

// 16 x 15 pictures in the tool bar's style: an open book, and arrows.
QIcon BookIcon()
{
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 200));
    p.drawRect(1, 2, 6, 11);
    p.drawRect(8, 2, 6, 11);
    p.setPen(QColor(0, 0, 128));
    for (int y = 5; y <= 11; y += 3) {
        p.drawLine(3, y, 5, y);
        p.drawLine(10, y, 12, y);
    }
    return QIcon(pixmap);
}

QIcon ArrowIcon(bool back)
{
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Mirroring maps x to 16 - x, so the tip at x = 2 lands at 14 and one path draws both arrows.
    if (!back) {  // forward is back mirrored
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath arrow;
    arrow.moveTo(2, 7.5);
    arrow.lineTo(8, 1.5);
    arrow.lineTo(8, 5);
    arrow.lineTo(14, 5);
    arrow.lineTo(14, 10);
    arrow.lineTo(8, 10);
    arrow.lineTo(8, 13.5);
    arrow.closeSubpath();
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 128, 0));
    p.drawPath(arrow);
    return QIcon(pixmap);
}

}  // namespace

void AddLearningButtons(QToolBar& bar, const std::map<int, QAction*>& actions)
{
    bar.addSeparator();
    const struct {
        int id;
        QIcon icon;
    } buttons[] = {
        {ID_HISTORY_BACK, ArrowIcon(true)},
        {ID_HISTORY_FORWARD, ArrowIcon(false)},
        {ID_NOTEBOOK, BookIcon()},
    };
    for (const auto& b : buttons) {
        const auto found = actions.find(b.id);
        // An id with no action is skipped, so the bar gets only the buttons that exist.
        if (found == actions.end())
            continue;
        found->second->setIcon(b.icon);
        bar.addAction(found->second);
    }
}

CNotebookDlg* ShowNotebook(CMainFrame& frame, QPointer<CNotebookDlg>& window)
{
    // A null QPointer means no notebook exists yet or it was deleted; only then is one made.
    if (!window) {
        window = new CNotebookDlg(
            [&frame](const std::string& word) {
                // The active frame is looked up at each double-click, so the word goes to
                // whichever window is active then, and is dropped when none is.
                if (CSplitFrame* active = frame.GetActiveFrame())
                    active->GetTextView()->LookUpWord(word, false, std::nullopt);
            },
            &frame);
    }
    window->Model().Reload();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void EditLearningSettings(QWidget* parent)
{
    CLearningDlg dialog(parent);
    dialog.exec();
}

}  // namespace tabrel
