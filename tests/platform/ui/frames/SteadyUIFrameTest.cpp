// A steady UI frame asks the heap for nothing: with nothing changed, the
// size check, the hover test and the draw list all come from what the last
// change left. This program is its own test binary, so the counting
// allocator sees only this test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UITestSupport.h"

namespace {
bool g_counting = false;
size_t g_allocations = 0;

void* Counted(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every form of the global allocator is replaced, so each new is paired
// with the delete of the same family (the sanitizers check that).
void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace sortie;
using namespace sortie::ui_test;

using SteadyUIFrame = UITest;

TEST_F(SteadyUIFrame, LaysNothingOutAndAllocatesNothing) {
    RectTransform* panel = Element("Panel", {0, 0}, {800, 500});
    panel->gameObject().Add<CanvasGroup>()->SetAlpha(0.8f);
    panel->gameObject().Add<Image>();
    for (int i = 0; i < 20; ++i) {
        Button* b = MakeButton("Button", {-380.0f + 40.0f * static_cast<float>(i), 0}, {36, 36}, &panel->gameObject());
        Element("Label", {0, 0}, {36, 36}, &b->gameObject())->gameObject().Add<Text>()->text = "BUY";
    }
    engine.Step(0.02);
    engine.Step(0.02);
    UIEvents& ui = engine.Service<UIEvents>();
    std::vector<UIDrawItem> items;
    ui.DrawListInto(items);
    const uint64_t layouts = ui.layoutCount();
    const uint64_t drawLists = ui.drawListBuildCount();

    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 100; ++i) {
        ui.FrameUpdate(0.02);  // pointers, hover and the size check
        ui.ControlAt({640, 360});
        ui.DrawListInto(items);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations, 0u);
    EXPECT_EQ(ui.layoutCount(), layouts);
    EXPECT_EQ(ui.drawListBuildCount(), drawLists);
    EXPECT_EQ(items.size(), 41u);  // the panel, and each button with its label
}
