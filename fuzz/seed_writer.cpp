// Writes the binary seeds of the harnesses into a corpus folder: packages
// of every record kind made by the packer from manifests (package/), the
// payloads of the uninstallers their installations wrote (uninstaller/),
// and small IMG archives (img_directory/). The text harnesses' seeds are
// kept as they are in the source tree.
//
//   fuzz_seed_writer fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "brindle-fixture/game_fixture.h"
#include "brindle-pack/pack_manifest.h"
#include "engine/engine_test_support.h"
#include "engine/package_writer.h"
#include "fuzz_support.h"
#include "platform/file_util.h"
#include "presentation/test_pictures.h"

namespace {

using namespace brindle;
namespace fs = std::filesystem;

// The folder the manifests are parsed against. Source paths such as "files/a.dff" resolve below
// it, which is why write_packages puts the fixture files under \mod.
constexpr std::u16string_view kFolder = u"\\mod";

// name is the seed's file name in both package/ and uninstaller/; json is the manifest text.
struct Manifest {
    const char* name;
    std::string json;
};

// Every manifest shares one description object. with() wraps the other fields into a single JSON
// object: with("\"records\": []") gives {"description": {...}, "records": []}. The archive
// manifest splices fixture::invented_name(1) into its JSON as an entry name.
std::vector<Manifest> manifests() {
    const std::string description = R"("description": {"name": "Seed", "type": 3, "mod_id": 7, "game_id": 2})";
    auto with = [&](std::string rest) { return "{" + description + ", " + rest + "}"; };
    return {
        {"copy_delete", with(R"("records": [
            {"id": "N1", "files": [{"source": "files/handling.cfg", "target": "data\\handling.cfg"},
                                   {"source": "files/a.dff", "target": "modloader\\a.dff", "environment": "DOCUMENTS"}],
             "folders": [{"source": "files/folder", "target": "mods\\folder"}]},
            {"id": "N2", "paths": ["data\\gta.dat", {"path": "no such.txt", "environment": "DOCUMENTS"}]}])")},
        {"archive", with(R"("records": [
            {"id": "N3", "files": [{"source": "files/a.dff", "archive": "models/gta3.img"},
                                   {"source": "files/handling.cfg", "archive": "models\\gta3.img", "name": "new.txd"}]},
            {"id": "N4", "entries": [{"archive": "models\\gta3.img", "name": ")" +
                             fixture::invented_name(1) + R"("}]}])")},
        {"text_registry", with(R"("records": [
            {"id": "N6", "settings": [{"file": "data\\handling.cfg", "key": "LANDSTAL", "value": "2000.0 3.3"}]},
            {"id": "N5", "edits": [{"file": "data/handling.cfg", "search": "LANDSTAL", "match": "begins",
                                    "action": "insert after", "replace": "; retuned"}]},
            {"id": "N7", "models": [{"model": 411, "mod_id": 77, "name": "Seed"}]}])")},
        {"presentation", with(R"("screenshots": {"files": ["shots/a.png", "shots/b.jpg"]},
            "tags": {"author": "Author", "uploader": "up", "uploader_id": 5, "model": "Infernus", "model_id": 411},
            "models": {"pages": [{"kind": 1, "names": {"en": "All"}, "models": [
                {"id": 411, "picture": "shots/a.png", "names": {"en": "Infernus"},
                 "sections": {"N3": ["a.dff"]}}]}]},
            "records": [{"id": "N1", "files": [{"source": "files/a.dff", "target": "a.dff"}]}])")},
    };
}

// The parent folders are made first, so corpus/package/ and the others need not exist beforehand.
// The stream is checked after the write, which also catches a failed open; the program then ends
// with status 1.
void write(const fs::path& path, std::span<const uint8_t> bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
}

void put_text(FileSystem& files, std::u16string_view path, std::string_view text) {
    engine_test::put_file(files, path, text);
}

// Packages are built in the in-memory file system of TestServices. The function returns 1 at the
// first manifest that fails and 0 once every seed is written.
int write_packages(const fs::path& corpus) {
    engine_test::TestServices env;
    // files\folder is the source of the folders record, and shots holds the screenshots that the
    // presentation manifest names.
    for (std::u16string_view folder : {u"\\mod\\files\\folder", u"\\mod\\shots"}) {
        if (!create_folders(env.files, folder)) return 1;
    }
    // The LANDSTAL line is what the text_registry manifest's setting and its "begins" edit look
    // for.
    put_text(env.files, u"\\mod\\files\\handling.cfg", "LANDSTAL 1700.0 5.0\r\n; handling\r\n");
    put_text(env.files, u"\\mod\\files\\a.dff", std::string(300, 'd'));
    put_text(env.files, u"\\mod\\files\\folder\\one.txt", "one");
    put_text(env.files, u"\\mod\\files\\folder\\two.txt", "two");
    engine_test::put_file(env.files, u"\\mod\\shots\\a.png", test_pictures::png());
    engine_test::put_file(env.files, u"\\mod\\shots\\b.jpg", test_pictures::jpeg());
    // The uninstaller is cut at this stub's length below.
    const std::vector<uint8_t> stub = engine_test::stub_image();

    for (const Manifest& manifest : manifests()) {
        auto plan = pack::parse_manifest(manifest.json, pack::ManifestContext{env.files, std::u16string(kFolder)});
        if (!plan) {
            std::fprintf(stderr, "%s: %s\n", manifest.name, plan.error().message.c_str());
            return 1;
        }
        {
            // CreateAlways replaces the previous manifest's package. The handle lives only inside
            // this block, so it is released before file_bytes reads the file back.
            auto out = env.files.open(u"\\p.exe", FileAccess::ReadWrite, kShareNone, FileDisposition::CreateAlways);
            if (!out) return 1;
            auto summary = write_package(**out, stub, plan->header, plan->records);
            if (!summary) {
                std::fprintf(stderr, "%s: %s\n", manifest.name, summary.error().message.c_str());
                return 1;
            }
        }
        const std::vector<uint8_t> package = engine_test::file_bytes(env.files, u"\\p.exe");
        write(corpus / "package" / manifest.name, package);
        // installed_uninstaller returns an empty vector when the run did not complete, so a size
        // no larger than the stub means there is no payload to seed.
        const std::vector<uint8_t> uninstaller = fuzz::installed_uninstaller(package);
        if (uninstaller.size() <= stub.size()) {
            std::fprintf(stderr, "%s: the installation wrote no uninstaller\n", manifest.name);
            return 1;
        }
        // Only the bytes after the stub are stored, because the uninstaller harness puts the stub
        // back in front with file_with_payload.
        write(corpus / "uninstaller" / manifest.name, std::span(uninstaller).subspan(stub.size()));
    }
    return 0;
}

// Covers an empty directory, entries of different sizes, one call with an extra count argument,
// and an empty entry next to a 23-character name.
void write_archives(const fs::path& corpus) {
    using fixture::ImgItem;
    const fs::path folder = corpus / "img_directory";
    write(folder / "empty", fixture::img_bytes({}));
    write(folder / "two_entries", fixture::img_bytes({{"car.dff", "model"}, {"car.txd", std::string(3000, 't')}}));
    write(folder / "spare_room", fixture::img_bytes({{"a.dff", "a"}, {"b.dff", "b"}, {"c.col", "c"}}, 3));
    write(folder / "marked", fixture::img_bytes({{"tessaly.dff", ""}, {"LONGEST_NAME_23_BYTES.x", "x"}}));
}

}  // namespace

// Exits with status 2 on wrong usage and with write_packages' status on a failure. The archives
// are written only after every package seed has been written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer CORPUS_FOLDER\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    if (const int failed = write_packages(corpus)) return failed;
    write_archives(corpus);
    return 0;
}
