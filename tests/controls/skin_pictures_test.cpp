// The pictures drawn in code: the language picker's flags.
#include "controls/skin_pictures.h"

#include <gtest/gtest.h>

namespace brindle::controls {
namespace {

using gui::PixelA;
using gui::ToTColor;

TEST(SkinPictures, FlagsForTheThreeLanguagesInAnyCase) {
    struct Case {
        const char16_t* name;
        gui::TColor top, bottom;  // platform colours 0x00BBGGRR
    };
    for (const Case& c : {Case{u"RU", 0xFFFFFF, 0x1E2BD5}, Case{u"de", 0x000000, 0x00CEFF}}) {
        const gui::Picture flag = skins::MakeFlagPicture(c.name);
        ASSERT_EQ(flag.Width(), skins::kFlagWidth);
        ASSERT_EQ(flag.Height(), skins::kFlagHeight);
        EXPECT_EQ(ToTColor(flag.Pixels().At(3, 1)), c.top);
        EXPECT_EQ(ToTColor(flag.Pixels().At(20, skins::kFlagHeight - 2)), c.bottom);
    }
    const gui::Picture en = skins::MakeFlagPicture(u"En");
    ASSERT_EQ(en.Width(), skins::kFlagWidth);
    // Red cross in the middle, opaque all over.
    EXPECT_EQ(ToTColor(en.Pixels().At(skins::kFlagWidth / 2, 2)), 0x2E10C8u);
    for (gui::Pixel p : en.Pixels().Pixels()) ASSERT_EQ(PixelA(p), 255);
    EXPECT_TRUE(skins::MakeFlagPicture(u"FR").Empty());
    EXPECT_TRUE(skins::MakeFlagPicture(u"").Empty());
}

}  // namespace
}  // namespace brindle::controls
