#pragma once
// Draws the 2D layers over the scene with Dear ImGui's draw lists, in this
// order: the UI canvases (scaled from their reference resolution to the
// window by the UI model), the on-screen touch sticks when a touch screen
// is present, the minimap icons, the off-screen indicator arrows and marks,
// and last the frame's immediate-mode GUI list.
//
// Images draw in their colour (with the tint of the control that targets
// them and the alpha of their canvas groups, as UIEvents gives it) and
// their sprite's picture or colour, as simple, nine-sliced or filled
// (horizontal, vertical or radial); text draws in its font asset (the
// faces under content/assets/fonts/, DejaVu Sans when it names none) at the
// label's size times the canvas scale, wrapped to its rectangle and aligned.
// A canvas group's alpha fades the minimap drawn inside it.
// Sprite pictures are read from files under content/ once; a picture that
// cannot be read is reported once and drawn as its colour.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/Gl.h"
#include "platform/core/Math.h"
#include "platform/ui/UIEvents.h"

struct ImDrawData;
struct ImDrawList;
struct ImFont;

namespace sortie {
class Engine;
class Image;
class Sprite;
class Text;
struct GuiCommand;
struct UIRect;
enum class TextAnchor;
}  // namespace sortie

namespace sortie::frontend {

class UiRenderer {
public:
    // Needs the window's OpenGL context to be current. `contentRoot` is
    // where sprite pictures are read from.
    explicit UiRenderer(std::string contentRoot);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Why the text font could not be used (the built-in one is used then).
    const std::string& fontProblem() const { return fontProblem_; }

    void Draw(Engine& engine, int width, int height, double dt, bool showTouchControls);

    // Pictures loaded so far (those packed in the font atlas at start included).
    size_t TextureCount() const { return textures_.size() + atlas_.size(); }

    // On (the default), nothing that would change no pixel is drawn: items
    // too faint to show, quads wholly off the screen, the middle of a
    // sliced frame that does not fill its centre. Off draws every piece,
    // as the UI was drawn before (a benchmark's baseline).
    void SetCulling(bool on) { culling_ = on; }
    // On (the default), the UI's own pictures are drawn from the font atlas;
    // off, each from a texture of its own (a benchmark's baseline).
    void UseAtlas(bool on) { useAtlas_ = on; }

    // The last frame's UI as the rasteriser saw it.
    struct Work {
        double screens = 0;  // pixels covered by its triangles, in whole screens
        int drawCalls = 0;
    };
    const Work& lastWork() const { return work_; }

private:
    struct Texture {
        GLuint id = 0;          // its own texture, unless it is in the atlas
        bool inAtlas = false;   // a place in the font atlas (see PackPictures)
        int width = 0, height = 0;
        Vec2 uvMin{0, 0}, uvMax{1, 1};  // where the picture is in the texture
    };
    struct Picture {  // what to fill a quad with
        void* texture = nullptr;
        Vec2 uvMin{0, 0}, uvMax{1, 1};
        Vec2 pixels{0, 0};  // the sprite's own size, for aspect and borders
    };

    void LoadFonts();
    void PackPictures();
    unsigned char* ReadPicture(const std::string& image, int& w, int& h, std::string& why) const;
    const Texture* TextureFor(const std::string& image);
    Picture PictureOf(const Sprite* sprite);
    Picture Plain() const;

    void DrawCanvases(Engine& engine);
    bool HidesTheScreen(const UIDrawItem& item) const;
    void DrawImage(const Image& image, const UIDrawItem& item);
    void DrawText(const Text& text, const UIDrawItem& item);
    void DrawTouchControls(Engine& engine);
    void DrawMinimaps(Engine& engine);
    void DrawIndicators(Engine& engine);
    void DrawGui(Engine& engine);
    void DrawGuiCommand(const GuiCommand& c);
    void CountWork(const ImDrawData& data);

    // --- drawing in screen pixels, bottom-left origin ---
    void Quad(const UIRect& rect, const Picture& picture, Color color, float degrees = 0, Vec2 pivot = {0.5f, 0.5f});
    void QuadPart(const UIRect& rect, const Picture& picture, Color color, Vec2 from, Vec2 to);
    void Sliced(const UIRect& rect, const Picture& picture, Color color, Vec4 border, float scale, bool middle = true);
    void Radial(const UIRect& rect, const Picture& picture, Color color, float amount, int origin, bool clockwise);
    // `face`: a font asset's path, or a name with "bold" in it; empty is the regular face.
    void Label(const std::string& text, const UIRect& rect, float pixels, TextAnchor anchor, Color color,
               const std::string& face, bool wrap);
    void Arrow(Vec2 at, float degrees, float size, Color color, const Sprite* sprite);
    void Disc(Vec2 centre, float radius, Color color, bool filled);
    ImFont* FontFor(float pixels, const std::string& face);
    const std::vector<ImFont*>& FaceSet(const std::string& face);

    std::string contentRoot_;
    std::string fontProblem_;
    std::vector<ImFont*> fonts_;  // DejaVu Sans, smallest first
    std::vector<ImFont*> bolds_;  // DejaVu Sans Bold at the same sizes
    std::map<std::string, std::vector<ImFont*>> faces_;  // by font asset path, smallest first
    std::map<std::string, Texture> textures_;  // pictures with a texture of their own
    std::map<std::string, Texture> atlas_;     // pictures packed in the font atlas
    std::set<std::string> badPictures_;
    std::map<std::string, const std::vector<ImFont*>*, std::less<>> faceSets_;  // by the name a text gives
    // Kept between frames, so drawing an unchanged UI asks the heap for nothing.
    std::vector<UIDrawItem> items_;
    std::vector<std::pair<const char*, const char*>> lines_;
    ImDrawList* list_ = nullptr;  // this frame's
    float height_ = 0;            // this frame's picture height, to turn y over
    float width_ = 0;
    bool culling_ = true;
    bool useAtlas_ = true;
    Work work_;
    float unit_ = 1;              // the window's shorter side over 720: sizes of marks
};

}  // namespace sortie::frontend
