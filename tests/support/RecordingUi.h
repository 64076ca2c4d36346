#pragma once
// User-interface services for tests: records messages, status-bar texts and
// beeps, and answers the file chooser with a path and encoding set in advance.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/TabrelDoc.h"
#include "platform/UiServices.h"

namespace tabrel::test {

class RecordingUi : public CNullUiServices {
public:
    void MessageBox(std::string_view text) override { messages.emplace_back(text); }
    void Beep() override { ++beeps; }
    void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
    std::optional<FileToOpen> ChooseFileToOpen(std::string_view filter, const std::string& startDir) override
    {
        filters.emplace_back(filter);
        chooserStartDirs.push_back(startDir);
        if (!nextChoice)
            return std::nullopt;
        return FileToOpen{*nextChoice, nextEncoding};
    }

    std::vector<std::string> messages;
    std::vector<std::string> statuses;  ///< each status-bar text, "" for a clear
    int beeps = 0;
    std::optional<std::string> nextChoice;  ///< nothing: the user cancels
    TextEncoding nextEncoding = TextEncoding::Automatic;  ///< chosen with nextChoice
    std::vector<std::string> filters;
    std::vector<std::string> chooserStartDirs;
};

/// A view that counts its updates and can run something at each one.
class CountingView : public IDocView {
public:
    void OnUpdate(CTabrelDoc& doc) override
    {
        ++updates;
        resultCounts.push_back(doc.GetResultList().GetCount());
        if (onUpdate)
            onUpdate(doc);
    }
    int updates = 0;
    std::vector<std::size_t> resultCounts;  ///< result lines seen at each update
    std::function<void(CTabrelDoc&)> onUpdate;
};

}  // namespace tabrel::test
