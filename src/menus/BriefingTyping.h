#pragma once
// The objective typed into a label letter by letter, with a tick per letter,
// as the level selection and briefing screens show it.
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Asset.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace sortie {

class Component;
class Text;

namespace menu_typing {

// Waits 0.1 s, then appends one letter of `text` to `label` every `pause`
// seconds, ticking `tick` on `source` for each when sound effects are on and
// both are there. A label or source that goes away ends or silences it.
Routine TypeIn(Ref<Text> label, std::string text, float pause, Ref<AudioSource> source, AssetRef<AudioClip> tick);

// Empties `label` and types `text` into it afresh as `owner`'s "TypeIn"
// routine, stopping one already typing; nothing is typed while the owner's
// screen is hidden, there is no label, or nothing to type.
void Restart(Component& owner, Ref<Text> label, const std::string& text, float pause, Ref<AudioSource> source,
             AssetRef<AudioClip> tick);

}  // namespace menu_typing
}  // namespace sortie
