#pragma once
// The look-up of a double-click in its text: the phrases around the click,
// the word with its apostrophes, what a contraction stands for, and base
// forms checked by part of speech, turned into an ordered list of keys with
// header lines that the look-up engine then runs one by one.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "document/LookUpTrigger.h"

namespace tabrel {

/// The plan of an auto-mode double-click on byte `column` of line `line`
/// (of `lineCount`, given by `lineAt`). With base forms off it is exactly
/// PlanAutoLookUp of the word ExtractWord picks. Otherwise, in order: the
/// phrases of the sentence around the click that the dictionary has as
/// headwords ("took off → take off（句）"), then the word: its own entries
/// first when it is a headword, an irregular form's bases first, a
/// contraction's reading ("won't → will not（短縮形）"), and the base forms the
/// lemma table accepts for their part of speech. The plan marks the phrase
/// found, or else the word.
LookUpPlan PlanTextPick(const std::function<std::string_view(std::size_t)>& lineAt, std::size_t lineCount,
                        std::size_t line, std::size_t column, std::string_view dir,
                        BaseForms baseForms = BaseForms::FromProfile);

/// The plan of a word picked outside the text (a word of the dictionary
/// pane, of the notebook): PlanTextPick of the word standing alone, so it
/// follows the same rules (own entry first, contractions, base forms by part
/// of speech), with nothing to mark.
LookUpPlan PlanWordPick(std::string_view word, std::string_view dir, BaseForms baseForms = BaseForms::FromProfile);

/// A manual phrase with base forms on: `request` (the phrase look-up of
/// PlanManualLookUp) becomes steps: the phrase as typed, then the phrase
/// with its first word in each base form that is a headword of the index
/// ("took off": "take off"), then the other base forms while nothing is
/// found.
void PlanManualPhraseSteps(LookUpRequest& request, std::string_view dir);

/// Whether the profile, or `baseForms`, turns base forms on.
bool BaseFormsWanted(BaseForms baseForms);

}  // namespace tabrel
