#pragma once
// The notebook written out for other programs: a text file that Anki's
// import takes without set-up, and CSV for spreadsheets. UTF-8 in and out.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "notebook/NotebookStore.h"

namespace tabrel {

/// A stable id for a word's card, the same in every export, so a second
/// import updates the card instead of adding another.
std::string AnkiGuid(std::string_view word);

/// Anki's text import: the header lines (tab separator, HTML, the tags and
/// guid columns), then one line per word: guid, front (the word), back (the
/// meaning, the sentence with the word in bold, the text's name), the IPA, tags.
/// Every field quoted; & < > escaped, line breaks as <br>.
/// `ipa` gives a word's pronunciation for the IPA field (UTF-8, "" when
/// none); without it the field is left empty.
std::string ExportAnki(const std::vector<NotebookWord>& words,
                       const std::function<std::string(const std::string&)>& ipa = {});

/// The IPA field as the reader's status bar writes it ("/tˈeɪk/"), in the
/// profile's voice; "" when the speech engine cannot start.
std::function<std::string(const std::string&)> AnkiIpa();

/// Comma-separated values with a header row, every field quoted, UTF-8
/// with a byte order mark so spreadsheets read it as UTF-8.
std::string ExportCsv(const std::vector<NotebookWord>& words);

}  // namespace tabrel
