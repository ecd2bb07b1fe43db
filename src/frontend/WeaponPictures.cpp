#include "frontend/WeaponPictures.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "frontend/Gl.h"
#include "frontend/SceneRenderer.h"
#include "frontend/SpriteAsset.h"
#include "frontend/Window.h"
#include "platform/core/Application.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderSettings.h"

namespace sortie::frontend {

namespace {

constexpr const char* kCatalogue = "resources/Managers/WeaponsStoreController.json";
constexpr const char* kPlayer = "resources/Kit/Player.json";
constexpr const char* kModels = "Kit/Weapons/Models/";
constexpr const char* kHandsTag = "Hands";  // the hands and sleeves holding a model

// The store's picture size (the carousel slot's shape), rendered at four
// times that across and down and filtered down. A weapon fills the width,
// or at most this much of the height (a pistol keeps clear of the labels
// above and below the slot).
constexpr int kWidth = 512, kHeight = 216, kFine = 4;
constexpr float kMostOfHeight = 0.86f, kWidthMargin = 1.04f;

// The model template held under the object named `weapon` in the player's
// weapon order, or empty.
std::string ModelUnder(const Json& node, const std::string& weapon, bool inside) {
    if (!node.is_object()) return {};
    const bool here = inside || (node.contains("name") && node["name"] == weapon);
    if (here && node.contains("template") && node["template"].is_string()) {
        const std::string t = node["template"].get<std::string>();
        if (t.rfind(kModels, 0) == 0) return t;
    }
    if (node.contains("children") && node["children"].is_array())
        for (const Json& child : node["children"]) {
            std::string found = ModelUnder(child, weapon, here);
            if (!found.empty()) return found;
        }
    return {};
}

// A square of pixels' colour with the background taken out: drawn once over
// black and once over white, a pixel's cover is what the background did not
// change (opaque shapes are the same over both).
struct Cover {
    float r = 0, g = 0, b = 0, a = 0;  // colour times cover, and the cover
};
Cover CoverAt(const uint8_t* overBlack, const uint8_t* overWhite) {
    float through = 0;
    for (int c = 0; c < 3; ++c) through += static_cast<float>(overWhite[c] - overBlack[c]) / 255.0f;
    const float a = std::clamp(1.0f - through / 3.0f, 0.0f, 1.0f);
    // Over black the picture is already the colour times its cover.
    return {overBlack[0] / 255.0f, overBlack[1] / 255.0f, overBlack[2] / 255.0f, a};
}

// Filters the fine pictures (bottom row first, as OpenGL reads them) down to
// the store's size, top row first, as a PNG holds it.
std::vector<uint8_t> FilterDown(const std::vector<uint8_t>& overBlack, const std::vector<uint8_t>& overWhite) {
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
    const int fineWidth = kWidth * kFine;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Cover sum;
            for (int fy = 0; fy < kFine; ++fy)
                for (int fx = 0; fx < kFine; ++fx) {
                    const int row = (kHeight - 1 - y) * kFine + fy, col = x * kFine + fx;
                    const size_t i = (static_cast<size_t>(row) * fineWidth + col) * 4;
                    const Cover c = CoverAt(&overBlack[i], &overWhite[i]);
                    sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
                }
            uint8_t* p = &out[(static_cast<size_t>(y) * kWidth + x) * 4];
            const float a = sum.a / (kFine * kFine);
            const auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            p[0] = byte(sum.a > 0 ? sum.r / sum.a : 0);
            p[1] = byte(sum.a > 0 ? sum.g / sum.a : 0);
            p[2] = byte(sum.a > 0 ? sum.b / sum.a : 0);
            p[3] = byte(a);
        }
    return out;
}

// A render target of the fine picture's size, bound while it lives.
class Target {
public:
    bool Make(int width, int height, std::string& error) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, buffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the OpenGL driver cannot draw into a " + std::to_string(width) + " x " + std::to_string(height) +
                    " picture";
            return false;
        }
        return true;
    }
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (buffers_[0]) glDeleteRenderbuffers(2, buffers_);
    }

private:
    GLuint fbo_ = 0;
    GLuint buffers_[2] = {0, 0};
};

// The studio: no fog, no shadows, a key light from above the camera's side
// and a bright sky fill, so the light-coloured models read on the store's
// dark panels.
void LightStudio(Engine& engine) {
    auto* settings = engine.New("Studio light")->Add<SceneRenderSettings>();
    settings->fog = false;
    settings->shadows = false;
    settings->sunSize = 0;
    settings->lightDirection = Vec3(-0.75f, -0.9f, 0.35f);
    settings->lightColor = Color(1.0f, 0.97f, 0.92f, 1);
    settings->lightIntensity = 1.25f;
    settings->ambientColor = Color(0.62f, 0.64f, 0.68f, 1);
    settings->groundAmbientColor = Color(0.3f, 0.28f, 0.26f, 1);
}

// Hides the hands that hold the model; the store shows the weapon alone.
void HideHands(GameObject& object) {
    if (object.tag == kHandsTag) {
        object.SetActive(false);
        return;
    }
    for (Transform* child : object.transform().children()) HideHands(child->gameObject());
}

// Points the camera at the model's shapes from the right side and a little
// above (muzzle to the right), as large as the picture holds. False when the
// model shows no shape.
bool FrameModel(Camera& camera, GameObject& model) {
    std::vector<Renderer*> shapes;
    model.FindAllInChildren<Renderer>(shapes);
    if (shapes.empty()) return false;
    Bounds world{Vec3(1e9f), Vec3(-1e9f)};
    for (const Renderer* r : shapes) {
        const Bounds b = r->bounds();
        world.Encapsulate(b.min);
        world.Encapsulate(b.max);
    }
    const Vec3 look = math::Normalized(Vec3(-1.0f, -0.34f, 0.12f));
    const float reach = glm::length(world.size()) + 1.0f;
    Transform& eye = camera.transform();
    eye.SetPositionAndRotation(world.center() - look * reach, math::LookRotation(look));
    // The shapes' corners as the camera sees them.
    const Mat4 view = camera.viewMatrix();
    Bounds seen{Vec3(1e9f), Vec3(-1e9f)};
    for (const Renderer* r : shapes) {
        const Bounds local = r->localBounds();
        const Mat4 toView = view * r->transform().LocalToWorld();
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                         (corner & 4) ? local.max.z : local.min.z);
            seen.Encapsulate(Vec3(toView * Vec4(p, 1)));
        }
    }
    const Vec3 middle = seen.center(), half = seen.extents();
    eye.SetPosition(eye.position() + eye.right() * middle.x + eye.up() * middle.y);
    const float aspect = static_cast<float>(kWidth) / kHeight;
    camera.orthographic = true;
    camera.orthographicSize = std::max(half.y / kMostOfHeight, half.x * kWidthMargin / aspect);
    camera.nearClipPlane = 0.01f;
    camera.farClipPlane = 2 * reach;
    return true;
}

bool WritePicture(const std::string& contentRoot, const WeaponPictureSource& source,
                  const std::vector<uint8_t>& pixels, std::vector<std::string>& written, std::string& error) {
    namespace fs = std::filesystem;
    const std::string image = "textures/" + source.sprite + ".png";
    const std::string asset = "assets/" + source.sprite + ".json";
    std::error_code ec;
    fs::create_directories(fs::path(contentRoot + "/" + image).parent_path(), ec);
    if (!stbi_write_png((contentRoot + "/" + image).c_str(), kWidth, kHeight, 4, pixels.data(), kWidth * 4)) {
        error = contentRoot + "/" + image + ": cannot be written";
        return false;
    }
    written.push_back(image);
    return WriteSpriteAsset(contentRoot, asset, image, 0, written, error);
}

}  // namespace

std::string StorePictureSprite(const std::string& weaponName) {
    std::string stem;
    for (char c : weaponName)
        if (c != ' ') stem += c;
    return "ui/store/" + stem;
}

bool ReadWeaponPictureSources(const std::string& contentRoot, std::vector<WeaponPictureSource>& out,
                              std::string& error) {
    Json catalogue, player;
    if (!ReadJsonFile(contentRoot + "/" + kCatalogue, ContentLibrary::DisplayPath(kCatalogue), catalogue, error) ||
        !ReadJsonFile(contentRoot + "/" + kPlayer, ContentLibrary::DisplayPath(kPlayer), player, error))
        return false;
    const Json* weapons = nullptr;
    if (catalogue.contains("objects") && catalogue["objects"].is_array())
        for (const Json& object : catalogue["objects"])
            if (object.is_object() && object.contains("components") && object["components"].is_array())
                for (const Json& c : object["components"])
                    if (c.is_object() && c.value("type", "") == "WeaponsStoreController" && c.contains("AllWeapons"))
                        weapons = &c["AllWeapons"];
    if (!weapons || !weapons->is_array()) {
        error = ContentLibrary::DisplayPath(kCatalogue) + ": no WeaponsStoreController with AllWeapons";
        return false;
    }
    const Json& roots = player.contains("objects") ? player["objects"] : Json::array();
    for (const Json& w : *weapons) {
        const std::string name = w.is_object() ? w.value("WeaponName", "") : "";
        if (name.empty()) continue;
        std::string model;
        for (const Json& root : roots)
            if (model.empty()) model = ModelUnder(root, name, false);
        if (model.empty()) {
            error = ContentLibrary::DisplayPath(kPlayer) + ": the weapon \"" + name + "\" holds no model under " +
                    kModels;
            return false;
        }
        out.push_back({name, model, StorePictureSprite(name)});
    }
    return true;
}

bool MakeWeaponPictures(const std::string& contentRoot, const std::string& outputRoot,
                        std::vector<std::string>& written, std::string& error) {
    std::vector<WeaponPictureSource> sources;
    if (!ReadWeaponPictureSources(contentRoot, sources, error)) return false;
    if (!DisplayAvailable()) {
        error = "the weapon pictures are rendered in OpenGL and need a display (run under xvfb-run)";
        return false;
    }
    EngineConfig config;
    config.contentRoot = contentRoot;
    Engine engine(config);
    WindowOptions options;
    options.width = 320;
    options.height = 120;
    options.vsync = false;
    options.title = "Sortie: weapon pictures";
    std::unique_ptr<Window> window = Window::Open(options, error);
    if (!window) return false;
    const int fineWidth = kWidth * kFine, fineHeight = kHeight * kFine;
    SceneRenderer renderer(RenderQuality::High);
    if (!renderer.error().empty()) {
        error = renderer.error();
        return false;
    }
    Target target;
    if (!target.Make(fineWidth, fineHeight, error)) return false;
    Screen::SetSize(fineWidth, fineHeight);

    LightStudio(engine);
    Camera* camera = engine.New("Studio camera")->Add<Camera>();
    camera->clearMode = CameraClear::SolidColor;
    const size_t bytes = static_cast<size_t>(fineWidth) * fineHeight * 4;
    std::vector<uint8_t> overBlack(bytes), overWhite(bytes);
    for (const WeaponPictureSource& source : sources) {
        TemplateRef model = engine.content().LoadTemplate(source.modelTemplate, error);
        if (!model) return false;
        GameObject* shown = engine.Spawn(model);
        // Level and square to the camera, not as the hand holds it.
        shown->transform().SetLocalPosition(Vec3(0));
        shown->transform().SetLocalRotation(Quat(1, 0, 0, 0));
        HideHands(*shown);
        if (!FrameModel(*camera, *shown)) {
            error = ContentLibrary::DisplayPath("resources/" + source.modelTemplate + ".json") +
                    ": the model of \"" + source.weapon + "\" shows no shape";
            return false;
        }
        for (auto [background, into] : {std::pair{Color(0, 0, 0, 1), &overBlack}, {Color(1, 1, 1, 1), &overWhite}}) {
            camera->clearColor = background;
            renderer.Draw(engine, fineWidth, fineHeight);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, fineWidth, fineHeight, GL_RGBA, GL_UNSIGNED_BYTE, into->data());
        }
        if (!WritePicture(outputRoot, source, FilterDown(overBlack, overWhite), written, error)) return false;
        engine.Destroy(shown);
        engine.Step(0);
    }
    Screen::SetSize(1280, 720);
    return true;
}

}  // namespace sortie::frontend
