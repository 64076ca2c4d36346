/*
 * Holds the settings dialog's four look-up mode check boxes, the text folder and the index folder.
 * Load reads them from the profile, OnModeClicked keeps each box's partner in the opposite state,
 * and OnOK writes them back.
 */
#include "settings/SettingModel.h"

#include "platform/Profile.h"
#include "res/Resources.h"
#include "settings/ProfileKeys.h"

namespace tabrel {

// Pairs each Auto box with the Manual box on the same side; RightManual leaves the switch and
// reaches the return of RightAuto.
ModeBox Partner(ModeBox box)
{
    switch (box) {
    case ModeBox::LeftAuto:
        return ModeBox::LeftManual;
    case ModeBox::LeftManual:
        return ModeBox::LeftAuto;
    case ModeBox::RightAuto:
        return ModeBox::RightManual;
    case ModeBox::RightManual:
        break;
    }
    return ModeBox::RightAuto;
}

CSettingModel CSettingModel::Load()
{
    using namespace profile;
    CSettingModel model;
    // A box is checked only when the stored value is exactly 1. The boxes are set one by one here,
    // so partners are not forced into opposite states.
    model.SetChecked(ModeBox::LeftAuto, GetProfileInt(kOption, kLeftAuto, kDefaultLeftAuto) == 1);
    model.SetChecked(ModeBox::RightAuto, GetProfileInt(kOption, kRightAuto, kDefaultRightAuto) == 1);
    model.SetChecked(ModeBox::LeftManual, GetProfileInt(kOption, kLeftManual, kDefaultLeftManual) == 1);
    model.SetChecked(ModeBox::RightManual, GetProfileInt(kOption, kRightManual, kDefaultRightManual) == 1);
    model.m_strTextDir = GetProfileString(kOption, kTextDir, "");
    model.m_strIndexDir = GetProfileWholeString(kIndex, kDir, "");  // a path: never cut
    return model;
}

void CSettingModel::OnModeClicked(ModeBox box, bool checked)
{
    SetChecked(box, checked);
    SetChecked(Partner(box), !checked);
}

std::optional<std::string> CSettingModel::OnOK() const
{
    using namespace profile;
    // An empty index folder stops the save: the message is returned and nothing is written.
    // nullopt means every value was written.
    if (m_strIndexDir.empty())
        return std::string(res::LoadString(res::IDS_SETTING_NO_INDEX_DIR));
    const auto flag = [this](ModeBox box) { return IsChecked(box) ? 1 : 0; };
    WriteProfileInt(kOption, kLeftAuto, flag(ModeBox::LeftAuto));
    WriteProfileInt(kOption, kRightAuto, flag(ModeBox::RightAuto));
    WriteProfileInt(kOption, kLeftManual, flag(ModeBox::LeftManual));
    WriteProfileInt(kOption, kRightManual, flag(ModeBox::RightManual));
    WriteProfileString(kOption, kTextDir, m_strTextDir);
    WriteProfileString(kIndex, kDir, m_strIndexDir);
    return std::nullopt;
}

}  // namespace tabrel
