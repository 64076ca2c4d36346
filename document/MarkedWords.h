#pragma once
// Which words of a text line the notebook holds, for underlining them: a
// word counts when its lower-cased form, or with base forms on one of its
// base forms (suffix rules, irregular forms, the lemma table's rules by part
// of speech), is a word of the notebook not yet known.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tabrel {

class CMarkedWords {
public:
    /// The byte spans [first, second) of the words of `line` to mark.
    /// `marks` holds the notebook's lower-cased words; `generation` changes
    /// whenever they do, which drops what was remembered about each word.
    /// After the first paint each word costs one hash look-up.
    std::vector<std::pair<std::size_t, std::size_t>> Find(std::string_view line,
                                                          const std::unordered_set<std::string>& marks,
                                                          std::uint64_t generation, bool baseForms);

private:
    bool IsMarked(const std::string& lower, const std::unordered_set<std::string>& marks, bool baseForms);

    std::unordered_map<std::string, bool> m_known;  // word -> marked, for this generation
    std::uint64_t m_generation = ~std::uint64_t{0};
    bool m_baseForms = true;
};

}  // namespace tabrel
