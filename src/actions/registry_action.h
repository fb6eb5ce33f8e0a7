#pragma once
// TQXRegistry ("N7"): records in the registry which game models a mod has
// replaced in a game folder (registry_action_accounts.h), so that later
// installers grey those models out and the mod manager can list them.
//
// Installing writes each entry below the folder's account, creating the
// account at the first entry that needs one; before each write an undo
// record of this same action goes to the uninstaller, which removes the
// entry again. In an uninstaller the records remove their entries. Manual
// mode reads the records and changes nothing.
//
// Finding or creating the account and writing the entry run inside the
// registry's machine-wide lock, as one transaction where the backend has
// them. A registry that fails (a damaged database, a denied key) fails the
// step: an installation is rolled back, an uninstall reports the entry and
// goes on with the next.

#include <cstdint>
#include <string>

#include "actions/registry_action_record.h"
#include "engine/action.h"
#include "platform/registry.h"

namespace brindle {

class TQXRegistry final : public TQXAction {
public:
    static constexpr std::u16string_view kComponentId = u"N7";
    static constexpr uint32_t kRemoveLink = 7;

    explicit TQXRegistry(FileSystem& files);

    Status InstallMod() override;
    void GetLinks() override;

    // PathHash of `text`: 32 upper-case hexadecimal digits.
    static std::u16string MD5(std::u16string_view text);

    const RegistryModelEntry& Data() const { return data_; }

private:
    Status Apply(Registry& registry, std::u16string& account);
    Error Fail(const Error& cause);

    RegistryModelEntry data_;
};

}  // namespace brindle
