/*
 * Builds the learning settings dialog in code: one check box per row of a table pairing a control
 * id, a label string and the loaded setting, then a voice combo box and OK/Cancel. Values() reads
 * the controls back by index in the table's order, and accept saves them before the dialog closes.
 */
#include "dialogs/LearningDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "res/Resources.h"
#include "view/QtText.h"

namespace tabrel {

using namespace res;

CLearningDlg::CLearningDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("learningDialog"));
    setWindowTitle(LoadQString(IDS_LEARNING_TITLE));
    const LearningSettings values = LearningSettings::Load();
    // The order of these rows fixes the index of each box in m_boxes, which Values() reads back by
    // number; reordering one without the other swaps settings.
    const struct {
        int id;
        int text;
        bool checked;
    } boxes[] = {
        {IDC_NOTEBOOK, IDS_LEARNING_NOTEBOOK, values.notebook},
        {IDC_DICPANE_LOOKUP, IDS_LEARNING_DICPANE, values.dicPaneLookUp},
        {IDC_MARK_WORDS, IDS_LEARNING_MARKWORDS, values.markWords},
        {IDC_BASE_FORMS, IDS_LEARNING_BASEFORMS, values.baseForms},
        {IDC_SPEAK, IDS_LEARNING_SPEAK, values.speak},
    };
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        m_boxes[i] = new QCheckBox(LoadQString(boxes[i].text), this);
        m_boxes[i]->setObjectName(QStringLiteral("ctl%1").arg(boxes[i].id));
        m_boxes[i]->setChecked(boxes[i].checked);
        layout->addWidget(m_boxes[i]);
    }
    auto* voiceRow = new QHBoxLayout;
    auto* voiceLabel = new QLabel(LoadQString(IDS_LEARNING_VOICE), this);
    m_voice = new QComboBox(this);
    m_voice->setObjectName(QStringLiteral("ctl%1").arg(IDC_VOICE));
    m_voice->addItem(LoadQString(IDS_VOICE_EN_US), QStringLiteral("en-us"));
    m_voice->addItem(LoadQString(IDS_VOICE_EN_GB), QStringLiteral("en-gb"));
    // Any saved voice other than "en-gb" selects the first item, en-us.
    m_voice->setCurrentIndex(values.voice == "en-gb" ? 1 : 0);
    voiceLabel->setBuddy(m_voice);
    voiceRow->addWidget(voiceLabel);
    voiceRow->addWidget(m_voice, 1);
    layout->addLayout(voiceRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(LoadQString(IDS_CANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

LearningSettings CLearningDlg::Values() const
{
    LearningSettings s;
    s.notebook = m_boxes[0]->isChecked();
    s.dicPaneLookUp = m_boxes[1]->isChecked();
    s.markWords = m_boxes[2]->isChecked();
    s.baseForms = m_boxes[3]->isChecked();
    s.speak = m_boxes[4]->isChecked();
    // The item's data, not its shown label, is stored, so the setting is always "en-us" or
    // "en-gb".
    s.voice = m_voice->currentData().toString().toStdString();
    return s;
}

void CLearningDlg::accept()
{
    // Saved before the base accept, so the profile already holds the new values when exec()
    // returns Accepted.
    Values().Save();
    QDialog::accept();
}

}  // namespace tabrel
