/*
 * Runs the print progress dialog and the preview dialog. CPrintProgress is the callback given to
 * PrintList and PlanPrint: a busy indicator while lines are laid out, then a page count, and
 * Cancel makes it return false. The preview holds a finished plan and a blank page image, and
 * draws only the page shown onto a copy of that image through the pane's PaintPrintPage.
 */
#include "view/PrintPreviewDlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "res/Resources.h"
#include "view/QtText.h"

namespace tabrel {

using namespace res;

CPrintProgress::CPrintProgress(QWidget* parent, int labelId)
    : m_dialog(std::make_unique<QProgressDialog>(parent)), m_labelId(labelId)
{
    m_dialog->setWindowTitle(LoadQString(IDS_APP_TITLE));
    m_dialog->setCancelButtonText(LoadQString(IDS_CANCEL));
    m_dialog->setWindowModality(Qt::WindowModal);
    // Auto reset and auto close are off so reaching the last page neither resets nor hides the
    // dialog.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setLabelText(LoadQString(m_labelId).arg(0));
    m_dialog->setRange(0, 0);  // busy while the lines are laid out
}

bool CPrintProgress::operator()(int page, int pages)
{
    // Calls with (0, 0) during layout leave the range busy and only keep the dialog shown and
    // events flowing; from the first page on, the label's placeholder takes the page number.
    if (pages > 0) {
        if (m_dialog->maximum() != pages)
            m_dialog->setRange(0, pages);
        m_dialog->setLabelText(LoadQString(m_labelId).arg(page));
        m_dialog->setValue(page);
    }
    if (!m_dialog->isVisible())
        m_dialog->show();
    QCoreApplication::processEvents();  // the Cancel button and Escape get through
    return !m_dialog->wasCanceled();
}

CPrintPreviewDlg::CPrintPreviewDlg(CLinePane& pane, QPrinter& printer, CLinePane::PrintPlan plan, QImage image,
                                   QPoint origin, QWidget* parent)
    : QDialog(parent), m_pane(pane), m_printer(printer), m_plan(std::move(plan)), m_blank(std::move(image)),
      m_origin(origin)
{
    setWindowTitle(LoadQString(IDS_PREVIEW_TITLE));
    auto* bar = new QHBoxLayout;
    const auto button = [&](int textId, auto onClick) {
        auto* b = new QToolButton(this);
        b->setText(LoadQString(textId));
        connect(b, &QToolButton::clicked, this, onClick);
        bar->addWidget(b);
        return b;
    };
    button(IDS_PREVIEW_FIRST, [this] { ShowPage(1); });
    button(IDS_PREVIEW_PREVIOUS, [this] { ShowPage(m_page - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setRange(1, m_plan.pages);
    m_pageBox->setSuffix(QStringLiteral(" / ") + QString::number(m_plan.pages));
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { ShowPage(page); });
    bar->addWidget(m_pageBox);
    button(IDS_PREVIEW_NEXT, [this] { ShowPage(m_page + 1); });
    button(IDS_PREVIEW_LAST, [this] { ShowPage(m_plan.pages); });
    bar->addStretch();
    auto* print = new QPushButton(LoadQString(IDS_PREVIEW_PRINT), this);
    // The preview hides while the real print runs under its own progress dialog, and closes as
    // accepted whether or not that print was cancelled.
    connect(print, &QPushButton::clicked, this, [this] {
        hide();
        m_pane.PrintWithProgress(m_printer);
        accept();
    });
    bar->addWidget(print);
    auto* close = new QPushButton(LoadQString(IDS_PREVIEW_CLOSE), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);

    m_view = new QLabel(this);
    m_view->setAlignment(Qt::AlignCenter);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);
    // Sized to the page image plus room for the bar and frame, at most 900 by 700 pixels.
    resize(std::min(m_blank.width() + 60, 900), std::min(m_blank.height() + 80, 700));
    ShowPage(1);
}

void CPrintPreviewDlg::ShowPage(int page)
{
    // Previous on page 1 or Next on the last page clamps to the page shown and returns here
    // without drawing.
    page = std::clamp(page, 1, m_plan.pages);
    if (page == m_page)
        return;
    m_page = page;
    // Only this page is drawn; the one shown before is let go.
    QImage sheet = m_blank.copy();
    {
        QPainter painter(&sheet);
        // Moves the painter's origin to the printable area's corner in the page image, where
        // PaintPrintPage expects it.
        painter.translate(m_origin);
        m_pane.PaintPrintPage(painter, m_plan, page);
    }
    ++m_drawn;
    m_view->setPixmap(QPixmap::fromImage(sheet));
    // Blocked so that setting the spin box emits no valueChanged and does not call ShowPage again.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(page);
}

}  // namespace tabrel
