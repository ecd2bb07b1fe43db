#pragma once
// A screen-sized canvas and helpers to put elements on it.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sortie::ui_test {

class UITest : public ::testing::Test {
protected:
    explicit UITest(EngineConfig config = {}) : engine(std::move(config)) {
        // The screen size belongs to the process, not the session: put it
        // back for the next test.
        savedWidth_ = Screen::width();
        savedHeight_ = Screen::height();
        Screen::SetSize(1280, 720);
        canvasObject = engine.New("Canvas");
        canvas = canvasObject->Add<Canvas>();
        canvasObject->Add<RectTransform>();
    }
    ~UITest() override { Screen::SetSize(savedWidth_, savedHeight_); }

    // An element whose pivot sits at `position` from the parent's centre.
    RectTransform* Element(const std::string& name, Vec2 position, Vec2 size, GameObject* parent = nullptr) {
        GameObject* o = engine.New(name, parent ? parent : canvasObject);
        auto* rt = o->Add<RectTransform>();
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta(size);
        return rt;
    }
    Button* MakeButton(const std::string& name, Vec2 position, Vec2 size, GameObject* parent = nullptr) {
        RectTransform* rt = Element(name, position, size, parent);
        rt->gameObject().Add<Image>();
        return rt->gameObject().Add<Button>();
    }
    // Screen point of a canvas point (canvas and screen match at 1280x720).
    static Vec2 Centre() { return {640, 360}; }

    Engine engine;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;

private:
    int savedWidth_ = 0, savedHeight_ = 0;
};

}  // namespace sortie::ui_test
