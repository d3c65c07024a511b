/*
 * Drives KeyedList<int> through long random runs of adds, front inserts, inserts after a key and
 * removals. After every step it compares the list with a vector of key-value pairs kept in the
 * same order. Each operation that the reference finds impossible, such as a duplicate key or an
 * absent key, must throw Error instead. Each round raises the size limit, so lists grow and shrink
 * across a range of sizes.
 */
#include "app/core/KeyedList.h"
#include "platform/common/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace korvel {
namespace {

using Reference = std::vector<std::pair<QString, int>>;

std::vector<QString> keysOf(const Reference& reference) {
    std::vector<QString> keys;
    for (const auto& item : reference)
        keys.push_back(item.first);
    return keys;
}

bool inReference(const Reference& reference, const QString& key) {
    return std::any_of(reference.begin(), reference.end(),
                       [&key](const auto& item) { return item.first == key; });
}

// Short lists are searched in order and long ones through an index: random
// adds, inserts and removals that take a list across that size many times,
// both ways, must behave exactly as a plain ordered list would.
TEST(KeyedListTest, ShortAndLongListsBehaveAlike) {
    // A fixed seed makes every run draw the same sequence of operations.
    std::mt19937 random(16);
    for (int round = 0; round < 20; ++round) {
        KeyedList<int> list;
        Reference reference;
        // The limit runs from 5 to 62 over the 20 rounds, and keys are drawn from 60 names, P0 to
        // P59.
        const int ceiling = 5 + round * 3;
        for (int step = 0; step < 400; ++step) {
            const QString key = QStringLiteral("P%1").arg(random() % 60);
            const int value = static_cast<int>(random() % 1000);
            const bool present = inReference(reference, key);
            // The list grows only below the limit, and then only two times in three. Removal
            // attempts fill the other draws, so the size keeps rising and falling around the
            // limit.
            const bool grow = static_cast<int>(reference.size()) < ceiling && random() % 3 != 0;
            if (grow && random() % 2 == 0) {
                if (present) {
                    // A duplicate key must throw and leave the list unchanged, which the
                    // comparison after the step confirms.
                    EXPECT_THROW(list.Add(key, value), Error);
                } else {
                    list.Add(key, value);
                    reference.emplace_back(key, value);
                }
            } else if (grow && !reference.empty()) {
                const std::size_t at = random() % reference.size();
                if (present) {
                    EXPECT_THROW(list.AddAfter(key, value, reference[at].first), Error);
                } else if (random() % 4 == 0) {
                    list.AddFirst(key, value);
                    reference.emplace(reference.begin(), key, value);
                } else {
                    list.AddAfter(key, value, reference[at].first);
                    reference.emplace(reference.begin() + static_cast<long>(at) + 1, key, value);
                }
            } else if (present) {
                list.Remove(key);
                reference.erase(
                    std::find_if(reference.begin(), reference.end(),
                                 [&key](const auto& item) { return item.first == key; }));
            } else {
                EXPECT_THROW(list.Remove(key), Error);
                EXPECT_THROW(list.Item(key), Error);
                // "new" is never among the drawn keys, so this throws only because the anchor key
                // is absent.
                EXPECT_THROW(list.AddAfter(QStringLiteral("new"), 0, key), Error);
            }
            // Count, key order and every lookup must match the reference after each step, and the
            // step number is reported on failure.
            ASSERT_EQ(list.Count(), static_cast<long>(reference.size())) << "step " << step;
            ASSERT_EQ(list.Keys(), keysOf(reference)) << "step " << step;
            for (const auto& [k, v] : reference) {
                ASSERT_TRUE(list.Exists(k));
                ASSERT_EQ(list.Item(k), v);
            }
        }
        // After Clear the list must be empty, must find nothing, and must still accept new keys.
        list.Clear();
        EXPECT_TRUE(list.isEmpty());
        EXPECT_FALSE(list.Exists(QStringLiteral("P1")));
        list.Add(QStringLiteral("P1"), 1);
        EXPECT_EQ(list.Item(QStringLiteral("P1")), 1);
    }
}

} // namespace
} // namespace korvel
