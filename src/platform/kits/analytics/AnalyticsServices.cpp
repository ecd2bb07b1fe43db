/*
 * Turns the game's analytics calls into AnalyticsEvent records tagged with the service they came
 * from. Both classes are stateless and go through Record, which appends to whichever log is
 * installed at that moment.
 */
#include "platform/kits/analytics/AnalyticsServices.h"

#include "platform/kits/analytics/AnalyticsEventLog.h"

namespace sortie::analytics {

namespace {
// Leaves the time empty, which makes Append stamp the event with the current UTC time.
void Record(const char* service, const std::string& event, std::map<std::string, std::string> parameters = {}) {
    AnalyticsEvent e;
    e.service = service;
    e.event = event;
    e.parameters = std::move(parameters);
    InstalledAnalyticsLog().Append(std::move(e));
}
constexpr const char* kEngine = "engine";
constexpr const char* kEventLog = "eventlog";
}  // namespace

void EngineAnalytics::ScreenVisit(const std::string& screenName) {
    Record(kEngine, "screen_visit", {{"screen_name", screenName}});
}
void EngineAnalytics::LevelComplete(int levelIndex) {
    // Parameters are strings throughout, so level 3 is stored as "3".
    Record(kEngine, "level_complete", {{"level_index", std::to_string(levelIndex)}});
}
void EngineAnalytics::LevelFail(int levelIndex) {
    Record(kEngine, "level_fail", {{"level_index", std::to_string(levelIndex)}});
}
// The name goes in unchanged under the same service tag, so a custom "level_complete" looks like
// the standard event.
void EngineAnalytics::CustomEvent(const std::string& name, const std::map<std::string, std::string>& data) {
    Record(kEngine, name, data);
}
void EngineAnalytics::CustomEvent(const std::string& name) { Record(kEngine, name); }

void EventLogAnalytics::LogEvent(const std::string& name) { Record(kEventLog, name); }
void EventLogAnalytics::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    Record(kEventLog, name, {{parameter, value}});
}

}  // namespace sortie::analytics
