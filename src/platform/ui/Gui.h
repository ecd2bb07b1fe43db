#pragma once
// Immediate-mode drawing for components that paint straight onto the screen
// from their OnGui call (the off-screen markers, debug read-outs):
//
//   void OnGui() override {
//       Gui::DrawTexture(rect, arrowSprite, colour);
//       if (Gui::Button({20, 20, 160, 40}, "Skip")) Skip();
//   }
//
// Each call is recorded in the frame's draw list, which starts empty every
// frame; the front end draws it after the canvases, and tests read it.
// Rectangles are screen pixels with the origin at the bottom-left, y up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/EngineService.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace sortie {

struct GuiStyle {
    std::string font;  // empty: the default font
    int fontSize = 14;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

struct GuiCommand {
    enum class Kind { Texture, Label, Button };
    Kind kind = Kind::Texture;
    UIRect rect;
    AssetRef<Sprite> sprite;  // Texture: empty for a plain colour
    Color color = Color::White();
    std::string text;         // Label, Button
    GuiStyle style;
    bool hovered = false;     // Button: the mouse is over it
    bool pressed = false;     // Button: a pointer is down on it
};

class GuiFrame : public EngineService {
public:
    void Add(GuiCommand command);
    // This frame's commands (empty when nothing drew in this frame).
    const std::vector<GuiCommand>& commands();

    // Whether a pointer went down and up inside the rectangle, the release
    // in this frame; a held pointer inside it for the pressed look.
    bool ClickedIn(const UIRect& rect);
    bool PressedIn(const UIRect& rect);

private:
    void StartFrameIfNew();
    void TrackMouse();
    std::vector<GuiCommand> commands_;
    uint64_t frame_ = ~uint64_t{0};
    uint64_t trackedFrame_ = ~uint64_t{0};
    Vec2 mousePress_{-1e9f, -1e9f};  // far off screen: no press to click with
    bool mouseHeld_ = false;
};

class Gui {
public:
    static void DrawTexture(const UIRect& rect, const AssetRef<Sprite>& sprite, Color tint = Color::White());
    static void DrawTexture(const UIRect& rect, Color color);
    static void Label(const UIRect& rect, std::string_view text, const GuiStyle& style = {});
    // Draws a button; true in the frame it is clicked.
    static bool Button(const UIRect& rect, std::string_view text, const GuiStyle& style = {});
    static const std::vector<GuiCommand>& DrawList();
};

}  // namespace sortie
