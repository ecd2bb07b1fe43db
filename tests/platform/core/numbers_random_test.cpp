/*
 * Checks number formatting, rounding and random draws against fixed tables, bounds and scripted
 * values. The last test needs a live Engine, because the static Random calls draw from the seed in
 * its configuration.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/core/Random.h"

using namespace sortie;

TEST(NumberText, FloatsPrintAsTheGameShowsThem) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{150.0f, "150"}, {0.7f, "0.7"}, {-2.5f, "-2.5"}, {0.0f, "0"}, {-0.0f, "0"},
                 {1e-3f, "0.001"}, {123456.0f, "123456"}, {0.1f + 0.2f, "0.3"}, {1.0f / 3.0f, "0.33333334"}};
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.value;
}

TEST(NumberText, RoundingGoesToTheNearestWholeNumberWithHalvesToEven) {
    // NaN and 1e20 have no int value, and a plain cast of either would be undefined; the expected
    // results are 0 and the largest int.
    struct Case {
        float value;
        int rounded;
    } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {2.4999f, 2}, {2.5001f, 3},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {1e20f, std::numeric_limits<int>::max()}};
    for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.value), c.rounded) << c.value;
}

TEST(Random, RangesKeepTheirBoundsAndScriptedDrawsComeFirst) {
    RandomSource r(42);
    for (int i = 0; i < 2000; ++i) {
        int n = r.Range(3, 7);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 7) << "the int range excludes its top";
        float f = r.Range(2.5f, 4.5f);
        EXPECT_GE(f, 2.5f);
        EXPECT_LE(f, 4.5f);
        EXPECT_LE(glm::length(r.InsideUnitSphere()), 1.0f + 1e-6f);
        EXPECT_NEAR(glm::length(r.Rotation()), 1.0f, 1e-5f);
    }
    // With the top excluded an empty range has no value to give, so its low end is returned.
    EXPECT_EQ(r.Range(5, 5), 5);
    // Scripted draws are fractions of the range, used in order: 0.999999 of 0 to 10 is cut down to
    // 9, and 0.5 of 0 to 2 gives 1.
    r.Script({0.0, 0.999999, 0.5});
    EXPECT_EQ(r.Range(0, 10), 0);
    EXPECT_EQ(r.Range(0, 10), 9);
    EXPECT_FLOAT_EQ(r.Range(0.0f, 2.0f), 1.0f);
}

TEST(Random, AFixedSeedReplaysTheSameSession) {
    auto draws = [] {
        EngineConfig cfg;
        cfg.seed = 7;
        // Each call makes a new engine, so the second starts the sequence over instead of
        // continuing it.
        Engine e(cfg);
        return std::vector<int>{Random::Range(0, 1000), Random::Range(0, 1000), Random::Range(0, 1000)};
    };
    EXPECT_EQ(draws(), draws());
}
