/*
 * Works out the archive and entry name a file is installed under, from the package's table. When
 * the component has its own section, the skin-selector choice moves the entry into the skin
 * archive under a short numbered name. Otherwise the main-archive type and the DEFAULT_ lines may
 * change the archive and the name. A MODEL_PARAM NAME then overrides the name whichever branch
 * ran, and also when the section is missing. name_stem and name_extension split names at their
 * last dot for each of these steps.
 */
#include "actions/archive_model_rules.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace brindle {

namespace {

constexpr std::u16string_view kNull = u"null";
constexpr std::u16string_view kDefaultPrefix = u"DEFAULT_";

// Vehicle types whose mods ship numbered variant files (paintjobs).
constexpr std::array<uint32_t, 7> kVariantTypes{8, 9, 52, 56, 57, 58, 62};
// Mods of this type always go into the main archive.
constexpr uint32_t kGta3Type = 60;

std::u16string number_text(uint64_t value) { return utf8_to_utf16(std::to_string(value)); }

// A replacement name, or "" for none ("null" or missing).
std::u16string replacement(const ModelRuleContext& context, std::u16string_view key) {
    // A missing key reads as "" and a "null" value is folded into it, so callers test a single
    // empty case.
    std::u16string value(trim(context.ini.ReadString(context.componentId, key, u"")));
    return equals_ignore_case(value, kNull) ? std::u16string() : value;
}

std::u16string line_value(std::u16string_view line) {
    const size_t eq = line.find(u'=');
    // Returns the text after the first '=' of a section line, or the whole line when it has none,
    // trimmed: "0=infernus.dff" gives "infernus.dff".
    return std::u16string(trim(eq == std::u16string_view::npos ? line : line.substr(eq + 1)));
}

// Digits 1 to 8 only: the numbered variants of a vehicle's files.
bool variant_digits(std::u16string_view rest) {
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char16_t c) { return c >= u'1' && c <= u'8'; });
}

std::u16string skin_selector_name(uint32_t idMod, std::u16string_view name) {
    const std::u16string_view ext = name_extension(name);
    std::u16string stem = number_text(idMod) + u"_" + std::u16string(name_stem(name));
    // The stem is cut so that stem and extension fill exactly 23 characters. For example, idMod 12
    // and "vehicle_long_name.dff" give "12_vehicle_long_name" (20) plus ".dff" (4), which is 24,
    // so the stem drops to 19 and the result is "12_vehicle_long_nam.dff". An extension of 23
    // characters or more leaves the name uncut.
    if (stem.size() + ext.size() > kSkinSelectorNameLength && ext.size() < kSkinSelectorNameLength) {
        stem.resize(kSkinSelectorNameLength - ext.size());
    }
    return stem + std::u16string(ext);
}

void apply_defaults(const ModelRuleContext& context, ArchiveTarget& target) {
    const std::u16string defaults = std::u16string(kDefaultPrefix) + std::u16string(context.componentId);
    const std::vector<std::u16string> lines = context.ini.ReadSectionValues(defaults);
    const bool variants =
        std::find(kVariantTypes.begin(), kVariantTypes.end(), context.typeMod) != kVariantTypes.end();
    // Line j of DEFAULT_<id> pairs with key j of the component's section. The first line that
    // names the file, or (for variant types) a numbered variant of it, decides and ends the loop.
    for (size_t j = 0; j < lines.size(); ++j) {
        const std::u16string value = line_value(lines[j]);
        const std::u16string chosen = replacement(context, number_text(j));
        if (equals_ignore_case(value, kNull)) {
            // A later line may still name the file itself and win.
            if (!chosen.empty()) {
                target.Name = std::u16string(name_stem(chosen)) + std::u16string(name_extension(target.Name));
            }
            continue;
        }
        if (equals_ignore_case(value, target.Name)) {
            if (!chosen.empty()) target.Name = chosen;
            return;
        }
        if (!variants) continue;
        const std::u16string_view base = name_stem(value);
        const std::u16string_view own = name_stem(target.Name);
        // A variant is the line's stem followed only by digits 1 to 8: line "infernus.dff" matches
        // "infernus1.txd" with digits "1".
        if (own.size() <= base.size() || !starts_with_ignore_case(own, base)) continue;
        const std::u16string_view digits = own.substr(base.size());
        if (!variant_digits(digits)) continue;
        // The variant takes the choice of key "0", not of line j: with "0=cheetah.dff" the example
        // above becomes "cheetah1.txd", which keeps its own extension.
        const std::u16string first = replacement(context, u"0");
        if (!first.empty()) {
            target.Name = std::u16string(name_stem(first)) + std::u16string(digits) +
                          std::u16string(name_extension(target.Name));
        }
        return;
    }
}

}  // namespace

std::u16string_view name_extension(std::u16string_view name) {
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
}

std::u16string_view name_stem(std::u16string_view name) {
    return name.substr(0, name.size() - name_extension(name).size());
}

ArchiveTarget apply_model_rules(const ModelRuleContext& context, ArchiveTarget target) {
    const TRVMemIniFile& ini = context.ini;
    if (ini.SectionExists(context.componentId)) {
        const std::u16string model(trim(ini.ReadString(u"RPM", u"REPLASE_MODEL", u"0")));
        // The choice is compared as trimmed text against the decimal number, so only those exact
        // digits select the skin selector. Any other value, or a missing RPM key (read as "0"),
        // goes through the default lines.
        if (model == number_text(kSkinSelectorModel)) {
            target.SkinSelector = true;
            target.ArchivePath = std::u16string(kSkinSelectorArchive);
            target.Name = skin_selector_name(context.idMod, target.Name);
        } else {
            if (context.typeMod == kGta3Type) target.ArchivePath = std::u16string(kGta3Archive);
            apply_defaults(context, target);
        }
    }
    const std::u16string name(trim(ini.ReadString(u"MODEL_PARAM", u"NAME", u"")));
    if (!name.empty()) {
        // NAME replaces the whole stem but keeps the extension the name has after any renaming
        // above. PATH is read only when NAME is set.
        target.Name = name + std::u16string(name_extension(target.Name));
        const std::u16string path(trim(ini.ReadString(u"MODEL_PARAM", u"PATH", u"")));
        if (!path.empty()) target.ArchivePath = path;
    }
    return target;
}

}  // namespace brindle
