// The "V3" X-tags: the layout, the values published in PackageIni, the
// author block and the uploader line, and the entry rebuilt for the
// uninstaller.

#include <gtest/gtest.h>

#include <map>

#include "base/text.h"
#include "engine/engine_test_support.h"
#include "platform/file_util.h"
#include "presentation/xtag_data.h"

namespace brindle::engine_test {
namespace {

// Builds a tag whose value is the raw bytes of `value`. UTF-8 text such as the Cyrillic author
// name stays as its UTF-8 bytes. A value made from std::string with an explicit length keeps an
// embedded NUL and everything after it.
XTag tag(uint32_t number, uint32_t id, std::string_view value) {
    return XTag{number, id, std::vector<uint8_t>(value.begin(), value.end())};
}

// Encodes a record to its stored bytes. A failed encode is reported by EXPECT_TRUE, but the test
// goes on with whatever was written.
std::vector<uint8_t> body(const XTagRecord& record) {
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return out.take();
}

// What a San Andreas package carries: web site, author, uploader, model.
XTagRecord typical_tags() {
    // Order and numbers matter to later tests. Tag 1 is published as the author's web address, 3
    // as the author name and 4 as the uploader (id 51234). tags[3], tag 10 with id 411, is the
    // model whose id the uninstaller test changes.
    return XTagRecord{{tag(1, 0, "https://example.org/autor"), tag(3, 0, "Автор мода"), tag(4, 51234, "uploader7"),
                       tag(10, 411, "Infernus")}};
}

// Takes the window's place for the consumers: instead of drawing, it records in `rows` what they
// show, hide and place. It answers size questions from fixed per-character widths, so layout
// positions can be checked exactly.
class FakeXTagView final : public XTagView {
public:
    struct Row {
        bool visible = false;
        std::u16string caption, value, hint;
        int captionLeft = -1, valueLeft = -1, top = -1;
    };

    void ShowRow(XTagRow row, std::u16string_view caption, std::u16string_view value) override {
        Row& r = rows[row];
        r.visible = true;
        r.caption = caption;
        r.value = value;
    }
    void HideRow(XTagRow row) override { rows[row].visible = false; }
    // Checks count first because at() would throw for a row that was never shown or hidden.
    bool RowVisible(XTagRow row) const override { return rows.count(row) != 0 && rows.at(row).visible; }
    // Changes only the text and hint; visibility and caption stay as ShowRow left them.
    void SetValueText(XTagRow row, std::u16string_view text, std::u16string_view hint) override {
        rows[row].value = text;
        rows[row].hint = hint;
    }
    // Ten pixels a character for values, six for captions, rows 15 high.
    int CaptionWidth(XTagRow row) const override { return static_cast<int>(rows.at(row).caption.size()) * 6; }
    int CaptionHeight(XTagRow) const override { return 15; }
    // Every row reports uploaderTop as its caption's top; the uploader test expects its row placed
    // at exactly this value, 300.
    int CaptionTop(XTagRow) const override { return uploaderTop; }
    int ValueTextWidth(XTagRow, std::u16string_view text) const override {
        return static_cast<int>(text.size()) * 10;
    }
    void PlaceRow(XTagRow row, int captionLeft, int valueLeft, int top) override {
        rows[row].captionLeft = captionLeft;
        rows[row].valueLeft = valueLeft;
        rows[row].top = top;
    }
    ViewRect Frame() const override { return frame; }
    void SetFrameHeight(int height) override { frame.height = height; }
    // Counts calls so a test can check that the frame went behind its rows at least once.
    void SendFrameToBack() override { ++frameToBack; }

    std::map<XTagRow, Row> rows;
    // The layout tests read these as left 42, top 100, width 400 and height 10; SetFrameHeight
    // replaces only the last.
    ViewRect frame{42, 100, 400, 10};
    int uploaderTop = 300;
    int frameToBack = 0;
};

// The installer of the tests with the X-tag reader and both consumers, set
// up as the window does.
struct XTagInstaller {
    // Members are built in declaration order (installer, reader, views, consumers) and destroyed
    // in reverse. Both consumers therefore go before the reader they registered with and before
    // the views they draw into. Registering the author block before the uploader sets the order in
    // which they run on load.
    explicit XTagInstaller(TestServices& env, std::u16string_view package = kPackagePath)
        : installer(env, package), v3(env.files), autor(env.files), uploader(env.files) {
        v3.SetActionManager(&installer.manager);
        autor.SetView(&autorView);
        uploader.SetView(&uploaderView);
        autor.SetXTAGData(&v3);
        uploader.SetXTAGData(&v3);
    }
    std::u16string Ini(std::u16string_view section, std::u16string_view key) {
        return installer.manager.PackageIni().ReadString(section, key, u"<none>");
    }

    Installer installer;
    TQXXTEGData v3;
    FakeXTagView autorView, uploaderView;
    TQXCustomHeaderData autor;
    TQXUpploaderDescriptionData uploader;
};

class XTags : public ::testing::Test {
protected:
    // The X-tag body goes into a 'V' 3 header record, beside one 'N' 9 record built from an empty
    // list. The package is stored at kPackagePath, the path XTagInstaller loads by default.
    void WritePackage(std::vector<uint8_t> v3_body) {
        PackagePlan plan;
        plan.header.push_back(PackageRecord{'V', 3, std::move(v3_body)});
        plan.records = {PackageRecord{'N', 9, n9_body({})}};
        put_file(env.files, kPackagePath, build_package(plan).bytes);
    }
    TestServices env;
};

// The third record has an empty value, the largest id, and a value with a NUL inside; all 8 bytes
// of that value are stored and decoded back. at_end shows decode consumes the whole body. The
// layout check below encodes 1 tag, number 4, id 0x0102 stored as 02 01 00 00, and length 2, then
// 'a' 'b': a 16-byte head plus the value, 18 bytes.
TEST(XTagRecordLayout, RoundTripsEveryTagAsStored) {
    const std::vector<XTagRecord> records = {
        XTagRecord{},
        typical_tags(),
        XTagRecord{{tag(2, 0, ""), tag(7, 0xFFFFFFFF, std::string("cut\0kept", 8))}},
    };
    for (const XTagRecord& record : records) {
        const std::vector<uint8_t> bytes = body(record);
        ByteReader reader(bytes);
        const auto decoded = XTagRecord::decode(reader);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, record);
        EXPECT_TRUE(reader.at_end());
    }
    // count, then tag, id, length, value: little-endian, no padding.
    EXPECT_EQ(body(XTagRecord{{tag(4, 0x0102, "ab")}}),
              (std::vector<uint8_t>{1, 0, 0, 0, 4, 0, 0, 0, 2, 1, 0, 0, 2, 0, 0, 0, 'a', 'b'}));
    // Only value_text cuts at the first NUL: the stored value keeps the "x" after it, while the
    // text is "cut".
    EXPECT_EQ(xtag::value_text(std::vector<uint8_t>{'c', 'u', 't', 0, 'x'}), "cut");
}

// Each tag needs at least a 12-byte head (number, id, length), and the cases expect a count to be
// refused when the bytes after it cannot hold that many heads. The second case announces 2 tags,
// needing 24 bytes, but has only 20, and its message still names the count. The last case only
// requires "X-tag" somewhere in the message.
TEST(XTagRecordLayout, RefusesCountsAndLengthsPastTheEnd) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"count larger than the bytes can hold", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, "X-tag count"},
        {"two tags announced, one there", {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         "X-tag count"},
        {"value length past the end", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'x'},
         "value length"},
        {"cut inside the head", {1, 0, 0, 0, 1, 0, 0, 0}, "X-tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader reader(c.bytes);
        const auto decoded = XTagRecord::decode(reader);
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().message.find(c.field), std::string::npos) << decoded.error().message;
    }
}

// Publishing writes each tag under XTags with its number as the key and its id under
// "<number>_ID". Tag 2 is not in the package, so its key is absent.
TEST_F(XTags, TypicalPackagePublishesTheTagsAndShowsAuthorAndUploader) {
    WritePackage(body(typical_tags()));
    XTagInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());
    EXPECT_EQ(x.v3.Count(), 4u);

    EXPECT_EQ(x.Ini(u"XTags", u"1"), u"https://example.org/autor");
    EXPECT_EQ(x.Ini(u"XTags", u"1_ID"), u"0");
    EXPECT_EQ(x.Ini(u"XTags", u"3"), u"Автор мода");
    EXPECT_EQ(x.Ini(u"XTags", u"4"), u"uploader7");
    EXPECT_EQ(x.Ini(u"XTags", u"4_ID"), u"51234");
    EXPECT_EQ(x.Ini(u"XTags", u"10"), u"Infernus");
    EXPECT_EQ(x.Ini(u"XTags", u"10_ID"), u"411");
    EXPECT_EQ(x.Ini(u"XTags", u"2"), u"<none>");

    // The author block copies tags 3 and 1 into its own section and writes an empty AUTOR_MAIL
    // when there is no tag 2.
    EXPECT_EQ(x.Ini(u"AUTOR_DESCRIPTION", u"AUTOR_NAME"), u"Автор мода");
    EXPECT_EQ(x.Ini(u"AUTOR_DESCRIPTION", u"AUTOR_WEB"), u"https://example.org/autor");
    EXPECT_EQ(x.Ini(u"AUTOR_DESCRIPTION", u"AUTOR_MAIL"), u"");
    EXPECT_EQ(x.Ini(u"UPLOADER_DESCRIPTION", u"UPLOADER_NAME"), u"uploader7");
    EXPECT_EQ(x.uploader.UploaderName(), "uploader7");

    // Name and web rows, no e-mail row; captions in the current language.
    const auto& rows = x.autorView.rows;
    ASSERT_TRUE(x.autorView.RowVisible(XTagRow::AutorName));
    EXPECT_FALSE(x.autorView.RowVisible(XTagRow::EMail));
    ASSERT_TRUE(x.autorView.RowVisible(XTagRow::Web));
    EXPECT_EQ(rows.at(XTagRow::AutorName).caption, u"Autor:");
    EXPECT_EQ(rows.at(XTagRow::AutorName).value, u"Автор мода");
    EXPECT_EQ(rows.at(XTagRow::Web).caption, u"Web Site to Autor:");
    // Rows one under the other from the frame's top, value 4 pixels after
    // the caption; the frame encloses them.
    EXPECT_EQ(rows.at(XTagRow::AutorName).top, 104);
    // 104 + 15 = 119: the web row sits one row height below the name.
    EXPECT_EQ(rows.at(XTagRow::Web).top, 119);
    EXPECT_EQ(rows.at(XTagRow::AutorName).captionLeft, 42);
    // The caption "Autor:" is 6 characters at 6 pixels, 36, followed by the 4-pixel gap.
    EXPECT_EQ(rows.at(XTagRow::AutorName).valueLeft, 42 + 6 * 6 + 4);
    // Two 15-pixel rows plus 8 pixels of frame.
    EXPECT_EQ(x.autorView.frame.height, 30 + 8);
    EXPECT_GE(x.autorView.frameToBack, 1);

    ASSERT_TRUE(x.uploaderView.RowVisible(XTagRow::Uploader));
    EXPECT_EQ(x.uploaderView.rows.at(XTagRow::Uploader).caption, u"Uploader:");
    EXPECT_EQ(x.uploaderView.rows.at(XTagRow::Uploader).value, u"uploader7");
    // The uploader row is placed at the top its view reports through CaptionTop.
    EXPECT_EQ(x.uploaderView.rows.at(XTagRow::Uploader).top, 300);
}

// Captions are read again on RefreshDataControls after the language changes; the uploader caption
// reads the same in German.
TEST_F(XTags, CaptionsFollowTheLanguageOnRefresh) {
    WritePackage(body(typical_tags()));
    XTagInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());
    x.installer.manager.wCurrentLanguage(u"DE");
    x.autor.RefreshDataControls();
    x.uploader.RefreshDataControls();
    EXPECT_EQ(x.autorView.rows.at(XTagRow::AutorName).caption, u"Der Autor:");
    EXPECT_EQ(x.autorView.rows.at(XTagRow::Web).caption, u"Seite:");
    EXPECT_EQ(x.uploaderView.rows.at(XTagRow::Uploader).caption, u"Uploader:");
    // A hidden consumer is left alone.
    x.installer.manager.wCurrentLanguage(u"RU");
    // With Visible false, a refresh leaves the German caption in place even though the language is
    // now RU.
    x.autor.Visible = false;
    x.autor.RefreshDataControls();
    EXPECT_EQ(x.autorView.rows.at(XTagRow::AutorName).caption, u"Der Autor:");
}

// Besides the NUL cut, this checks order. The probe reads the author name from PackageIni while
// loading, so it sees "Name" only if the author block, registered earlier by XTagInstaller, has
// already written it.
TEST_F(XTags, ValueIsCutAtANulAndConsumersRunInRegistrationOrder) {
    WritePackage(body(XTagRecord{{tag(3, 0, std::string("Name\0junk", 9)), tag(2, 0, "mail@example.org")}}));
    XTagInstaller x(env);
    std::vector<std::u16string> order;
    // A consumer that records, each time its LoadXtags runs, the author name found in PackageIni
    // at that moment.
    struct Probe final : TQXAction {
        Probe(FileSystem& files, std::vector<std::u16string>& order, TQXXTEGData& reader)
            : TQXAction(files, u"0"), order_(order), reader_(reader) {}
        void LoadXtags() override {
            order_.push_back(reader_.ActionManager()->PackageIni().ReadString(u"AUTOR_DESCRIPTION", u"AUTOR_NAME", u"-"));
        }
        std::vector<std::u16string>& order_;
        TQXXTEGData& reader_;
    } probe(env.files, order, x.v3);
    x.v3.AddXtagControl(probe);
    // Registering the same consumer twice still gives one call on load, as `order` shows.
    x.v3.AddXtagControl(probe);
    ASSERT_TRUE(x.installer.manager.LoadData());
    EXPECT_EQ(x.Ini(u"XTags", u"3"), u"Name");
    // The author block ran before the probe, once.
    EXPECT_EQ(order, std::vector<std::u16string>{u"Name"});
    EXPECT_EQ(x.autor.EMail(), u"mail@example.org");
    // The probe is destroyed before x, so it leaves the reader first and the reader keeps no
    // reference to it.
    x.v3.RemoveXtagControl(probe);
}

// Both bodies end short of what their count or length promises. The error must start with "package
// damaged: " and name the field, including the tag number in the second case.
TEST_F(XTags, DamagedEntriesAreRefusedNamingTheField) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"absurd count", {0xFF, 0xFF, 0xFF, 0x7F}, "X-tags"},
        {"value length past the payload", {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 'x'},
         "X-tag 3 value length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePackage(c.body);
        XTagInstaller x(env);
        const Status loaded = x.installer.manager.LoadData();
        ASSERT_FALSE(loaded);
        // rfind from position 0 matches only at the start, so this checks a prefix.
        EXPECT_EQ(loaded.error().message.rfind("package damaged: ", 0), 0u) << loaded.error().message;
        EXPECT_NE(loaded.error().message.find(c.field), std::string::npos) << loaded.error().message;
    }
}

// The installing run and the uninstaller share env. The first XTagInstaller is scoped so it is
// gone before the uninstaller is built from kUninstaller.
TEST_F(XTags, UninstallerEntryIsRebuiltFromPackageIni) {
    WritePackage(body(typical_tags()));
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    {
        XTagInstaller x(env);
        ASSERT_TRUE(x.installer.manager.LoadData());
        // The model choice rewrites the model's id.
        ASSERT_TRUE(x.installer.manager.PackageIni().WriteString(u"XTags", u"10_ID", u"522"));
        ASSERT_EQ(x.installer.manager.Start(), RunOutcome::Completed);
    }
    XTagInstaller uninstaller(env, kUninstaller);
    ASSERT_TRUE(uninstaller.installer.manager.LoadData());
    // Installator() false marks this run as the uninstaller.
    EXPECT_FALSE(uninstaller.installer.manager.Installator());
    EXPECT_EQ(uninstaller.Ini(u"XTags", u"10_ID"), u"522");
    EXPECT_EQ(uninstaller.Ini(u"XTags", u"10"), u"Infernus");
    EXPECT_EQ(uninstaller.Ini(u"UPLOADER_DESCRIPTION", u"UPLOADER_NAME"), u"uploader7");

    // tags[3] is tag 10, the model. The rebuilt entry keeps the tags' order, numbers and values
    // and changes only that id.
    XTagRecord expected = typical_tags();
    expected.tags[3].id = 522;
    std::vector<uint8_t> entry;
    ASSERT_TRUE(uninstaller.v3.GetData(entry));
    EXPECT_EQ(entry, body(expected));
}

// After load the entry is rebuilt from PackageIni. A changed value is taken, an id that does not
// parse keeps the stored one (6), and "12.9" becomes 12.
TEST_F(XTags, RebuiltEntryTakesValuesAndIdsThatParse) {
    WritePackage(body(XTagRecord{{tag(1, 5, "old"), tag(4, 6, "name"), tag(10, 7, "model")}}));
    XTagInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());
    TRVMemIniFile& ini = x.installer.manager.PackageIni();
    ASSERT_TRUE(ini.WriteString(u"XTags", u"1", u"новый"));
    ASSERT_TRUE(ini.WriteString(u"XTags", u"4_ID", u"not a number"));
    ASSERT_TRUE(ini.WriteString(u"XTags", u"10_ID", u"12.9"));
    std::vector<uint8_t> entry;
    ASSERT_TRUE(x.v3.GetData(entry));
    EXPECT_EQ(entry, body(XTagRecord{{tag(1, 5, "новый"), tag(4, 6, "name"), tag(10, 12, "model")}}));
    // GetDataSize must equal the length of what GetData produces.
    EXPECT_EQ(x.v3.GetDataSize(), entry.size());
}

// Signed decimals wrap into 32 bits: -1 gives 0xFFFFFFFF and -2147483648 gives 0x80000000, so
// accepted text runs from -2147483648 to 4294967295. A fraction is dropped and a leading '+' is
// allowed. Empty text, a lone '.', trailing letters and a leading space are refused.
TEST(XTagId, ParsesDecimalsTruncatedTowardZero) {
    struct Case {
        std::u16string_view text;
        std::optional<uint32_t> id;
    };
    for (const Case c : {Case{u"0", 0u}, Case{u"411", 411u}, Case{u"12.9", 12u}, Case{u"+7", 7u},
                         Case{u"-1", 0xFFFFFFFFu}, Case{u"-2147483648", 0x80000000u}, Case{u"4294967295", 0xFFFFFFFFu},
                         Case{u"4294967296", std::nullopt}, Case{u"-2147483649", std::nullopt},
                         Case{u"", std::nullopt}, Case{u"12a", std::nullopt}, Case{u".", std::nullopt},
                         Case{u" 1", std::nullopt}}) {
        EXPECT_EQ(parse_xtag_id(c.text), c.id) << utf16_to_utf8(c.text);
    }
}

TEST(XTagLabels, TooWideValuesAreCutWithAnEllipsis) {
    const auto measure = [](std::u16string_view text) { return static_cast<int>(text.size()) * 10; };
    struct Case {
        std::u16string_view text;
        int margin, width;
        std::u16string_view shown;
    };
    for (const Case c : {Case{u"https://example.org", 40, 240, u"https://example.org"},
                         Case{u"https://example.org", 40, 150, u"https://..."},
                         Case{u"abcd", 0, 10, u"abcd"}, Case{u"abcdef", 0, 10, u"a..."}}) {
        EXPECT_EQ(cut_to_width(c.text, c.margin, c.width, measure), c.shown) << utf16_to_utf8(c.text);
    }
}

// The frames are set before LoadData, since the rows are laid out while loading.
TEST_F(XTags, CutWebAddressGetsItsHintAndCentredRowsStartMidFrame) {
    WritePackage(body(XTagRecord{{tag(1, 0, "https://a-very-long-site.example.org/autor"), tag(4, 0, "uploa")}}));
    XTagInstaller x(env);
    x.autorView.frame = {42, 0, 156, 10};
    x.uploaderView.frame = {42, 0, 156, 10};
    x.uploader.LabelsCenter = true;
    ASSERT_TRUE(x.installer.manager.LoadData());
    const auto& web = x.autorView.rows.at(XTagRow::Web);
    ASSERT_GE(web.value.size(), 4u);
    EXPECT_EQ(web.value.substr(web.value.size() - 3), u"...");
    // A cut value carries its full text as the hint; the uncut uploader value gets an empty hint.
    EXPECT_EQ(web.hint, u"https://a-very-long-site.example.org/autor");
    // Caption 54 pixels ("Uploader:") and value 50: 42 + 78 - 52 = 68.
    const auto& up = x.uploaderView.rows.at(XTagRow::Uploader);
    EXPECT_EQ(up.hint, u"");
    // Centring uses caption plus value, 104 pixels, without the 4-pixel gap, around the frame's
    // middle at 42 + 156 / 2.
    EXPECT_EQ(up.captionLeft, 42 + 78 - (54 + 50) / 2);
    // The value follows its caption by the same 4-pixel gap as in left-aligned rows: 68 + 54 + 4 =
    // 126.
    EXPECT_EQ(up.valueLeft, up.captionLeft + 54 + 4);
}

// Registration is undone from both sides. A destroyed consumer leaves the reader's list, and a
// destroyed reader leaves its consumer with a null reader.
TEST_F(XTags, ConsumersLeaveTheirReader) {
    TQXXTEGData reader(env.files);
    {
        TQXCustomHeaderData autor(env.files);
        autor.SetXTAGData(&reader);
        EXPECT_EQ(reader.XtagControls().size(), 1u);
    }
    EXPECT_TRUE(reader.XtagControls().empty());
    TQXUpploaderDescriptionData uploader(env.files);
    {
        TQXXTEGData shortLived(env.files);
        uploader.SetXTAGData(&shortLived);
    }
    EXPECT_EQ(uploader.XTAGData(), nullptr);
}

}  // namespace
}  // namespace brindle::engine_test
