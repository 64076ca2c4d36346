#pragma once
// Progress for long prints, and the print preview that draws each page only
// when it is shown, so a text of millions of lines previews at once and in
// little memory.

#include <memory>

#include <QDialog>
#include <QImage>
#include <QProgressDialog>

#include "view/LinePane.h"

class QLabel;
class QPrinter;
class QSpinBox;

namespace tabrel {

/// A progress dialog for one print or preview, handed to PrintList or
/// PlanPrint as their progress: shows the page reached and lets events in,
/// and answers false once Cancel (or Escape) was pressed.
class CPrintProgress {
public:
    /// `labelId`: the string whose "%1" is the page number.
    CPrintProgress(QWidget* parent, int labelId);
    bool operator()(int page, int pages);
    QProgressDialog& Dialog() { return *m_dialog; }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_labelId;
};

/// The preview of a pane's print: one page at a time, drawn when shown;
/// buttons to go from page to page, to print and to close.
class CPrintPreviewDlg : public QDialog {
    Q_OBJECT
public:
    /// `plan` is laid out for `image`, a blank sheet of paper at the
    /// preview's resolution, whose printable area begins at `origin`.
    CPrintPreviewDlg(CLinePane& pane, QPrinter& printer, CLinePane::PrintPlan plan, QImage image, QPoint origin,
                     QWidget* parent = nullptr);

    int PageCount() const { return m_plan.pages; }
    int CurrentPage() const { return m_page; }
    /// How many times a page was drawn since the dialog opened.
    int PagesDrawn() const { return m_drawn; }
    void ShowPage(int page);

private:
    CLinePane& m_pane;
    QPrinter& m_printer;
    CLinePane::PrintPlan m_plan;
    QImage m_blank;
    QPoint m_origin;
    QLabel* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    int m_page = 0;
    int m_drawn = 0;
};

}  // namespace tabrel
