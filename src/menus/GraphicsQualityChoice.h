#pragma once
// The graphics row of the main menu's settings: three buttons (low, medium,
// high), the chosen one lit. A choice is stored under "graphicsQuality" and
// the window draws at it from its next frame; the window reads the stored
// choice at launch (ReadStoredGraphicsQuality), unless --quality says otherwise.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/render/GraphicsQuality.h"

namespace sortie {

class Image;
class PreferenceStore;

// The stored choice; high when there is none. A stored value that is not
// one of the three words (a damaged or hand-edited store) also gives high,
// with `warning` saying what was found.
GraphicsQuality ReadStoredGraphicsQuality(PreferenceStore& prefs, std::string& warning);

class GraphicsQualityChoice : public Component {
    SORTIE_TYPE(GraphicsQualityChoice)
public:
    Ref<Image> low, medium, high;  // the buttons' backgrounds
    Color chosenColor{0.2f, 0.5f, 0.24f, 1};
    Color otherColor{0.27f, 0.3f, 0.27f, 1};

    // 0 low, 1 medium, 2 high (the buttons' argument).
    void Choose(int level);
    void OnEnabled() override;

private:
    void ShowChosen();
};

}  // namespace sortie
