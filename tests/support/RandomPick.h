#pragma once

#include <random>

namespace korvel::test {

// The random source of the randomised editor tests: seeded, so that a
// failing seed runs again the same way.
using Random = std::mt19937;

// One of count choices, 0 to count - 1.
inline int pick(Random& random, int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(random);
}

// True in about percent of a hundred calls.
inline bool chance(Random& random, int percent) {
    return pick(random, 100) < percent;
}

} // namespace korvel::test
