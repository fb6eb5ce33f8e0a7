// The native address opener: on Linux xdg-open gets the address as its
// one argument, whatever characters it holds.

#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/url_opener.h"

namespace brindle {
namespace {

class PosixUrlOpener : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so after the call pattern names the new folder.
        char pattern[] = "/tmp/brindle-url.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        // A stand-in for xdg-open that writes down its arguments, one a line.
        const std::string script = folder + "/xdg-open";
        // The script writes args.tmp and then renames it to args, so args only appears once
        // complete and Arguments never reads a partial list. Each argument becomes one line.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << folder
                              << "/args.tmp\"\nmv \"" << folder << "/args.tmp\" \"" << folder << "/args\"\n";
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        // An unset PATH is kept as empty. Putting the folder first makes the opener find this
        // script before any other xdg-open, and TearDown puts the old value back.
        const char* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "";
        ::setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::remove((folder + "/args").c_str());
        std::remove((folder + "/xdg-open").c_str());
        ::rmdir(folder.c_str());
    }
    std::string Arguments() {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(folder + "/args");
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "<none>";
    }

    std::string folder;
    std::string oldPath;
};

TEST_F(PosixUrlOpener, HandsTheAddressOverAsOneArgument) {
    auto opener = make_native_url_opener();
    // Spaces, a semicolon, $( ) and both quote kinds must reach the script unchanged as a single
    // line, meaning a single argument.
    ASSERT_TRUE(opener->open(u"https://example.org/ru/user/a b;$(touch x)'\"/"));
    EXPECT_EQ(Arguments(), "https://example.org/ru/user/a b;$(touch x)'\"/\n");
}

TEST_F(PosixUrlOpener, RefusesWhatXdgOpenWouldTakeForAnOption) {
    auto opener = make_native_url_opener();
    EXPECT_FALSE(opener->open(u"--help"));
    EXPECT_FALSE(opener->open(u""));
}

}  // namespace
}  // namespace brindle

#endif
