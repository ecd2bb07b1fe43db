/*
 * Tests what the RenderWorld service and its neighbours hand to the drawing code: which renderers
 * are listed, where they and their lines lie, and which camera, fog and material values a scene
 * gives. Some tests build their objects in code. The others write JSON below the system's
 * temporary folder, point contentRoot at it and load through the content library or LoadSceneNow,
 * so the files have to be written before the load. Each of those uses a folder name of its own and
 * removes it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshAsset.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"

using namespace sortie;

namespace {
// Compares addresses, so it asks for this very renderer and not for one with equal settings.
bool Listed(const std::vector<Renderer*>& list, Renderer* r) {
    return std::find(list.begin(), list.end(), r) != list.end();
}
}  // namespace

TEST(RenderWorld, ListsOnlyEnabledRenderersOnActiveObjects) {
    Engine engine;
    GameObject* parent = engine.New("Barrel");
    // The renderer sits on a child, so switching the parent off later has to reach it without
    // Body's own flag being touched.
    auto* body = engine.New("Body", parent)->Add<Renderer>();
    auto* flash = engine.New("Flash")->Add<Renderer>();
    auto& world = engine.Service<RenderWorld>();
    EXPECT_TRUE(Listed(world.Renderers(), body));
    EXPECT_TRUE(Listed(world.Renderers(), flash));

    // Two different ways out of the list: the component disabled, and an ancestor made inactive.
    // No step follows, so the list must be right at once.
    flash->SetEnabled(false);
    parent->SetActive(false);
    EXPECT_TRUE(world.Renderers().empty());

    // Enabled again first, so that it is the destruction and not the disabled state that keeps it
    // out of the list. Body stays out because Barrel is still inactive.
    flash->SetEnabled(true);
    engine.Destroy(&flash->gameObject());
    // The object is looked for after a frame has run, which gives the engine the chance to carry
    // out the destruction.
    engine.Step(0.02);
    EXPECT_TRUE(world.Renderers().empty());
}

TEST(RenderWorld, BoundsFollowTheObjectsPlacement) {
    Engine engine;
    GameObject* o = engine.New("Crate");
    o->transform().SetPosition(Vec3(10, 0, 0));
    o->transform().SetEulerAngles(Vec3(0, 90, 0));
    o->transform().SetLocalScale(Vec3(2));
    auto* r = o->Add<Renderer>();
    // Scaled by 2 this is 2 x 4 x 8, and the quarter turn then swaps X and Z to give 8 x 4 x 2.
    r->size = Vec3(1, 2, 4);
    Bounds b = r->bounds();
    // Turned a quarter about Y: the 4-long side lies along X, doubled by the scale.
    EXPECT_NEAR(b.size().x, 8, 1e-4f);
    EXPECT_NEAR(b.size().y, 4, 1e-4f);
    EXPECT_NEAR(b.size().z, 2, 1e-4f);
    EXPECT_NEAR(b.center().x, 10, 1e-4f);

    auto* line = o->Add<LineRenderer>();
    line->useWorldSpace = false;
    // The second point is one unit along local Z. The scale makes that 2, the turn lays it along
    // +X, and the position adds 10, hence 12 below.
    line->points = {Vec3(0), Vec3(0, 0, 1)};
    std::vector<Vec3> pts = line->WorldPoints();
    EXPECT_NEAR(pts[1].x, 12, 1e-4f);
    EXPECT_EQ(engine.Service<RenderWorld>().Lines().size(), 1u);
}

TEST(RenderWorld, MeshWithAnIndexPastItsVerticesIsAContentError) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "sortie_render_mesh";
    fs::create_directories(root / "assets");
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before the engine looks for it.
    std::ofstream(root / "assets/tri.json")
        << R"({"type": "MeshAsset", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 2]})";
    std::ofstream(root / "assets/bad.json")
        << R"({"type": "MeshAsset", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 3]})";
    Engine engine(EngineConfig{.contentRoot = root.string()});
    auto tri = engine.content().Load<MeshAsset>("tri");
    ASSERT_TRUE(tri);
    EXPECT_NEAR(tri->localBounds().size().y, 1, 1e-6f);
    std::string error;
    // A refused asset comes back as null with the reason in error, instead of as a mesh with a bad
    // triangle.
    EXPECT_EQ(engine.content().LoadAsset("bad", error), nullptr);
    // Three vertices allow the indices 0 to 2. The error names the place of the offending entry,
    // which is position 2, and its value, 3.
    EXPECT_NE(error.find("/indices/2: vertex 3 does not exist"), std::string::npos) << error;
    fs::remove_all(root);
}

TEST(RenderWorld, SceneSetsTheCameraAndTheLookOfTheScene) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "sortie_render_scene";
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/Level.json") << R"({"objects": [
        {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "fieldOfView": 40, "farClipPlane": 300, "clearMode": "SolidColor", "clearColor": "#ff0000"}]},
        {"id": "look", "name": "Look", "components": [
            {"type": "SceneRenderSettings", "fog": true, "fogStart": 10, "fogEnd": 110, "skyColor": "#0000ff"}]}]})";
    Engine engine(EngineConfig{.contentRoot = root.string()});
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("Level", &error)) << error;
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 300);
    auto& world = engine.Service<RenderWorld>();
    Color clear;
    // SolidColor takes the camera's own clearColor, the red of the JSON. The six-digit form
    // carries no alpha, and 1 is used.
    ASSERT_TRUE(world.ClearColorFor(*cam, clear));
    EXPECT_EQ(clear, Color(1, 0, 0, 1));
    // The same camera now takes its colour from the scene's settings, the blue skyColor, with no
    // reload in between.
    cam->clearMode = CameraClear::Sky;
    ASSERT_TRUE(world.ClearColorFor(*cam, clear));
    EXPECT_EQ(clear, Color(0, 0, 1, 1));
    // Fog grows linearly from start to end: (60 - 10) / (110 - 10) = 0.5.
    EXPECT_FLOAT_EQ(world.Settings().FogFactor(60), 0.5f);
    fs::remove_all(root);
}

TEST(RenderWorld, RenderersNameTheirMaterialAndRefuseUnknownOnesOrRoughnessOutOfRange) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "sortie_render_material";
    fs::create_directories(root / "scenes");
    // Writes a scene with one Wall object whose single component is the given JSON, so an error
    // can come from nothing else that varies.
    auto scene = [&](const std::string& name, const std::string& renderer) {
        std::ofstream(root / "scenes" / (name + ".json"))
            << R"({"objects": [{"id": "wall", "name": "Wall", "components": [)" << renderer << "]}]}";
    };
    scene("Good", R"({"type": "Renderer", "material": "Brick", "textureScale": 2, "roughness": 0.25})");
    scene("Default", R"({"type": "Renderer", "material": "Metal"})");
    // The second field is a fragment that has to appear in the message, not the whole of it.
    struct Bad {
        const char* renderer;
        const char* error;
    } bad[] = {
        {R"({"type": "Renderer", "material": "Marble"})", "/material: expected one of Plain, Ground"},
        {R"({"type": "Renderer", "roughness": 1.5})", "/roughness"},
        {R"({"type": "Renderer", "textureScale": 0})", "/textureScale"},
    };
    // Makes Bad0, Bad1 and so on; the loop at the end builds the same names from the same index.
    for (size_t i = 0; i < std::size(bad); ++i) scene("Bad" + std::to_string(i), bad[i].renderer);

    Engine engine(EngineConfig{.contentRoot = root.string()});
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("Good", &error)) << error;
    // Points into the Good scene, so it is read before the next scene is loaded and not after.
    const Renderer* wall = engine.Service<RenderWorld>().Renderers().at(0);
    EXPECT_EQ(wall->material, SurfaceMaterial::Brick);
    EXPECT_FLOAT_EQ(wall->textureScale, 2);
    EXPECT_FLOAT_EQ(wall->surfaceRoughness(), 0.25f);
    ASSERT_TRUE(engine.LoadSceneNow("Default", &error)) << error;
    // The Default scene gives no roughness, so the value must fall back to the one that belongs to
    // its material.
    EXPECT_FLOAT_EQ(engine.Service<RenderWorld>().Renderers().at(0)->surfaceRoughness(),
                    DefaultRoughness(SurfaceMaterial::Metal));
    for (size_t i = 0; i < std::size(bad); ++i) {
        // Emptied each time so that the message of an earlier case cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(engine.LoadSceneNow("Bad" + std::to_string(i), &error)) << bad[i].renderer;
        EXPECT_NE(error.find(bad[i].error), std::string::npos) << error;
    }
    fs::remove_all(root);
}
