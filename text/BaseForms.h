#pragma once
// Candidate base forms of an inflected English word ("taking" -> "take"):
// the forms a table of irregular inflections gives, otherwise the regular
// suffix rules. A candidate is only a guess; the caller keeps those its
// dictionary holds as headwords.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabrel {

/// Name of the irregular-form table in the program's data folder.
inline constexpr char kIrregularFormsName[] = "irregular-forms.txt";

/// Irregular inflections: one line per form, "form base [base...]", words
/// in lower case separated by blanks; lines starting with "#" and lines of
/// one word are ignored. The text is kept as read and searched by binary
/// search, so loading the table costs one pass over it.
class CIrregularForms {
public:
    static CIrregularForms Parse(std::string text);

    /// The table in file `path`, read again only when the file changes; an
    /// empty table when it cannot be read.
    static const CIrregularForms& Cached(const std::string& path);

    /// Base forms of `form` in table order, each once and never `form`
    /// itself; empty when the table has none.
    std::vector<std::string> Find(std::string_view form) const;

private:
    struct Line {
        std::uint32_t form = 0;  // offset of the first word in m_text
        std::uint32_t formSize = 0;
        std::uint32_t bases = 0;  // offset of the rest of the line
        std::uint32_t basesSize = 0;
    };
    std::string_view FormOf(const Line& line) const { return std::string_view(m_text).substr(line.form, line.formSize); }

    std::string m_text;
    std::vector<Line> m_lines;  // sorted by form
};

/// Base-form candidates of the lower-cased word `word`, without duplicates
/// and never the word itself. A word the table knows gets only the table's
/// forms, since the rules would guess wrong for it ("better" is not "bet");
/// any other word of ASCII letters gets the suffix rules (-s, -es, -ies,
/// -ed, -ied, -ing, -er, -est, with a dropped "e" or a doubled consonant).
std::vector<std::string> BaseFormCandidates(std::string_view word, const CIrregularForms& irregular);

}  // namespace tabrel
