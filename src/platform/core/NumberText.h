#pragma once
// Numbers as the game shows them: one helper used everywhere a number
// becomes text, so the HUD, result screens and keys all agree.
#include <string>

namespace sortie {

// Whole values print without a fraction ("150", not "150.0"); other values
// print as the shortest text that reads back to the same float ("0.7").
std::string FormatFloat(float value);

// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4).
int RoundToInt(float value);

}  // namespace sortie
