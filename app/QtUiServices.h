#pragma once
// The core's user-interface services on Qt: message boxes with the
// application's title, the default beep, the main window's status bar, and
// the file chooser with its choice of encoding. Also the message pump that
// long loops of the core call.

#include <QPointer>
#include <QStatusBar>

#include "platform/UiServices.h"

class QWidget;

namespace tabrel {

class CQtUiServices : public IUiServices {
public:
    void MessageBox(std::string_view text) override;
    void Beep() override;
    void ShowStatus(std::string_view text) override;
    std::optional<FileToOpen> ChooseFileToOpen(std::string_view filter, const std::string& startDir) override;

    /// Where ShowStatus writes; none (the default) drops its texts.
    void SetStatusBar(QStatusBar* bar) { m_pStatusBar = bar; }

private:
    QPointer<QStatusBar> m_pStatusBar;
};

}  // namespace tabrel
