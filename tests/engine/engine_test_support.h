#pragma once
// Shared pieces of the engine tests: the fake services, packages built in
// memory (a minimal PE stub with its "FILE" resource, a payload of "V1" and
// test records), a test-only install action "N9", and folder snapshots.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/expected.h"
#include "engine/action.h"
#include "engine/action_manager.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_self_delete.h"
#include "platform/fake/fake_shell.h"
#include "presentation/mod_description_data.h"
#include "presentation/mod_description_record.h"

namespace brindle::engine_test {

inline constexpr std::u16string_view kGame = u"\\game";
inline constexpr std::u16string_view kPackagePath = u"\\downloads\\mod.exe";
inline constexpr std::u16string_view kUninstaller = u"\\game\\Tessaly\\uninstall.exe";
inline constexpr std::u16string_view kDocuments = u"\\users\\player\\Documents";

struct TestServices {
    FakeFileSystem files;
    FakeDialogs dialogs;
    FakeShell shell{std::u16string(kDocuments), &files};
    FakeSelfDelete selfDelete;

    EngineServices services() { return EngineServices{files, dialogs, shell, selfDelete}; }
};

// ---- Records of the test action "N9" --------------------------------------
//
//   count  uint32
//   then per entry: op (1 byte), path length (uint32), path (UTF-8),
//                   data length (uint32), data
//
// op 1 writes the file (its folder must exist), 2 deletes it, 3 fails the
// step, 4 throws. Its undo records are "N9" records too: write the original
// back, or delete a file the step created.
enum class N9Op : uint8_t { Write = 1, Delete = 2, Fail = 3, Throw = 4 };

struct N9Entry {
    N9Op op = N9Op::Write;
    std::string path;  // UTF-8, relative to the game folder
    std::string data;
};

std::vector<uint8_t> n9_body(const std::vector<N9Entry>& entries);

class N9Action final : public TQXAction {
public:
    explicit N9Action(FileSystem& files);

    Status InstallMod() override;
    void GetLinks() override;

    // Called around every change of a file, after its undo record.
    std::function<void()> beforeChange;
    std::function<void()> afterChange;
    int changes = 0;
    int undoRecords = 0;

private:
    Status Apply(const N9Entry& entry);
};

// A data record "V7" whose GetDataSize announces more than GetData gives.
class ShortDataRecord final : public TQXAction {
public:
    explicit ShortDataRecord(FileSystem& files) : TQXAction(files, u"V7") { GetLinks(); }
    Status ReadData() override;
    uint64_t GetDataSize() override { return 100; }
    Status GetData(std::vector<uint8_t>& buffer) override;
    std::vector<uint8_t> read;
};

// ---- Packages -------------------------------------------------------------

struct PackageRecord {
    char letter = 'N';
    uint32_t number = 9;
    std::vector<uint8_t> body;
};

struct PackagePlan {
    ModDescriptionRecord description = default_description();
    // Extra header entries after "V1" (letter, number, body).
    std::vector<PackageRecord> header;
    bool include_v1 = true;
    std::vector<PackageRecord> records;
    bool pe32_plus = false;
    std::vector<uint8_t> certificate;

    static ModDescriptionRecord default_description();
};

struct BuiltPackage {
    std::vector<uint8_t> bytes;
    uint32_t data_offset = 0;
};

// The stub program image alone, with "FILE" holding its own length.
std::vector<uint8_t> stub_image(bool pe32_plus = false);
BuiltPackage build_package(const PackagePlan& plan);
std::vector<uint8_t> payload_of(const PackagePlan& plan, uint32_t data_offset);

// ---- Files ----------------------------------------------------------------

void put_file(FileSystem& files, std::u16string_view path, std::string_view bytes);
void put_file(FileSystem& files, std::u16string_view path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> file_bytes(FileSystem& files, std::u16string_view path);
std::string file_text(FileSystem& files, std::u16string_view path);

// Every file and folder below `folder`: relative path -> content ("<dir>"
// for folders).
using Snapshot = std::map<std::u16string, std::string>;
Snapshot snapshot(FileSystem& files, std::u16string_view folder);
// Recreates a snapshot below `folder` of another file system.
void restore_snapshot(FileSystem& files, std::u16string_view folder, const Snapshot& snap);

// ---- A manager with V1 and N9, set up as the window does --------------------

// Sets a manager up as the window does for an automatic install of
// `package` into kGame with its uninstaller at kUninstaller, in English;
// status lines (data followed by path) go to `lines`, finish events count
// in `finished`.
void prepare_install(TQXActionManager& manager, std::u16string_view package, std::vector<std::u16string>& lines,
                     int& finished);

struct Installer {
    TQXActionManager manager;
    TQXModDescriptionData v1;
    N9Action n9;
    std::vector<std::u16string> actions;  // OnAction lines: data + path
    int finished = 0;

    explicit Installer(TestServices& services, std::u16string_view package = kPackagePath);
};

}  // namespace brindle::engine_test
