// UI and input cost per frame on a phone-sized HUD: a canvas with rows of
// buttons (each with an image and a label), the mouse hovering over it and
// one finger held on a button, so every frame hit-tests, checks every
// element's size and reads the pointer.
// Targets: a frame of UI work for a 200-element HUD well under 0.5 ms;
// a hit test under 50 microseconds; a key read under 100 nanoseconds.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"

namespace {

using namespace sortie;

// `rows` panels of ten buttons; each button has an image and a text child,
// so the HUD has rows * 21 elements.
void BuildHud(Engine& engine, int rows) {
    Screen::SetSize(1280, 720);
    GameObject* canvasObject = engine.New("Canvas");
    canvasObject->Add<Canvas>();
    canvasObject->Add<RectTransform>();
    for (int r = 0; r < rows; ++r) {
        GameObject* row = engine.New("Row" + std::to_string(r), canvasObject);
        auto* rowRect = row->Add<RectTransform>();
        rowRect->SetAnchorMin({0, 0});
        rowRect->SetAnchorMax({1, 0});
        rowRect->SetPivot({0.5f, 0});
        rowRect->SetAnchoredPosition({0, 70.0f * static_cast<float>(r)});
        rowRect->SetSizeDelta({0, 60});
        for (int b = 0; b < 10; ++b) {
            GameObject* button = engine.New("Button", row);
            auto* rt = button->Add<RectTransform>();
            rt->SetAnchors(Vec2(0.1f * static_cast<float>(b) + 0.05f, 0.5f), Vec2(0.1f * static_cast<float>(b) + 0.05f, 0.5f));
            rt->SetSizeDelta({110, 56});
            button->Add<Image>();
            button->Add<Button>();
            GameObject* label = engine.New("Label", button);
            label->Add<RectTransform>()->StretchToParent();
            label->Add<Text>()->text = "FIRE";
        }
    }
    engine.Step(0.02);
}

void BM_UIFrame(benchmark::State& state) {
    Engine engine;
    BuildHud(engine, static_cast<int>(state.range(0)));
    InputSource& src = Input::Source();
    src.SetMousePosition({700, 30});
    src.TouchBegan(1, {70, 100});
    float x = 0;
    for (auto _ : state) {
        x = x > 1200 ? 0 : x + 7;
        src.SetMousePosition({x, 30});
        engine.Step(0.016);
    }
    state.counters["elements"] = static_cast<double>(state.range(0) * 21);
}
BENCHMARK(BM_UIFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
    Engine engine;
    BuildHud(engine, 10);
    UIEvents& ui = engine.Service<UIEvents>();
    for (auto _ : state) benchmark::DoNotOptimize(ui.ControlAt({70, 30}));
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

void BM_KeyRead(benchmark::State& state) {
    Engine engine;
    Input::Source().PressKey("w");
    engine.Step(0.016);
    for (auto _ : state) benchmark::DoNotOptimize(Input::GetKey("w"));
}
BENCHMARK(BM_KeyRead);

}  // namespace
