#pragma once
// The two analytics services the game reports to, both writing to the local
// event log (AnalyticsEventLog):
//   EngineAnalytics     the engine's analytics: standard screen-visit,
//                       level-complete and level-fail events, and custom
//                       events with a dictionary of strings;
//   EventLogAnalytics   an event-log service: named events with at most one
//                       string parameter.
// A real back end replaces these with its SDK calls; the event names and
// parameters the game sends stay the same.
#include <map>
#include <string>

namespace sortie::analytics {

class EngineAnalytics {
public:
    static void ScreenVisit(const std::string& screenName);
    static void LevelComplete(int levelIndex);
    static void LevelFail(int levelIndex);
    static void CustomEvent(const std::string& name, const std::map<std::string, std::string>& data);
    static void CustomEvent(const std::string& name);
};

class EventLogAnalytics {
public:
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameter, const std::string& value);
};

}  // namespace sortie::analytics
