#pragma once
// Shared by the action tests: copy and delete records built in code, and a
// manager with the real install actions, set up as the window does.

#include <string>
#include <vector>

#include "actions/delete_record.h"
#include "actions/install_actions.h"
#include "engine/engine_test_support.h"

namespace brindle::actions_test {

using engine_test::kDocuments;
using engine_test::kGame;
using engine_test::kPackagePath;
using engine_test::kUninstaller;
using engine_test::PackagePlan;
using engine_test::PackageRecord;
using engine_test::Snapshot;
using engine_test::TestServices;

// One file of a copy record. Texts are UTF-8.
struct CopyFile {
    std::string path;
    std::string data;
    std::string envVar;
};

PackageRecord copy_record(const std::vector<CopyFile>& files);
PackageRecord delete_record(const std::vector<DeleteEntry>& entries);
// A copy record of one entry whose path field is given raw (1024 bytes).
PackageRecord copy_record_with_raw_path(const std::vector<uint8_t>& pathField, std::string data);

// Bytes of a given size, not all alike.
std::string pattern_text(size_t size, uint32_t seed);

struct Installer {
    TQXActionManager manager;
    TQXModDescriptionData v1;
    InstallActionSet actions;
    std::vector<std::u16string> lines;  // OnAction: data followed by path
    int progressEvents = 0;
    int finished = 0;

    explicit Installer(TestServices& services, std::u16string_view package = kPackagePath);
    Installer(EngineServices services, std::u16string_view package);
    // LoadData and Start.
    RunOutcome Run();
};

// The game folder and the documents folder, as one map (documents entries
// prefixed with "DOCUMENTS:"), without the uninstaller.
Snapshot world(FileSystem& files);

}  // namespace brindle::actions_test
