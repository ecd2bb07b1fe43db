/*
 * Types a text into a label one character at a time as a routine on the caller's component.
 * Restart prepares the label and replaces a running routine; TypeIn does the timed appending.
 */
#include "menus/BriefingTyping.h"

#include "menus/SoundManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace sortie::menu_typing {

namespace {
constexpr float kBeforeTyping = 0.1f;
}  // namespace

// The text is taken by value because the routine runs on after its caller returns.
Routine TypeIn(Ref<Text> label, std::string text, float pause, Ref<AudioSource> source, AssetRef<AudioClip> tick) {
    co_await WaitSeconds(kBeforeTyping);
    for (char letter : text) {
        if (!label) co_return;
        label->text += letter;
        // Sound effects switched off silence the typing too.
        if (source && tick && SoundManager::isSoundOn()) source->PlayOnce(tick);
        co_await WaitSeconds(pause);
    }
}

void Restart(Component& owner, Ref<Text> label, const std::string& text, float pause, Ref<AudioSource> source,
             AssetRef<AudioClip> tick) {
    // Stopped before the label is cleared, or the old routine would go on adding its letters to
    // the new text.
    owner.StopRoutine("TypeIn");
    if (label) label->text.clear();
    if (text.empty() || !label || !owner.gameObject().activeInHierarchy()) return;
    owner.StartRoutine("TypeIn", TypeIn(label, text, pause, source, tick));
}

}  // namespace sortie::menu_typing
