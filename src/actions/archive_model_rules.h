#pragma once
// Which archive and entry name an installed file takes, by the model the
// player chose (or the mod manager handed over). The package's table
// (PackageIni) carries the choices:
//
//   [N3]           present at all: the rules apply; keys "0", "1", ...:
//                  the name to use for line 0, 1, ... of DEFAULT_N3, or "null"
//   [DEFAULT_N3]   the names the mod ships, one line per file, in order
//   [RPM]          REPLASE_MODEL = 43948: the skin-selector mode
//   [MODEL_PARAM]  NAME: base name for every entry; PATH: its archive
//
// The rules rename files only while installing: an uninstaller's records
// already carry the names they were installed under.

#include <cstdint>
#include <string>
#include <string_view>

#include "ini/mem_ini_file.h"

namespace brindle {

// The model number that means "install through the skin selector".
inline constexpr uint32_t kSkinSelectorModel = 43948;
// The skin selector's archive, below the game folder.
inline constexpr std::u16string_view kSkinSelectorArchive = u"cleo\\skin.img";
inline constexpr std::u16string_view kGta3Archive = u"models\\gta3.img";
// The longest name the skin-selector mode produces.
inline constexpr size_t kSkinSelectorNameLength = 23;

struct ArchiveTarget {
    std::u16string ArchivePath;  // relative to the game folder
    std::u16string Name;
    // The entry goes into the skin selector's archive, which must exist.
    bool SkinSelector = false;
};

struct ModelRuleContext {
    const TRVMemIniFile& ini;
    std::u16string_view componentId;  // "N3": its section and DEFAULT_ + it
    uint32_t idMod = 0;
    uint32_t typeMod = 0;
};

ArchiveTarget apply_model_rules(const ModelRuleContext& context, ArchiveTarget target);

// The part of a name from its last dot on ("" without one).
std::u16string_view name_extension(std::u16string_view name);
std::u16string_view name_stem(std::u16string_view name);

}  // namespace brindle
