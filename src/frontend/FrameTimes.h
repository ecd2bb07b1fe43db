#pragma once
// Frame times gathered for --fps: the middle, the 99th percentile and the
// worst frame of each second and of the whole run, since a smooth median can
// hide the hitches a player feels. Room for the frames is made up front, so
// measuring adds no allocation to the frames it measures.
#include <cstddef>
#include <vector>

namespace sortie::frontend {

class FrameTimes {
public:
    struct Summary {
        size_t frames = 0;
        double p50 = 0, p99 = 0, worst = 0;  // seconds
    };

    FrameTimes();
    void Add(double seconds);
    // The frames since the last call, then starts a new second.
    Summary TakeSecond();
    // Every frame added so far.
    Summary WholeRun();

    // Nearest-rank percentiles (0 < p <= 100) of `times`, which it reorders.
    static Summary Summarise(std::vector<double>& times);

private:
    std::vector<double> second_, run_;
};

}  // namespace sortie::frontend
