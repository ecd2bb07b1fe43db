/*
 * Connects the stored graphics quality, the setting in force and the three buttons that show it.
 * Choose applies a level, stores its name and repaints the buttons; ReadStoredGraphicsQuality
 * turns the stored name back into a quality.
 */
#include "menus/GraphicsQualityChoice.h"

#include "menus/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"

namespace sortie {

SORTIE_REGISTER(GraphicsQualityChoice) {
    t.field("low", &GraphicsQualityChoice::low)
        .field("medium", &GraphicsQualityChoice::medium)
        .field("high", &GraphicsQualityChoice::high)
        .field("chosenColor", &GraphicsQualityChoice::chosenColor)
        .field("otherColor", &GraphicsQualityChoice::otherColor)
        .method("Choose", &GraphicsQualityChoice::Choose);
}

GraphicsQuality ReadStoredGraphicsQuality(PreferenceStore& prefs, std::string& warning) {
    // Cleared first, so a caller reusing the string never sees an earlier call's warning.
    warning.clear();
    // A missing key is the normal first run, so it gives no warning.
    if (!prefs.HasKey(PrefKeys::kGraphicsQuality)) return GraphicsQuality::High;
    const std::string stored = prefs.GetString(PrefKeys::kGraphicsQuality);
    if (auto q = ParseGraphicsQuality(stored)) return *q;
    // Cut to 40 characters so that a long damaged value cannot flood the message.
    warning = "the stored graphics quality \"" + stored.substr(0, 40) +
              "\" is not low, medium or high; drawing at high";
    return GraphicsQuality::High;
}

void GraphicsQualityChoice::Choose(int level) {
    // Checked before the cast, which would accept a number that names no quality.
    if (level < 0 || level > 2) {
        LogWarning("GraphicsQualityChoice: no quality " + std::to_string(level) + " (0 low, 1 medium, 2 high)");
        return;
    }
    const auto q = static_cast<GraphicsQuality>(level);
    GraphicsQualitySetting::Set(q);
    Preferences().SetString(PrefKeys::kGraphicsQuality, GraphicsQualityName(q));
    // ShowChosen reads the setting back, so it must come after Set or the previous button would
    // stay lit.
    ShowChosen();
}

void GraphicsQualityChoice::OnEnabled() { ShowChosen(); }

void GraphicsQualityChoice::ShowChosen() {
    const GraphicsQuality now = GraphicsQualitySetting::Current();
    const std::pair<Image*, GraphicsQuality> buttons[] = {
        {low.get(), GraphicsQuality::Low}, {medium.get(), GraphicsQuality::Medium}, {high.get(), GraphicsQuality::High}};
    for (const auto& [image, q] : buttons)
        if (image) image->SetColor(q == now ? chosenColor : otherColor);
}

}  // namespace sortie
