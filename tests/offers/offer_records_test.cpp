#include <gtest/gtest.h>

#include <cstddef>

#include "offer_test_support.h"
#include "offers/offer_records.h"

namespace brindle::offers {
namespace {

using namespace testing;

std::u16string text(const char16_t* units) { return std::u16string(units); }

TEST(OfferRecords, FieldOffsetsMatchTheBoundary) {
    EXPECT_EQ(offsetof(TC32Slide, Description), 2048u);
    EXPECT_EQ(offsetof(TC32Slide, LicenseUrl), 4096u);
    EXPECT_EQ(offsetof(TC32Slide, ConfidentialUrl), 4096u + sizeof(TC32Urls));
    EXPECT_EQ(offsetof(TC32Url, Soft), 2048u);
    EXPECT_EQ(offsetof(TC32CheckBox, Checked), 2048u);
}

TEST(OfferRecords, SlidesBoxesAndDocumentsAreCopiedInOrder) {
    const OfferList list = sample_list(0);
    OfferRecords records(list);
    const TC32Slides* slides = records.slides();
    ASSERT_EQ(slides->Count, 2);
    const TC32Slide& first = slides->Slides[0];
    EXPECT_EQ(text(first.Name), u"Photo Tool");
    EXPECT_EQ(text(first.Description), u"Edits photos");
    ASSERT_EQ(first.LicenseUrl.Count, 1u);
    EXPECT_EQ(text(first.LicenseUrl.Urls[0].Url), u"https://photo.example/licence");
    EXPECT_EQ(text(first.LicenseUrl.Urls[0].Soft), u"Photo Tool");
    ASSERT_EQ(first.ConfidentialUrl.Count, 1u);
    EXPECT_EQ(text(first.ConfidentialUrl.Urls[0].Url), u"https://photo.example/privacy");
    ASSERT_EQ(first.CheckBoxCount, 2u);
    EXPECT_EQ(text(first.CheckBoxes[1].Title), u"Install Photo Tool's plug-ins");
    EXPECT_EQ(first.CheckBoxes[0].Checked, 0u);
    const TC32Slide& second = slides->Slides[1];
    EXPECT_EQ(text(second.Name), u"Музыка");
    EXPECT_EQ(second.LicenseUrl.Count, 0u);
    EXPECT_EQ(second.ConfidentialUrl.Count, 0u);
    ASSERT_EQ(second.CheckBoxCount, 1u);
    EXPECT_EQ(text(second.CheckBoxes[0].Title), u"Установить плеер");
}

TEST(OfferRecords, LongestTextStaysTerminated) {
    OfferList list = sample_list(0);
    list.slides[0].name = std::u16string(1023, u'n');
    OfferRecords records(list);
    const TC32Slide& slide = records.slides()->Slides[0];
    EXPECT_EQ(slide.Name[1022], u'n');
    EXPECT_EQ(slide.Name[1023], u'\0');
}

TEST(OfferRecords, CheckedMarksAreReadPerSlideAndBox) {
    OfferRecords records(sample_list(0));
    TC32Slides* slides = records.slides();
    EXPECT_TRUE(records.checked().empty());
    slides->Slides[0].CheckBoxes[1].Checked = 1;
    slides->Slides[1].CheckBoxes[0].Checked = 7;  // any other value also means chosen
    EXPECT_EQ(records.checked(), (std::vector<CheckBoxPosition>{{0, 1}, {1, 0}}));
    // Counts the caller overwrote do not widen what is read.
    slides->Count = 1000;
    slides->Slides[0].CheckBoxCount = 1000;
    EXPECT_EQ(records.checked().size(), 2u);
    EXPECT_TRUE(records.owns(slides));
    TC32Slides copy = *slides;
    EXPECT_FALSE(records.owns(&copy));
}

}  // namespace
}  // namespace brindle::offers
