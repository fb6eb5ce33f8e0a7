// Which archive and name an installed file takes under the package's model
// choice.

#include <gtest/gtest.h>

#include "actions/archive_model_rules.h"
#include "base/text.h"

namespace brindle {
namespace {

// One row of the table: the lines loaded into the in-memory config, the model type passed as
// typeMod, the target the installer proposes, and the target the rules must return.
struct RuleCase {
    const char* name;
    std::vector<std::u16string> ini;
    uint32_t typeMod;
    ArchiveTarget in;
    ArchiveTarget expected;
};

TEST(ArchiveModelRules, RenameAsTheChoiceSays) {
    // [N3] lists the chosen files and [DEFAULT_N3] the default ones under the same keys, so
    // elegy.dff maps to sultan.dff and elegy.txd maps to sultan.txd.
    const std::vector<std::u16string> elegyOverSultan{u"[N3]",         u"0=sultan.dff",  u"1=sultan.txd",
                                                      u"[DEFAULT_N3]", u"0=elegy.dff",   u"1=elegy.txd"};
    // In the long-name case the prefix "12345_" (6) plus "averyveryvery" (13) plus ".dff" (4)
    // makes exactly 23 characters, with the extension kept whole.
    const std::vector<RuleCase> cases{
        {"no choice: unchanged", {u"[DEFAULT_N3]", u"0=elegy.dff"}, 8, {u"models\\gta3.img", u"elegy.dff"},
         {u"models\\gta3.img", u"elegy.dff"}},
        {"a default name, matched without case", elegyOverSultan, 1, {u"models\\gta3.img", u"ELEGY.TXD"},
         {u"models\\gta3.img", u"sultan.txd"}},
        {"a vehicle's numbered variant", elegyOverSultan, 8, {u"models\\gta3.img", u"elegy1.txd"},
         {u"models\\gta3.img", u"sultan1.txd"}},
        {"digits 1 to 8 only", elegyOverSultan, 8, {u"models\\gta3.img", u"elegy9.txd"},
         {u"models\\gta3.img", u"elegy9.txd"}},
        {"variants only for vehicle types", elegyOverSultan, 1, {u"models\\gta3.img", u"elegy1.txd"},
         {u"models\\gta3.img", u"elegy1.txd"}},
        {"a null default takes the chosen base and keeps the extension",
         {u"[N3]", u"0=infernus.dff", u"[DEFAULT_N3]", u"0=null"}, 1, {u"models\\gta3.img", u"hero.txd"},
         {u"models\\gta3.img", u"infernus.txd"}},
        {"type 60 always goes into the main archive", {u"[N3]", u"0=null", u"[DEFAULT_N3]", u"0=x.dff"}, 60,
         {u"models\\other.img", u"hero.dff"}, {u"models\\gta3.img", u"hero.dff"}},
        {"skin selector", {u"[N3]", u"0=null", u"[RPM]", u"REPLASE_MODEL=43948"}, 1, {u"models\\gta3.img", u"hero.dff"},
         {u"cleo\\skin.img", u"12345_hero.dff", true}},
        {"skin selector cuts a long name to 23 and keeps the extension",
         {u"[N3]", u"0=null", u"[RPM]", u"REPLASE_MODEL=43948"}, 1, {u"models\\gta3.img", u"averyveryverylongname.dff"},
         {u"cleo\\skin.img", u"12345_averyveryvery.dff", true}},
        {"a handed-over name and path", {u"[MODEL_PARAM]", u"NAME=bobcat", u"PATH=models\\cars.img"}, 1,
         {u"models\\gta3.img", u"elegy.txd"}, {u"models\\cars.img", u"bobcat.txd"}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new in-memory config, so no case sees the strings of another.
        TRVMemIniFile ini(nullptr, u"data.config");
        ini.SetStrings(c.ini);
        // The section id "N3" picks the [N3] and [DEFAULT_N3] sections, and 12345 is the number
        // that becomes the "12345_" prefix of skin-selector names.
        const ArchiveTarget out = apply_model_rules({ini, u"N3", 12345, c.typeMod}, c.in);
        // Paths and names are compared after conversion to UTF-8, which gtest can print when they
        // differ.
        EXPECT_EQ(utf16_to_utf8(out.ArchivePath), utf16_to_utf8(c.expected.ArchivePath));
        EXPECT_EQ(utf16_to_utf8(out.Name), utf16_to_utf8(c.expected.Name));
        EXPECT_EQ(out.SkinSelector, c.expected.SkinSelector);
        // Skin-selector names may not pass 23 characters, and 100 is only a loose ceiling for the
        // other cases.
        EXPECT_LE(out.Name.size(), c.expected.SkinSelector ? 23u : 100u);
    }
}

}  // namespace
}  // namespace brindle
