#include "document/LookUpTrigger.h"

#include <cstring>
#include <optional>

#include "document/PickLogic.h"
#include "document/PickPlanner.h"
#include "index/IndexFiles.h"
#include "platform/Profile.h"
#include "platform/UiServices.h"
#include "res/ErrorText.h"
#include "res/Resources.h"
#include "settings/ProfileKeys.h"
#include "text/BaseForms.h"

namespace tabrel {
namespace {
// Reads the index description once, so the index file and the FileID table
// belong to the same build, and names the index file of `text`; the request
// is left empty when the text is not to be looked up.
LookUpPlan PrepareIndex(std::string_view text, std::string_view dir, std::string* generation)
{
    LookUpPlan plan;
    std::optional<IndexDescription> read = IndexDescription::ReadIn(dir, plan.indexIni);
    std::optional<std::string> indexPath;
    CFileIdTable fileIds;
    if (!read) {
        indexPath = GetIndexFilePath(dir, text);
        if (indexPath)  // without a description the application profile names the files
            fileIds = CFileIdTable::Read(GetApplicationProfilePath());
    } else {
        IndexDescription& description = *read;
        *generation = description.generation;
        indexPath = GetIndexFilePath(dir, text, description.generation);
        fileIds = std::move(description.fileIds);
    }
    if (indexPath) {
        plan.request.emplace();
        plan.request->indexDir = std::string(dir);
        plan.request->generation = *generation;
        plan.request->indexPath = std::move(*indexPath);
        plan.request->fileIds = std::move(fileIds);
    }
    return plan;
}

bool BaseFormsOn(BaseForms baseForms)
{
    if (baseForms == BaseForms::FromProfile)
        return GetProfileInt(profile::kOption, profile::kBaseForms, profile::kDefaultBaseForms) != 0;
    return baseForms == BaseForms::On;
}

// Base-form candidates of the lower-cased `word`, each with its index file.
// A table too large to read names itself in `plan.refusedTable`, once per
// change of the file.
std::vector<LookUpBaseForm> BaseFormsOf(std::string_view word, std::string_view dir, std::string_view generation,
                                        LookUpPlan& plan)
{
    std::vector<LookUpBaseForm> forms;
    const std::string tablePath = GetApplicationDataPath() + kIrregularFormsName;
    bool refused = false;
    const CIrregularForms& irregular = CIrregularForms::Cached(tablePath, &refused);
    if (refused)
        plan.refusedTable = tablePath;
    for (std::string& base : BaseFormCandidates(word, irregular)) {
        if (auto path = GetIndexFilePath(dir, base, generation))
            forms.push_back({std::move(base), std::move(*path)});
    }
    return forms;
}

// What a pick gets while the document is busy: as a look-up answers then.
PickOutcome Refused()
{
    PickOutcome outcome;
    outcome.lookedUp = true;
    outcome.status.outcome = LookUpOutcome::Busy;
    return outcome;
}

// Runs the plan's look-up on `doc`, after telling it the description file
// and, for a manual text, the key and phrase.
PickOutcome Run(CTabrelDoc& doc, const LookUpPlan& plan, bool manual)
{
    PickOutcome outcome;
    ReportRefusedTable(doc.GetUi(), plan);
    doc.SetIndexIni(plan.indexIni);
    if (!plan.request)
        return outcome;
    if (manual)  // a single word keeps the phrase of an earlier pick
        doc.SetWordAndPhrase(plan.word, plan.request->phrase ? plan.phrase : std::string(doc.GetPhrase()));
    outcome.indexPath = plan.request->indexPath;
    outcome.status = doc.RunLookUp(*plan.request);
    outcome.lookedUp = true;
    return outcome;
}
}  // namespace

void ReportRefusedTable(IUiServices& ui, const LookUpPlan& plan)
{
    if (!plan.refusedTable.empty())
        ui.MessageBox(res::FormatString(res::IDS_IRREGULAR_TOO_LARGE, plan.refusedTable));
}

LookUpPlan PlanAutoLookUp(std::string_view word, std::string_view dir, BaseForms baseForms)
{
    if (word.empty())
        return {};
    std::string generation;
    LookUpPlan plan = PrepareIndex(word, dir, &generation);
    if (!plan.request)
        return plan;
    plan.request->key = LowerCp932(word);
    if (BaseFormsOn(baseForms))
        plan.request->bases = BaseFormsOf(plan.request->key, dir, generation, plan);
    return plan;
}

LookUpPlan PlanManualLookUp(std::string_view text, std::string_view dir, BaseForms baseForms)
{
    text = text.substr(0, text.find('\0'));  // a pasted zero byte ends the text
    if (text.empty() || text.size() > kMaxPickBytes)
        return {};
    std::string generation;
    LookUpPlan plan = PrepareIndex(text, dir, &generation);
    if (!plan.request)
        return plan;
    const std::string lower = LowerCp932(text);

    char buffer[256] = {};
    std::memcpy(buffer, lower.data(), lower.size());
    CTokenizer tokenizer(buffer);
    const char* first = tokenizer.Next();
    plan.word = first ? first : "";
    LookUpRequest& request = *plan.request;
    if (!tokenizer.Next()) {
        request.key = lower;
        if (BaseFormsOn(baseForms))
            request.bases = BaseFormsOf(lower, dir, generation, plan);
    } else {
        plan.phrase = lower;
        request.key = plan.word;
        request.phrase = lower;
        if (BaseFormsOn(baseForms)) {
            // Nothing for "took off": try "take off". The rest of the text
            // stays as typed after the first word.
            const std::string rest = lower.substr(lower.find(plan.word) + plan.word.size());
            for (LookUpBaseForm& base : BaseFormsOf(plan.word, dir, generation, plan))
                request.retries.push_back({base.base, base.base + rest, std::move(base.indexPath)});
            PlanManualPhraseSteps(request, dir);
        }
    }
    return plan;
}

PickOutcome RunAutoLookUp(CTabrelDoc& doc, std::string_view word, std::string_view dir, BaseForms baseForms)
{
    if (word.empty())
        return {};
    if (doc.IsBusy())
        return Refused();
    return Run(doc, PlanAutoLookUp(word, dir, baseForms), false);
}

PickOutcome RunManualLookUp(CTabrelDoc& doc, std::string_view text, std::string_view dir, BaseForms baseForms)
{
    const std::string_view cut = text.substr(0, text.find('\0'));
    if (cut.empty() || cut.size() > kMaxPickBytes)
        return {};
    // A look-up from another window on this document is running: refused
    // before its index path, key or phrase can be touched.
    if (doc.IsBusy())
        return Refused();
    return Run(doc, PlanManualLookUp(text, dir, baseForms), true);
}

}  // namespace tabrel
