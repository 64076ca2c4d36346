#pragma once
// Candidate base forms of an inflected English word ("taking" -> "take"):
// the forms a table of irregular inflections gives, otherwise the regular
// suffix rules. A candidate is only a guess; the caller keeps those its
// dictionary holds as headwords.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PagedFile.h"

namespace tabrel {

/// Name of the irregular-form table in the program's data folder.
inline constexpr char kIrregularFormsName[] = "irregular-forms.txt";

/// First line of a table whose lines are sorted by form (byte order), as
/// the generated table is: such a table is searched in place, so loading it
/// costs no pass over its lines.
inline constexpr char kSortedMark[] = "# sorted\n";

/// Irregular inflections: one line per form, "form base [base...]", words
/// in lower case separated by blanks; lines starting with "#" and lines of
/// one word are ignored. A table that starts with kSortedMark is searched by
/// binary search in its text; any other is indexed and sorted once. A
/// sorted table read from a file is searched in the file itself, read in
/// blocks as searches touch them, so a look-up does not pay for a copy.
class CIrregularForms {
public:
    static CIrregularForms Parse(std::string text);

    /// Largest table read, in bytes; a larger file counts as no table.
    static constexpr std::uint64_t kMaxBytes = 64u << 20;

    /// The table in file `path`, read again only when the file changes; an
    /// empty table when it cannot be read or is larger than kMaxBytes.
    /// `refused`, when given, is set when this call found the file changed
    /// and too large, so the caller says so once per change of the file.
    static const CIrregularForms& Cached(const std::string& path, bool* refused = nullptr);

    /// Base forms of `form` in table order, each once and never `form`
    /// itself; empty when the table has none.
    std::vector<std::string> Find(std::string_view form) const;

    /// Whether the table has no text at all (its file missing or empty).
    bool IsEmpty() const { return m_text.empty() && (!m_file || m_file->Size() == 0); }

private:
    std::shared_ptr<const CPagedFile> m_file;  // a sorted table searched in its file
    std::string m_text;
    bool m_presorted = false;               // searched in m_text itself
    std::vector<std::size_t> m_lineStarts;  // otherwise: lines with bases, sorted by form
};

/// Base-form candidates of the lower-cased word `word`, without duplicates
/// and never the word itself. A word the table knows gets only the table's
/// forms, since the rules would guess wrong for it ("better" is not "bet");
/// any other word of ASCII letters gets the suffix rules (-s, -es, -ies,
/// -ed, -ied, -ing, -er, -est, with a dropped "e" or a doubled consonant).
std::vector<std::string> BaseFormCandidates(std::string_view word, const CIrregularForms& irregular);

/// Name of the lemma table in the program's data folder: one line per
/// lemma, "lemma parts", the parts of speech as letters (n noun, v verb,
/// a adjective, r adverb); read as a CIrregularForms table, whose bases
/// are then the letters.
inline constexpr char kLemmasName[] = "lemmas.txt";

/// Parts of speech of the lemma table, as bits.
enum LemmaPart : unsigned {
    kLemmaNoun = 1,
    kLemmaVerb = 2,
    kLemmaAdjective = 4,
    kLemmaAdverb = 8,
};

/// Parts of speech the lemma table gives `word` (0 when it has none).
unsigned LemmaParts(const CIrregularForms& lemmas, std::string_view word);

/// Base forms of the lower-cased `word` by the suffix rules of each part of
/// speech (nouns -s, -ses, -xes, -zes, -ches, -shes, -men, -ies; verbs -s,
/// -ies, -es, -ed, -ing, with and without "e", and a doubled consonant;
/// adjectives -er, -est, with and without "e", and a doubled consonant;
/// adverbs -ly to their adjective), each kept only when `lemmas` holds it
/// with that part of speech. In rule order, each once, never the word.
std::vector<std::string> LemmaBaseForms(std::string_view word, const CIrregularForms& lemmas);

/// Whether a suffix rule of LemmaBaseForms or BaseFormCandidates could
/// apply to `word` at all: without one, neither table needs reading.
bool HasBaseFormSuffix(std::string_view word);

}  // namespace tabrel
