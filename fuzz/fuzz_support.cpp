#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/engine_test_support.h"
#include "presentation/model_choice_data.h"
#include "presentation/screenshot_reader.h"
#include "presentation/xtag_data.h"

namespace brindle::fuzz {

void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void load_entry(uint32_t number, std::span<const uint8_t> body) {
    using namespace engine_test;
    TestServices env;
    PackagePlan plan;
    if (number == 1) {
        plan.include_v1 = false;
    }
    plan.header.push_back(PackageRecord{'V', number, std::vector<uint8_t>(body.begin(), body.end())});
    put_file(env.files, kPackagePath, build_package(plan).bytes);

    TQXActionManager manager(env.services());
    TQXModDescriptionData v1(env.files);
    TQXScrinsReader v2(env.files);
    TQXXTEGData v3(env.files);
    TQXCustomHeaderData autor(env.files);
    TQXUpploaderDescriptionData uploader(env.files);
    TQXReplaseModel v6(env.files);
    for (TQXAction* record : std::initializer_list<TQXAction*>{&v1, &v2, &v3, &v6}) record->SetActionManager(&manager);
    autor.SetXTAGData(&v3);
    uploader.SetXTAGData(&v3);
    manager.SetFileName(std::u16string(kPackagePath));
    manager.wCurrentLanguage(u"EN");
    manager.wGamePath(kGame);

    if (!manager.LoadData()) {
        // A refused entry publishes nothing of its own.
        if (manager.PackageIni().SectionExists(u"RPM")) fail("a refused entry left its model choice");
        return;
    }
    (void)v6.ApplyDefaultChoice();
    for (TQXAction* record : manager.DataActions()) {
        std::vector<uint8_t> entry;
        if (record->GetDataSize() == 0) continue;
        if (!record->GetData(entry)) continue;
        if (record == &v6) {
            // The uninstaller's "V6" reads back as the choice it records.
            ByteReader reader(entry);
            auto decoded = ModelChoiceRecord::decode(reader);
            if (!decoded || !reader.at_end()) fail("the uninstaller's V6 does not read back");
            if (decoded->marker != model_choice::kUninstallerMarker) fail("the uninstaller's V6 marker is not 0");
            const bool chosen = v6.ChosenModel().has_value();
            if (chosen != !decoded->pages.empty()) fail("the uninstaller's V6 does not match the choice");
        }
    }
}

}  // namespace brindle::fuzz
