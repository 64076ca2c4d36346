#pragma once
// Generated dictionaries for the benchmarks: English-like headwords with
// skewed initials, glosses of Japanese bytes and English words, and three
// words to look up whose cost differs.

#include <cstdint>
#include <string>

namespace tabrel::bench {

/// The words a benchmark looks up in a generated dictionary.
struct GeneratedWords {
    static constexpr const char* kAbsent = "sqzabsent";     ///< in no line; its letter file is the largest
    static constexpr const char* kLate = "szzzz";           ///< the last headword of that file in stored order
    static constexpr const char* kThousand = "szthousand";  ///< the headword of 1,000 lines spread over the text
};

/// Writes a dictionary text of about `bytes` bytes to `path`; the same
/// size gives the same bytes.
void WriteGeneratedText(const std::string& path, std::uint64_t bytes);

/// Writes a dictionary text of about `bytes` bytes to `path` whose words are
/// mostly distinct: lines of about 60 bytes, a random headword of 3-9
/// letters, then random gloss words of 2-8 letters; the same size gives the
/// same bytes. The vocabulary grows with the text, as the postings' memory.
void WriteDistinctText(const std::string& path, std::uint64_t bytes);

/// An index directory (ending in '/') of a generated dictionary of about
/// `megabytes` MB, made with `mkindex` under the temporary folder on first
/// use and kept there for later runs.
std::string GeneratedIndexDir(int megabytes, const std::string& mkindex);

}  // namespace tabrel::bench
