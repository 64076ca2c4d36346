#include "document/LookUpTrigger.h"

#include <cstring>
#include <optional>

#include "document/PickLogic.h"
#include "index/IndexFiles.h"
#include "platform/Profile.h"
#include "settings/ProfileKeys.h"
#include "text/BaseForms.h"

namespace tabrel {
namespace {
// Refreshes the index description, then names the index file; nothing when
// the text is not to be looked up. The description file is read once, so the
// index file and the FileID table belong to the same build.
std::optional<std::string> PrepareIndex(CTabrelDoc& doc, std::string_view text, std::string_view dir,
                                        std::string* generation = nullptr)
{
    std::string ini = GetIndexIniPath(dir);
    if (ini.empty()) {
        doc.SetIndexIni({});
        return GetIndexFilePath(dir, text);
    }
    IndexDescription description = IndexDescription::Read(dir, ini);
    doc.SetIndexIni(std::move(ini), std::move(description.fileIds));
    if (generation)
        *generation = description.generation;
    return GetIndexFilePath(dir, text, description.generation);
}

bool BaseFormsOn(BaseForms baseForms)
{
    if (baseForms == BaseForms::FromProfile)
        return GetProfileInt(profile::kOption, profile::kBaseForms, profile::kDefaultBaseForms) != 0;
    return baseForms == BaseForms::On;
}

// Base-form candidates of the lower-cased `word`, each with its index file.
std::vector<CTabrelDoc::BaseForm> BaseFormsOf(std::string_view word, std::string_view dir,
                                              std::string_view generation)
{
    std::vector<CTabrelDoc::BaseForm> forms;
    const CIrregularForms& irregular = CIrregularForms::Cached(GetApplicationDataPath() + kIrregularFormsName);
    for (std::string& base : BaseFormCandidates(word, irregular)) {
        if (auto path = GetIndexFilePath(dir, base, generation))
            forms.push_back({std::move(base), std::move(*path)});
    }
    return forms;
}

// What a pick gets while the document is busy: as LookUpWord answers then.
PickOutcome Refused()
{
    PickOutcome outcome;
    outcome.lookedUp = true;
    outcome.status.outcome = LookUpOutcome::Busy;
    return outcome;
}

// A single word: its own results, after its base forms' entries when on.
LookUpStatus LookUpSingleWord(CTabrelDoc& doc, const std::string& lower, const std::string& indexPath,
                              std::string_view dir, std::string_view generation, BaseForms baseForms)
{
    if (!BaseFormsOn(baseForms))
        return doc.LookUpWord(lower, indexPath);
    return doc.LookUpWord(lower, indexPath, BaseFormsOf(lower, dir, generation));
}
}  // namespace

PickOutcome AutoLookUp(CTabrelDoc& doc, std::string_view word, std::string_view dir, BaseForms baseForms)
{
    PickOutcome outcome;
    if (word.empty())
        return outcome;
    if (doc.IsBusy())
        return Refused();
    std::string generation;
    const auto indexPath = PrepareIndex(doc, word, dir, &generation);
    if (!indexPath)
        return outcome;
    outcome.indexPath = *indexPath;
    outcome.status = LookUpSingleWord(doc, LowerCp932(word), *indexPath, dir, generation, baseForms);
    outcome.lookedUp = true;
    return outcome;
}

PickOutcome ManualLookUp(CTabrelDoc& doc, std::string_view text, std::string_view dir, BaseForms baseForms)
{
    PickOutcome outcome;
    text = text.substr(0, text.find('\0'));  // a pasted zero byte ends the text
    if (text.empty() || text.size() > kMaxPickBytes)
        return outcome;
    // A look-up from another window on this document is running: refused
    // before its index path, key or phrase can be touched.
    if (doc.IsBusy())
        return Refused();
    std::string generation;
    const auto indexPath = PrepareIndex(doc, text, dir, &generation);
    if (!indexPath)
        return outcome;
    outcome.indexPath = *indexPath;
    const std::string lower = LowerCp932(text);

    char buffer[256] = {};
    std::memcpy(buffer, lower.data(), lower.size());
    CTokenizer tokenizer(buffer);
    const char* first = tokenizer.Next();
    const std::string word = first ? first : "";
    if (!tokenizer.Next()) {
        doc.SetWordAndPhrase(word, doc.GetPhrase());  // the phrase of an earlier pick stays
        outcome.status = LookUpSingleWord(doc, lower, *indexPath, dir, generation, baseForms);
    } else {
        doc.SetWordAndPhrase(word, lower);
        const std::size_t before = doc.GetResultList().GetCount();
        outcome.status = doc.LookUpPhrase(word, lower, *indexPath);
        if (outcome.status.outcome == LookUpOutcome::Done && doc.GetResultList().GetCount() == before &&
            BaseFormsOn(baseForms)) {
            // Nothing for "took off": try "take off". The rest of the text
            // stays as typed after the first word.
            const std::string rest = lower.substr(lower.find(word) + word.size());
            for (const CTabrelDoc::BaseForm& base : BaseFormsOf(word, dir, generation)) {
                const LookUpStatus retry = doc.LookUpPhrase(base.base, base.base + rest, base.indexPath);
                if (retry.outcome != LookUpOutcome::Done || doc.GetResultList().GetCount() != before) {
                    outcome.status = retry;
                    break;
                }
            }
        }
    }
    outcome.lookedUp = true;
    return outcome;
}

}  // namespace tabrel
