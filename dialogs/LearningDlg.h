#pragma once
// The learning settings dialog "学習の設定": four check boxes over
// LearningSettings, written to the profile on OK.

#include <QDialog>

#include "settings/LearningSettings.h"

class QCheckBox;
class QComboBox;

namespace tabrel {

class CLearningDlg : public QDialog {
    Q_OBJECT
public:
    /// Control ids; each check box is named "ctl<id>".
    enum Control { IDC_NOTEBOOK = 200, IDC_DICPANE_LOOKUP = 201, IDC_MARK_WORDS = 202, IDC_BASE_FORMS = 203, IDC_SPEAK = 204, IDC_VOICE = 205 };

    explicit CLearningDlg(QWidget* parent = nullptr);

    /// The values the boxes show.
    LearningSettings Values() const;

    void accept() override;

private:
    QCheckBox* m_boxes[5] = {};
    QComboBox* m_voice = nullptr;
};

}  // namespace tabrel
