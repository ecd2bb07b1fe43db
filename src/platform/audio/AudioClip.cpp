/*
 * Registers the sound asset's fields, checks their values and builds clips in code.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <memory>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(AudioClip) {
    t.field("length", &AudioClip::length).field("file", &AudioClip::file).field("synth", &AudioClip::synth);
}

std::string AudioClip::Validate() const {
    // NaN compares false with everything, so the range tests alone would let it through; isfinite
    // has to be asked as well. An empty result means the clip is valid.
    if (!std::isfinite(length) || length < 0) return "/length: expected a length of 0 or more seconds";
    if (file.empty() && length <= 0) return "/length: a clip without a file needs its length in seconds";
    if (!file.empty() && !ContentLibrary::IsSafeName(file))
        return "/file: \"" + file + "\" is not a path inside the content folder";
    return {};
}

// Nothing here runs Validate, so the caller answers for the length.
AssetRef<AudioClip> AudioClip::Make(float length, SynthKind synth) {
    auto clip = std::make_shared<AudioClip>();
    clip->length = length;
    clip->synth = synth;
    return clip;
}

}  // namespace sortie
