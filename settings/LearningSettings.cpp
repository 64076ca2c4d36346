/*
 * Reads and writes the learning options as integers and one string under the profile's option
 * section, each read falling back to its profile default when the key is unset.
 */
#include "settings/LearningSettings.h"

#include "platform/Profile.h"
#include "settings/ProfileKeys.h"

namespace tabrel {

LearningSettings LearningSettings::Load()
{
    LearningSettings s;
    s.notebook = GetProfileInt(profile::kOption, profile::kNotebook, profile::kDefaultNotebook) != 0;
    s.dicPaneLookUp = GetProfileInt(profile::kOption, profile::kDicPaneLookUp, profile::kDefaultDicPaneLookUp) != 0;
    s.markWords = GetProfileInt(profile::kOption, profile::kMarkWords, profile::kDefaultMarkWords) != 0;
    s.baseForms = GetProfileInt(profile::kOption, profile::kBaseForms, profile::kDefaultBaseForms) != 0;
    // Speak counts as on only for exactly 1, while the other flags take any nonzero value as on; a
    // stored 2 thus turns notebook on but speak off.
    s.speak = GetProfileInt(profile::kOption, profile::kSpeak, profile::kDefaultSpeak) == 1;
    // Any stored voice other than "en-gb", an empty one included, is read as "en-us".
    s.voice = GetProfileString(profile::kOption, profile::kVoice, profile::kDefaultVoice) == "en-gb" ? "en-gb" : "en-us";
    return s;
}

bool LearningSettings::Save() const
{
    // Each later write comes before "&& ok", so every key is still written after a failure; the
    // result is false if any single write failed.
    bool ok = WriteProfileInt(profile::kOption, profile::kNotebook, notebook ? 1 : 0);
    ok = WriteProfileInt(profile::kOption, profile::kDicPaneLookUp, dicPaneLookUp ? 1 : 0) && ok;
    ok = WriteProfileInt(profile::kOption, profile::kMarkWords, markWords ? 1 : 0) && ok;
    ok = WriteProfileInt(profile::kOption, profile::kBaseForms, baseForms ? 1 : 0) && ok;
    ok = WriteProfileInt(profile::kOption, profile::kSpeak, speak ? 1 : 0) && ok;
    ok = WriteProfileString(profile::kOption, profile::kVoice, voice) && ok;
    return ok;
}

}  // namespace tabrel
