// Feeds arbitrary bytes to the analytics log reader (`sortie analytics`) as
// the log on disk: whole events are read, every other line is counted as not
// whole, and nothing crashes or throws.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/kits/analytics/AnalyticsEventLog.h"

using namespace sortie::analytics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = [] {
        char name[] = "/tmp/sortie-fuzz-analytics-XXXXXX";
        const char* dir = mkdtemp(name);
        return std::string(dir ? dir : "/tmp") + "/analytics.jsonl";
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
    const AnalyticsLogContents log = ReadAnalyticsLog(file);
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    if (size > 0 && data[size - 1] != '\n') ++lines;
    // Every line is either an event or counted as not whole; none is made up.
    if (log.error.empty() && log.events.size() + static_cast<size_t>(log.badLines) > lines) __builtin_trap();
    return 0;
}
