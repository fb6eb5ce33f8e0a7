/*
 * Builds a demo package on the given FileSystem. It writes a stub program, content files, optional
 * screenshots and a JSON manifest below a scratch folder, then runs the packer job that joins the
 * manifest and the stub into the output file. The put helpers create parent folders and replace
 * any existing file. With failing, a second record is added whose target the caller blocks, so the
 * run fails.
 */
#include "walkthrough_package.h"

#include <cstdint>
#include <vector>

#include "brindle-pack/pack_job.h"
#include "engine/pe_test_image.h"
#include "gui/bitmap.h"
#include "gui/png_encoder.h"
#include "platform/file_util.h"

namespace brindle::walkthrough {

namespace {

Status put(FileSystem& fs, std::u16string_view path, std::span<const uint8_t> bytes) {
    // The folder is the part before the last backslash. For \a.txt it is empty, and no folder is
    // created.
    if (auto folder = path.substr(0, path.rfind(u'\\')); !folder.empty()) BRINDLE_CHECK(create_folders(fs, folder));
    BRINDLE_TRY(auto file, fs.open(path, FileAccess::Write, kShareNone, FileDisposition::CreateAlways));
    return file->write(bytes);
}

Status put_text(FileSystem& fs, std::u16string_view path, std::string_view text) {
    return put(fs, path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// A screenshot: a sky-to-ground gradient with a road, tinted by `tint`.
std::vector<uint8_t> screenshot(int tint) {
    const int width = 320, height = 200;
    gui::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t r, g, b;
            // In the top half the sky brightens downward. For example, at y 99: r = 90 + 49 = 139,
            // g = 140 + 33 = 173, b = 220 - 24 = 196.
            if (y < height / 2) {
                r = 90 + y / 2;
                g = 140 + y / 3;
                b = 220 - y / 4;
            } else {
                // The road is a triangle widening from the middle row down. At y 150 the
                // half-width is 50, so road pixels are those with x from 111 to 209.
                const bool road = x > width / 2 - (y - height / 2) && x < width / 2 + (y - height / 2);
                // The tint raises only the ground's red: a tint of 60 gives 120.
                r = road ? 70u : 60u + static_cast<uint32_t>(tint);
                g = road ? 70u : 120u;
                b = road ? 75u : 50u;
            }
            // Packed as opaque ARGB.
            bitmap.Set(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
        }
    }
    return gui::EncodePng(bitmap);
}

std::u16string join(std::u16string_view folder, std::u16string_view name) {
    return std::u16string(folder) + u"\\" + std::u16string(name);
}

}  // namespace

Status make_demo_package(FileSystem& fs, std::u16string_view scratch, std::u16string_view output, bool failing,
                         bool screenshots) {
    // A bare program with its "FILE" resource, as the build makes the stub.
    pe_test::PeTestOptions stub;
    stub.resources = pe_test::package_resources(0);
    BRINDLE_CHECK(put(fs, join(scratch, u"stub.exe"), pe_test::build_pe_image(stub).bytes));
    BRINDLE_CHECK(put_text(fs, join(scratch, u"files\\handling.cfg"),
                           "INFERNUS 1400.0 2725.3 1.5 0.0 0.0 -0.25 70 0.70 0.80 0.52 5 240.0 30.0 R P 8.0\r\n"));
    BRINDLE_CHECK(put_text(fs, join(scratch, u"files\\modloader\\infernus\\readme.txt"), "Sports car pack\r\n"));
    BRINDLE_CHECK(put(fs, join(scratch, u"shots\\1.png"), screenshot(0)));
    BRINDLE_CHECK(put(fs, join(scratch, u"shots\\2.png"), screenshot(60)));

    // One record copies a single file into data and a whole folder into modloader.
    std::string records =
        R"({"id": "N1", "files": [{"source": "files/handling.cfg", "target": "data\\handling_sport.cfg"}],
            "folders": [{"source": "files/modloader", "target": "modloader"}]})";
    if (failing) {
        // Has the same id as the first record, with a target that matches kBrokenTarget.
        records += R"(, {"id": "N1", "files": [{"source": "files/handling.cfg", "target": "data\\locked.cfg"}]})";
    }
    // The screenshots entry is spliced in only when wanted. Its own trailing comma keeps the JSON
    // valid, because tags always follows.
    const std::string manifest = R"({
  "description": {
    "name": "Sports car pack",
    "type": 8,
    "game_id": 2,
    "publish": true,
    "default_path": "\\Program Files\\Rockstar Games\\Grand Theft Auto San Andreas",
    "description": "A faster Infernus with its own handling line.\nInstalls into the game's data and modloader folders; the uninstaller puts everything back."
  },
)" + std::string(screenshots ? R"(
  "screenshots": {"files": ["shots/1.png", "shots/2.png"]},)" : "") + R"(
  "tags": {"author": "R. Vela", "author_site": "https://example.org/vela", "author_mail": "vela@example.org",
           "uploader": "user7", "uploader_id": 51234},
  "records": [)" + records + R"(]
})";
    BRINDLE_CHECK(put_text(fs, join(scratch, u"manifest.json"), manifest));
    // The output's folder is created before the packer runs.
    if (auto folder = output.substr(0, output.rfind(u'\\')); !folder.empty()) BRINDLE_CHECK(create_folders(fs, folder));
    const pack::PackJob job{join(scratch, u"manifest.json"), join(scratch, u"stub.exe"), std::u16string(output)};
    BRINDLE_TRY(auto summary, pack::run_pack_job(fs, job));
    (void)summary;
    return {};
}

}  // namespace brindle::walkthrough
