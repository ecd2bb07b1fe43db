#pragma once
// Sounds made in code for clips that have no sound file, so the game is
// never silent and no recordings need to be kept in the source tree. Each
// kind is built from a few oscillators and noise, the same way every time.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace sortie::frontend {

constexpr int kSynthRate = 44100;  // samples per second, one channel

// Two music loops: a calm one for the menus and a driving one for missions.
enum class MusicLoop { Calm, Driving };

// A sound of `kind` lasting about `seconds` (effects keep a length that
// suits them when the clip asks for none). Music ignores `seconds` and
// gives one pass of its loop, which repeats seamlessly.
std::vector<int16_t> Synthesize(SynthKind kind, float seconds, MusicLoop loop = MusicLoop::Driving);

// The same samples as a 16-bit mono WAV file in memory, which the mixer
// converts to the output format like any sound file.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int rate = kSynthRate);

}  // namespace sortie::frontend
