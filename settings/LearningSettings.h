#pragma once
// The values of the learning settings dialog "学習の設定": recording in the
// notebook, look-ups from the dictionary pane, marking the notebook's words
// in the text, and base forms. Read from and written to the profile.

namespace tabrel {

struct LearningSettings {
    bool notebook = true;       ///< "Option"/"Notebook"
    bool dicPaneLookUp = true;  ///< "Option"/"DicPaneLookUp"
    bool markWords = true;      ///< "Option"/"MarkWords"
    bool baseForms = true;      ///< "Option"/"BaseForms"

    /// The values the profile holds (each 1 when absent).
    static LearningSettings Load();
    /// Writes every value as 1 or 0; false when the profile cannot be written.
    bool Save() const;
    friend bool operator==(const LearningSettings&, const LearningSettings&) = default;
};

}  // namespace tabrel
