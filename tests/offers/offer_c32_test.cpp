#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "offers/c32_api.h"
#include "offers/c32_settings.h"

namespace {

std::atomic<int> g_calls{0};
std::atomic<uint32_t> g_finish{0};
std::atomic<uint32_t> g_progress{0};
std::atomic<bool> g_status_empty{false};

uint32_t C32_CALL record(const char16_t* status, uint32_t progress, uint32_t finish) {
    ++g_calls;
    g_status_empty = status != nullptr && status[0] == u'\0';
    g_progress = progress;
    g_finish = finish;
    return 1;
}

// The test program is built without an offer service (the default of the
// build settings) and has no brindle-offers.ini beside it: no offers page.
// The offer flow itself is tried through OfferSdk with settings of its own.
TEST(OfferC32, WithoutSettingsThereAreNoOffersAndTheEndIsStillReported) {
    g_calls = 0;
    g_finish = 0;
    EXPECT_EQ(c32LoadSettingsSync(), nullptr);  // before c32ApiInit
    EXPECT_EQ(c32Finalize(), 0u);
    EXPECT_EQ(c32InstallAsync(nullptr, record), 0u);

    EXPECT_EQ(c32ApiInit(u"389"), 1u);
    EXPECT_TRUE(brindle::offers::c32_suppressed_offers().empty());
    EXPECT_EQ(brindle::offers::c32_settings_note(), "");
    EXPECT_EQ(c32ApiInit(u"not a place"), 0u);
    EXPECT_EQ(c32LoadSettingsSync(), nullptr);
    EXPECT_EQ(c32InstallAsync(nullptr, record), 1u);
    for (int i = 0; i < 1000 && g_finish == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_finish, 1u);
    EXPECT_EQ(g_progress, 100u);
    EXPECT_TRUE(g_status_empty);
    EXPECT_EQ(c32Finalize(), 1u);
    EXPECT_EQ(c32Finalize(), 0u);
    EXPECT_EQ(c32LoadSettingsSync(), nullptr);
}

}  // namespace
