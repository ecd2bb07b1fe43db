// The UI's work per window frame on the game's own screens, the gameplay HUD
// of "Mission 2" level 5 and the main menu, beside baselines in the same
// run: the same frame the way it was built first, with a fresh layout list
// for the hit test, a fresh draw list, every graphic's colour found by
// walking up its parents for tints and canvas groups (a list made at every
// level), and the graphic's type asked with a cast ("Baseline"); and the
// frame that lays out afresh for the size check, the hit test and the draw
// list every frame ("AlwaysLayout"), against the kept layout and draw list
// of a steady frame, of a frame with one text changing (nothing to lay out:
// the front end reads texts as it draws), one colour changing (a new draw
// list on the kept layout) and one element moving (a new layout).
// Headless on one core: the front end's drawing of these items is measured
// in the window (`sortie play ... --fps`, bench_frontend).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/MissionManager.h"
#include "mission/InGameController.h"
#include "mission/MissionAutoPlay.h"
#include "mission/_LevelManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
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
            a *= math::Clamp01(g->alpha());
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) break;
    }
    return a;
}

Color OldDrawColor(const Graphic& graphic) {
    Color c = graphic.color();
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

enum class Frame { Baseline, AlwaysLayout, Steady, OneText, OneColour, OneMove };

// The first text, graphic and element of the screen, changed every frame.
struct Changing {
    Text* text = nullptr;
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;
    explicit Changing(UIEvents& ui) {
        for (const UIDrawItem& item : ui.CurrentDrawList()) {
            if (!text && item.kind == UIDrawItem::Kind::Text) text = static_cast<Text*>(item.graphic);
            if (!graphic && item.kind != UIDrawItem::Kind::Text) graphic = item.graphic;
        }
        if (graphic) rect = graphic->rectTransform();
    }
    void Change(Frame f, int64_t n) {
        const bool odd = n % 2 != 0;
        if (f == Frame::OneText && text) text->text = odd ? "AMMO 29" : "AMMO 30";  // short: no heap text
        if (f == Frame::OneColour && graphic) {
            Color c = graphic->color();
            c.a = odd ? 0.5f : 0.6f;
            graphic->SetColor(c);
        }
        if (f == Frame::OneMove && rect) rect->SetAnchoredPosition(rect->anchoredPosition() + Vec2(odd ? 1.0f : -1.0f, 0));
    }
};

int NewFrame(UIEvents& ui, Vec2 mouse, std::vector<UIDrawItem>& items, bool alwaysLayout) {
    if (alwaysLayout) ui.Invalidate();
    ui.CheckRectSizes();
    if (alwaysLayout) ui.Invalidate();
    benchmark::DoNotOptimize(ui.ControlAt(mouse));
    if (alwaysLayout) ui.Invalidate();
    ui.DrawListInto(items);
    int kinds = 0;
    for (const UIDrawItem& item : items) kinds += static_cast<int>(item.kind);
    return kinds + static_cast<int>(items.size());
}

void UIFrame(benchmark::State& state, bool mission, Frame frame) {
    Session s(mission);
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    UIEvents& ui = s.engine.Service<UIEvents>();
    std::vector<UIDrawItem> items;
    const Vec2 mouse(640, 360);
    Changing changing(ui);
    ui.DrawListInto(items);
    const uint64_t layouts = ui.layoutCount(), drawLists = ui.drawListBuildCount();
    int64_t n = 0;
    for (auto _ : state) {
        changing.Change(frame, ++n);
        benchmark::DoNotOptimize(frame == Frame::Baseline ? OldFrame(ui, mouse)
                                                          : NewFrame(ui, mouse, items, frame == Frame::AlwaysLayout));
    }
    // Layouts and draw lists made per frame.
    const double frames = static_cast<double>(std::max<int64_t>(n, 1));
    state.counters["layouts"] = static_cast<double>(ui.layoutCount() - layouts) / frames;
    state.counters["draw_lists"] = static_cast<double>(ui.drawListBuildCount() - drawLists) / frames;
    ui.DrawListInto(items);
    state.counters["items"] = static_cast<double>(items.size());
    // How many screens' worth of pixels the items cover: what a software
    // rasteriser pays for them.
    double covered = 0;
    for (const UIDrawItem& item : items)
        if (item.color.a > 0) covered += static_cast<double>(item.screenRect.width * item.screenRect.height);
    state.counters["screens_covered"] = covered / (1280.0 * 720.0);
}

// How often the game's own frames change the UI: the mission played on
// (the soldiers come and fight, the readouts follow), each engine frame
// followed by the window's draw list. Its time is mostly the game's logic;
// the counters say how many layouts and draw lists a played frame makes.
void BM_HudPlayedFrame(benchmark::State& state) {
    Session s(true);
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // Into the fight, as the automatic player plays it.
    InGameController* mission = InGameController::Instance();
    if (!mission || !mission->Player) {
        state.SkipWithError("no mission controller");
        return;
    }
    mission->Player->Add<MissionAutoPlayer>();
    mission->StartGameLevel();
    Time::SetTimeScale(1);
    if (mission->_levelManager && mission->_levelManager->currentLevel.ShowTargetOnStart) mission->BeginGameBtnPressed();
    for (int i = 0; i < 420; ++i) s.engine.Step(kFrame);
    UIEvents& ui = s.engine.Service<UIEvents>();
    std::vector<UIDrawItem> items;
    const uint64_t layouts = ui.layoutCount(), drawLists = ui.drawListBuildCount();
    int64_t frames = 0;
    for (auto _ : state) {
        s.engine.Step(kFrame);
        ui.DrawListInto(items);
        ++frames;
    }
    const double n = static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["layouts"] = static_cast<double>(ui.layoutCount() - layouts) / n;
    state.counters["draw_lists"] = static_cast<double>(ui.drawListBuildCount() - drawLists) / n;
}

void BM_HudUIFrameBaseline(benchmark::State& state) { UIFrame(state, true, Frame::Baseline); }
void BM_HudUIFrameAlwaysLayout(benchmark::State& state) { UIFrame(state, true, Frame::AlwaysLayout); }
void BM_HudUIFrame(benchmark::State& state) { UIFrame(state, true, Frame::Steady); }
void BM_HudUIFrameOneText(benchmark::State& state) { UIFrame(state, true, Frame::OneText); }
void BM_HudUIFrameOneColour(benchmark::State& state) { UIFrame(state, true, Frame::OneColour); }
void BM_HudUIFrameOneMove(benchmark::State& state) { UIFrame(state, true, Frame::OneMove); }
void BM_MenuUIFrameBaseline(benchmark::State& state) { UIFrame(state, false, Frame::Baseline); }
void BM_MenuUIFrameAlwaysLayout(benchmark::State& state) { UIFrame(state, false, Frame::AlwaysLayout); }
void BM_MenuUIFrame(benchmark::State& state) { UIFrame(state, false, Frame::Steady); }
void BM_MenuUIFrameOneText(benchmark::State& state) { UIFrame(state, false, Frame::OneText); }
void BM_MenuUIFrameOneColour(benchmark::State& state) { UIFrame(state, false, Frame::OneColour); }
void BM_MenuUIFrameOneMove(benchmark::State& state) { UIFrame(state, false, Frame::OneMove); }

}  // namespace

BENCHMARK(BM_HudUIFrameBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudUIFrameAlwaysLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudUIFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudUIFrameOneText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudUIFrameOneColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudUIFrameOneMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuUIFrameBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuUIFrameAlwaysLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuUIFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuUIFrameOneText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuUIFrameOneColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuUIFrameOneMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudPlayedFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
