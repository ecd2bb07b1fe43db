// The UI's work per window frame on the game's own screens, the gameplay HUD
// of "Mission 2" level 5 and the main menu, beside a baseline in the same
// run: the same frame the way it was built before, with a fresh layout list
// for the hit test, a fresh draw list, every graphic's colour found by
// walking up its parents for tints and canvas groups (a list made at every
// level), and the graphic's type asked with a cast.
// Headless on one core: the front end's drawing of these items is measured
// in the window (`sortie play ... --fps`, bench_frontend).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "menus/MissionManager.h"
#include "mission/MissionAutoPlay.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"

using namespace sortie;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Session {
    Engine engine;
    bool ok = false;
    std::string error;
    explicit Session(bool mission) : engine(Config()) {
        LogSink::Instance().SetEchoToStderr(false);
        InstallPreferences(PreferenceStore::OpenInMemory());
        ads_sim::InstallAdSettings(ads_sim::NoAdSettings());
        Screen::SetSize(1280, 720);
        if (mission)
            ok = SelectMissionLevel(engine, "Mission 2", 5, error) &&
                 engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error);
        else
            ok = engine.LoadSceneNow("MainMenuUI", &error);
        for (int i = 0; ok && i < 120; ++i) engine.Step(kFrame);  // screens open, labels filled
    }
    static EngineConfig Config() {
        EngineConfig config;
        config.contentRoot = SORTIE_CONTENT_DIR;
        return config;
    }
};

// --- the baseline: the draw list as it was made before ---
float OldAlphaOf(const GameObject& object) {
    float a = 1;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        std::vector<CanvasGroup*> groups;
        t->gameObject().FindAll<CanvasGroup>(groups);
        bool stop = false;
        for (CanvasGroup* g : groups) {
            if (!g->enabled()) continue;
            a *= math::Clamp01(g->alpha);
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return a;
}

Color OldDrawColor(const Graphic& graphic) {
    Color c = graphic.color;
    for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
        std::vector<Selectable*> controls;
        t->gameObject().FindAll<Selectable>(controls);
        const Selectable* found = nullptr;
        for (const Selectable* s : controls)
            if (s->TargetGraphic() == &graphic) { found = s; break; }
        if (found) {
            const Color tint = found->CurrentTint();
            c = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
            break;
        }
    }
    c.a *= OldAlphaOf(graphic.gameObject());
    return c;
}

int OldFrame(UIEvents& ui, Vec2 mouse) {
    ui.CheckRectSizes();
    benchmark::DoNotOptimize(ui.Layout());  // the hover test's own list
    benchmark::DoNotOptimize(mouse);
    std::vector<UIDrawItem> items;
    for (const UIEvents::LaidOutElement& e : ui.Layout())
        e.rect->gameObject().ForEach<Graphic>([&](Graphic& g) {
            if (g.enabled()) items.push_back({&g, e.screenRect, OldDrawColor(g)});
        });
    int kinds = 0;
    for (const UIDrawItem& item : items) {
        if (dynamic_cast<const Image*>(item.graphic)) kinds += 1;
        else if (dynamic_cast<const Text*>(item.graphic)) kinds += 2;
    }
    return kinds + static_cast<int>(items.size());
}

int NewFrame(UIEvents& ui, Vec2 mouse, std::vector<UIDrawItem>& items) {
    ui.CheckRectSizes();
    benchmark::DoNotOptimize(ui.ControlAt(mouse));
    ui.DrawListInto(items);
    int kinds = 0;
    for (const UIDrawItem& item : items) kinds += static_cast<int>(item.kind);
    return kinds + static_cast<int>(items.size());
}

void UIFrame(benchmark::State& state, bool mission, bool baseline) {
    Session s(mission);
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    UIEvents& ui = s.engine.Service<UIEvents>();
    std::vector<UIDrawItem> items;
    const Vec2 mouse(640, 360);
    for (auto _ : state) benchmark::DoNotOptimize(baseline ? OldFrame(ui, mouse) : NewFrame(ui, mouse, items));
    ui.DrawListInto(items);
    state.counters["items"] = static_cast<double>(items.size());
    // How many screens' worth of pixels the items cover: what a software
    // rasteriser pays for them.
    double covered = 0;
    for (const UIDrawItem& item : items)
        if (item.color.a > 0) covered += static_cast<double>(item.screenRect.width * item.screenRect.height);
    state.counters["screens_covered"] = covered / (1280.0 * 720.0);
}

void BM_HudUIFrameBaseline(benchmark::State& state) { UIFrame(state, true, true); }
void BM_HudUIFrame(benchmark::State& state) { UIFrame(state, true, false); }
void BM_MenuUIFrameBaseline(benchmark::State& state) { UIFrame(state, false, true); }
void BM_MenuUIFrame(benchmark::State& state) { UIFrame(state, false, false); }

}  // namespace

BENCHMARK(BM_HudUIFrameBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudUIFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuUIFrameBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuUIFrame)->Unit(benchmark::kMicrosecond);
