/*
 * Checks how find_stub chooses the stub brindle.exe that the packer builds on. It first tries a
 * path given with --stub, then BRINDLE_STUB, then places worked out from the packer's own path,
 * then the stub a build tree configures. Each case fills a fresh file system with only the files
 * it lists. The installed() helper supplies the packer and build paths of an installed tree. A
 * found stub carries its path and a text naming where it came from, and the tests compare both
 * exactly. When nothing is found, the error must name every place looked at and how to get or
 * point to a stub.
 */
#include "brindle-pack/stub_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/pack_test_support.h"

namespace brindle::pack {
namespace {

using pack_test::put_text;

// The three ways a stub ships, each beside the packer that finds it: an
// installed tree, the Windows download, a build tree's configured stub.
constexpr std::u16string_view kInstalledPacker = u"/opt/brindle/bin/brindle-pack";
// An installed packer's stub is sought by going up from the packer's bin folder into
// share/brindle/stub.
constexpr std::u16string_view kInstalledStub = u"/opt/brindle/share/brindle/stub/brindle.exe";
// The stub path a build tree configures, tried last among the places found without --stub or
// BRINDLE_STUB.
constexpr std::u16string_view kBuiltStub = u"/src/build/win32/programs/brindle/brindle.exe";

class StubSearchTest : public testing::Test {
protected:
    // An installed packer together with a configured build stub; given and environment stay empty
    // until a case sets them.
    StubSearch installed() const {
        StubSearch search;
        search.program = std::u16string(kInstalledPacker);
        search.built = std::u16string(kBuiltStub);
        return search;
    }

    FakeFileSystem fs_;
};

// The cases fix the order of preference: --stub, then BRINDLE_STUB, then the installed share path,
// then brindle.exe beside the packer, then the build's stub. Each case puts files in more than one
// of these places, so only the order decides the result.
TEST_F(StubSearchTest, TakesTheFirstPlaceThatHoldsAStub) {
    struct Case {
        const char* what;
        std::vector<std::u16string_view> present;
        std::u16string given;
        std::u16string environment;
        std::u16string expected;
        std::string origin;
    };
    const Case cases[] = {
        {"installed", {kInstalledStub, kBuiltStub}, u"", u"", std::u16string(kInstalledStub), "installed with the packer"},
        {"beside the packer",
         {u"/opt/brindle/bin/brindle.exe", kBuiltStub},
         u"",
         u"",
         u"/opt/brindle/bin/brindle.exe",
         "beside the packer"},
        {"the build's", {kBuiltStub}, u"", u"", std::u16string(kBuiltStub), "the stub of the packer's build"},
        // Taken as given, even when it names nothing: packing then says so.
        {"--stub first", {kInstalledStub}, u"/elsewhere/stub.exe", u"/env/stub.exe", u"/elsewhere/stub.exe",
         "given with --stub"},
        {"the variable next", {kInstalledStub, u"/env/stub.exe"}, u"", u"/env/stub.exe", u"/env/stub.exe",
         "from BRINDLE_STUB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFileSystem fs;
        // Each listed path gets a file in a fresh file system, so no case sees another case's
        // files.
        for (const auto path : c.present) put_text(fs, path, "MZ");
        StubSearch search = installed();
        search.given = c.given;
        search.environment = c.environment;
        auto found = find_stub(fs, search);
        ASSERT_TRUE(found) << found.error().message;
        EXPECT_EQ(found->path, c.expected);
        EXPECT_EQ(found->origin, c.origin);
    }
}

// No built path is set here. The backslash separator makes the program path split at '\\', which
// yields the stub beside the program.
TEST_F(StubSearchTest, WindowsDownloadFindsTheStubBesideTheProgram) {
    put_text(fs_, u"C:\\Tools\\Brindle\\brindle.exe", "MZ");
    StubSearch search;
    search.program = u"C:\\Tools\\Brindle\\brindle-pack.exe";
    search.separator = u'\\';
    auto found = find_stub(fs_, search);
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(found->path, u"C:\\Tools\\Brindle\\brindle.exe");
}

// With no file anywhere, the error must list every place looked at and every way to get or point
// to a stub.
TEST_F(StubSearchTest, NothingFoundSaysWhereTheStubBelongsAndHowToGetIt) {
    auto found = find_stub(fs_, installed());
    ASSERT_FALSE(found);
    const std::string& message = found.error().message;
    for (const char* part : {"/opt/brindle/share/brindle/stub/brindle.exe", "/opt/brindle/bin/brindle.exe",
                             "/src/build/win32/programs/brindle/brindle.exe", "32-bit Windows brindle.exe",
                             "cmake --preset win32", "--stub", "BRINDLE_STUB", "-DBRINDLE_STUB"}) {
        EXPECT_NE(message.find(part), std::string::npos) << part << " missing from:\n" << message;
    }
}

// Unlike --stub, a BRINDLE_STUB that names no file fails the search, even though the installed
// stub exists.
TEST_F(StubSearchTest, AVariableNamingNothingIsAnError) {
    put_text(fs_, kInstalledStub, "MZ");
    StubSearch search = installed();
    search.environment = u"/nowhere/brindle.exe";
    auto found = find_stub(fs_, search);
    ASSERT_FALSE(found);
    EXPECT_NE(found.error().message.find("BRINDLE_STUB names /nowhere/brindle.exe"), std::string::npos)
        << found.error().message;
}

}  // namespace
}  // namespace brindle::pack
