// The texts runs hold: shared ones, one copy for the whole program whatever
// the thread that names it, and compact ones, each in one block of its own.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "report.hpp"

namespace {

// Workers name their runs at once: names every thread gives, names only one
// gives, enough of them that every shard's table grows several times meanwhile.
TEST(ReportSharedText, ThreadsNamingAtOnceGetOneCopyOfEachText) {
    constexpr int threads = 12, names = 6000;
    const auto common = [](int i) { return "shared-" + std::to_string(i) + "-instance-name-past-short-strings"; };
    const auto own = [](int t, int i) { return "own-" + std::to_string(t) + "-" + std::to_string(i); };
    std::vector<std::vector<SharedText>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < names; ++i) {
                // Each in its own order, so that the threads race for the same texts.
                const int k = (t % 2 == 0) ? i : names - 1 - i;
                made[t].push_back(SharedText(common(k)));
                made[t].push_back(SharedText(own(t, k)));
            }
        });
    for (std::thread& worker : workers) worker.join();

    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < names; ++i) {
            const int k = (t % 2 == 0) ? i : names - 1 - i;
            const SharedText& shared = made[t][2 * i];
            const SharedText& alone = made[t][2 * i + 1];
            ASSERT_EQ(shared.str(), common(k));
            ASSERT_EQ(alone.str(), own(t, k));
            // One copy: the same text named on another thread, or later on this one, is the same pointer.
            ASSERT_EQ(&shared.str(), &made[0][2 * k].str()) << shared;
            ASSERT_EQ(&alone.str(), &SharedText(own(t, k)).str()) << alone;
            ASSERT_FALSE(shared == alone);
        }
    EXPECT_TRUE(SharedText("").empty());
    EXPECT_TRUE(SharedText(std::string()) == SharedText());
}

TEST(ReportCompactText, HoldsAnyTextWhole) {
    const std::string large(3 << 20, 'x');
    const std::string withNul("a\0b\0", 4);
    for (const std::string& text : {std::string(), std::string("v"), std::string("bmc/result_x.txt"), withNul, large}) {
        const CompactText held(text);
        EXPECT_EQ(held.view(), text);
        EXPECT_EQ(held.size(), text.size());
        EXPECT_EQ(held.empty(), text.empty());
        CompactText copied = held;
        EXPECT_EQ(copied, held);
        CompactText moved = std::move(copied);
        EXPECT_EQ(moved.view(), text);
        // Added to itself: the addition reads the block it replaces.
        moved += moved.view();
        EXPECT_EQ(moved.view(), text + text);
        moved = CompactText();
        EXPECT_TRUE(moved.empty());
    }
}

}  // namespace
