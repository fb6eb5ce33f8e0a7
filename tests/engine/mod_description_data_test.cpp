// The "V1" record: mode, numbers and texts into the manager and PackageIni,
// the uninstaller's entry, and what it shows through its view.

#include <gtest/gtest.h>

#include "base/text.h"
#include "engine/engine_test_support.h"

namespace brindle::engine_test {
namespace {

// Records every call the code under test makes on the view so tests can read it back afterwards.
// Both visibility flags start true, so a false value after SetView shows that the code under test
// hid them.
class FakeDescriptionView final : public ModDescriptionView {
public:
    void SetModNameText(std::u16string_view text) override { name = text; }
    void SetModNameHint(std::u16string_view text) override { hint = text; }
    void SetModNameVisible(bool visible) override { nameVisible = visible; }
    bool ModNameVisible() const override { return nameVisible; }
    int ModNameWidth() const override { return labelWidth; }
    // Ten pixels a character.
    int ModNameTextWidth(std::u16string_view text) const override { return static_cast<int>(text.size()) * 10; }
    void PlaceModName(int l, int t) override {
        left = l;
        top = t;
    }
    void BringModNameToFront() override { ++broughtToFront; }
    void SetDescriptionText(std::u16string_view text) override { description = text; }
    void SetDescriptionVisible(bool visible) override { descriptionVisible = visible; }
    // With the default frame (100, 50), the name is expected at left 104 and top 58: the frame's
    // corner plus left offset 4 and top offset 8.
    ViewRect ModNameFrame() const override { return frame; }
    void SendModNameFrameToBack() override { ++frameToBack; }

    std::u16string name, hint, description;
    bool nameVisible = true;
    bool descriptionVisible = true;
    int labelWidth = 200;
    int left = -1, top = -1;
    int broughtToFront = 0, frameToBack = 0;
    ViewRect frame{100, 50, 300, 40};
};

class ModDescription : public ::testing::Test {
protected:
    // Each call overwrites the package file in the fake file system, so a test can load more than
    // one plan in turn; the Status is whatever LoadData returns.
    Status Load(const PackagePlan& plan, Installer& installer) {
        put_file(env.files, kPackagePath, build_package(plan).bytes);
        return installer.manager.LoadData();
    }
    TestServices env;
};

// Mode 1 gives true even when the flag was false before, and mode 2 gives false even when it was
// true. For modes 3 and 0 the expected value equals the one set before loading.
TEST_F(ModDescription, ModeByteDecidesInstallerOrUninstaller) {
    struct Case {
        uint8_t mode;
        bool before;
        bool after;
    };
    for (const Case c : {Case{1, false, true}, Case{2, true, false}, Case{3, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.mode);
        Installer installer(env);
        installer.manager.SetInstallator(c.before);
        PackagePlan plan;
        plan.description.mode = c.mode;
        // A fresh Installer per case, so no flag carries over from the previous mode.
        ASSERT_TRUE(Load(plan, installer));
        EXPECT_EQ(installer.manager.Installator(), c.after);
    }
}

// The entry must be byte for byte the encoded block of the plan, except for two changes: the mode
// byte becomes 2 and the game folder is copied in at the uninstall-path offset. The size check
// comes first so that the byte copy below stays inside `expected`.
TEST_F(ModDescription, UninstallerEntryIsTheBlockWithModeTwoAndTheGameFolder) {
    Installer installer(env);
    PackagePlan plan;
    ASSERT_TRUE(Load(plan, installer));
    ByteWriter original;
    ASSERT_TRUE(plan.description.encode(original));

    std::vector<uint8_t> entry;
    ASSERT_TRUE(installer.v1.GetData(entry));
    EXPECT_EQ(installer.v1.GetDataSize(), entry.size());
    ASSERT_EQ(entry.size(), original.size());
    std::vector<uint8_t> expected = original.data();
    expected[mod_description::kModeOffset] = 2;
    // The game folder TestServices gives, with the trailing backslash the stored form carries.
    const std::string path = "\\game\\";
    std::copy(path.begin(), path.end(), expected.begin() + mod_description::kUninstallPathOffset);
    EXPECT_EQ(entry, expected);
    // The decoded entry reads back as an uninstaller of this folder.
    ByteReader reader(entry);
    const auto decoded = ModDescriptionRecord::decode(reader);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->record.uninstall_path, path);
    EXPECT_EQ(decoded->record.description, plan.description.description);
}

// With 1 + n + 1 bytes, 1021 letters store 1023 bytes and are accepted, while 1022 letters need
// 1024 and are refused.
TEST_F(ModDescription, GameFolderMustFitTheUninstallPathField) {
    Installer installer(env);
    ASSERT_TRUE(Load(PackagePlan{}, installer));
    // The stored folder gets a trailing backslash: 1 + n + 1 bytes.
    for (const auto& [letters, fits] : {std::pair{1021, true}, std::pair{1022, false}}) {
        SCOPED_TRACE(letters);
        installer.manager.wGamePath(u"\\" + std::u16string(static_cast<size_t>(letters), u'x'));
        std::vector<uint8_t> entry;
        EXPECT_EQ(installer.v1.GetData(entry).has_value(), fits);
    }
    // Two bytes a letter in UTF-8.
    installer.manager.wGamePath(u"\\" + std::u16string(511, u'ж'));
    std::vector<uint8_t> entry;
    EXPECT_FALSE(installer.v1.GetData(entry));
}

// With no description text, no DESCRIPTION key is written and the entry is exactly the fixed
// block, with nothing after it.
TEST_F(ModDescription, EmptyDescriptionStoresNoDescriptionValue) {
    Installer installer(env);
    PackagePlan plan;
    plan.description.description.clear();
    ASSERT_TRUE(Load(plan, installer));
    EXPECT_FALSE(installer.manager.PackageIni().ValueExists(u"MOD_DESCRIPTION", u"DESCRIPTION"));
    EXPECT_EQ(installer.v1.GetDataSize(), mod_description::kBlockSize);
}

// The ten bytes contain a NUL at index 3. The view and Description() stop there ("see"), but the
// entry length (block + 10) and the hex value in PackageIni keep all ten bytes, two uppercase
// digits a byte.
TEST_F(ModDescription, DescriptionShownUpToANulButKeptWhole) {
    Installer installer(env);
    FakeDescriptionView view;
    installer.v1.SetView(&view);
    PackagePlan plan;
    plan.description.description = {'s', 'e', 'e', 0, 'h', 'i', 'd', 'd', 'e', 'n'};
    ASSERT_TRUE(Load(plan, installer));
    EXPECT_EQ(view.description, u"see");
    EXPECT_EQ(installer.manager.Description(), u"see");
    EXPECT_EQ(installer.v1.GetDataSize(), mod_description::kBlockSize + 10);
    EXPECT_EQ(installer.manager.PackageIni().ReadString(u"MOD_DESCRIPTION", u"DESCRIPTION", u""),
              u"7365650068696464656E");
}

// The offsets are clamped to 4..30: 3 and -5 become 4, 31 becomes 30, and values inside the range
// are kept. A bare TQXModDescriptionData over the test files is enough for this.
TEST_F(ModDescription, LabelOffsetsAreKeptWithinFourToThirty) {
    TQXModDescriptionData v1(env.files);
    for (const auto& [value, kept] : {std::pair{3, 4}, std::pair{4, 4}, std::pair{8, 8}, std::pair{30, 30},
                                      std::pair{31, 30}, std::pair{-5, 4}}) {
        v1.SetTopFirstLabel(value);
        v1.SetLeftFirstLabel(value);
        EXPECT_EQ(v1.TopFirstLabel(), kept) << value;
        EXPECT_EQ(v1.LeftFirstLabel(), kept) << value;
    }
}

// SetView hides both the name and the description before anything is loaded. The 25-letter name
// measures 250 pixels against a label width of 200, so the full name is also set as the hint. The
// description shown is the default plan's text.
TEST_F(ModDescription, ShowsTheNameOverItsFrameWithAHintWhenTooWide) {
    Installer installer(env);
    FakeDescriptionView view;
    installer.v1.SetView(&view);
    EXPECT_FALSE(view.nameVisible);
    EXPECT_FALSE(view.descriptionVisible);
    installer.v1.SetTopFirstLabel(8);
    installer.v1.SetLeftFirstLabel(4);
    PackagePlan plan;
    plan.description.mod_name = std::string(25, 'n');  // 250 pixels in a 200-pixel label
    ASSERT_TRUE(Load(plan, installer));
    EXPECT_EQ(view.name, utf8_to_utf16(plan.description.mod_name));
    EXPECT_TRUE(view.nameVisible);
    EXPECT_EQ(view.hint, view.name);
    EXPECT_EQ(view.left, 104);
    EXPECT_EQ(view.top, 58);
    EXPECT_TRUE(view.descriptionVisible);
    EXPECT_EQ(view.description, u"First\r\nSecond");
    // At least once, since the test only needs the frame to have been sent behind the name.
    EXPECT_GE(view.frameToBack, 1);
}

// Reversing is set before LoadData, so the load must leave the view hidden and must not set any
// description text.
TEST_F(ModDescription, NothingIsShownWhileRollingBack) {
    Installer installer(env);
    FakeDescriptionView view;
    installer.v1.SetView(&view);
    installer.manager.SetReversing(true);
    ASSERT_TRUE(Load(PackagePlan{}, installer));
    EXPECT_FALSE(view.nameVisible);
    EXPECT_FALSE(view.descriptionVisible);
    EXPECT_TRUE(view.description.empty());
}

}  // namespace
}  // namespace brindle::engine_test
