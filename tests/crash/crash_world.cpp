/*
 * Builds and drives the crash harness's scratch world below one root folder. The constructor first
 * packs a mod package from a generated stub and mod files, then builds a template game folder.
 * Building the template needs that package, because it runs one clean install and uninstall to
 * record the start state and what the first install leaves for good. Each trial then calls
 * ResetRun to copy the template to the run folder and runs Install or Uninstall. These run with an
 * environment that points home, XDG and the registry database into the run folder, and that may
 * preload the fault library or run the program under strace. Capture snapshots files and a
 * registry dump, and the residue checks compare such snapshots with the start.
 */
#include "crash/crash_world.h"

#include <fstream>
#include <stdexcept>

#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "engine/pe_test_image.h"
#include "platform/native_file_system.h"

namespace brindle::crash {

namespace {

const fs::path kStrace = "/usr/bin/strace";

// Creates missing parent folders and truncates any existing file. A failed write throws, so setup
// never goes on from a partial file.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Every kind of record, each over something that is there and something
// that is not: new files (one of several chunks), overwritten ones (one
// read-only, one overwritten twice under another letter case), a file in
// the documents folder, deletions, archive entries added, replaced and
// removed, a settings line, an inserted line and a registry entry.
constexpr const char* kRecords = R"([
  {"id": "N1", "files": [
      {"source": "mod/car.dff", "target": "modloader\\cars\\car.dff"},
      {"source": "mod/car.txd", "target": "modloader\\cars\\car.txd"},
      {"source": "mod/readme.txt", "target": "readme.txt"},
      {"source": "mod/carmods.dat", "target": "data\\carmods.dat"},
      {"source": "mod/gta_sa.set", "target": "GTA San Andreas User Files\\gta_sa.set", "environment": "DOCUMENTS"}]},
  {"id": "N2", "paths": ["data\\old.cfg", "no such file.txt"]},
  {"id": "N3", "files": [
      {"source": "mod/hero.dff", "archive": "models\\gta3.img"},
      {"source": "mod/model00001.txd", "archive": "models\\gta3.img", "name": "MODEL00001.TXD"}]},
  {"id": "N4", "entries": [{"archive": "models\\gta3.img", "name": "model00010.ifp"}]},
  {"id": "N6", "settings": [{"file": "data\\handling.cfg", "key": "LANDSTAL", "value": "2000.0 3.3"}]},
  {"id": "N5", "edits": [{"file": "data\\gta.dat", "search": "IMG DATA\\PATHS\\CARREC.IMG", "match": "equals",
                          "action": "insert after", "replace": "IMG MODELS\\HERO.IMG"}]},
  {"id": "N7", "models": [{"model": 411, "mod_id": 77, "name": "Crash test mod"}]},
  {"id": "N1", "files": [{"source": "mod/carmods2.dat", "target": "DATA\\CarMods.dat"}]}
])";

}  // namespace

CrashWorld::CrashWorld(HarnessPrograms programs, fs::path root, uint32_t entries)
    : programs_(std::move(programs)), root_(std::move(root)) {
    // Every program run uses work as its working folder and scratch for its leftovers, so both
    // must exist before the first run.
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "scratch");
    MakePackage();
    MakeTemplate(entries);
}

void CrashWorld::MakePackage() {
    pe_test::PeTestOptions options;
    options.resources = pe_test::package_resources(0);
    const pe_test::PeTestImage stub = pe_test::build_pe_image(options);
    write_file(root_ / "stub.exe", std::string(stub.bytes.begin(), stub.bytes.end()));
    const fs::path mod = root_ / "mod";
    // Generated bytes of fixed sizes (300 KiB, 70000 and 5000) stand in for the mod's models and
    // textures.
    write_file(mod / "car.dff", fixture::invented_bytes(11, 300 * 1024));
    write_file(mod / "car.txd", "textures of the car");
    write_file(mod / "readme.txt", "the mod's readme\r\n");
    write_file(mod / "carmods.dat", "first carmods of the mod\r\n");
    write_file(mod / "carmods2.dat", "second carmods of the mod\r\n");
    write_file(mod / "gta_sa.set", "settings of the mod");
    write_file(mod / "hero.dff", fixture::invented_bytes(12, 70000));
    write_file(mod / "model00001.txd", fixture::invented_bytes(13, 5000));
    // The manifest wraps the records in a description object and is the input the pack program
    // reads.
    write_file(root_ / "manifest.json",
               std::string(R"({"description": {"name": "Crash test mod", "game_id": 2}, "records": )") + kRecords +
                   "}");
    // The package name also fixes the uninstaller's name and the name of its temporary frame,
    // which the residue checks look for.
    package_ = root_ / "downloads" / packageName_;
    fs::create_directories(package_.parent_path());
    const ProgramEnd packed = run_program(programs_.pack,
                                          {(root_ / "manifest.json").string(), "--stub", (root_ / "stub.exe").string(),
                                           "-o", package_.string()},
                                          {}, root_ / "work", root_ / "scratch");
    // A failed pack throws with the exit description and the program's error output.
    if (packed.exit_code != 0) throw std::runtime_error("brindle-pack: " + packed.Describe() + "\n" + packed.err);
}

void CrashWorld::MakeTemplate(uint32_t entries) {
    const fs::path start = root_ / "template";
    const auto files = make_native_file_system();
    fixture::GameFolderOptions options;
    options.entries = entries;
    if (!fixture::make_game_folder(*files, utf8_to_utf16((start / "game").string()), options)) {
        throw std::runtime_error("cannot write the game folder");
    }
    write_file(start / "game" / "readme.txt", "the game's readme\r\n");
    // The game's readme is made read-only for everyone, so record N1 has a read-only file to
    // overwrite.
    fs::permissions(start / "game" / "readme.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    write_file(start / "game" / "data" / "carmods.dat", "the game's carmods\r\n");
    write_file(start / "game" / "data" / "old.cfg", "an old configuration\r\n");
    // An empty folder is part of the start state, so any run that removes it shows up as a
    // difference.
    fs::create_directories(start / "game" / "empty folder");
    write_file(start / "documents" / "GTA San Andreas User Files" / "gallery.txt", "pictures");
    fs::create_directories(start / "home");
    fs::create_directories(start / "xdg-data");
    fs::create_directories(start / "xdg-runtime");
    // The runtime folder is owner-only; ResetRun sets this again after each copy.
    fs::permissions(start / "xdg-runtime", fs::perms::owner_all);
    fs::create_directories(start / "registry");

    // One whole installation and uninstallation first: what a first
    // installation leaves for good (the registry account of the game
    // folder, the archive mark, the Start-menu folder) is part of the
    // start, as on a player's machine.
    ResetRun();
    // Only the files are captured here, because the registry dump needs the run folder's database.
    const auto before = capture_files(root_ / "run");
    // Any failure of the clean install or uninstall throws, because a broken start would make
    // every trial meaningless.
    const ProgramEnd installed = Install();
    if (installed.exit_code != 0) throw std::runtime_error("clean install: " + installed.Describe() + "\n" + installed.err);
    const ProgramEnd uninstalled = Uninstall();
    if (uninstalled.exit_code != 0) {
        throw std::runtime_error("clean uninstall: " + uninstalled.Describe() + "\n" + uninstalled.err);
    }
    start_ = Capture();
    // The before-files are paired with the start's own registry, so the differences recorded as
    // lasting cover files only.
    for (const auto& line : differences(WorldState{before, start_.registry}, start_)) lasting_.push_back(line);
    // The template is replaced by the state after uninstall, so every later ResetRun starts from
    // that state.
    fs::remove_all(start);
    fs::rename(root_ / "run", start);
}

// Brings the run folder back to the template: it makes every folder owner-writable so removal can
// proceed, deletes the folder and copies the template in again.
void CrashWorld::ResetRun() {
    const fs::path run = root_ / "run";
    std::error_code ignored;
    // A killed run may leave folders without write access behind.
    if (fs::exists(run)) {
        for (const auto& entry : fs::recursive_directory_iterator(run, ignored)) {
            // Errors are ignored here so that a folder that cannot be read does not stop the
            // clean-up.
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(run);
    fs::copy(root_ / "template", run, fs::copy_options::recursive);
    fs::permissions(run / "xdg-runtime", fs::perms::owner_all);
}

// Every mode sets the same five variables, which point home, XDG data, XDG runtime and the
// registry database into the run folder.
Environment CrashWorld::Env(const ShimPlan& shim) const {
    const fs::path run = root_ / "run";
    Environment env{
        {"HOME", (run / "home").string()},
        {"XDG_DATA_HOME", (run / "xdg-data").string()},
        {"XDG_RUNTIME_DIR", (run / "xdg-runtime").string()},
        {"BRINDLE_REGISTRY", (run / "registry" / "registry.sqlite").string()},
        {"LANG", "C.UTF-8"},
    };
    // Off and StraceKill need no preloaded library. Install passes an empty plan to Env for
    // StraceKill, so only Off actually returns here.
    if (shim.mode == ShimPlan::Mode::Off) return env;
    env["LD_PRELOAD"] = programs_.shim.string();
    switch (shim.mode) {
        // In Count mode the library writes its count to scratch/count, where ReadCount looks for
        // it.
        case ShimPlan::Mode::Count: env["BRINDLE_SHIM_COUNT_FILE"] = (root_ / "scratch" / "count").string(); break;
        case ShimPlan::Mode::Kill: env["BRINDLE_SHIM_MODE"] = "kill"; break;
        case ShimPlan::Mode::Error:
            env["BRINDLE_SHIM_MODE"] = "error";
            env["BRINDLE_SHIM_ERROR"] = shim.error;
            break;
        case ShimPlan::Mode::Off:
        case ShimPlan::Mode::StraceKill: break;
    }
    // An at value of 0 leaves the variable unset.
    if (shim.at != 0) env["BRINDLE_SHIM_AT"] = std::to_string(shim.at);
    return env;
}

ProgramEnd CrashWorld::Install(const ShimPlan& shim) {
    const fs::path run = root_ / "run";
    std::vector<std::string> args{"install",     package_.string(),           "--game", (run / "game").string(),
                                  "--documents", (run / "documents").string(), "--silent"};
    // Every mode other than StraceKill runs the program directly.
    if (shim.mode != ShimPlan::Mode::StraceKill) return run_program(programs_.cli, args, Env(shim), root_ / "work", root_ / "scratch");
    const std::string calls =
        "write,pwrite64,writev,rename,renameat,renameat2,link,unlink,unlinkat,mkdir,rmdir,ftruncate,fsync,"
        "fdatasync,syncfs,copy_file_range,sync_file_range";
    // The strace options go in front of the program and its arguments. -f follows child processes,
    // output goes to /dev/null, only the listed calls are traced, and the Nth call of any one of
    // them is answered with SIGKILL.
    args.insert(args.begin(), {"-f", "-o", "/dev/null", "-e", "trace=" + calls, "-e",
                               "inject=" + calls + ":signal=SIGKILL:when=" + std::to_string(shim.at),
                               programs_.cli.string()});
    // An empty plan is passed, so strace alone does the killing and the library is not preloaded.
    return run_program(kStrace, args, Env({}), root_ / "work", root_ / "scratch");
}

ProgramEnd CrashWorld::Uninstall(const ShimPlan& shim) {
    const fs::path run = root_ / "run";
    // The uninstaller is taken from its fixed place in the run game folder.
    return run_program(programs_.cli,
                       {"uninstall", Uninstaller().string(), "--game", (run / "game").string(), "--documents",
                        (run / "documents").string(), "--silent"},
                       Env(shim), root_ / "work", root_ / "scratch");
}

// Reads a single number written by the preloaded library. If it is missing or cannot be read, it
// throws. The file is then deleted, so the next count cannot pick up an old value.
uint64_t CrashWorld::ReadCount() {
    std::ifstream in(root_ / "scratch" / "count");
    uint64_t count = 0;
    if (!(in >> count)) throw std::runtime_error("the preloaded library counted nothing (is it loaded?)");
    fs::remove(root_ / "scratch" / "count");
    return count;
}

uint64_t CrashWorld::CountInstall() {
    const ProgramEnd end = Install(ShimPlan::Count());
    // A counted install that fails throws, because its count would not cover a whole run.
    if (end.exit_code != 0) throw std::runtime_error("counted install: " + end.Describe() + "\n" + end.err);
    return ReadCount();
}

uint64_t CrashWorld::CountUninstall() {
    // The uninstall's exit status is not checked; only the count is read.
    const ProgramEnd end = Uninstall(ShimPlan::Count());
    (void)end;
    return ReadCount();
}

WorldState CrashWorld::Capture() {
    WorldState state;
    // The file snapshot covers the whole run folder, including home, XDG and documents.
    state.files = capture_files(root_ / "run");
    const ProgramEnd dumped = run_program(programs_.cli, {"registry", "dump"}, Env({}), root_ / "work", root_ / "scratch");
    // A failed dump stores a text that describes the failure in place of the registry, so
    // comparisons against the start fail on it.
    state.registry = dumped.exit_code == 0 ? dumped.out : "<registry dump " + dumped.Describe() + ">\n" + dumped.err;
    return state;
}

// Removes the uninstaller's folder from the snapshot, but only if the start lacked it, and removes
// the frame file. What remains must equal the start exactly.
bool CrashWorld::OnlyFrameResidue(const WorldState& state) const {
    const std::string folder = "game/Tessaly";
    const std::string frame = folder + "/Uninstall " + packageName_ + ".brindle-tmp";
    WorldState trimmed = state;
    if (start_.files.count(folder) == 0) trimmed.files.erase(folder);
    trimmed.files.erase(frame);
    return trimmed == start_;
}

}  // namespace brindle::crash

namespace brindle::crash {

// Holds only when the uninstaller's folder is absent at the start and present in the snapshot as
// the "<folder>" entry. Apart from that folder, the snapshot must equal the start.
bool CrashWorld::OnlyEmptyUninstallerFolder(const WorldState& state) const {
    const std::string folder = "game/Tessaly";
    if (start_.files.count(folder) != 0) return false;
    const auto found = state.files.find(folder);
    if (found == state.files.end() || found->second != "<folder>") return false;
    WorldState trimmed = state;
    trimmed.files.erase(folder);
    return trimmed == start_;
}

}  // namespace brindle::crash
