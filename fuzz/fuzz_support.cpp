/*
 * Shared checks for the fuzzers. `fail` prints the broken rule and aborts, so the fuzzer keeps the
 * input as a crash. `load_entry` wraps one header entry in a built package and loads it through a
 * manager with the record objects attached. `run_package_file` inspects a whole file, runs it into
 * a fresh world, then inspects and runs the uninstaller that run wrote. `installed_uninstaller`
 * gives that uninstaller's bytes, or nothing when the run did not complete.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "actions/install_actions.h"
#include "brindle-fixture/game_fixture.h"
#include "common/known_layouts.h"
#include "common/package_check.h"
#include "engine/byte_source.h"
#include "engine/engine_test_support.h"
#include "engine/package_inspector.h"
#include "platform/fake/fake_registry.h"
#include "platform/file_util.h"
#include "presentation/model_choice_data.h"
#include "presentation/screenshot_reader.h"
#include "presentation/xtag_data.h"

namespace brindle::fuzz {

// Aborting, rather than returning, is what makes the fuzzer stop and save the input that broke the
// rule.
void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void load_entry(uint32_t number, std::span<const uint8_t> body) {
    using namespace engine_test;
    TestServices env;
    PackagePlan plan;
    // For entry 1 the plan's own V1 is left out, so the fuzzed body is the only V1 in the package.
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
    // Only these four take the manager; the header and uploader records read their fields through
    // the XTAG record instead.
    for (TQXAction* record : std::initializer_list<TQXAction*>{&v1, &v2, &v3, &v6}) record->SetActionManager(&manager);
    autor.SetXTAGData(&v3);
    uploader.SetXTAGData(&v3);
    manager.SetFileName(std::u16string(kPackagePath));
    manager.wCurrentLanguage(u"EN");
    manager.wGamePath(kGame);

    // A load that fails must not leave an RPM section in PackageIni.
    if (!manager.LoadData()) {
        // A refused entry publishes nothing of its own.
        if (manager.PackageIni().SectionExists(u"RPM")) fail("a refused entry left its model choice");
        return;
    }
    (void)v6.ApplyDefaultChoice();
    for (TQXAction* record : manager.DataActions()) {
        std::vector<uint8_t> entry;
        // Records with no data, or whose data cannot be produced, write no entry and are not
        // checked.
        if (record->GetDataSize() == 0) continue;
        if (!record->GetData(entry)) continue;
        if (record == &v6) {
            // The uninstaller's "V6" reads back as the choice it records.
            ByteReader reader(entry);
            auto decoded = ModelChoiceRecord::decode(reader);
            if (!decoded || !reader.at_end()) fail("the uninstaller's V6 does not read back");
            // The uninstaller's copy must carry the uninstaller marker and end exactly where the
            // entry ends.
            if (decoded->marker != model_choice::kUninstallerMarker) fail("the uninstaller's V6 marker is not 0");
            const bool chosen = v6.ChosenModel().has_value();
            // The pages are non-empty exactly when a model was chosen; for example, no default
            // choice means an entry with no pages.
            if (chosen != !decoded->pages.empty()) fail("the uninstaller's V6 does not match the choice");
        }
    }
}

namespace {

using namespace engine_test;

// The walk the command line's inspection and the check before a run make.
void inspect(std::span<const uint8_t> file) {
    // The same checks apply to any file handed in, including the uninstaller a run wrote.
    MemoryByteSource source(file);
    auto inspection = inspect_package(source, known_body_scanners());
    if (!inspection) fail("a file held in memory could not be read");
    // A walk reported complete must have found the payload's end.
    if (inspection->walk == WalkResult::Complete && !inspection->end) fail("a complete walk without a payload end");
    for (const InspectedEntry& entry : inspection->header) {
        // Each entry that knows its size must end at or before the payload end; entries without a
        // size are not checked.
        if (entry.body_size && entry.body_offset + *entry.body_size > inspection->payload_end) {
            fail("a header entry reaches past the payload");
        }
    }
    for (const InspectedEntry& entry : inspection->records) {
        if (entry.body_size && entry.body_offset + *entry.body_size > inspection->payload_end) {
            fail("an install record reaches past the payload");
        }
    }
    (void)description_mode(source, *inspection);
    (void)description_uninstall_path(source, *inspection);
}

// A small game folder with an archive, the settings in the documents
// folder and a Source game's gameinfo.txt, for the actions to work on.
void make_world(FileSystem& files) {
    fixture::GameFolderOptions options;
    options.entries = 6;
    // Six entries give the archive enough to replace and remove from.
    if (!fixture::make_game_folder(files, kGame, options)) fail("the game folder could not be made");
    if (!create_folders(files, u"\\users\\player\\Documents\\GTA San Andreas User Files")) fail("documents");
    put_file(files, u"\\users\\player\\Documents\\GTA San Andreas User Files\\gta_sa.set", "settings");
    if (!create_folders(files, u"\\game\\Tessaly")) fail("the uninstaller's folder");
}

// Loads and runs the file at `path`; true when it ran to its end.
bool run(EngineServices services, std::u16string_view path) {
    TQXActionManager manager(services);
    TQXModDescriptionData v1(services.files);
    TQXScrinsReader v2(services.files);
    TQXXTEGData v3(services.files);
    TQXCustomHeaderData autor(services.files);
    TQXUpploaderDescriptionData uploader(services.files);
    TQXReplaseModel v6(services.files);
    for (TQXAction* record : std::initializer_list<TQXAction*>{&v1, &v2, &v3, &v6}) record->SetActionManager(&manager);
    autor.SetXTAGData(&v3);
    uploader.SetXTAGData(&v3);
    InstallActionSet actions(manager);
    std::vector<std::u16string> lines;
    int finished = 0;
    // The install is prepared before the data loads; the lines and the finish count it fills are
    // not read here.
    prepare_install(manager, path, lines, finished);
    if (!manager.LoadData()) return false;
    (void)v6.ApplyDefaultChoice();
    // Only a run that completes counts; a refused load or a rolled-back run gives false.
    return manager.Start() == RunOutcome::Completed;
}

}  // namespace

std::vector<uint8_t> file_with_payload(std::span<const uint8_t> payload) {
    // The payload goes after the stub program image, as in a real package file.
    std::vector<uint8_t> file = stub_image();
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

namespace {

struct World {
    TestServices env;
    FakeRegistry registry;

    // `services()` points the registry at this World's own, so a World must outlive any services
    // taken from it.
    World() { make_world(env.files); }
    EngineServices services() {
        EngineServices services = env.services();
        services.registry = &registry;
        return services;
    }
};

}  // namespace

std::vector<uint8_t> installed_uninstaller(std::span<const uint8_t> file) {
    World world;
    put_file(world.env.files, kPackagePath, std::vector<uint8_t>(file.begin(), file.end()));
    // An empty result stands for a run that did not complete.
    if (!run(world.services(), kPackagePath)) return {};
    return file_bytes(world.env.files, kUninstaller);
}

void run_package_file(std::span<const uint8_t> file) {
    inspect(file);

    World world;
    const EngineServices services = world.services();
    put_file(world.env.files, kPackagePath, std::vector<uint8_t>(file.begin(), file.end()));
    const bool completed = run(services, kPackagePath);

    const std::vector<uint8_t> uninstaller = file_bytes(world.env.files, kUninstaller);
    // A run that wrote no uninstaller leaves nothing more to check.
    if (uninstaller.empty()) return;
    // Only a completed run's uninstaller must walk whole; a partial one is still inspected and run
    // below.
    if (completed) {
        // What the run wrote reads back whole.
        MemoryByteSource source(uninstaller);
        auto inspection = inspect_package(source, known_body_scanners());
        if (!inspection || inspection->walk != WalkResult::Complete) fail("the uninstaller written does not walk");
    }
    // The uninstaller then runs in the same world the install changed.
    inspect(uninstaller);
    (void)run(services, kUninstaller);
}

}  // namespace brindle::fuzz
