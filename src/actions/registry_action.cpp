#include "actions/registry_action.h"

#include "actions/registry_action_accounts.h"
#include "actions/step_error_text.h"
#include "base/md5.h"
#include "base/text.h"
#include "engine/action_manager.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

constexpr int kErrorCaption = 1;
constexpr int kErrorCode = 2;
constexpr int kRecording = 3;
constexpr int kRemoving = 4;

// The error box: its caption and code in the words of the other actions'
// boxes, then what was being done with which model. Trailing blanks are
// part of the phrases.
std::vector<std::u16string> phrase_table() {
    return {
        u"[en]",
        u"1=Error!",
        u"2=Error code -",
        u"3=Recording the replaced model in the registry:  ",
        u"4=Removing the replaced model from the registry:  ",
        u"[ru]",
        u"1=Ошибка!",
        u"2=Код ошибки -",
        u"3=Запись заменённой модели в реестр:  ",
        u"4=Удаление заменённой модели из реестра:  ",
        u"[de]",
        u"1=Error!",
        u"2=Fehlercode -",
        u"3=Eintragen des ersetzten Modells in die Registry:  ",
        u"4=Entfernen des ersetzten Modells aus der Registry:  ",
    };
}

}  // namespace

TQXRegistry::TQXRegistry(FileSystem& files) : TQXAction(files, std::u16string(kComponentId)) {
    SetLangList(phrase_table());
    GetLinks();
}

void TQXRegistry::GetLinks() { SetLinks({kRemoveLink}); }

std::u16string TQXRegistry::MD5(std::u16string_view text) { return utf8_to_utf16(PathHash(text)); }

Status TQXRegistry::InstallMod() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("N7 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();
    BRINDLE_TRY(const uint32_t count, package.ReadU32("N7 entry count"));
    BRINDLE_CHECK(package.CheckCount(count, registry_entry::kSize, "N7 entries:"));

    Registry* registry = manager->Services().registry;
    // The account is looked up once per record, at the first entry that
    // needs it.
    std::u16string account;
    bool looked = false;
    Status result;
    for (uint32_t i = 0; i < count; ++i) {
        auto entry = read_registry_entry(package);
        if (!entry) {
            if (package.Failed()) return std::move(entry).error();
            Error failed = Fail(entry.error());
            if (manager->Installator()) return failed;
            if (result) result = std::move(failed);
            continue;
        }
        data_ = std::move(*entry);
        if (!manager->AutoInstall()) continue;
        Status done;
        if (registry == nullptr) {
            done = make_error("this program has no registry to record the replaced models in",
                              win_error::kNotSupported);
        } else {
            done = registry->exclusive(kAccountsLock, [&]() -> Status {
                if (!looked) {
                    BRINDLE_TRY(account, GetAccountName(*registry, manager->RegisteredGamePath()));
                    looked = true;
                }
                return Apply(*registry, account);
            });
        }
        if (done) continue;
        // A failed transaction may have undone an account made inside it.
        looked = false;
        Error failed = Fail(done.error());
        if (manager->Installator()) return failed;
        if (result) result = std::move(failed);
    }
    return result;
}

Status TQXRegistry::Apply(Registry& registry, std::u16string& account) {
    TQXActionManager& manager = *ActionManager();
    if (!manager.Installator()) return RemoveRegInfo(registry, account, data_);
    if (account.empty()) {
        BRINDLE_TRY(account, CreateAccount(registry, manager.GameTitle(), manager.RegisteredGamePath()));
    }
    // The undo record goes first: removing an entry that was never written
    // is harmless, an entry written without its undo record would stay.
    if (UndoWanted()) {
        const RegistryModelEntry entries[] = {data_};
        BRINDLE_TRY(const auto body, encode_registry_record(entries));
        BRINDLE_CHECK(manager.AppendUndoRecord('N', Links()[0], body));
    }
    return AddRegInfo(registry, account, data_);
}

Error TQXRegistry::Fail(const Error& cause) {
    const bool removing = ActionManager() != nullptr && !ActionManager()->Installator();
    const std::u16string text = Phrase(removing ? kRemoving : kRecording) +
                                utf8_to_utf16(std::to_string(data_.Model)) + u"\n" +
                                step_error_reason(cause, Phrase(kErrorCode));
    return FailStep(text, Phrase(kErrorCaption), cause);
}

}  // namespace brindle
