#pragma once
// One run of the playtest, in this process: the automatic player plays one
// level with one seed, watched for progress, and the run ends with one result
// line that the playtest reads back from the run's output.
#include <string>
#include <vector>

struct PlaytestResult {
    // "completed", "failed", "time limit", "stuck", "no tutorial" (the
    // tutorial level of a scene with no tutorial yet: nothing to follow),
    // "error" (the level could not be played); the playtest adds "crashed"
    // and "wall time limit".
    std::string outcome = "crashed";
    double gameSeconds = 0;
    int kills = 0;
    int enemies = 0;
    int playerDeaths = 0;
    double hitPoints = 0;
    std::string detail;  // where everybody stood when stuck, or what went wrong
};

// `sortie playtest run --campaign NAME --level N --seed N --game-seconds S
// --stuck-seconds S [--content DIR]`; exit 0 when the result line was written.
int PlaytestRunCommand(const std::vector<std::string>& args);

// The result line of a run's output; false when there is none.
bool ReadPlaytestResult(const std::string& output, PlaytestResult& result);
