#pragma once
// Strict numbers for command-line options: the whole text must be a number
// in the option's range. Empty text, trailing characters, values out of
// range and non-finite values are refused with a message naming the option:
//   --frames needs a whole number from 0 to 100000000, got "12x"
#include <string>

namespace sortie::cli {

bool WholeNumber(const std::string& option, const char* text, long long min, long long max, long long& out,
                 std::string& error);
// Seconds of game time: a finite decimal number in min ... max.
bool Seconds(const std::string& option, const char* text, double min, double max, double& out, std::string& error);
// A random seed: any whole number from 0 to 2^64 - 1.
bool Seed(const std::string& option, const char* text, unsigned long long& out, std::string& error);

}  // namespace sortie::cli
