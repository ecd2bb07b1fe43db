#pragma once
// `sortie playtest`: the automatic player goes through every level of every
// campaign of the mission catalogue (the tutorial level included) with one
// or more seeds, each run in its own process so that a crash or a hang of
// one run is that run's outcome and not the end of the playtest. Runs go
// side by side up to the number of cores, each held to a limit of game time
// and of wall time and watched for a stretch of play without progress. The
// results are printed as a table and written as JSON; the exit status is 0
// only when every level was completed in every run.
//
// `sortie playtest run ...` is one run in this process (what each child
// process does): it prints the course and a last result line the parent reads.

// argv[1] is "playtest". Returns the program's exit status.
int PlaytestCommand(int argc, char** argv);
