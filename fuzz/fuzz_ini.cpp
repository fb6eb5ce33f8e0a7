// Ini text from a file: the in-memory table (every typed read of every
// value, the sub-section filter, its lines loaded again), the table on disk
// read and written key by key, and the line-keeping text file of the
// settings action.

#include <string>

#include "actions/settings_text_file.h"
#include "engine/engine_test_support.h"
#include "fuzz_support.h"
#include "ini/ini_file.h"
#include "ini/mem_ini_file.h"

namespace {

using namespace brindle;

constexpr std::u16string_view kIni = u"\\game\\data\\mod.ini";
// Every table is walked at most this far: a long input is no better test
// than a wide one, and the fuzzer's time goes to many inputs. The table on
// disk reads its file afresh for every value, so it is walked less far.
constexpr size_t kMaxWalked = 64;
constexpr size_t kMaxWalkedOnDisk = 4;

void read_all(const TRVCustomIniFile& ini, size_t limit) {
    const std::vector<std::u16string> sections = ini.ReadSections();
    for (size_t s = 0; s < sections.size() && s < limit; ++s) {
        const std::u16string& section = sections[s];
        (void)ini.ReadSectionValues(section);
        (void)ini.ReadSubSections(section, true);
        const std::vector<std::u16string> names = ini.ReadSection(section);
        for (size_t n = 0; n < names.size() && n < limit; ++n) {
            const std::u16string& name = names[n];
            (void)ini.ReadString(section, name, u"");
            (void)ini.ReadInteger(section, name, 7);
            (void)ini.ReadBool(section, name, true);
            (void)ini.ReadFloat(section, name, 1.5);
            (void)ini.ReadDate(section, name, IniDate{});
            (void)ini.ReadTime(section, name, IniTime{});
            (void)ini.ReadDateTime(section, name, IniDateTime{});
            if (!ini.ValueExists(section, name)) fuzz::fail("a listed name does not exist");
        }
    }
}

void memory_table(std::span<const uint8_t> bytes) {
    TRVMemIniFile ini(nullptr);
    ini.SetDataMemory(bytes);
    read_all(ini, kMaxWalked);
    // Lines the table holds are already in its own form: loading them
    // again gives the same table.
    const std::vector<std::u16string> lines = ini.GetStrings();
    TRVMemIniFile again(nullptr);
    again.SetStrings(lines);
    if (again.GetStrings() != lines) fuzz::fail("the table's own lines load as another table");
}

void disk_table(std::span<const uint8_t> bytes) {
    engine_test::TestServices env;
    engine_test::put_file(env.files, kIni, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    TRVIniFile ini(env.files, std::u16string(kIni));
    read_all(ini, kMaxWalkedOnDisk);
    // A value written reads back, whatever was in the file around it.
    const std::vector<std::u16string> sections = ini.ReadSections();
    const std::u16string section = sections.empty() ? u"fuzz" : sections.front();
    if (ini.WriteString(section, u"fuzz key", u"fuzz value")) {
        if (ini.ReadString(section, u"fuzz key", u"") != u"fuzz value") fuzz::fail("a written value does not read back");
    }
    (void)ini.EraseSection(section);
}

void settings_text(std::span<const uint8_t> bytes) {
    auto text = EditedTextFile::Parse(bytes, "fuzz.cfg");
    if (!text) return;
    // An accepted file comes back byte for byte from its lines.
    const std::vector<uint8_t> back = text->Bytes();
    if (!std::equal(back.begin(), back.end(), bytes.begin(), bytes.end())) fuzz::fail("a text file does not round-trip");
    if (text->LineCount() > 0) {
        text->InsertLine(1, u"inserted = 1");
        text->DeleteLine(0);
        (void)text->Bytes();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    memory_table(bytes);
    disk_table(bytes);
    settings_text(bytes);
    return 0;
}
