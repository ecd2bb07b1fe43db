#include "frontend/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace sortie::frontend {

namespace {
constexpr size_t kFramesASecond = 4096;   // far above any display's rate
constexpr size_t kFramesARun = 1u << 20;  // about five hours at 60 a second; later frames are not kept

// The value at nearest rank `p` percent: the smallest with at least p% of the frames at or below it.
double AtRank(std::vector<double>& times, double p) {
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(times.size())));
    const size_t index = std::clamp<size_t>(rank, 1, times.size()) - 1;
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(index), times.end());
    return times[index];
}
}  // namespace

FrameTimes::FrameTimes() {
    second_.reserve(kFramesASecond);
    run_.reserve(kFramesARun);
}

void FrameTimes::Add(double seconds) {
    if (second_.size() < second_.capacity()) second_.push_back(seconds);
    if (run_.size() < run_.capacity()) run_.push_back(seconds);
}

FrameTimes::Summary FrameTimes::Summarise(std::vector<double>& times) {
    Summary s;
    s.frames = times.size();
    if (times.empty()) return s;
    s.worst = *std::max_element(times.begin(), times.end());
    s.p99 = AtRank(times, 99);
    s.p50 = AtRank(times, 50);
    return s;
}

FrameTimes::Summary FrameTimes::TakeSecond() {
    const Summary s = Summarise(second_);
    second_.clear();
    return s;
}

FrameTimes::Summary FrameTimes::WholeRun() {
    // Summarising reorders; the run's times are kept only to be summarised.
    return Summarise(run_);
}

}  // namespace sortie::frontend
