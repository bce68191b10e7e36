// The texts runs hold: shared ones, one copy for the whole program whatever
// the thread that names it; rare ones, in slots of one table that threads
// take and let go at once; compact ones, each in one block of its own.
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

// Workers read logs while the folding thread lets runs go: slots are taken,
// let go and taken again on many threads, and each text stays its own.
TEST(ReportRareText, TextsMadeAndLetGoOnManyThreadsKeepTheirOwn) {
    constexpr int threads = 12, texts = 5000;
    const auto text = [](int t, int i, int round) {
        return "read error: " + std::to_string(t) + "/" + std::to_string(i) + "/" + std::to_string(round);
    };
    std::vector<std::vector<RareText>> kept(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::vector<RareText>& mine = kept[t];
            for (int i = 0; i < texts; ++i) mine.emplace_back(text(t, i, 0));
            // Every other one let go, then made anew in the slots others may have taken meanwhile.
            for (int i = 0; i < texts; i += 2) mine[i] = RareText();
            for (int i = 0; i < texts; i += 2) mine[i] = RareText(text(t, i, 1));
            for (int i = 1; i < texts; i += 2) mine[i] += "!";
        });
    for (std::thread& worker : workers) worker.join();
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < texts; ++i)
            ASSERT_EQ(kept[t][i].view(), i % 2 == 0 ? text(t, i, 1) : text(t, i, 0) + "!");

    // A copy is a text of its own: letting one go leaves the other.
    RareText first("std::bad_alloc"), empty;
    RareText second = first;
    first = empty;
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, "std::bad_alloc");
    RareText& same = second;  // moved onto itself, it stays
    second = std::move(same);
    EXPECT_EQ(second, "std::bad_alloc");
    EXPECT_EQ(sizeof(RareText), 4u);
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
