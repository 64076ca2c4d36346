#include "app/QtUiServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

#include "res/Resources.h"
#include "view/QtText.h"

namespace tabrel {

void CQtUiServices::MessageBox(std::string_view text)
{
    // The title as caption, no icon, one OK button showing its text only
    // (the style would give the standard button an icon of its own).
    QMessageBox box(QMessageBox::NoIcon, LoadQString(res::IDS_APP_TITLE), FromUtf8(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setIcon(QIcon());
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

void CQtUiServices::Beep()
{
    QApplication::beep();
}

void CQtUiServices::ShowStatus(std::string_view text)
{
    if (!m_pStatusBar)
        return;
    if (text.empty())
        m_pStatusBar->clearMessage();
    else
        m_pStatusBar->showMessage(FromUtf8(text));
}

std::optional<FileToOpen> CQtUiServices::ChooseFileToOpen(std::string_view filter, const std::string& startDir)
{
    // "description|pattern|..." becomes Qt's list of filters: each stored
    // description followed by the pattern in parentheses, which Qt takes as
    // the pattern and, with the details hidden, leaves out of what it shows.
    // "*.*" means every file, also one without a dot in its name.
    const QStringList parts = FromUtf8(filter).split(QLatin1Char('|'));
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Several patterns are "*.html;*.htm" as stored, and space-separated for Qt.
        QString pattern = parts[i + 1] == QStringLiteral("*.*") ? QStringLiteral("*") : parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        nameFilters << parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }

    QFileDialog dialog(QApplication::activeWindow(), QString(), FromPath(startDir));
    // Qt's own dialog matches patterns without regard to case, so "*.TXT" finds "alice.txt".
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name is not checked here: opening it fails quietly
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);

    // The encoding, for a text the bytes tell wrongly: a row of its own
    // under the file types, label and box in their columns.
    auto* encodings = new QComboBox(&dialog);
    encodings->setObjectName(QStringLiteral("encodingCombo"));
    const std::pair<int, TextEncoding> choices[] = {
        {res::IDS_ENCODING_AUTOMATIC, TextEncoding::Automatic},
        {res::IDS_ENCODING_CP932, TextEncoding::Cp932},
        {res::IDS_ENCODING_UTF8, TextEncoding::Utf8},
        {res::IDS_ENCODING_WINDOWS1252, TextEncoding::Windows1252},
    };
    for (const auto& [text, encoding] : choices)
        encodings->addItem(LoadQString(text), static_cast<int>(encoding));
    auto* label = new QLabel(LoadQString(res::IDS_OPEN_ENCODING), &dialog);
    label->setBuddy(encodings);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(encodings, row, 1);
    } else if (dialog.layout()) {
        dialog.layout()->addWidget(label);
        dialog.layout()->addWidget(encodings);
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileToOpen{ToPath(dialog.selectedFiles().constFirst()),
                      static_cast<TextEncoding>(encodings->currentData().toInt())};
}

}  // namespace tabrel
