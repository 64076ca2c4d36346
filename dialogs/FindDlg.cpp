/*
 * Builds the find dialog from its resource template, when one is found, and enables Find Next only
 * while the edit holds text. The caller's m_strText fills the edit each time the dialog shows, and
 * is replaced only on an accept with text.
 */
#include "dialogs/FindDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "res/Resources.h"
#include "view/DialogBuilder.h"

namespace tabrel {

CFindDlg::CFindDlg(QWidget* parent) : QDialog(parent)
{
    if (const res::DialogTemplate* tmpl = res::FindDialogTemplate(res::IDD_FIND))
        BuildDialogInto(this, *tmpl);
    setObjectName(QStringLiteral("findDialog"));
    m_editText = DialogControl<QLineEdit>(this, res::IDC_FIND_TEXT);
    m_pFindNext = DialogControl<QPushButton>(this, res::IDOK);
    connect(m_editText, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_pFindNext->setEnabled(!text.isEmpty()); });
}

void CFindDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_editText->setText(m_strText);
    // Set here as well, because setText emits no textChanged when the text is already the same.
    m_pFindNext->setEnabled(!m_strText.isEmpty());
    m_editText->selectAll();  // typing replaces the last text
    m_editText->setFocus();
}

void CFindDlg::accept()
{
    if (m_editText->text().isEmpty())
        return;  // nothing to find: Enter does nothing
    m_strText = m_editText->text();
    QDialog::accept();
}

}  // namespace tabrel
