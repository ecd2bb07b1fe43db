#include "menus/BriefingTyping.h"

#include "menus/SoundManager.h"
#include "platform/ui/Text.h"

namespace sortie::menu_typing {

namespace {
constexpr float kBeforeTyping = 0.1f;
}  // namespace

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

}  // namespace sortie::menu_typing
