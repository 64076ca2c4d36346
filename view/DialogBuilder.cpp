/*
 * Builds Qt dialogs from resource templates and places top-level windows on screen. BuildDialog
 * makes a QDialog and hands it to BuildDialogInto, which sets caption, font and colours, then
 * converts every size and position from dialog units (derived from that font's metrics) to pixels.
 * Each control gets the object name from ControlName so callers can find it later. CenterWindowOn
 * moves a window at once and, when the window system has not yet exposed it, attaches a one-shot
 * filter that centres it again on its first Expose.
 */
#include "view/DialogBuilder.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "view/Icons.h"
#include "view/QtText.h"

namespace tabrel {

void ApplyDialogColors(QWidget* dialog)
{
    QPalette pal = dialog->palette();
    const QColor grey(0xC0, 0xC0, 0xC0);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        pal.setColor(role, grey);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(role, Qt::black);
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
}

namespace {

// The frame's top-left that centres `window` as CenterWindowOn says.
void MoveToCentre(QWidget* window, const QWidget* owner)
{
    // The owner counts only while its window is visible; otherwise the window centres on its own
    // screen, then the primary screen, and without any screen nothing moves.
    const QWidget* ownerWindow = owner && owner->window()->isVisible() ? owner->window() : nullptr;
    QScreen* screen = ownerWindow ? ownerWindow->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = ownerWindow ? ownerWindow->frameGeometry() : screen->geometry();
    QSize outer = window->frameGeometry().size();
    const QWindow* handle = window->windowHandle();
    if (ownerWindow && !(handle && handle->isExposed()))  // frame not known yet: as the owner's
        outer += ownerWindow->frameGeometry().size() - ownerWindow->size();
    // Example: area x 100 and width 800 with an outer width of 300 gives x = 100 + 250 = 350.
    QPoint topLeft(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    const QRect bounds = screen->availableGeometry();
    // Keeps the frame inside the available area; with bounds 0..1919 and width 300 the largest x
    // is 1620, and a window wider than the screen is pinned to the left edge because qMax is
    // applied last.
    topLeft.setX(qMax(bounds.left(), qMin(topLeft.x(), bounds.right() + 1 - outer.width())));
    topLeft.setY(qMax(bounds.top(), qMin(topLeft.y(), bounds.bottom() + 1 - outer.height())));
    window->move(topLeft);
}

// Centres its window again when the window system first shows it, then goes.
class CRecentreWhenShown : public QObject {
public:
    // Parented to the window so it is deleted with it; the filter goes on the QWindow handle,
    // where Expose events arrive, so the caller must pass a window that already has a handle.
    CRecentreWhenShown(QWidget* window, const QWidget* owner)
        : QObject(window), m_pWindow(window), m_pOwner(owner)
    {
        window->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The QPointer check skips a window already destroyed, and the handle comparison ignores
        // events from a handle the window no longer uses.
        if (event->type() == QEvent::Expose && m_pWindow && m_pWindow->windowHandle() == watched &&
            m_pWindow->windowHandle()->isExposed()) {
            MoveToCentre(m_pWindow, m_pOwner);
            watched->removeEventFilter(this);
            deleteLater();
        }
        // Never consumes the event, so the window still handles its own Expose.
        return false;
    }

private:
    QPointer<QWidget> m_pWindow;
    QPointer<const QWidget> m_pOwner;
};

}  // namespace

void CenterWindowOn(QWidget* window, const QWidget* owner)
{
    if (!window || !window->isWindow())
        return;
    MoveToCentre(window, owner);
    const QWindow* handle = window->windowHandle();
    // Re-centring is scheduled only when a handle exists and is not yet exposed; an already shown
    // window keeps the first move.
    if (handle && !handle->isExposed())
        new CRecentreWhenShown(window, owner);
}

QString ControlName(int id)
{
    // Id 7 becomes "ctl7", the name DialogControl searches children for.
    return QStringLiteral("ctl%1").arg(id);
}

QDialog* BuildDialog(const res::DialogTemplate& tmpl, QWidget* parent)
{
    // The dialog is owned by `parent` when one is given; otherwise the caller must delete it.
    auto* dialog = new QDialog(parent);
    BuildDialogInto(dialog, tmpl);
    return dialog;
}

void BuildDialogInto(QDialog* dialog, const res::DialogTemplate& tmpl)
{
    dialog->setWindowTitle(FromUtf8(tmpl.caption));
    QFont font = dialog->font();
    const QString face = FromUtf8(tmpl.fontFace);
    if (face.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        font.setFamily(face);  // "System" stands for the platform's own dialog font
    font.setPointSize(tmpl.fontPoints);
    dialog->setFont(font);
    ApplyDialogColors(dialog);

    const QFontMetrics fm(font);
    // Fifty-two letters divided by 26 is twice the average width, so +1 then /2 rounds it: an
    // advance of 364 px gives 364/26 = 14, then (14+1)/2 = 7.
    const int baseX = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const int baseY = fm.height();
    const auto rect = [&](int x, int y, int cx, int cy) {
        // With baseX 7 and baseY 16, x = 8 becomes 14 px and y = 8 becomes 16 px; the integer
        // division truncates.
        return QRect(x * baseX / 4, y * baseY / 8, cx * baseX / 4, cy * baseY / 8);
    };
    dialog->setFixedSize(rect(0, 0, tmpl.cx, tmpl.cy).size());
    // If either coordinate is kNoPosition the dialog is not moved; otherwise the offset is
    // measured from the owner window's client top-left or the screen's available area.
    if (tmpl.x != res::kNoPosition && tmpl.y != res::kNoPosition) {
        const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        const QPoint origin = owner ? owner->geometry().topLeft()
                                    : (dialog->screen() ? dialog->screen()->availableGeometry().topLeft() : QPoint());
        dialog->move(origin + rect(tmpl.x, tmpl.y, 0, 0).topLeft());
    }

    for (const res::DialogControl& c : tmpl.controls) {
        QWidget* w = nullptr;
        const QString text = MenuText(c.text);
        switch (c.kind) {
        case res::DialogControl::DefPushButton:
        case res::DialogControl::PushButton: {
            auto* button = new QPushButton(text, dialog);
            // Enter presses the push button that has the focus; the default
            // button only while no push button has it (focus on an edit, a
            // check box or a list). Space presses the focused button as well.
            button->setAutoDefault(true);
            button->setDefault(c.kind == res::DialogControl::DefPushButton);
            // Only these two ids close the dialog; other buttons are wired by the code that finds
            // them through their names.
            if (c.id == res::IDOK)
                QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
            else if (c.id == res::IDCANCEL)
                QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
            w = button;
            break;
        }
        case res::DialogControl::Edit:
            w = new QLineEdit(dialog);
            break;
        case res::DialogControl::MultiLineEdit: {
            auto* edit = new QPlainTextEdit(dialog);
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);  // long lines scroll sideways
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Tab moves to the next control rather than entering a tab character.
            edit->setTabChangesFocus(true);
            w = edit;
            break;
        }
        case res::DialogControl::Static:
        case res::DialogControl::CenteredStatic: {
            auto* label = new QLabel(text, dialog);
            label->setWordWrap(true);
            label->setAlignment(c.kind == res::DialogControl::CenteredStatic ? Qt::AlignHCenter | Qt::AlignTop
                                                                           : Qt::AlignLeft | Qt::AlignTop);
            w = label;
            break;
        }
        case res::DialogControl::Icon: {
            auto* label = new QLabel(dialog);
            // The control text holds an icon number; text that is not a number converts to 0.
            label->setPixmap(IconPixmap(FromUtf8(c.text).toInt()));
            w = label;
            break;
        }
        case res::DialogControl::GroupBox:
            w = new QGroupBox(text, dialog);
            break;
        case res::DialogControl::ListBox:
            w = new QListWidget(dialog);
            break;
        case res::DialogControl::CheckBox:
            w = new QCheckBox(text, dialog);
            break;
        }
        // A kind the switch does not handle leaves no widget and is skipped.
        if (!w)
            continue;
        w->setObjectName(ControlName(c.id));
        w->setGeometry(rect(c.x, c.y, c.cx, c.cy));
    }
}

}  // namespace tabrel
