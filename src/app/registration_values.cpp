/*
 * Builds the string values of one mod's registry entry from the package's INI sections and from
 * facts the caller supplies, in one fixed order.
 */
#include "app/registration_values.h"

#include "base/path.h"
#include "ini/mem_ini_file.h"

namespace brindle {

namespace {

constexpr std::u16string_view kModSection = u"MOD_DESCRIPTION";
constexpr std::u16string_view kAutorSection = u"AUTOR_DESCRIPTION";
constexpr std::u16string_view kUploaderSection = u"UPLOADER_DESCRIPTION";

}  // namespace

// The separator is inserted as given: a comma gives "3,02", and an empty separator gives "302".
std::u16string registration_version(std::u16string_view decimal_separator) {
    return u"3" + std::u16string(decimal_separator) + u"02";
}

std::vector<RegistryEntry> mod_entry_values(const TRVMemIniFile& package, const ModEntryFacts& facts) {
    // A missing section or key reads as an empty string, so the list always holds all thirteen
    // entries.
    const auto read = [&package](std::u16string_view section, std::u16string_view key) {
        return RegistryValue::String(package.ReadString(section, key, u""));
    };
    // The first value is named by the mod's ID_MOD and holds the installer's name; uninst and
    // install keep only the file names of their paths.
    return {
        {facts.id, RegistryValue::String(facts.name)},
        {u"ID", RegistryValue::String(facts.id)},
        {u"name", read(kModSection, u"MOD_NAME")},
        {u"autor", read(kAutorSection, u"AUTOR_NAME")},
        {u"email", read(kAutorSection, u"AUTOR_MAIL")},
        {u"category", read(kModSection, u"ID_GAME")},
        {u"uploader", read(kUploaderSection, u"UPLOADER_NAME")},
        {u"site", read(kAutorSection, u"AUTOR_WEB")},
        {u"discription", RegistryValue::String(facts.description)},
        {u"published", read(kModSection, u"PUBLISH")},
        {u"uninst", RegistryValue::String(std::u16string(path_file_name(facts.uninstaller)))},
        {u"install", RegistryValue::String(std::u16string(path_file_name(facts.installer)))},
        {u"version", RegistryValue::String(registration_version(facts.decimal_separator))},
    };
}

}  // namespace brindle
