#pragma once
// Candidate base forms of an inflected English word ("taking" -> "take"):
// the forms a table of irregular inflections gives, otherwise the regular
// suffix rules. A candidate is only a guess; the caller keeps those its
// dictionary holds as headwords.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabrel {

/// Name of the irregular-form table in the program's data folder.
inline constexpr char kIrregularFormsName[] = "irregular-forms.txt";

/// Irregular inflections: one line per form, "form base [base...]", words
/// in lower case separated by blanks; other lines are ignored.
class CIrregularForms {
public:
    static CIrregularForms Parse(std::string_view text);

    /// The table in file `path`, read again only when the file changes; an
    /// empty table when it cannot be read.
    static const CIrregularForms& Cached(const std::string& path);

    /// Base forms of `form` in table order; nullptr when the table has none.
    const std::vector<std::string>* Find(std::string_view form) const;

    bool Empty() const { return m_bases.empty(); }

private:
    std::unordered_map<std::string, std::vector<std::string>> m_bases;
};

/// Base-form candidates of the lower-cased word `word`, without duplicates
/// and never the word itself. A word the table knows gets only the table's
/// forms, since the rules would guess wrong for it ("better" is not "bet");
/// any other word of ASCII letters gets the suffix rules (-s, -es, -ies,
/// -ed, -ied, -ing, -er, -est, with a dropped "e" or a doubled consonant).
std::vector<std::string> BaseFormCandidates(std::string_view word, const CIrregularForms& irregular);

}  // namespace tabrel
