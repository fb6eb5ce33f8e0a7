/*
 * Decides which stub file the packer embeds. find_stub takes --stub without checking it, then
 * $BRINDLE_STUB, which must name an existing file, then the first existing place from stub_places.
 * When nothing is found, the error lists every place looked at and how to get a stub.
 */
#include "brindle-pack/stub_search.h"

#include "base/path.h"
#include "base/text.h"
#include "platform/file_util.h"

namespace brindle::pack {

namespace {

std::u16string with_separator(std::u16string_view path, char16_t separator) {
    return path_with_separators(path, separator);
}

std::string shown(std::u16string_view path) { return utf16_to_utf8(path); }

// How to get a stub, for the message when none is found.
std::string how_to_get_one() {
    return "The stub is the 32-bit Windows brindle.exe (the shipping installer program). Build it in the\n"
           "source tree with\n"
           "  cmake --preset win32 && cmake --build --preset win32\n"
           "(it is then build/win32/programs/brindle/brindle.exe) and give it with --stub FILE or " +
           std::string(kStubVariable) +
           "=FILE, or install it with the tools: configure with -DBRINDLE_STUB=FILE and run cmake --install\n"
           "--prefix PREFIX, which puts it in PREFIX/" +
           shown(kInstalledStub) +
           ", where PREFIX/bin/brindle-pack finds it. The Windows download\n"
           "of brindle-pack.exe has it beside the program.";
}

}  // namespace

// Places come from the packer's own path. For example, program /opt/x/bin/brindle-pack gives
// /opt/x/share/brindle/stub/brindle.exe and then /opt/x/bin/brindle.exe. The build's stub comes
// last.
std::vector<StubPlace> stub_places(const StubSearch& search) {
    std::vector<StubPlace> places;
    if (!search.program.empty()) {
        const std::u16string_view folder = path_parent(search.program);
        const std::u16string_view prefix = path_parent(path_without_trailing_separator(folder));
        // Without a parent above the program's folder, there is no installed place to try.
        if (!prefix.empty()) {
            places.push_back({with_separator(path_join(prefix, kInstalledStub), search.separator),
                              "installed with the packer"});
        }
        places.push_back({with_separator(path_join(folder, kStubName), search.separator), "beside the packer"});
    }
    if (!search.built.empty()) places.push_back({search.built, "the stub of the packer's build"});
    return places;
}

Expected<StubPlace> find_stub(FileSystem& fs, const StubSearch& search) {
    // Taken without a file_exists check, unlike $BRINDLE_STUB below.
    if (!search.given.empty()) return StubPlace{search.given, "given with --stub"};
    if (!search.environment.empty()) {
        if (!file_exists(fs, search.environment)) {
            return make_error(std::string(kStubVariable) + " names " + shown(search.environment) +
                              ", which is not a file.\n" + how_to_get_one());
        }
        return StubPlace{search.environment, "from " + std::string(kStubVariable)};
    }
    const auto places = stub_places(search);
    for (const StubPlace& place : places) {
        if (file_exists(fs, place.path)) return place;
    }
    std::string looked;
    // looked stays empty only when neither program nor built is known, and the message then says
    // "nowhere".
    for (const StubPlace& place : places) looked += "\n  " + shown(place.path) + " (" + place.origin + ")";
    return make_error("no stub given (--stub) and none found; looked in:" + (looked.empty() ? " nowhere" : looked) +
                      "\n" + how_to_get_one());
}

}  // namespace brindle::pack
