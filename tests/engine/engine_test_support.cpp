/*
 * Builds the files and objects the engine tests run against, with no real disk involved. n9_body
 * encodes entries in the same layout that N9Action::InstallMod decodes. N9Action reads a whole
 * record first, then applies each entry. Before the first change to a path it stores an undo
 * record, which is itself an N9 body. build_package puts a stub program image in front of a
 * payload whose last u32 is the stub's length. The file helpers, snapshot and restore_snapshot let
 * tests compare and copy folder trees. Installer and prepare_install set a manager up with the V1
 * and N9 actions.
 */
#include "engine/engine_test_support.h"

#include <stdexcept>

#include "base/bytes.h"
#include "base/path.h"
#include "base/text.h"
#include "engine/data_offset_resource.h"
#include "engine/package_reader.h"
#include "engine/pe_test_image.h"
#include "platform/file_util.h"

namespace brindle::engine_test {

namespace {

// Upper bound of 2^30 bytes (1 GiB) passed to read_file when an original file is saved for undo.
constexpr uint64_t kMaxTestFile = uint64_t{1} << 30;

// Joins a folder and a relative name with path_join; walk and restore_snapshot build every full
// path through it.
std::u16string native(std::u16string_view folder, std::u16string_view name) { return path_join(folder, name); }

}  // namespace

// Layout: u32 entry count, then for each entry one op byte, a u32 path length with the path bytes,
// and a u32 data length with the data bytes. For example, one Write entry with path "a" and data
// "xy" takes 4 + 1 + (4 + 1) + (4 + 2) = 16 bytes. Lengths are byte counts of the UTF-8 strings.
std::vector<uint8_t> n9_body(const std::vector<N9Entry>& entries) {
    ByteWriter out;
    out.u32(static_cast<uint32_t>(entries.size()));
    for (const N9Entry& entry : entries) {
        out.u8(static_cast<uint8_t>(entry.op));
        out.u32(static_cast<uint32_t>(entry.path.size()));
        out.bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(entry.path.data()), entry.path.size()));
        out.u32(static_cast<uint32_t>(entry.data.size()));
        out.bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(entry.data.data()), entry.data.size()));
    }
    return out.take();
}

// Registers the action under the name "N9" and sets its links at once, so the action is ready as
// soon as it is built.
N9Action::N9Action(FileSystem& files) : TQXAction(files, u"N9") { GetLinks(); }

// Link number 9 is the number that the test helper n9() gives every record it builds, together
// with the letter 'N'.
void N9Action::GetLinks() { SetLinks({9}); }

Status N9Action::InstallMod() {
    PackageReader& package = ActionManager()->PackageHandle();
    // The whole record is read before any entry is carried out, so a
    // failing entry leaves the stream at the next record.
    BRINDLE_TRY(const uint32_t count, package.ReadU32("N9 entry count"));
    // The 9 is the size of the smallest encoded entry: one op byte plus two u32 lengths, with
    // empty texts.
    BRINDLE_CHECK(package.CheckCount(count, 9, "N9 entries:"));
    std::vector<N9Entry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        N9Entry entry;
        BRINDLE_TRY(const uint8_t op, package.ReadU8("N9 op"));
        entry.op = static_cast<N9Op>(op);
        // The path and then the data are read the same way: a u32 length checked against the
        // remaining stream, a resize, then exactly that many bytes.
        for (std::string* text : {&entry.path, &entry.data}) {
            BRINDLE_TRY(const uint32_t length, package.ReadU32("N9 length"));
            BRINDLE_CHECK(package.CheckCount(length, 1, "N9 text:"));
            text->resize(length);
            BRINDLE_CHECK(package.Read(
                std::span<uint8_t>(reinterpret_cast<uint8_t*>(text->data()), text->size()), "N9 text"));
        }
        entries.push_back(std::move(entry));
    }
    // Entries run in stream order, so when a Fail or Throw entry is reached, the earlier entries
    // of the same record have already changed files and saved their undo.
    for (const N9Entry& entry : entries) BRINDLE_CHECK(Apply(entry));
    return {};
}

Status N9Action::Apply(const N9Entry& entry) {
    // Fail and Throw return before the path is resolved, so their path text only serves as a
    // label. The Fail message the tests expect is "N9 step failed: " followed by that path.
    if (entry.op == N9Op::Fail) return FailStep(u"N9 step failed: " + utf8_to_utf16(entry.path), u"Test", Error{});
    if (entry.op == N9Op::Throw) throw std::runtime_error("N9 threw");
    TQXActionManager& manager = *ActionManager();
    auto target = manager.ResolvePackagePath(u"", utf8_to_utf16(entry.path));
    if (!target) return FailStep(utf8_to_utf16(target.error().message), u"Test", target.error());
    // Taken before any change. It picks the undo kind (write the original back, or delete a
    // created file) and whether Delete has anything to remove.
    const bool exists = file_exists(Files(), *target);

    // Only the first touch of a resolved target saves anything, so later entries that change the
    // same file leave the original from before the install as the one the uninstall restores.
    if (UndoWanted() && manager.ClaimFirstTouch(*target)) {
        N9Entry undo{N9Op::Delete, entry.path, {}};
        if (exists) {
            auto original = read_file(Files(), *target, kMaxTestFile);
            if (!original) return FailStep(u"cannot read the original", u"Test", original.error());
            undo = N9Entry{N9Op::Write, entry.path, std::string(original->begin(), original->end())};
        }
        // The lambda lets BRINDLE_TRY and BRINDLE_CHECK return from it instead of from Apply. Any
        // failure in beginning, writing or committing the undo record then ends up in `saved`,
        // which is reported as a single step failure.
        Status saved = [&]() -> Status {
            BRINDLE_TRY(UndoRecord record, BeginUndo(0));
            BRINDLE_CHECK(record.Write(n9_body({undo})));
            return record.Commit();
        }();
        // This return comes before the target is touched. The disk-full test relies on this,
        // expecting zero changes.
        if (!saved) return FailStep(u"cannot save the original", u"Test", saved.error());
        ++undoRecords;
    }

    // Called after the undo record is committed and before the file changes. The crash test takes
    // its snapshots here and after the change.
    if (beforeChange) beforeChange();
    // A default Status is success. A Delete of a file that does not exist therefore still counts
    // as a change and still fires both hooks.
    Status changed;
    if (entry.op == N9Op::Write) {
        changed = write_file_atomic(Files(), *target,
                                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(entry.data.data()),
                                                             entry.data.size()));
    } else if (exists) {
        changed = Files().remove_file(*target);
    }
    // Failures of both the atomic write and the removal land here.
    if (!changed) return FailStep(u"cannot change the file", u"Test", changed.error());
    // Counts each entry that got past this point, including no-op deletes. The crash test's count
    // of ten moments comes from five such changes.
    ++changes;
    if (afterChange) afterChange();
    return {};
}

// Consumes exactly three bytes of the V7 body from the package, which is the length of the body
// the tests put in the header.
Status ShortDataRecord::ReadData() {
    read.assign(3, 0);
    return ActionManager()->PackageHandle().Read(read, "V7 body");
}

// Gives three bytes even though GetDataSize announces 100. The uninstaller test checks that only
// these three are written.
Status ShortDataRecord::GetData(std::vector<uint8_t>& buffer) {
    buffer = {1, 2, 3};
    return {};
}

// Fixed description used by every PackagePlan unless a test overrides it. Tests change mode (to
// build an uninstaller) and game_id. The description holds two lines separated by CR LF.
ModDescriptionRecord PackagePlan::default_description() {
    ModDescriptionRecord record;
    record.mode = 1;
    record.type = 63;
    record.mod_id = 17752;
    record.game_id = 2;
    record.default_path = "\\Program Files\\Rockstar Games\\Grand Theft Auto San Andreas";
    record.publish = 1;
    record.mod_name = "Новый автомобиль";
    record.description = {'F', 'i', 'r', 's', 't', '\r', '\n', 'S', 'e', 'c', 'o', 'n', 'd'};
    return record;
}

// Builds the image with a data offset of 0 in its resources, then patches in the image's own
// length. The result is a stub whose payload would start right at its end. Returns an empty vector
// if the patch fails.
std::vector<uint8_t> stub_image(bool pe32_plus) {
    pe_test::PeTestOptions options;
    options.pe32_plus = pe32_plus;
    options.resources = pe_test::package_resources(0);
    std::vector<uint8_t> bytes = pe_test::build_pe_image(options).bytes;
    if (!patch_data_offset(bytes, static_cast<uint32_t>(bytes.size()))) return {};
    return bytes;
}

// Header count is plan.header.size() plus one when V1 is included, so one extra header entry gives
// 2. Header entries and records are each written as letter, u32 number and raw body, with no
// length field. Each record thus takes 5 + body.size() bytes. The payload ends with data_offset as
// a trailing u32.
std::vector<uint8_t> payload_of(const PackagePlan& plan, uint32_t data_offset) {
    ByteWriter out;
    out.u32(static_cast<uint32_t>(plan.header.size() + (plan.include_v1 ? 1 : 0)));
    if (plan.include_v1) {
        out.u8('V');
        out.u32(1);
        if (!plan.description.encode(out)) return {};
    }
    for (const PackageRecord& entry : plan.header) {
        out.u8(static_cast<uint8_t>(entry.letter));
        out.u32(entry.number);
        out.bytes(entry.body);
    }
    out.u32(static_cast<uint32_t>(plan.records.size()));
    for (const PackageRecord& record : plan.records) {
        out.u8(static_cast<uint8_t>(record.letter));
        out.u32(record.number);
        out.bytes(record.body);
    }
    out.u32(data_offset);
    return out.take();
}

// data_offset is the length of the unsigned stub. The signed branch passes this same value into
// its resources and keeps it as the recorded offset.
BuiltPackage build_package(const PackagePlan& plan) {
    BuiltPackage built;
    std::vector<uint8_t> stub = stub_image(plan.pe32_plus);
    built.data_offset = static_cast<uint32_t>(stub.size());
    const std::vector<uint8_t> payload = payload_of(plan, built.data_offset);
    // Unsigned: the stub bytes followed directly by the payload.
    if (plan.certificate.empty()) {
        built.bytes = std::move(stub);
        built.bytes.insert(built.bytes.end(), payload.begin(), payload.end());
        return built;
    }
    // Signing appends the certificate table after the payload.
    pe_test::PeTestOptions options;
    options.pe32_plus = plan.pe32_plus;
    options.resources = pe_test::package_resources(built.data_offset);
    options.payload = payload;
    options.certificate = plan.certificate;
    built.bytes = pe_test::build_pe_image(options).bytes;
    return built;
}

// Parent folders are created first and the file is truncated by CreateAlways. Errors are dropped,
// so a test only notices a failed write when it reads the file back.
void put_file(FileSystem& files, std::u16string_view path, const std::vector<uint8_t>& bytes) {
    (void)create_folders(files, path_parent(path));
    auto file = files.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways);
    if (file) (void)(*file)->write(bytes);
}

// Copies the text bytes unchanged into a vector and uses the vector overload.
void put_file(FileSystem& files, std::u16string_view path, std::string_view bytes) {
    put_file(files, path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Returns an empty vector when the file cannot be opened. If the size is unknown it reads nothing,
// and the buffer is cut to the count actually read.
std::vector<uint8_t> file_bytes(FileSystem& files, std::u16string_view path) {
    // Shared for writing too: the uninstaller is read while it is written.
    auto file = files.open(path, FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting);
    if (!file) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>((*file)->size().value_or(0)));
    bytes.resize((*file)->read(bytes).value_or(0));
    return bytes;
}

// A missing file and an empty file both give "".
std::string file_text(FileSystem& files, std::u16string_view path) {
    const std::vector<uint8_t> bytes = file_bytes(files, path);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

// Paths are recorded relative to the starting folder with backslashes. For example, "data" maps to
// "<dir>" and "data\handling.cfg" maps to its text. Folders are marked and then walked
// recursively. A folder that cannot be listed adds nothing.
void walk(FileSystem& files, std::u16string_view folder, const std::u16string& prefix, Snapshot& snap) {
    auto entries = files.list_folder(folder);
    if (!entries) return;
    for (const FolderEntry& entry : *entries) {
        const std::u16string relative = prefix.empty() ? entry.name : prefix + u"\\" + entry.name;
        const std::u16string full = native(folder, entry.name);
        if (entry.is_folder) {
            snap[relative] = "<dir>";
            walk(files, full, relative, snap);
        } else {
            snap[relative] = file_text(files, full);
        }
    }
}

}  // namespace

// Starts with an empty prefix so top-level names are stored as they are.
Snapshot snapshot(FileSystem& files, std::u16string_view folder) {
    Snapshot snap;
    walk(files, folder, u"", snap);
    return snap;
}

// Any entry whose content is exactly "<dir>" becomes a folder. Everything else becomes a file, and
// put_file creates the file's parents itself, so the map order does not matter.
void restore_snapshot(FileSystem& files, std::u16string_view folder, const Snapshot& snap) {
    (void)create_folders(files, folder);
    for (const auto& [relative, content] : snap) {
        const std::u16string full = native(folder, relative);
        if (content == "<dir>") {
            (void)create_folders(files, full);
        } else {
            put_file(files, full, content);
        }
    }
}

// Both actions get the same file system and then the same manager. prepare_install captures this
// object's actions and finished by reference, so the manager's callbacks write into members of
// this Installer.
Installer::Installer(TestServices& services, std::u16string_view package)
    : manager(services.services()), v1(services.files), n9(services.files) {
    v1.SetActionManager(&manager);
    n9.SetActionManager(&manager);
    prepare_install(manager, package, actions, finished);
}

// The settings are an automatic install, backup creation on, English, kGame as the game folder and
// kUninstaller as the uninstaller path.
void prepare_install(TQXActionManager& manager, std::u16string_view package, std::vector<std::u16string>& lines,
                     int& finished) {
    manager.SetFileName(std::u16string(package));
    manager.SetAutoInstall(true);
    manager.SetCreatingBacup(true);
    manager.wCurrentLanguage(u"EN");
    manager.wGamePath(kGame);
    manager.SetUninstallFile(std::u16string(kUninstaller));
    // Each status line is data followed by path. Tests compare these lines, such as the first one,
    // "Starting the Installation...", verbatim.
    manager.OnAction = [&lines](TQXLangSource&, std::u16string& path, std::u16string& data) {
        lines.push_back(data + path);
    };
    // Counts finish events. The tests expect exactly one for any run that started and zero for a
    // run refused before starting.
    manager.OnFinish = [&finished](TQXLangSource&) { ++finished; };
}

}  // namespace brindle::engine_test
