/*
 * Draws the game's 2D layer with ImGui's draw list and OpenGL: canvases, touch sticks, minimaps,
 * off-screen markers and GUI commands, in that order, later ones on top. The constructor bakes
 * fonts and packs pictures into one atlas, which must be complete before the first frame. Draw
 * sets the list, screen size and unit that the other drawing methods rely on, so those work only
 * during a frame. Positions have y running up from the bottom-left and are flipped just before
 * they reach ImGui. A sprite becomes a texture and a region of it, or a plain colour when its
 * picture cannot be had.
 */
#include "frontend/UiRenderer.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/input/TouchControls.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/kits/offscreen/OffScreenIndicators.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"

namespace sortie::frontend {

namespace {

ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
// Multiplies channel by channel, alpha included: this is how a sprite's own colour and an
// element's tint combine.
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Scales the alpha the colour already has instead of replacing it, so fades stack.
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
// Counter-clockwise with y up: (1, 0) turned by 90 gives (0, 1). Apply it before the flip to
// ImGui's downward y, or turns go the other way.
Vec2 Rotate(Vec2 v, float degrees) {
    const float r = degrees * math::kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Only `s` is lowered, so `word` must be given in lower case.
bool Contains(const std::string& s, const char* word) {
    std::string lower(s);
    // The parameter is unsigned because tolower is undefined for negative values, which plain char
    // can hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return lower.find(word) != std::string::npos;
}
// The point where a ray from the rectangle's centre at `degrees` leaves it.
Vec2 EdgePoint(const UIRect& r, float degrees) {
    const Vec2 dir(std::cos(degrees * math::kDeg2Rad), std::sin(degrees * math::kDeg2Rad));
    const float hw = r.width / 2, hh = r.height / 2;
    // Distance along the ray to the left or right side, and below to the top or bottom. A ray
    // running almost parallel to a side never meets it and gets the largest float, which also
    // avoids dividing by zero.
    const float tx = std::fabs(dir.x) > 1e-6f ? hw / std::fabs(dir.x) : FLT_MAX;
    const float ty = std::fabs(dir.y) > 1e-6f ? hh / std::fabs(dir.y) : FLT_MAX;
    // The nearer side is the one the ray leaves by. For a rectangle of 200 x 100 at 0 degrees the
    // distances are 100 and FLT_MAX, which gives the middle of the right side.
    return r.center() + dir * std::min(tx, ty);
}

// Below half a level of an 8-bit picture: blending it changes no pixel.
constexpr float kInvisible = 0.5f / 255;

// Text is drawn from the nearest size baked at start, scaled a little.
constexpr float kFontSizes[] = {16, 24, 36, 56};
// Asset paths, compared with the keys of faces_: font assets loaded under these two paths take the
// place of the system files.
constexpr const char* kRegularFont = "fonts/DejaVuSans";
constexpr const char* kBoldFont = "fonts/DejaVuSans-Bold";

}  // namespace

UiRenderer::UiRenderer(std::string contentRoot) : contentRoot_(std::move(contentRoot)) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ours is laid out by ImGui; no file to keep
    io.LogFilename = nullptr;
    // Fonts go in first because PackPictures builds the atlas, and a font added after that would
    // not be in it.
    LoadFonts();
    PackPictures();
    // The backend uploads the atlas when it first needs it, so the packed pixels have to be in
    // place before the first frame. A GL context must be current.
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

UiRenderer::~UiRenderer() {
    // Only pictures with a texture of their own are in this map; the atlas texture belongs to the
    // backend, which frees it in its shutdown. The GL context must still be current here.
    for (auto& [path, t] : textures_) glDeleteTextures(1, &t.id);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

// Every font asset under content/assets/fonts/ is baked at its sizes when
// the window opens (the atlas cannot grow once drawing has begun). Without
// any, the DejaVu files are used directly; without those, ImGui's own font.
void UiRenderer::LoadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    std::error_code ec;
    Engine* engine = Engine::CurrentOrNull();
    const std::filesystem::path folder = std::filesystem::path(contentRoot_) / "assets" / "fonts";
    std::vector<std::string> names;
    // With `ec` a missing folder gives an empty loop instead of an exception, and the fallback
    // files below are used.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Folders are listed in no fixed order; sorting makes loading, and so the atlas layout, the
    // same every run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Font assets are loaded through the engine's content library; without an engine only the
        // fallback files remain.
        if (!engine) break;
        std::string error;
        AssetRef<Font> font = std::dynamic_pointer_cast<Font>(engine->content().LoadAsset("fonts/" + name, error));
        // An asset of another type loads without an error but fails the cast, so the reason is
        // supplied here.
        if (!font && error.empty()) error = "not a Font asset";
        if (!font) {
            LogWarning("Font \"fonts/" + name + "\" not loaded: " + error);
            continue;
        }
        const std::string file = std::string(SORTIE_SYSTEM_FONT_DIR) + "/" + font->file;
        // Checked beforehand because ImGui asserts on a font file it cannot open. The message is
        // kept in fontProblem_, where a later problem replaces an earlier one.
        if (!std::filesystem::exists(file, ec)) {
            fontProblem_ = "the font file " + file + " is missing (install fonts-dejavu-core)";
            continue;
        }
        // This creates the entry even if no size can be added to it afterwards, which is why
        // lookups in faces_ also test for an empty set.
        std::vector<ImFont*>& set = faces_[font->path()];
        for (float size : font->sizes)
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(file.c_str(), size)) set.push_back(f);
        // FontFor takes the first size that is large enough, so a set must run from small to
        // large.
        std::sort(set.begin(), set.end(), [](ImFont* a, ImFont* b) { return a->FontSize < b->FontSize; });
    }
    auto fallback = [&](const char* file) {
        // Filled in the order of kFontSizes, which is ascending, so it needs no sorting. It stays
        // empty when the file is missing.
        std::vector<ImFont*> set;
        if (std::filesystem::exists(file, ec))
            for (float size : kFontSizes)
                if (ImFont* f = io.Fonts->AddFontFromFileTTF(file, size)) set.push_back(f);
        return set;
    };
    // A loaded asset wins over the system file; the bold face below follows the same rule.
    if (auto it = faces_.find(kRegularFont); it != faces_.end() && !it->second.empty()) fonts_ = it->second;
    else fonts_ = fallback(SORTIE_DEFAULT_FONT);
    if (auto it = faces_.find(kBoldFont); it != faces_.end() && !it->second.empty()) bolds_ = it->second;
    else bolds_ = fallback(SORTIE_BOLD_FONT);
    // From here on neither set can be empty: the regular one gets ImGui's built-in font and the
    // bold one copies the regular. FontFor depends on that when it takes the last element.
    if (fonts_.empty()) {
        fontProblem_ = std::string("the font ") + SORTIE_DEFAULT_FONT +
                       " is missing (install fonts-dejavu-core); text uses a plain built-in font";
        fonts_ = {io.Fonts->AddFontDefault()};
    }
    if (bolds_.empty()) bolds_ = fonts_;
}

// The nearest baked size at or above the text's, of the named face (a font
// asset's path, or any name with "bold" in it for the bold face).
ImFont* UiRenderer::FontFor(float pixels, const std::string& name) {
    const std::vector<ImFont*>& set = FaceSet(name);
    // A font may be enlarged by up to about 18% before the next size is used. With sizes 16, 24,
    // 36 and 56, text of 28 needs at least 23.8 and takes 24, while text of 30 needs 25.5 and
    // takes 36. Text too large for any of them uses the biggest, stretched.
    for (ImFont* f : set)
        if (f->FontSize >= pixels * 0.85f) return f;
    return set.back();
}

// Which set a face name means is worked out once per name: every label asks each frame.
const std::vector<ImFont*>& UiRenderer::FaceSet(const std::string& name) {
    // The cache holds pointers to the sets themselves, so faces_, fonts_ and bolds_ must not be
    // altered once labels have been drawn.
    if (auto known = faceSets_.find(name); known != faceSets_.end()) return *known->second;
    const std::vector<ImFont*>* set = &fonts_;
    // An exact asset path comes first, then the word "bold", then the regular face, so an unknown
    // name still gives readable text.
    if (auto it = faces_.find(name); it != faces_.end() && !it->second.empty()) set = &it->second;
    else if (Contains(name, "bold")) set = &bolds_;
    faceSets_.emplace(name, set);
    return *set;
}

// ------------------------------------------------------------------ pictures

// The UI's own pictures (everything under content/textures/ui/) share the
// font atlas, each with a border of its edge pixels so filtering at its
// edges reads only its own: the whole UI then draws from one texture, in
// a handful of draw calls instead of one at every change of picture.
void UiRenderer::PackPictures() {
    // Larger pictures would swell the shared atlas, so they are left to TextureFor.
    constexpr int kLargestPacked = 512;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    std::error_code ec;
    std::vector<std::string> names;
    const std::filesystem::path root(contentRoot_);
    // Names are kept relative to the content folder with forward slashes, the form MakeUiArt gives
    // its image paths, because atlas_ is searched by a sprite's image string. An error, such as a
    // missing folder, ends the loop and nothing is packed.
    for (auto it = std::filesystem::recursive_directory_iterator(root / "textures" / "ui", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".png")
            names.push_back(it->path().lexically_relative(root).generic_string());
    std::sort(names.begin(), names.end());
    // A picture waiting for its place: `rect` is the index of its reserved rectangle, and `pixels`
    // is owned here until the copy loop below frees it.
    struct Packed {
        std::string name;
        int rect, w, h;
        stbi_uc* pixels;
    };
    std::vector<Packed> packed;
    for (const std::string& name : names) {
        int w = 0, h = 0;
        std::string why;
        stbi_uc* pixels = ReadPicture(name, w, h, why);
        if (!pixels) continue;  // reported and drawn as its colour when a sprite asks for it
        if (w > kLargestPacked || h > kLargestPacked) {
            stbi_image_free(pixels);
            continue;  // gets a texture of its own when asked for
        }
        // Two pixels more each way leave room for a one-pixel border on every side. Only the size
        // is reserved now; the position is known once the atlas is built.
        packed.push_back({name, atlas.AddCustomRectRegular(w + 2, h + 2), w, h, pixels});
    }
    unsigned char* data = nullptr;
    int width = 0, height = 0;
    // `data` points at the atlas's own buffer, the one the backend later uploads, so writing into
    // it is all that is needed.
    atlas.GetTexDataAsRGBA32(&data, &width, &height);  // builds the atlas with the rectangles in it
    for (const Packed& p : packed) {
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(p.rect);
        // A picture that found no place gets no entry in atlas_, and TextureFor then gives it a
        // texture of its own.
        if (data && r && r->IsPacked()) {
            // Runs one pixel past the picture on all sides, and the clamp repeats the nearest edge
            // pixel there: column -1 copies column 0, and column w copies column w - 1.
            for (int y = -1; y <= p.h; ++y)
                for (int x = -1; x <= p.w; ++x) {
                    const stbi_uc* from = p.pixels + 4 * (std::clamp(y, 0, p.h - 1) * p.w + std::clamp(x, 0, p.w - 1));
                    std::memcpy(data + 4 * ((r->Y + 1 + y) * width + (r->X + 1 + x)), from, 4);
                }
            // The region leaves out the border. A picture 128 wide whose rectangle starts at X 10
            // in an atlas 1024 wide gets u from 11/1024 to 139/1024.
            Texture t;
            t.inAtlas = true;
            t.width = p.w;
            t.height = p.h;
            t.uvMin = {static_cast<float>(r->X + 1) / static_cast<float>(width),
                       static_cast<float>(r->Y + 1) / static_cast<float>(height)};
            t.uvMax = {static_cast<float>(r->X + 1 + p.w) / static_cast<float>(width),
                       static_cast<float>(r->Y + 1 + p.h) / static_cast<float>(height)};
            atlas_[p.name] = t;
        }
        // Freed whether or not the picture was placed.
        stbi_image_free(p.pixels);
    }
}

// A picture's pixels (RGBA), or null with why not.
unsigned char* UiRenderer::ReadPicture(const std::string& image, int& w, int& h, std::string& why) const {
    const std::string path = contentRoot_ + "/" + image;
    // Pictures come from the content folder only, as regular files of a size
    // and with dimensions a screen could show.
    constexpr size_t kMaxPictureBytes = 32u << 20;
    constexpr int kMaxPictureSide = 8192;
    std::string bytes;
    int channels = 0;
    stbi_uc* pixels = nullptr;
    // The name is checked before the disk is touched, so a name that leads outside the content
    // folder is never opened.
    if (!ContentLibrary::IsSafeName(image)) {
        why = "not a name inside the content folder";
    } else if (ReadSmallFile(path, kMaxPictureBytes, bytes, why)) {
        const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
        // The cap of 33,554,432 bytes passed to the read is far below what an int can hold, so the
        // size survives the cast.
        const int size = static_cast<int>(bytes.size());
        // Reads the dimensions from the header first, so an oversized picture is refused before
        // memory is spent on decoding it; at the limit, 8192 x 8192 x 4 bytes is 256 MiB. The 4 in
        // the load call below asks for RGBA whatever the file holds, and `channels` merely
        // receives the file's own count.
        if (!stbi_info_from_memory(data, size, &w, &h, &channels))
            why = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
        else if (w > kMaxPictureSide || h > kMaxPictureSide)
            why = std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " + std::to_string(kMaxPictureSide);
        else if (!(pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4)))
            why = stbi_failure_reason() ? stbi_failure_reason() : "?";
    }
    // The caller owns the pixels and frees them with stbi_image_free. `w` and `h` may be set even
    // when this is null, so test the pointer.
    return pixels;
}

const UiRenderer::Texture* UiRenderer::TextureFor(const std::string& image) {
    // Looked up in the order atlas, own textures, known failures; only a name found in none of
    // them reaches the disk. With useAtlas_ off, packed pictures are loaded again as separate
    // textures.
    if (useAtlas_)
        if (auto it = atlas_.find(image); it != atlas_.end()) return &it->second;
    if (auto it = textures_.find(image); it != textures_.end()) return &it->second;
    if (badPictures_.count(image)) return nullptr;
    int w = 0, h = 0;
    std::string why;
    stbi_uc* pixels = ReadPicture(image, w, h, why);
    const std::string path = contentRoot_ + "/" + image;
    if (!pixels) {
        // Remembered so that a bad file is read and logged once, not again in every frame that
        // shows it.
        badPictures_.insert(image);
        LogWarning("Picture \"" + Printable(path, 300) + "\" cannot be read (" + why + "); it is drawn as its colour");
        return nullptr;
    }
    Texture t;
    t.width = w;
    t.height = h;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // No mipmaps are made, and GL's default minifying filter needs them; without this line the
    // texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Stops filtering at an edge from mixing in the opposite side, as the copied border does for
    // pictures in the atlas.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // stb's rows follow each other without padding, and this tells GL to expect none.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    return &(textures_[image] = t);
}

UiRenderer::Picture UiRenderer::Plain() const {
    Picture p;
    p.texture = ImGui::GetIO().Fonts->TexID;
    // Both corners of the region are the atlas's one white pixel, so a quad shows just its vertex
    // colour. Sharing the font texture also means plain areas do not break up a run of draw calls.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    p.uvMin = p.uvMax = {white.x, white.y};
    return p;
}

UiRenderer::Picture UiRenderer::PictureOf(const Sprite* sprite) {
    // Starting from the plain picture means that no sprite, a sprite without an image and an
    // unreadable image all come out as a solid area in the element's colour.
    Picture p = Plain();
    // Taken even when there is no image, so that the element's proportions do not depend on the
    // file being readable.
    if (sprite) p.pixels = sprite->nativeSize();
    if (!sprite || !sprite->hasImage()) return p;
    const Texture* t = TextureFor(sprite->image);
    if (!t) return p;
    // Packed pictures use the atlas's texture; others pass their GL name in ImGui's pointer-sized
    // texture handle.
    p.texture = t->inAtlas ? ImGui::GetIO().Fonts->TexID : reinterpret_cast<void*>(static_cast<intptr_t>(t->id));
    const Vec2 size(static_cast<float>(t->width), static_cast<float>(t->height));
    // x, y, width and height in picture pixels. A width or height of 0 means the whole picture.
    const Vec4 r = sprite->rect;
    // The sprite's part of its picture, within the picture's place in its texture.
    const Vec2 from = r.z > 0 && r.w > 0 ? Vec2(r.x, r.y) / size : Vec2(0, 0);
    const Vec2 to = r.z > 0 && r.w > 0 ? Vec2(r.x + r.z, r.y + r.w) / size : Vec2(1, 1);
    // Maps the part into the picture's own region. The right half of a picture that lies at u 0.25
    // to 0.5 starts at 0.25 + 0.5 x 0.25 = 0.375 and ends at 0.5.
    p.uvMin = t->uvMin + from * (t->uvMax - t->uvMin);
    p.uvMax = t->uvMin + to * (t->uvMax - t->uvMin);
    // When the sprite gives no usable size, the size of its part, or else of the whole picture,
    // stands in. Sliced divides by it and DrawImage takes the proportions from it.
    if (!(p.pixels.x > 0 && p.pixels.y > 0)) p.pixels = r.z > 0 && r.w > 0 ? Vec2(r.z, r.w) : size;
    return p;
}

// ------------------------------------------------------------------ primitives

// The picture's region over the whole rectangle, turned `degrees`
// counter-clockwise about the pivot.
void UiRenderer::Quad(const UIRect& r, const Picture& pic, Color color, float degrees, Vec2 pivot) {
    // The pivot is a fraction of the rectangle, with (0, 0) at its bottom-left and (0.5, 0.5) in
    // the middle.
    const Vec2 at = r.min() + pivot * r.size();
    // Top-left, top-right, bottom-right, bottom-left. The texture corners passed to PrimQuadUV run
    // in the same order; change both or neither.
    Vec2 corners[4] = {{r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}, {r.x, r.y}};
    ImVec2 p[4];
    for (int i = 0; i < 4; ++i) {
        // Turned while y still points up, then flipped: on a screen 720 high, y 700 becomes 20.
        const Vec2 c = degrees != 0 ? at + Rotate(corners[i] - at, degrees) : corners[i];
        p[i] = ImVec2(c.x, height_ - c.y);
    }
    if (culling_) {
        // A software rasteriser pays for every pixel a quad covers, shown or not.
        if (color.a < kInvisible || !(r.width > 0 && r.height > 0)) return;
        // Tests the bounds of the turned corners, so a turned quad may be drawn without showing
        // but one that shows is never dropped.
        const float left = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), right = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
        const float top = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), bottom = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
        if (right <= 0 || bottom <= 0 || left >= width_ || top >= height_) return;
    }
    // Pushing the texture already in use starts no new draw call, which is where the shared atlas
    // pays off.
    list_->PushTextureID(pic.texture);
    // Two triangles: exactly the six indices and four vertices that PrimQuadUV writes.
    list_->PrimReserve(6, 4);
    list_->PrimQuadUV(p[0], p[1], p[2], p[3], ImVec2(pic.uvMin.x, pic.uvMin.y), ImVec2(pic.uvMax.x, pic.uvMin.y),
                      ImVec2(pic.uvMax.x, pic.uvMax.y), ImVec2(pic.uvMin.x, pic.uvMax.y), ToU32(color));
    list_->PopTextureID();
}

// Part of the rectangle, `from` to `to` as fractions from its bottom-left,
// with the matching part of the picture.
void UiRenderer::QuadPart(const UIRect& r, const Picture& pic, Color color, Vec2 from, Vec2 to) {
    // Cropping the picture along with the rectangle makes a bar uncover its picture instead of
    // squeezing it. For the lower half, `from` (0, 0) and `to` (1, 0.5), a region with v 0 to 1 is
    // cut to v 0.5 to 1.
    Picture part = pic;
    // Pictures run top row first: the bottom of the rectangle is the picture's largest v.
    part.uvMin = {pic.uvMin.x + (pic.uvMax.x - pic.uvMin.x) * from.x, pic.uvMax.y + (pic.uvMin.y - pic.uvMax.y) * to.y};
    part.uvMax = {pic.uvMin.x + (pic.uvMax.x - pic.uvMin.x) * to.x, pic.uvMax.y + (pic.uvMin.y - pic.uvMax.y) * from.y};
    const UIRect sub(r.x + r.width * from.x, r.y + r.height * from.y, r.width * (to.x - from.x),
                     r.height * (to.y - from.y));
    Quad(sub, part, color);
}

// Nine parts: the corners keep their size, the edges stretch one way and
// the middle both. `border` is (left, bottom, right, top) in picture pixels.
void UiRenderer::Sliced(const UIRect& r, const Picture& pic, Color color, Vec4 border, float scale, bool middle) {
    // Without a size in pixels the border cannot be turned into a share of the picture, and the
    // divisions below would be by zero, so the picture is simply stretched.
    if (!(pic.pixels.x > 0 && pic.pixels.y > 0)) return Quad(r, pic, color);
    // Only the sizes on the screen are scaled. The cuts in the picture below use the unscaled
    // border, so the corners keep their content at any scale.
    float l = border.x * scale, b = border.y * scale, rt = border.z * scale, t = border.w * scale;
    // Borders wider than the element shrink together.
    if (l + rt > r.width) { const float k = r.width / (l + rt); l *= k; rt *= k; }
    // Borders of 20 and 20 in a height of 30 shrink by 0.75 to 15 each, which leaves no middle
    // row.
    if (b + t > r.height) { const float k = r.height / (b + t); b *= k; t *= k; }
    const float xs[4] = {r.x, r.x + l, r.x + r.width - rt, r.x + r.width};
    const float ys[4] = {r.y, r.y + b, r.y + r.height - t, r.y + r.height};
    const Vec2 uvSpan = pic.uvMax - pic.uvMin;
    // The cuts as shares of the region: a border of 20 in a picture 64 wide cuts at 0.3125 and
    // 0.6875 of it.
    const float us[4] = {pic.uvMin.x, pic.uvMin.x + uvSpan.x * border.x / pic.pixels.x,
                         pic.uvMax.x - uvSpan.x * border.z / pic.pixels.x, pic.uvMax.x};
    // Starts from the largest v because `ys` starts at the bottom, and the picture's bottom row
    // has the largest v.
    const float vs[4] = {pic.uvMax.y, pic.uvMax.y - uvSpan.y * border.y / pic.pixels.y,
                         pic.uvMin.y + uvSpan.y * border.w / pic.pixels.y, pic.uvMin.y};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Skips parts with no area: the outer ones where a border is 0, the middle ones where
            // shrunken borders meet.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            if (i == 1 && j == 1 && !middle && culling_) continue;  // a frame: its middle shows nothing
            Picture part = pic;
            // The upper line of a part has the smaller v, so the minimum comes from `j + 1`.
            part.uvMin = {us[i], vs[j + 1]};
            part.uvMax = {us[i + 1], vs[j]};
            Quad(UIRect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]), part, color);
        }
}

// A pie of the rectangle: from the origin's side round by `amount` of a turn.
void UiRenderer::Radial(const UIRect& r, const Picture& pic, Color color, float amount, int origin, bool clockwise) {
    // Nothing to show, and the height and width must be above 0 because the vertices below divide
    // by the rectangle's size.
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return;
    if (culling_ && color.a < kInvisible) return;
    if (amount >= 1) return Quad(r, pic, color);
    const float starts[4] = {-90, 180, 90, 0};  // bottom, left, top, right
    // Held to the four known sides, so an odd value from an asset cannot read past the array.
    const float start = starts[std::clamp(origin, 0, 3)];
    // Signed, as angles grow counter-clockwise. From the top (90), a quarter turn clockwise sweeps
    // -90 and ends at 0, the right side.
    const float sweep = (clockwise ? -360.0f : 360.0f) * amount;
    // The edge points at the two ends and at every corner in between make
    // the pie exact.
    std::vector<float> angles{start};
    // The directions from the centre to the corners: top-right, top-left, bottom-left,
    // bottom-right. A square gives 45, 135, 225 and 315.
    const float cornerAngles[4] = {
        std::atan2(r.height, r.width) * math::kRad2Deg, 180 - std::atan2(r.height, r.width) * math::kRad2Deg,
        180 + std::atan2(r.height, r.width) * math::kRad2Deg, 360 - std::atan2(r.height, r.width) * math::kRad2Deg};
    for (float turn : {-360.0f, 0.0f, 360.0f})
        for (float c : cornerAngles) {
            const float a = c + turn;
            // The share of the sweep already covered on reaching this corner. Dividing by the
            // signed sweep makes it work both ways: from 90 with a sweep of -90, a corner at 45
            // gives 0.5. The ends are excluded, as they are added separately.
            const float along = (a - start) / sweep;
            if (along > 0 && along < 1) angles.push_back(a);
        }
    // Orders the corners along the sweep, so the fan does not fold back on itself when it runs
    // clockwise. The start angle stays first.
    std::sort(angles.begin() + 1, angles.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
    angles.push_back(start + sweep);

    auto vertex = [&](Vec2 p) {
        // Where the point lies in the rectangle, from 0 to 1 each way, picks the same place in the
        // picture, so the pie uncovers the picture without bending it.
        const Vec2 f = (p - r.min()) / r.size();
        const ImVec2 uv(pic.uvMin.x + (pic.uvMax.x - pic.uvMin.x) * f.x, pic.uvMax.y + (pic.uvMin.y - pic.uvMax.y) * f.y);
        list_->PrimWriteVtx(ImVec2(p.x, height_ - p.y), uv, ToU32(color));
    };
    const int n = static_cast<int>(angles.size());
    list_->PushTextureID(pic.texture);
    // A fan round the centre: n edge points need n + 1 vertices and n - 1 triangles. A quarter
    // with one corner in it has 3 edge points, so 4 vertices and 6 indices.
    list_->PrimReserve(3 * (n - 1), n + 1);
    // Read after the reserve, which may begin a new vertex range, and before the vertices are
    // written, which moves this index on.
    const auto base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
    vertex(r.center());
    for (float a : angles) vertex(EdgePoint(r, a));
    for (int i = 0; i < n - 1; ++i) {
        list_->PrimWriteIdx(base);
        list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
        list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
    }
    list_->PopTextureID();
}

// Draws text in lines of `pixels` height, placed in the rectangle by `anchor`. It does not clip:
// lines that do not fit run over the edges.
void UiRenderer::Label(const std::string& text, const UIRect& r, float pixels, TextAnchor anchor, Color color,
                       const std::string& face, bool wrap) {
    if (text.empty() || pixels <= 0 || color.a <= 0 || (culling_ && color.a < kInvisible)) return;
    ImFont* font = FontFor(pixels, face);
    const float scale = pixels / font->FontSize;
    // Lines: the text's own breaks, then words wrapped to the rectangle.
    std::vector<std::pair<const char*, const char*>>& lines = lines_;
    // The list is kept between calls to save allocations. Its pointers lead into `text` and mean
    // nothing after this call.
    lines.clear();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* s = begin;;) {
        const char* eol = std::find(s, end, '\n');
        // An empty line still takes up its height, including the one after a final line break.
        if (s == eol) lines.emplace_back(s, s);
        while (s < eol) {
            const char* cut = wrap && r.width > 0 ? font->CalcWordWrapPositionA(scale, s, eol, r.width) : eol;
            // Also what guarantees that the loop ends, since each pass now moves forward by at
            // least one byte.
            if (cut <= s) cut = s + 1;  // a word wider than the box still shows
            lines.emplace_back(s, cut);
            // Spaces at the break are dropped below, so a wrapped line begins with a word and
            // spaces at the end make no line of their own.
            s = cut;
            while (s < eol && *s == ' ') ++s;
        }
        if (eol == end) break;
        s = eol + 1;
    }
    const float total = pixels * static_cast<float>(lines.size());
    // Reads the anchor as a grid of three by three, row by row from the top-left: 5 gives column 2
    // and row 1, right-aligned and centred in height.
    const int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    // The upper edge of the first line, with y up. Two lines of 20 centred in a rectangle from y
    // 100 to 160 start at 130 + 20 = 150.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.center().y + total / 2 : r.y + total;
    const ImU32 col = ToU32(color);
    for (const auto& [s, e] : lines) {
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0, s, e).x;
        const float x = column == 0 ? r.x : column == 1 ? r.center().x - width / 2 : r.x + r.width - width;
        // Rounded to whole pixels, since glyphs placed between pixels look blurred.
        if (e > s) list_->AddText(font, pixels, ImVec2(std::round(x), std::round(height_ - top)), col, s, e);
        top -= pixels;
    }
}

// An arrow centred on `at` pointing `degrees` counter-clockwise from the
// right: the sprite (drawn pointing right) when there is one, else a triangle.
void UiRenderer::Arrow(Vec2 at, float degrees, float size, Color color, const Sprite* sprite) {
    // The sprite's own colour is multiplied in as in DrawImage, and the quad turns about its
    // middle, Quad's usual pivot here.
    if (sprite) {
        Quad(UIRect(at.x - size / 2, at.y - size / 2, size, size), PictureOf(sprite), Times(color, sprite->color), degrees);
        return;
    }
    // The tip lies half a size ahead of `at` and the two back corners 0.4 of a size behind and to
    // the sides, all turned together.
    const Vec2 tip = at + Rotate({size * 0.5f, 0}, degrees);
    const Vec2 left = at + Rotate({-size * 0.4f, size * 0.4f}, degrees);
    const Vec2 right = at + Rotate({-size * 0.4f, -size * 0.4f}, degrees);
    auto im = [&](Vec2 p) { return ImVec2(p.x, height_ - p.y); };
    list_->AddTriangleFilled(im(tip), im(left), im(right), ToU32(color));
    // The outline's alpha follows the arrow's, so a fading arrow leaves no dark edge behind.
    list_->AddTriangle(im(tip), im(left), im(right), ToU32(WithAlpha(Color::Black(), 0.6f * color.a)), 1.5f);
}

void UiRenderer::Disc(Vec2 centre, float radius, Color color, bool filled) {
    const ImVec2 c(centre.x, height_ - centre.y);
    // A segment count of 0 lets ImGui choose one to suit the radius. The outline is 2 pixels thick
    // on a screen whose shorter side is 720, and scales with it.
    if (filled) list_->AddCircleFilled(c, radius, ToU32(color), 0);
    else list_->AddCircle(c, radius, ToU32(color), 0, 2.0f * unit_);
}

// ------------------------------------------------------------------ layers

void UiRenderer::Draw(Engine& engine, int width, int height, double dt, bool showTouchControls) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui wants a time step above 0, so a frame without one counts as a sixtieth of a second.
    io.DeltaTime = dt > 0 ? static_cast<float>(dt) : 1.0f / 60.0f;
    // The backend goes first: it creates its shaders and the font texture if they do not exist
    // yet.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // Valid for this frame only. The list and the three measures below must be set before any of
    // the layers draws.
    list_ = ImGui::GetBackgroundDrawList();
    height_ = static_cast<float>(height);
    width_ = static_cast<float>(width);
    // Screen pixels for one unit of a layout whose shorter side is 720: 1920 x 1080 gives 1.5.
    unit_ = static_cast<float>(std::min(width, height)) / 720.0f;

    // The order of these calls is the order of the layers, from back to front.
    DrawCanvases(engine);
    if (showTouchControls) DrawTouchControls(engine);
    DrawMinimaps(engine);
    DrawIndicators(engine);
    DrawGui(engine);

    ImGui::Render();
    // Has to follow Render, which puts together the draw data that it measures.
    CountWork(*ImGui::GetDrawData());
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    list_ = nullptr;
}

// What the frame's UI asks of the rasteriser: the area of its triangles
// (clipped to the screen by their bounds) and the draw calls they take.
void UiRenderer::CountWork(const ImDrawData& data) {
    double area = 0;
    int draws = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // Callbacks and empty commands paint nothing and are no draw calls.
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            ++draws;
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                // Indices count from the command's own vertex offset, so both offsets have to be
                // added to find the right corners.
                const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset + i;
                const ImVec2 a = list.VtxBuffer[cmd.VtxOffset + idx[0]].pos, b = list.VtxBuffer[cmd.VtxOffset + idx[1]].pos,
                             c = list.VtxBuffer[cmd.VtxOffset + idx[2]].pos;
                // Half the cross product of two sides, without its sign, so the winding does not
                // matter.
                const float whole = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
                // The share of the triangle's bounds that is on the screen.
                const float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
                const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
                const float box = (x1 - x0) * (y1 - y0);
                if (!(box > 0)) continue;
                const float shown = std::max(0.0f, std::min(x1, width_) - std::max(x0, 0.0f)) *
                                    std::max(0.0f, std::min(y1, height_) - std::max(y0, 0.0f));
                // An estimate: the triangle's area is cut by the share of its bounds that is on
                // the screen. A triangle of 200 pixels with half its bounds outside counts as 100.
                area += whole * shown / box;
            }
        }
    }
    // In screens' worth of pixels: 1 means as many as the screen holds, and 2 as if everything
    // were painted twice.
    work_.screens = width_ > 0 && height_ > 0 ? area / (static_cast<double>(width_) * height_) : 0;
    work_.drawCalls = draws;
}

void UiRenderer::DrawCanvases(Engine& engine) {
    UIEvents* ui = engine.FindService<UIEvents>();
    if (!ui) return;
    ui->DrawListInto(items_);
    // Under an opaque screen-filling area (a loading screen) nothing shows:
    // drawing starts there.
    size_t first = 0;
    // Searches from the top of the pile down, so it finds the last cover drawn. If item 6 of 10
    // hides the screen, items 0 to 5 are skipped and 6 is the first drawn.
    if (culling_)
        for (size_t i = items_.size(); i-- > 0;)
            if (HidesTheScreen(items_[i])) {
                first = i;
                break;
            }
    for (size_t i = first; i < items_.size(); ++i) {
        const UIDrawItem& item = items_[i];
        if (item.color.a <= 0 || (culling_ && item.color.a < kInvisible)) continue;
        // The casts are unchecked and rely on `kind` matching the graphic's real type. A plain
        // item uses only its rectangle and colour.
        switch (item.kind) {
            case UIDrawItem::Kind::Image: DrawImage(static_cast<const Image&>(*item.graphic), item); break;
            case UIDrawItem::Kind::Text: DrawText(static_cast<const Text&>(*item.graphic), item); break;
            case UIDrawItem::Kind::Plain: Quad(item.screenRect, Plain(), item.color); break;
        }
    }
}

// A plain colour, wholly opaque, unturned, over the whole screen.
bool UiRenderer::HidesTheScreen(const UIDrawItem& item) const {
    const UIRect& r = item.screenRect;
    // A wrong yes would leave out things that should show, while a wrong no only costs time, so
    // doubtful cases below answer no.
    if (item.color.a < 1 || r.x > 0 || r.y > 0 || r.x + r.width < width_ || r.y + r.height < height_) return false;
    if (item.kind == UIDrawItem::Kind::Plain) return true;
    if (item.kind != UIDrawItem::Kind::Image) return false;
    const auto& image = static_cast<const Image&>(*item.graphic);
    const Sprite* sprite = image.sprite.get();
    // A picture may have see-through pixels, which are not looked at here, so only a sprite
    // without one can pass.
    if (sprite && (sprite->hasImage() || sprite->color.a < 1)) return false;
    if (image.imageType == ImageType::Filled && image.fill() < 1) return false;
    // DrawImage draws filled images unturned whatever their transform says, so their angle does
    // not matter; for others any turn could uncover a corner.
    return image.imageType == ImageType::Filled || math::ToEuler(image.transform().rotation()).z == 0;
}

void UiRenderer::DrawImage(const Image& image, const UIDrawItem& item) {
    const UIRect& rect = item.screenRect;
    Color color = item.color;
    const Sprite* sprite = image.sprite.get();
    const Picture pic = PictureOf(sprite);
    if (sprite) color = Times(color, sprite->color);
    UIRect r = rect;
    if (image.preserveAspect && pic.pixels.x > 0 && pic.pixels.y > 0 && r.width > 0 && r.height > 0) {
        // The largest box of the picture's shape that fits, centred.
        const float k = std::min(r.width / pic.pixels.x, r.height / pic.pixels.y);
        // A picture of 128 x 128 in a rectangle of 200 x 100 is scaled by the smaller ratio, 0.78,
        // to 100 x 100.
        const Vec2 size = pic.pixels * k;
        r = UIRect(r.center().x - size.x / 2, r.center().y - size.y / 2, size.x, size.y);
    }
    switch (image.imageType) {
        case ImageType::Simple: {
            // Only simple images follow their transform's turn, and only about the axis out of the
            // screen.
            const float degrees = math::ToEuler(image.transform().rotation()).z;
            Quad(r, pic, color, degrees, item.rect ? item.rect->pivot() : Vec2(0.5f));
            return;
        }
        case ImageType::Sliced:
            // The canvas scale brings the sprite's border to the size it should have on this
            // screen.
            Sliced(r, pic, color, sprite ? sprite->border : Vec4(0), item.canvasScale, image.fillCenter);
            return;
        case ImageType::Filled: break;
    }
    const float f = image.fill();
    if (f <= 0) return;
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the right, others from the left: at 0.25 the part shown is 0.75
            // to 1 or 0 to 0.25.
            QuadPart(r, pic, color, {image.fillOrigin == 1 ? 1 - f : 0, 0}, {image.fillOrigin == 1 ? 1 : f, 1});
            break;
        case FillMethod::Vertical:
            // The same upwards: origin 1 fills from the top, others from the bottom.
            QuadPart(r, pic, color, {0, image.fillOrigin == 1 ? 1 - f : 0}, {1, image.fillOrigin == 1 ? 1 : f});
            break;
        case FillMethod::Radial360: Radial(r, pic, color, f, image.fillOrigin, image.fillClockwise); break;
    }
}

void UiRenderer::DrawText(const Text& text, const UIDrawItem& item) {
    static const std::string kDefaultFace;
    // Font sizes are in canvas units, so they are multiplied by the canvas's scale, and lines wrap
    // at the element's width.
    Label(text.text, item.screenRect, static_cast<float>(text.fontSize) * item.canvasScale, text.alignment, item.color,
          text.font ? text.font->path() : kDefaultFace, true);
}

void UiRenderer::DrawTouchControls(Engine& engine) {
    TouchControls* touch = engine.FindService<TouchControls>();
    if (!touch) return;
    for (const TouchControl& c : touch->controls()) {
        // Only sticks that no UI element already shows are drawn; other kinds of control get
        // nothing here.
        if (!c.visible || !c.enabled || c.drawnByUI || c.kind != TouchControl::Kind::Stick) continue;
        const float alpha = c.held() ? 0.45f : 0.25f;
        Disc(c.centre, c.radius, WithAlpha(Color::White(), alpha), false);
        // The stick's value is its offset as a share of the radius, so (1, 0) puts the knob's
        // centre on the right rim.
        Disc(c.centre + c.value * c.radius, c.radius * 0.35f, WithAlpha(Color::White(), alpha), true);
    }
}

void UiRenderer::DrawMinimaps(Engine& engine) {
    for (const Minimap* map : engine.Live<Minimap>()) {
        if (!map->enabled()) continue;
        // A canvas group above the map fades (or hides) its icons with it.
        const float alpha = CanvasGroup::AlphaOf(map->gameObject());
        if (alpha <= 0) continue;
        // The place of a map without a RectTransform: a square of 180 units, 20 in from the
        // top-right corner. On 1280 x 720 that is x 1080 to 1260 and y 520 to 700.
        UIRect area(static_cast<float>(Screen::width()) - 200 * unit_, static_cast<float>(Screen::height()) - 200 * unit_,
                    180 * unit_, 180 * unit_);
        const RectTransform* rt = map->gameObject().Find<RectTransform>();
        if (rt) area = rt->ScreenRect();
        const Vec2 centre = area.center();
        // Half the shorter side, so the round map fits a rectangle of any shape.
        const float radius = std::min(area.width, area.height) / 2;
        // A map object with no picture of its own gets a plain disc behind its icons.
        if (!map->gameObject().Find<Graphic>()) {
            Disc(centre, radius, Color(0, 0, 0, 0.35f * alpha), true);
            Disc(centre, radius, Color(1, 1, 1, 0.5f * alpha), false);
        }
        const float scale = rt && rt->canvas() ? rt->canvas()->scaleFactor() : unit_;
        for (const MinimapMark& m : map->Marks()) {
            // Positions on the map are shares of its radius: (0, 0) is the middle and length 1 the
            // rim.
            const Vec2 at = centre + m.mapPosition * radius;
            // `size` is a width in canvas units, hence the half. The lower limit of 2 pixels keeps
            // small marks visible on small screens.
            Disc(at, std::max(2.0f, m.size * scale / 2), WithAlpha(m.color, alpha), true);
        }
        Arrow(centre, 90, 18 * scale, WithAlpha(Color::White(), alpha), nullptr);  // the player, facing up
    }
}

void UiRenderer::DrawIndicators(Engine& engine) {
    for (const OffScreenIndicators* ind : engine.Live<OffScreenIndicators>()) {
        if (!ind->enabled()) continue;
        const float size = 34 * unit_;
        for (const IndicatorMark& m : ind->Marks()) {
            const IndicatorKind* kind = ind->Kind(m.kind);
            // A mark whose kind is not known to this component has no colours or sprites to draw
            // with.
            if (!kind) continue;
            // Starts at the mark and is moved by the branches below: inward past an arrow, or down
            // from a mark on the screen.
            Vec2 labelAt = m.screenPosition;
            if (!m.onScreen) {
                Arrow(m.screenPosition, m.angle, size, kind->arrowColor, kind->arrowSprite.get());
                // The distance sits inside the arrow, toward the screen's middle.
                labelAt -= Rotate({size * 0.9f, 0}, m.angle);
            } else if (kind->showOnScreen) {
                if (const Sprite* s = kind->onScreenSprite.get())
                    Quad(UIRect(m.screenPosition.x - size / 2, m.screenPosition.y - size / 2, size, size), PictureOf(s),
                         Times(kind->onScreenColor, s->color));
                else
                    Disc(m.screenPosition, size * 0.4f, kind->onScreenColor, false);
                labelAt.y -= size * 0.8f;
            } else {
                // In view and not wanted there: the mark gets neither a symbol nor text.
                continue;
            }
            const char* font = ind->labelFont.empty() ? kBoldFont : ind->labelFont.c_str();
            if (kind->showDistance) {
                // Rounded to the nearest whole number, so 12.6 reads "13 m".
                const std::string text = std::to_string(static_cast<int>(std::lround(m.distance))) + " m";
                Label(text, UIRect(labelAt.x - 60, labelAt.y - 12 * unit_, 120, 24 * unit_), 18 * unit_,
                      TextAnchor::MiddleCenter, kind->onScreenColor, font, false);
            }
            // Sits from 12 to 34 units below the label point, directly under the distance's box,
            // and keeps that place when no distance is shown.
            if (!kind->label.empty())
                Label(kind->label, UIRect(labelAt.x - 80, labelAt.y - 34 * unit_, 160, 22 * unit_), 15 * unit_,
                      TextAnchor::MiddleCenter, kind->onScreenColor, font, false);
        }
    }
}

void UiRenderer::DrawGui(Engine& engine) {
    GuiFrame* gui = engine.FindService<GuiFrame>();
    if (!gui) return;
    // Drawn in the order they were recorded, so a later command covers an earlier one.
    for (const GuiCommand& c : gui->commands()) DrawGuiCommand(c);
}

void UiRenderer::DrawGuiCommand(const GuiCommand& c) {
    switch (c.kind) {
        case GuiCommand::Kind::Texture: {
            const Sprite* s = c.sprite.get();
            // Without a sprite, PictureOf gives the plain picture and this becomes a solid
            // rectangle in the command's colour.
            Quad(c.rect, PictureOf(s), s ? Times(c.color, s->color) : c.color);
            break;
        }
        case GuiCommand::Kind::Label:
            Label(c.text, c.rect, static_cast<float>(c.style.fontSize), c.style.alignment, c.style.color,
                  c.style.font, true);
            break;
        case GuiCommand::Kind::Button: {
            // Pressed wins over hovered, so a button held under the pointer goes darker, not
            // lighter.
            const float shade = c.pressed ? 0.12f : c.hovered ? 0.32f : 0.22f;
            Quad(c.rect, Plain(), Color(shade, shade, shade, 0.85f));
            // The top-left and bottom-right corners in ImGui's downward y, which is why the height
            // is taken off in the first and not in the second.
            const ImVec2 a(c.rect.x, height_ - c.rect.y - c.rect.height), b(c.rect.x + c.rect.width, height_ - c.rect.y);
            list_->AddRect(a, b, ToU32(Color(0.8f, 0.8f, 0.8f, 0.9f)), 3, 0, 1.0f);
            // A button's text is centred whatever alignment its style asks for.
            Label(c.text, c.rect, static_cast<float>(c.style.fontSize), TextAnchor::MiddleCenter, c.style.color,
                  c.style.font, true);
            break;
        }
    }
}

}  // namespace sortie::frontend
