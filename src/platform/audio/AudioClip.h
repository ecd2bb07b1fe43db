#pragma once
// A sound as data (content/assets/<path>.json):
//   {"type": "AudioClip", "file": "sounds/click.wav", "length": 0.12}
//   {"type": "AudioClip", "synth": "explosion", "length": 1.8}
// The game only needs the length, to know when a sound has finished; the
// front end plays the file, or makes up a sound of the hinted kind when
// there is none.
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

enum class SynthKind { None, Click, Shot, Explosion, Typing, Music };

class AudioClip : public Asset {
    SORTIE_TYPE(AudioClip)
public:
    // Seconds at pitch 1. Required without a file; with a file and no
    // length the clip counts as finished at once until the front end has
    // read the file's length into it.
    float length = 0;
    std::string file;  // path under content/, may be empty
    SynthKind synth = SynthKind::None;

    std::string Validate() const override;
    // A clip made in code (tests, generated sounds).
    static AssetRef<AudioClip> Make(float length, SynthKind synth = SynthKind::None);
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::SynthKind, {sortie::SynthKind::None, "none"}, {sortie::SynthKind::Click, "click"},
                  {sortie::SynthKind::Shot, "shot"}, {sortie::SynthKind::Explosion, "explosion"},
                  {sortie::SynthKind::Typing, "typing"}, {sortie::SynthKind::Music, "music"})
