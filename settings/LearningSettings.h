#pragma once
// The values of the learning settings dialog "学習の設定": recording in the
// notebook, look-ups from the dictionary pane, marking the notebook's words
// in the text, and base forms. Read from and written to the profile.

#include <string>

namespace tabrel {

struct LearningSettings {
    bool notebook = true;       ///< "Option"/"Notebook"
    bool dicPaneLookUp = true;  ///< "Option"/"DicPaneLookUp"
    bool markWords = true;      ///< "Option"/"MarkWords"
    bool baseForms = true;      ///< "Option"/"BaseForms"
    bool speak = false;         ///< "Option"/"Speak"
    std::string voice = "en-us";  ///< "Option"/"Voice": "en-us" or "en-gb"

    /// The values the profile holds (each switch 1 when absent, speaking 0).
    static LearningSettings Load();
    /// Writes every value as 1 or 0; false when the profile cannot be written.
    bool Save() const;
    friend bool operator==(const LearningSettings&, const LearningSettings&) = default;
};

}  // namespace tabrel
