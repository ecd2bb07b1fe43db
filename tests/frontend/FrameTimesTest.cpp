/*
 * Checks frame-time summaries against lists worked out by hand. Each row's milliseconds go in as
 * seconds; taking the second's summary empties it, while the summary of the whole run still counts
 * those frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/FrameTimes.h"

using sortie::frontend::FrameTimes;

TEST(FrameTimes, PercentilesAreNearestRankAndTheWorstIsTheLongestFrame) {
    struct Case {
        const char* what;
        std::vector<double> ms;
        double p50, p99, worst;
    };
    std::vector<double> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(i);
    // The nearest rank for p99 is 0.99 * 200 = 198, which is still a 16 ms frame, so only the
    // worst time shows the hitch.
    std::vector<double> steadyWithHitch(199, 16.0);
    steadyWithHitch.push_back(50.0);
    const Case cases[] = {
        {"one frame", {16.7}, 16.7, 16.7, 16.7},
        {"two frames", {10, 30}, 10, 30, 30},
        {"1 to 100 ms", hundred, 50, 99, 100},
        {"a steady run with one hitch in 200", steadyWithHitch, 16, 16, 50},
        {"none", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameTimes times;
        for (double ms : c.ms) times.Add(ms / 1000);
        const FrameTimes::Summary s = times.TakeSecond();
        EXPECT_EQ(s.frames, c.ms.size());
        EXPECT_DOUBLE_EQ(s.p50 * 1000, c.p50);
        EXPECT_DOUBLE_EQ(s.p99 * 1000, c.p99);
        EXPECT_DOUBLE_EQ(s.worst * 1000, c.worst);
        EXPECT_EQ(times.TakeSecond().frames, 0u);         // a new second starts empty
        EXPECT_EQ(times.WholeRun().frames, c.ms.size());  // the run keeps them all
    }
}
