// The "V6" model choices: the layout, the chooser filled through the view,
// the preselection by X-tag 10, what a choice publishes in PackageIni, the
// add-on model, and the entry the uninstaller gets.

#include <gtest/gtest.h>

#include <map>

#include "base/text.h"
#include "engine/engine_test_support.h"
#include "platform/fake/fake_registry.h"
#include "platform/file_util.h"
#include "presentation/model_choice_data.h"
#include "presentation/test_pictures.h"
#include "presentation/xtag_data.h"

namespace brindle::engine_test {
namespace {

// Builds a picture whose text fragment opens with a section named by the id, holding the English
// and Russian names, followed by any extra sections. For example, model(267, "Infernus") gives
// "[267]\r\nen=Infernus\r\nru=Модель 267\r\n". By default the picture is a valid test PNG.
ModelPicture model(uint32_t id, std::string english, std::string sections = "",
                   std::vector<uint8_t> png = test_pictures::png()) {
    const std::string number = std::to_string(id);
    return ModelPicture{id, std::move(png),
                        "[" + number + "]\r\nen=" + english + "\r\nru=Модель " + number + "\r\n" + sections};
}

// The caption is itself a fragment, with a section named by number and an English text; kind and
// number are separate values and need not match.
ModelPage page(int16_t kind, uint32_t number, std::string english, std::vector<ModelPicture> pictures) {
    return ModelPage{kind, "[" + std::to_string(number) + "]\r\nen=" + english, std::move(pictures)};
}

// Encodes with the record's own writer, failing the test when that writer refuses the record.
std::vector<uint8_t> body(const ModelChoiceRecord& record) {
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return out.take();
}

// V3 body naming the author by tag 3 ("Autor") and the model by tag 10's number; the tests read
// these back as XTags 3 and 10_ID.
std::vector<uint8_t> xtags(uint32_t model) {
    ByteWriter out;
    const XTagRecord record{{XTag{3, 0, {'A', 'u', 't', 'o', 'r'}}, XTag{10, model, {'C', 'a', 'r'}}}};
    EXPECT_TRUE(record.encode(out));
    return out.take();
}

// The typical San Andreas entry: one page "All", one model, number 267.
ModelChoiceRecord typical() {
    // Its [N3] and [N6] sections are what the typical test expects to find copied into PackageIni.
    return ModelChoiceRecord{
        model_choice::kChoiceMarker,
        {page(1, 1, "All", {model(267, "Infernus", "[N3]\r\n0=infernus.dff\r\n1=infernus.txd\r\n[N6]\r\n0=line")})}};
}

// Records each call into public fields that the tests inspect afterwards. Its measuring methods
// return fixed sizes instead: 6 per caption character, 10 per value character, and a constant
// frame and caption top.
class FakeModelView final : public ModelChoiceView {
public:
    void ShowReplaceButton(std::u16string_view caption) override {
        buttonVisible = true;
        buttonCaption = caption;
    }
    void SetReplaceButtonCaption(std::u16string_view caption) override { buttonCaption = caption; }
    void HideReplaceButton() override { buttonVisible = false; }
    // Returns the new page's index, which the presenter then hands to AddImage and SetActivePage.
    int AddPage(std::u16string_view caption, int16_t kind, std::u16string_view) override {
        pages.push_back(Page{std::u16string(caption), kind, {}});
        return static_cast<int>(pages.size() - 1);
    }
    void ClearPages() override { pages.clear(); }
    // Keeps only whether picture bytes came with the image, not the bytes themselves. at() throws
    // for a page index that AddPage never returned.
    void AddImage(int page, std::u16string_view name, std::span<const uint8_t> png, uint32_t id) override {
        pages.at(static_cast<size_t>(page)).images.push_back(Image{std::u16string(name), !png.empty(), id});
    }
    void SetActivePage(int page) override { activePage = page; }
    void SetGridLanguage(std::u16string_view language) override { gridLanguage = language; }
    void SetDisabledNames(const std::vector<std::pair<std::u16string, std::u16string>>& names) override {
        disabled = names;
    }
    // Appends, so a test can read the latest selection with back().
    void Selected(std::u16string_view, int page, int index) override { selected.emplace_back(page, index); }
    void ShowMainImage(int page, int index) override { mainImage = {page, index}; }
    void SetModelCaption(std::u16string_view text) override { caption = text; }
    void SetModelText(std::u16string_view text, std::u16string_view h) override {
        value = text;
        hint = h;
    }
    void SetLabelsVisible(bool visible) override { labels = visible; }
    bool LabelsVisible() const override { return labels; }
    int CaptionWidth() const override { return static_cast<int>(caption.size()) * 6; }
    int CaptionTop() const override { return 50; }
    int ValueTextWidth(std::u16string_view text) const override { return static_cast<int>(text.size()) * 10; }
    // Only the caption's left edge is kept, which is enough to see that PlaceLabels was called.
    void PlaceLabels(int captionLeft, int, int) override { placedLeft = captionLeft; }
    ViewRect Frame() const override { return ViewRect{10, 40, 300, 20}; }
    // Joins message and link text with a space, so a test can check the message by its prefix.
    void ShowLinkDialog(std::u16string_view message, std::u16string_view, std::u16string_view,
                        std::u16string_view linkText, std::u16string_view) override {
        dialogs.push_back(std::u16string(message) + u" " + std::u16string(linkText));
    }

    struct Image {
        std::u16string name;
        bool picture = false;
        uint32_t id = 0;
    };
    struct Page {
        std::u16string caption;
        int16_t kind = 0;
        std::vector<Image> images;
    };
    bool buttonVisible = false;
    std::u16string buttonCaption, gridLanguage, caption, value, hint;
    std::vector<Page> pages;
    // The -1 defaults, here and in mainImage and placedLeft, mark that the presenter never made
    // the call.
    int activePage = -1;
    std::pair<int, int> mainImage{-1, -1};
    std::vector<std::pair<int, int>> selected;
    std::vector<std::pair<std::u16string, std::u16string>> disabled;
    bool labels = false;
    int placedLeft = -1;
    std::vector<std::u16string> dialogs;
};

// Wires V3 and V6 to the same manager, so V6 can read X-tag 10. withView false leaves V6 without a
// view, as when no window is shown.
struct ModelInstaller {
    explicit ModelInstaller(TestServices& env, std::u16string_view package = kPackagePath, bool withView = true)
        : installer(env, package), v3(env.files), v6(env.files) {
        v3.SetActionManager(&installer.manager);
        v6.SetActionManager(&installer.manager);
        if (withView) v6.SetView(&view);
    }
    std::u16string Ini(std::u16string_view section, std::u16string_view key) {
        return installer.manager.PackageIni().ReadString(section, key, u"<none>");
    }
    Installer installer;
    TQXXTEGData v3;
    TQXReplaseModel v6;
    FakeModelView view;
};

// env is shared by every package written and every installer built within one test, so a later
// WritePackage replaces the file the earlier installers read.
class ModelChoices : public ::testing::Test {
protected:
    // V1, then V3 (when `model` is given, naming it by X-tag 10), then V6.
    void WritePackage(std::vector<uint8_t> v6_body, std::optional<uint32_t> model = std::nullopt) {
        PackagePlan plan;
        // Without a model there is no X-tag 10, and nothing is preselected.
        if (model) plan.header.push_back(PackageRecord{'V', 3, xtags(*model)});
        plan.header.push_back(PackageRecord{'V', 6, std::move(v6_body)});
        // A lone N9 record, so Start has something to run.
        plan.records = {PackageRecord{'N', 9, n9_body({})}};
        put_file(env.files, kPackagePath, build_package(plan).bytes);
    }
    TestServices env;
};

TEST(ModelChoiceLayout, RoundTripsAndWritesFieldsInOrder) {
    // An empty record, the typical one, and one with marker 0, a negative kind, an empty page and
    // a picture with no PNG bytes: each must come back equal, with every byte consumed.
    const ModelChoiceRecord records[] = {
        ModelChoiceRecord{},
        typical(),
        ModelChoiceRecord{0, {page(1, 1, "All", {}), page(-2, 2, "Cars", {model(1, "A"), model(2, "B", "", {})})}},
    };
    for (const ModelChoiceRecord& record : records) {
        const std::vector<uint8_t> bytes = body(record);
        ByteReader reader(bytes);
        const auto decoded = ModelChoiceRecord::decode(reader);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(*decoded, record);
        EXPECT_TRUE(reader.at_end());
    }
    const ModelChoiceRecord small{7, {ModelPage{2, "c", {ModelPicture{9, {0xAB}, "t"}}}}};
    // Little-endian throughout: u32 marker 7, u16 page count 1; then u16 kind 2, u32 picture count
    // 1, u32 caption length 1 and the caption; then u32 id 9, u32 picture size 1, u32 text size 1.
    // Both sizes come before the picture and text bytes.
    EXPECT_EQ(body(small), (std::vector<uint8_t>{7,    0,  0, 0, 1, 0,                      // marker, pages
                                                 2,    0,  1, 0, 0, 0, 1, 0, 0, 0, 'c',     // page head, caption
                                                 9,    0,  0, 0, 1, 0, 0, 0, 1, 0, 0,   0,  // picture head
                                                 0xAB, 't'}));
}

// Malformed entries: each is refused with a message naming what is wrong,
// through the decoder and through a package load, which then leaves
// PackageIni without any of the entry's sections.
TEST_F(ModelChoices, MalformedEntriesAreRefusedAndPublishNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> countPastEnd = body(typical());
    // Byte 8 is the low byte of page 0's u32 picture count, so one picture becomes 255.
    countPastEnd[8] = 0xFF;  // picture count of page 0
    std::vector<uint8_t> sizePastEnd = body(typical());
    // The page's caption "[1]\r\nen=All" is 11 bytes, so the picture starts at 6 + 10 + 11 = 27
    // and its size field spans 31 to 34. Byte 33 is the size's third byte, which makes the size at
    // least 0x7F0000.
    sizePastEnd[6 + 10 + 10 + 4 + 3] = 0x7F;  // picture size of the model
    // The head cases carry the four marker bytes and then run short: no page count at all; 65535
    // pages with one page head cut short; or one page of kind 1 with 0 pictures and a caption
    // length of 0xFFFFFFFF. Each message is checked only as a substring.
    const std::vector<Case> cases = {
        {"cut inside the head", {8, 0x4E, 3, 0}, "model"},
        {"page count past the end", {8, 0x4E, 3, 0, 0xFF, 0xFF, 1, 0}, "page"},
        {"caption length past the end", {8, 0x4E, 3, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "caption"},
        {"picture count past the end", countPastEnd, "picture"},
        {"picture size past the end", sizePastEnd, "size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader reader(c.bytes);
        const auto decoded = ModelChoiceRecord::decode(reader);
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().message.find(c.message), std::string::npos) << decoded.error().message;

        // The same bytes go through a package whose V3 names model 267, so the refusal comes from
        // V6 alone.
        WritePackage(c.bytes, 267);
        ModelInstaller x(env);
        const Status loaded = x.installer.manager.LoadData();
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().message.rfind("package damaged: header entry V6: ", 0), 0u) << loaded.error().message;
        EXPECT_NE(loaded.error().message.find(c.message), std::string::npos) << loaded.error().message;
        // "267" is the section a parsed fragment would have added, and RPM and the N3 sections are
        // what a choice would publish.
        for (const char16_t* section : {u"RPM", u"N3", u"DEFAULT_N3", u"267"}) {
            EXPECT_FALSE(x.installer.manager.PackageIni().SectionExists(section)) << utf16_to_utf8(section);
        }
        // V3 is read before V6 fails, and its data stays in place.
        EXPECT_EQ(x.Ini(u"XTags", u"10_ID"), u"267");  // as V3 left it
        EXPECT_FALSE(x.v6.ChosenModel());
        EXPECT_TRUE(x.view.pages.empty());
        // No run starts on a package whose header was not read whole.
        EXPECT_EQ(x.installer.manager.Start(), RunOutcome::NotStarted);
    }
}

// Texts that are no UTF-8 are read as the description and the X-tags are:
// each ill-formed sequence shows as U+FFFD, and the package is not refused.
TEST_F(ModelChoices, TextsThatAreNoUtf8ShowReplacementCharacters) {
    struct Case {
        const char* what;
        std::string caption;
        std::string english;  // the model's English name as stored
        std::u16string tab;   // the caption's English text as read
        std::u16string name;  // the model's name as read
    };
    // The expected texts put one U+FFFD in place of a lone lead byte and one in place of each byte
    // of an overlong NUL or an encoded surrogate (three each), and one for a bare 0xFF.
    const std::vector<Case> cases = {
        {"a fragment with a lead byte and no follower", "[1]\r\nen=All", "Inf\xC3(rnus", u"All", u"Inf\uFFFD(rnus"},
        {"a caption with an overlong NUL", "[1]\r\nen=A\xE0\x80\x80ll", "Infernus", u"A\uFFFD\uFFFD\uFFFDll",
         u"Infernus"},
        {"a caption with the byte 0xFF", "\xFF", "Infernus", u"\uFFFD", u"Infernus"},
        {"a surrogate in a name", "[1]\r\nen=All", "Inf\xED\xA0\x80", u"All", u"Inf\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelPicture picture = model(267, c.english, "[N3]\r\n0=infernus.dff");
        ModelChoiceRecord record{model_choice::kChoiceMarker, {ModelPage{1, c.caption, {picture}}}};
        // Written by hand: the record's own writer insists on valid text.
        ByteWriter raw;
        // Mirrors the layout that the layout test pins down: marker, one page, kind 1, one
        // picture, the caption's length and bytes, then the picture's id, both sizes, its PNG and
        // its text.
        raw.u32(record.marker);
        raw.u16(1);
        raw.u16(1);
        raw.u32(1);
        raw.u32(static_cast<uint32_t>(c.caption.size()));
        raw.bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.caption.data()), c.caption.size()));
        raw.u32(picture.model_id);
        raw.u32(static_cast<uint32_t>(picture.picture.size()));
        raw.u32(static_cast<uint32_t>(picture.text.size()));
        raw.bytes(picture.picture);
        raw.bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(picture.text.data()), picture.text.size()));
        const std::vector<uint8_t> bytes = raw.take();

        ByteReader reader(bytes);
        const auto decoded = ModelChoiceRecord::decode(reader);
        ASSERT_TRUE(decoded) << decoded.error().message;
        // The decoder already replaces ill-formed sequences: its caption equals the stored text
        // taken through UTF-16 and back.
        EXPECT_EQ(decoded->pages[0].caption, utf16_to_utf8(utf8_to_utf16(c.caption)));

        WritePackage(bytes, 267);
        ModelInstaller x(env);
        ASSERT_TRUE(x.installer.manager.LoadData());
        ASSERT_EQ(x.view.pages.size(), 1u);
        // The tab caption only has to contain the expected text.
        EXPECT_NE(x.view.pages[0].caption.find(c.tab), std::u16string::npos);
        ASSERT_EQ(x.view.pages[0].images.size(), 1u);
        EXPECT_EQ(x.view.pages[0].images[0].name, c.name);
        ASSERT_TRUE(x.v6.ChosenModel());
        EXPECT_EQ(x.view.value, c.name);
        // The published name is the replaced text, not the raw bytes.
        EXPECT_EQ(x.Ini(u"RPM", u"REPLASE_MODEL_NAME"), c.name);
        EXPECT_EQ(x.Ini(u"N3", u"0"), u"infernus.dff");
        // The uninstaller gets the text as shown: valid UTF-8.
        std::vector<uint8_t> entry;
        // The entry for the uninstaller is decoded again to show that its text was rewritten as
        // valid UTF-8, equal to the fragment taken through UTF-16 and back.
        ASSERT_TRUE(x.v6.GetData(entry));
        ByteReader again(entry);
        const auto stored = ModelChoiceRecord::decode(again);
        ASSERT_TRUE(stored);
        const std::string& text = stored->pages[0].pictures[0].text;
        EXPECT_TRUE(model_choice::valid_utf8(std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(text.data()), text.size())));
        EXPECT_EQ(text, utf16_to_utf8(utf8_to_utf16(picture.text)));
    }
}

TEST_F(ModelChoices, TypicalPackagePreselectsTheModelXTag10Names) {
    WritePackage(body(typical()), 267);
    ModelInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());

    EXPECT_TRUE(x.view.buttonVisible);
    // With a model preselected the button is shown at once, with the caption "Change".
    EXPECT_EQ(x.view.buttonCaption, u"Change");
    ASSERT_EQ(x.view.pages.size(), 1u);
    EXPECT_EQ(x.view.pages[0].kind, 1);
    ASSERT_EQ(x.view.pages[0].images.size(), 1u);
    EXPECT_EQ(x.view.pages[0].images[0].name, u"Infernus");
    EXPECT_TRUE(x.view.pages[0].images[0].picture);
    EXPECT_EQ(x.view.mainImage, (std::pair<int, int>{0, 0}));
    EXPECT_EQ(x.view.activePage, 0);
    EXPECT_EQ(x.view.caption, u"Replaces:");
    EXPECT_EQ(x.view.value, u"Infernus");
    EXPECT_TRUE(x.view.labels);
    ASSERT_TRUE(x.v6.ChosenModel());
    EXPECT_EQ(*x.v6.ChosenModel(), 267u);

    // The id is published under both spellings of the key.
    EXPECT_EQ(x.Ini(u"RPM", u"REPLACE_MODEL"), u"267");
    EXPECT_EQ(x.Ini(u"RPM", u"REPLASE_MODEL"), u"267");
    EXPECT_EQ(x.Ini(u"RPM", u"REPLASE_MODEL_NAME"), u"Infernus");
    // The chosen fragment's [N3] and [N6] are published both as DEFAULT_ copies and as the live
    // sections.
    EXPECT_EQ(x.Ini(u"DEFAULT_N3", u"0"), u"infernus.dff");
    EXPECT_EQ(x.Ini(u"DEFAULT_N6", u"0"), u"line");
    EXPECT_EQ(x.Ini(u"N3", u"1"), u"infernus.txd");
    EXPECT_EQ(x.Ini(u"N6", u"0"), u"line");
    // The fragment's own section is merged whole, including the Russian name.
    EXPECT_EQ(x.Ini(u"267", u"ru"), u"Модель 267");
    // Earlier data of other records is untouched by the merge.
    EXPECT_EQ(x.Ini(u"MOD_DESCRIPTION", u"ID_MOD"), u"17752");
    EXPECT_EQ(x.Ini(u"XTags", u"3"), u"Autor");

    // Switching the manager's language updates the shown value and caption at once, without
    // reloading.
    x.installer.manager.wCurrentLanguage(u"RU");
    EXPECT_EQ(x.view.value, u"Модель 267");
    EXPECT_EQ(x.view.caption, u"Заменяет:");
}

TEST_F(ModelChoices, FurtherPagesAlsoFillTheAllPage) {
    const ModelChoiceRecord record{
        model_choice::kChoiceMarker,
        {page(1, 1, "All", {model(10, "Ten")}), page(2, 2, "Cars", {model(20, "Twenty"), model(21, "Twenty-one")})}};
    WritePackage(body(record));
    ModelInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());
    ASSERT_EQ(x.view.pages.size(), 2u);
    std::vector<uint32_t> all, cars;
    for (const auto& image : x.view.pages[0].images) all.push_back(image.id);
    for (const auto& image : x.view.pages[1].images) cars.push_back(image.id);
    // The "All" page lists its own model first, then those of every later page in order; the later
    // page keeps only its own.
    EXPECT_EQ(all, (std::vector<uint32_t>{10, 20, 21}));
    EXPECT_EQ(cars, (std::vector<uint32_t>{20, 21}));
    // No X-tag 10: nothing is preselected.
    EXPECT_FALSE(x.v6.ChosenModel());
    EXPECT_FALSE(x.installer.manager.PackageIni().SectionExists(u"RPM"));

    // A click on the All page's third picture chooses model 21.
    ASSERT_TRUE(x.v6.ImageClick(u"Twenty-one", 0, 2));
    EXPECT_EQ(*x.v6.ChosenModel(), 21u);
    // A click also rewrites X-tag 10's number, and that is what the uninstaller later reads.
    EXPECT_EQ(x.Ini(u"XTags", u"10_ID"), u"21");
    EXPECT_EQ(x.Ini(u"RPM", u"REPLASE_MODEL_NAME"), u"Twenty-one");
    EXPECT_EQ(x.view.selected.back(), (std::pair<int, int>{0, 2}));
    // Index 3 is past the page's three images, so the click is refused.
    EXPECT_FALSE(x.v6.ImageClick(u"nothing there", 0, 3));
}

TEST_F(ModelChoices, AddOnModelIsRefusedByClickWhileTheAddOnIsMissing) {
    const ModelChoiceRecord record{model_choice::kChoiceMarker,
                                   {page(1, 1, "All", {model(43948, "Skin", "[N3]\r\n0=skin.dff"), model(5, "Five")})}};
    WritePackage(body(record), 5);
    ModelInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());
    ASSERT_EQ(*x.v6.ChosenModel(), 5u);

    // While the file checked below is missing, the click is refused, a dialog is shown and the
    // earlier choice 5 stands.
    EXPECT_FALSE(x.v6.ImageClick(u"Skin", 0, 0));
    EXPECT_EQ(*x.v6.ChosenModel(), 5u);
    ASSERT_EQ(x.view.dialogs.size(), 1u);
    EXPECT_EQ(x.view.dialogs[0].rfind(u"You have not installed ", 0), 0u);

    // Once this file exists, the same click succeeds and publishes the add-on's [N3].
    put_file(env.files, u"\\game\\cleo\\skin.img", "img");
    EXPECT_TRUE(x.v6.ImageClick(u"Skin", 0, 0));
    EXPECT_EQ(*x.v6.ChosenModel(), 43948u);
    EXPECT_EQ(x.Ini(u"N3", u"0"), u"skin.dff");
}

TEST_F(ModelChoices, AddOnModelPreselectedByThePackageIsAppliedWithoutTheCheck) {
    const ModelChoiceRecord record{model_choice::kChoiceMarker,
                                   {page(1, 1, "All", {model(43948, "Skin", "[N3]\r\n2=skin.dff")})}};
    // X-tag 10 names the add-on model itself, so it is applied during the load with no dialog.
    WritePackage(body(record), 43948);
    {
        ModelInstaller x(env);
        ASSERT_TRUE(x.installer.manager.LoadData());
        EXPECT_EQ(*x.v6.ChosenModel(), 43948u);
        EXPECT_TRUE(x.view.dialogs.empty());
        // The default copy gets the two "null" entries; the choice's own [N3]
        // is merged after them and wins.
        EXPECT_EQ(x.Ini(u"DEFAULT_N3", u"0"), u"null");
        EXPECT_EQ(x.Ini(u"DEFAULT_N3", u"1"), u"null");
        EXPECT_EQ(x.Ini(u"DEFAULT_N3", u"2"), u"skin.dff");
        EXPECT_EQ(x.Ini(u"N3", u"2"), u"skin.dff");
    }

    // A fragment without action sections leaves the "null" entries in N3.
    WritePackage(body(ModelChoiceRecord{model_choice::kChoiceMarker, {page(1, 1, "All", {model(43948, "Skin")})}}),
                 43948);
    // A separate installer over the rewritten package; x's scope has already ended.
    ModelInstaller y(env);
    ASSERT_TRUE(y.installer.manager.LoadData());
    EXPECT_EQ(y.Ini(u"N3", u"0"), u"null");
    EXPECT_EQ(y.Ini(u"N3", u"1"), u"null");
}

TEST_F(ModelChoices, PictureThatDoesNotDecodeLeavesItsModelChoosable) {
    const ModelChoiceRecord record{
        model_choice::kChoiceMarker,
        {page(1, 1, "All",
              {model(1, "One", "", {'b', 'a', 'd'}), model(2, "Two", "", test_pictures::png_header(20000, 1)),
               model(3, "Three")})}};
    WritePackage(body(record), 1);
    ModelInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());
    ASSERT_EQ(x.view.pages.at(0).images.size(), 3u);
    EXPECT_FALSE(x.view.pages[0].images[0].picture);
    EXPECT_FALSE(x.view.pages[0].images[1].picture);
    EXPECT_TRUE(x.view.pages[0].images[2].picture);
    // One problem for each picture that failed to decode, while all three models stay in the
    // chooser.
    EXPECT_EQ(x.v6.Problems().size(), 2u);
    // Model 1 is preselected by X-tag 10 even though its picture did not decode.
    EXPECT_EQ(*x.v6.ChosenModel(), 1u);
}

TEST_F(ModelChoices, UninstallerGetsTheChosenModelOrNone) {
    // The preselected model is on the first page; the last page is empty,
    // which must not wipe the choice.
    ModelChoiceRecord record = typical();
    record.pages.push_back(page(2, 2, "Empty", {}));
    WritePackage(body(record), 267);
    // The folder is created before the run that writes the uninstaller.
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    {
        ModelInstaller x(env);
        ASSERT_TRUE(x.installer.manager.LoadData());
        std::vector<uint8_t> entry;
        ASSERT_TRUE(x.v6.GetData(entry));
        // GetDataSize must agree with the bytes GetData produces.
        EXPECT_EQ(entry.size(), x.v6.GetDataSize());
        // The entry holds only the chosen picture, in the shape chosen() builds.
        EXPECT_EQ(entry, body(ModelChoiceRecord::chosen(record.pages[0].pictures[0])));
        // A tag value rewritten to another length: the uninstaller's "V3"
        // is as long as the bytes it is rebuilt into.
        (void)x.installer.manager.PackageIni().WriteString(u"XTags", u"3", u"A much longer author name");
        ASSERT_EQ(x.installer.manager.Start(), RunOutcome::Completed);
    }
    // A second installer reads what the completed run left at kUninstaller, in the same files.
    ModelInstaller uninstaller(env, kUninstaller);
    ASSERT_TRUE(uninstaller.installer.manager.LoadData());
    EXPECT_FALSE(uninstaller.installer.manager.Installator());
    EXPECT_EQ(uninstaller.v6.Record(), ModelChoiceRecord::chosen(record.pages[0].pictures[0]));
    // The uninstaller shows no button to change the model.
    EXPECT_FALSE(uninstaller.view.buttonVisible);
    ASSERT_TRUE(uninstaller.v6.ChosenModel());
    EXPECT_EQ(*uninstaller.v6.ChosenModel(), 267u);
    EXPECT_EQ(uninstaller.Ini(u"N3", u"0"), u"infernus.dff");
    // The rewritten author value reaches the uninstaller in full, showing that the rebuilt V3 was
    // sized to its new length.
    EXPECT_EQ(uninstaller.Ini(u"XTags", u"3"), u"A much longer author name");
    EXPECT_EQ(uninstaller.Ini(u"XTags", u"10_ID"), u"267");

    // Nothing chosen: marker 0 and no pages.
    WritePackage(body(ModelChoiceRecord{model_choice::kChoiceMarker, {page(1, 1, "All", {model(8, "Eight")})}}));
    ModelInstaller none(env);
    ASSERT_TRUE(none.installer.manager.LoadData());
    std::vector<uint8_t> entry;
    ASSERT_TRUE(none.v6.GetData(entry));
    // Six zero bytes: a u32 marker of 0 and a u16 page count of 0.
    EXPECT_EQ(entry, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
}

TEST_F(ModelChoices, WithoutAWindowTheFirstModelIsTheDefault) {
    const ModelChoiceRecord record{model_choice::kChoiceMarker,
                                   {page(2, 2, "Cars", {model(30, "Thirty", "[N6]\r\n0=a")}), page(1, 1, "All", {})}};
    WritePackage(body(record));
    {
        ModelInstaller x(env, kPackagePath, false);
        ASSERT_TRUE(x.installer.manager.LoadData());
        // Without a view nothing is chosen during the load; ApplyDefaultChoice must be called.
        EXPECT_FALSE(x.v6.ChosenModel());
        ASSERT_TRUE(x.v6.ApplyDefaultChoice());
        EXPECT_EQ(*x.v6.ChosenModel(), 30u);
        EXPECT_EQ(x.Ini(u"N6", u"0"), u"a");
        EXPECT_EQ(x.Ini(u"RPM", u"REPLASE_MODEL_NAME"), u"Thirty");
    }

    // A fragment's lines before its first section do not slip into the
    // table's last section.
    const ModelChoiceRecord stray{
        model_choice::kChoiceMarker,
        {page(1, 1, "All", {ModelPicture{4, test_pictures::png(), "stray=1\r\n[4]\r\nen=Four"}})}};
    WritePackage(body(stray));
    ModelInstaller y(env, kPackagePath, false);
    ASSERT_TRUE(y.installer.manager.LoadData());
    ASSERT_TRUE(y.v6.ApplyDefaultChoice());
    ASSERT_EQ(*y.v6.ChosenModel(), 4u);
    // Every section is checked, since the stray key could end up in any of them.
    for (const auto& section : y.installer.manager.PackageIni().ReadSections()) {
        EXPECT_EQ(y.Ini(section, u"stray"), u"<none>") << utf16_to_utf8(section);
    }
}

TEST_F(ModelChoices, ModelsOtherModsReplacedAreGreyedOut) {
    FakeRegistry registry;
    const std::u16string key = u"SOFTWARE\\Tessaly\\Models";
    // Three subkeys: 267 with a name, 411 with an empty name, and 500 with no value. Only 267 is
    // expected to be greyed out.
    ASSERT_TRUE(registry.write_value(RegistryRoot::LocalMachine, key + u"\\267", u"name",
                                     RegistryValue::String(u"Other mod")));
    ASSERT_TRUE(registry.write_value(RegistryRoot::LocalMachine, key + u"\\411", u"name", RegistryValue::String(u"")));
    ASSERT_TRUE(registry.create_key(RegistryRoot::LocalMachine, key + u"\\500"));
    // A copy of the services with the fake registry swapped in; the manager is built directly,
    // without the Installer helper.
    EngineServices services = env.services();
    services.registry = &registry;
    TQXActionManager manager(services);
    TQXReplaseModel v6(env.files);
    FakeModelView view;
    v6.SetView(&view);
    v6.SetActionManager(&manager);

    v6.SetAccount(u"name", key);
    EXPECT_EQ(view.disabled, (TQXReplaseModel::InstalledModels{{u"267", u"Other mod"}}));
    // Another account kind, or no such key: nothing is greyed out.
    v6.SetAccount(u"path", key);
    EXPECT_TRUE(view.disabled.empty());
    v6.SetAccount(u"name", u"SOFTWARE\\Nothing");
    EXPECT_TRUE(view.disabled.empty());
}

}  // namespace
}  // namespace brindle::engine_test
