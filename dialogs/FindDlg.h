#pragma once
// The find dialog of the text pane: asks for the text to find. "次を検索"
// is offered only while the edit box holds something.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tabrel {

class CFindDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFindDlg(QWidget* parent = nullptr);

    /// The text in the edit box: set before exec() (shown selected), read
    /// after it accepted.
    QString m_strText;

    QLineEdit* Edit() const { return m_editText; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_editText = nullptr;
    QPushButton* m_pFindNext = nullptr;
};

}  // namespace tabrel
