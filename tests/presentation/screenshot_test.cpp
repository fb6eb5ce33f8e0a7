// The "V2" screenshots: the layout, the pictures handed to the view (other
// formats stepped over), and the entry passed unchanged to the uninstaller.

#include <gtest/gtest.h>

#include "engine/engine_test_support.h"
#include "platform/file_util.h"
#include "presentation/screenshot_reader.h"
#include "presentation/test_pictures.h"

namespace brindle::engine_test {
namespace {

// A stored screenshot: a format byte and a copy of the given bytes.
ScrinEntry picture(uint8_t format, std::string_view bytes) {
    return ScrinEntry{format, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

ScrinEntry picture(uint8_t format, const std::vector<uint8_t>& bytes) { return ScrinEntry{format, bytes}; }

// Turns bytes into a string so they compare and print inside Delivered.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Encodes a record as it is stored in the package; a failed encode fails the test but still
// returns what was written.
std::vector<uint8_t> body(const ScrinRecord& record) {
    ByteWriter out;
    EXPECT_TRUE(record.encode(out));
    return out.take();
}

// One call the fake view received. index is the picture's position in the record, counting skipped
// pictures too.
struct Delivered {
    scrins::ScrinFormat format;
    std::string bytes;
    uint32_t index;
    bool operator==(const Delivered&) const = default;
};

class FakeScreenshotView final : public ScreenshotView {
public:
    // Records each call in order and copies the bytes, so later checks do not depend on the span.
    void ScrinLoad(scrins::ScrinFormat format, std::span<const uint8_t> bytes, uint32_t index) override {
        delivered.push_back(Delivered{format, std::string(bytes.begin(), bytes.end()), index});
    }
    std::vector<Delivered> delivered;
};

// Hands the reader the installer's action manager and the fake view before LoadData, which
// delivers pictures to that view.
struct ScrinsInstaller {
    explicit ScrinsInstaller(TestServices& env, std::u16string_view package = kPackagePath)
        : installer(env, package), v2(env.files) {
        v2.SetActionManager(&installer.manager);
        v2.SetView(&view);
    }
    Installer installer;
    TQXScrinsReader v2;
    FakeScreenshotView view;
};

class Screenshots : public ::testing::Test {
protected:
    // The package's header holds the V 2 entry with the given bytes, and its records are a single
    // N 9 record.
    void WritePackage(std::vector<uint8_t> v2_body) {
        PackagePlan plan;
        plan.header.push_back(PackageRecord{'V', 2, std::move(v2_body)});
        plan.records = {PackageRecord{'N', 9, n9_body({})}};
        put_file(env.files, kPackagePath, build_package(plan).bytes);
    }
    TestServices env;
};

TEST(ScrinRecordLayout, RoundTripsEveryPictureAsStored) {
    // An empty record and one holding empty, skipped and unknown-format pictures must each survive
    // a round trip, with decoding consuming exactly the body.
    const std::vector<ScrinRecord> records = {
        ScrinRecord{},
        ScrinRecord{{picture(1, "\xFF\xD8jpeg"), picture(0, "skipped"), picture(4, ""), picture(200, "x")}},
    };
    for (const ScrinRecord& record : records) {
        const std::vector<uint8_t> bytes = body(record);
        ByteReader reader(bytes);
        const auto decoded = ScrinRecord::decode(reader);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, record);
        EXPECT_TRUE(reader.at_end());
    }
    // The layout is a 32-bit little-endian count, then for each picture a format byte, a 32-bit
    // little-endian size and the bytes: 1,0,0,0, then 2, then 2,0,0,0, then B M.
    EXPECT_EQ(body(ScrinRecord{{picture(2, "BM")}}), (std::vector<uint8_t>{1, 0, 0, 0, 2, 2, 0, 0, 0, 'B', 'M'}));
}

TEST(ScrinRecordLayout, RefusesCountsAndSizesPastTheEnd) {
    // A count of 0xFFFFFFFF with nothing after it, a size of 0xFFFFFFFF with one byte after it,
    // and a size cut to two of its four bytes; each message must name the field that failed.
    const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0}, "picture count"},
        {{1, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}, "picture 0 size"},
        {{1, 0, 0, 0, 1, 0, 0}, "picture"},
    };
    for (const auto& [bytes, field] : cases) {
        ByteReader reader(bytes);
        const auto decoded = ScrinRecord::decode(reader);
        ASSERT_FALSE(decoded) << field;
        EXPECT_NE(decoded.error().message.find(field), std::string::npos) << decoded.error().message;
    }
}

TEST_F(Screenshots, TypicalPackageDeliversFiveJpegsInOrder) {
    ScrinRecord record;
    // Widths 2 to 6 give five different JPEGs, so each delivery can be matched to its own source.
    for (int i = 0; i < 5; ++i) record.pictures.push_back(picture(1, test_pictures::jpeg(2 + i, 2)));
    WritePackage(body(record));
    ScrinsInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());
    ASSERT_EQ(x.view.delivered.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(x.view.delivered[i],
                  (Delivered{scrins::ScrinFormat::Jpeg, text(test_pictures::jpeg(2 + static_cast<int>(i), 2)), i}));
    }
    EXPECT_TRUE(x.v2.Problems().empty());
    EXPECT_EQ(x.v2.Count(), 5u);
    EXPECT_EQ(x.v2.Pictures().size(), 5u);
}

TEST_F(Screenshots, UnknownFormatsAreSteppedOverAndTheNextPictureRead) {
    // Formats 0, 5 and 255 lie outside 1 to 4. Each is skipped, and later pictures keep their
    // record index, 2 and 3 here.
    for (const uint8_t skipped : {uint8_t{0}, uint8_t{5}, uint8_t{255}}) {
        SCOPED_TRACE(skipped);
        const ScrinRecord record{{picture(4, test_pictures::png()), picture(skipped, "odd bytes, any length"),
                                  picture(2, test_pictures::bitmap()), picture(3, test_pictures::gif())}};
        WritePackage(body(record));
        ScrinsInstaller x(env);
        ASSERT_TRUE(x.installer.manager.LoadData());
        EXPECT_EQ(x.view.delivered,
                  (std::vector<Delivered>{{scrins::ScrinFormat::Png, text(test_pictures::png()), 0},
                                          {scrins::ScrinFormat::Bitmap, text(test_pictures::bitmap()), 2},
                                          {scrins::ScrinFormat::Gif, text(test_pictures::gif()), 3}}));
        // The skipped bytes stay in the entry, which is kept byte for byte.
        std::vector<uint8_t> entry;
        ASSERT_TRUE(x.v2.GetData(entry));
        EXPECT_EQ(entry, body(record));
        EXPECT_EQ(x.v2.GetDataSize(), entry.size());
    }
}

// A zero count encodes as the four-byte count alone, and nothing reaches the view.
TEST_F(Screenshots, CountZeroDeliversNothingAndKeepsFourBytes) {
    WritePackage(body(ScrinRecord{}));
    ScrinsInstaller x(env);
    ASSERT_TRUE(x.installer.manager.LoadData());
    EXPECT_TRUE(x.view.delivered.empty());
    EXPECT_EQ(x.v2.GetDataSize(), 4u);
}

TEST_F(Screenshots, DamagedEntriesAreRefusedNamingTheField) {
    // 0x7FFFFFFF pictures with no bytes, and a second picture claiming 0xFFFFFFF0 bytes with one
    // present. LoadData must fail before any picture reaches the view.
    const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
        {{0xFF, 0xFF, 0xFF, 0x7F}, "pictures"},
        {{2, 0, 0, 0, 1, 1, 0, 0, 0, 'x', 1, 0xF0, 0xFF, 0xFF, 0xFF, 'y'}, "picture 1 size"},
    };
    for (const auto& [entry, field] : cases) {
        SCOPED_TRACE(field);
        WritePackage(entry);
        ScrinsInstaller x(env);
        const Status loaded = x.installer.manager.LoadData();
        ASSERT_FALSE(loaded);
        // rfind from position 0 checks that the message begins with the prefix.
        EXPECT_EQ(loaded.error().message.rfind("package damaged: ", 0), 0u) << loaded.error().message;
        EXPECT_NE(loaded.error().message.find(field), std::string::npos) << loaded.error().message;
        EXPECT_TRUE(x.view.delivered.empty());
    }
}

// The install runs to completion in its own scope. Then a reader on kUninstaller must report that
// it is not the installer, deliver the same pictures and keep the entry byte for byte.
TEST_F(Screenshots, UninstallerShowsTheSameScreenshots) {
    const ScrinRecord record{{picture(1, test_pictures::jpeg()), picture(0, "skip"), picture(4, test_pictures::png())}};
    WritePackage(body(record));
    ASSERT_TRUE(create_folders(env.files, u"\\game\\Tessaly"));
    {
        ScrinsInstaller x(env);
        ASSERT_TRUE(x.installer.manager.LoadData());
        ASSERT_EQ(x.installer.manager.Start(), RunOutcome::Completed);
    }
    ScrinsInstaller uninstaller(env, kUninstaller);
    ASSERT_TRUE(uninstaller.installer.manager.LoadData());
    EXPECT_FALSE(uninstaller.installer.manager.Installator());
    EXPECT_EQ(uninstaller.view.delivered,
              (std::vector<Delivered>{{scrins::ScrinFormat::Jpeg, text(test_pictures::jpeg()), 0},
                                      {scrins::ScrinFormat::Png, text(test_pictures::png()), 2}}));
    std::vector<uint8_t> entry;
    ASSERT_TRUE(uninstaller.v2.GetData(entry));
    EXPECT_EQ(entry, body(record));
}

TEST_F(Screenshots, PicturesThatDoNotDecodeAreSkippedWithAMessage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Half of an 8 x 8 PNG leaves a chunk that claims more bytes than remain.
    std::vector<uint8_t> cut = test_pictures::png(8, 8);
    cut.resize(cut.size() / 2);
    std::vector<Case> cases = {
        {"no picture at all", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, "no PNG, JPEG, GIF or bitmap"},
        {"cut short", cut, "runs past the end of the picture"},
        {"wider than allowed", test_pictures::png_header(16385, 10), "at most 16384"},
        {"too many pixels", test_pictures::png_header(5000, 5000), "MiB once decoded"},
    };
#if !defined(_WIN32)
    // Refused before libpng, which would inflate all of it after the last
    // row. The Windows build leaves the image data to the imaging
    // component, which decodes it into the picture's rows alone.
    cases.push_back(
        {"image data inflating far beyond the picture", test_pictures::png_bomb(8 << 20), "larger than its picture"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad picture comes first and a good JPEG second, so the JPEG's delivery at index 1
        // shows that the reader stepped past it.
        const ScrinRecord record{{picture(4, c.bytes), picture(1, test_pictures::jpeg())}};
        WritePackage(body(record));
        ScrinsInstaller x(env);
        ASSERT_TRUE(x.installer.manager.LoadData());
        // The bad picture is stepped over by its size: the next one comes.
        EXPECT_EQ(x.view.delivered,
                  (std::vector<Delivered>{{scrins::ScrinFormat::Jpeg, text(test_pictures::jpeg()), 1}}));
        // Exactly one problem, naming screenshot 0 and the decoder's reason.
        ASSERT_EQ(x.v2.Problems().size(), 1u);
        EXPECT_NE(x.v2.Problems()[0].find("screenshot 0"), std::string::npos) << x.v2.Problems()[0];
        EXPECT_NE(x.v2.Problems()[0].find(c.message), std::string::npos) << x.v2.Problems()[0];
        // The uninstaller keeps the entry as it came.
        std::vector<uint8_t> entry;
        ASSERT_TRUE(x.v2.GetData(entry));
        EXPECT_EQ(entry, body(record));
    }
}

}  // namespace
}  // namespace brindle::engine_test
