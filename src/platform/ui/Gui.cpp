/*
 * Records draw calls into a per-frame command list and tells a button's caller at once whether it
 * was clicked. The Gui functions fill in a command and hand it to the current engine's GuiFrame;
 * without an engine nothing is recorded and buttons report false. The list is emptied by the first
 * add or read in a new frame. The mouse is sampled by the first hit test of a frame, and the
 * remembered press point is what a later release is checked against.
 */
#include "platform/ui/Gui.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace sortie {

namespace {
InputSource* Source() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->Service<InputSystem>().source() : nullptr;
}
}  // namespace

// Adding and reading both pass through here, so a frame that draws nothing reads as empty instead
// of repeating the previous frame's commands.
void GuiFrame::StartFrameIfNew() {
    const uint64_t f = InputSource::EngineFrame();
    if (f == frame_) return;
    frame_ = f;
    commands_.clear();
}

void GuiFrame::Add(GuiCommand command) {
    StartFrameIfNew();
    commands_.push_back(std::move(command));
}

const std::vector<GuiCommand>& GuiFrame::commands() {
    StartFrameIfNew();
    return commands_;
}

// Remembers where the mouse went down, so a button clicks only when the
// press started on it too. A press made while no button was drawn (a frame
// without GUI calls) belongs to none.
void GuiFrame::TrackMouse() {
    InputSource* src = Source();
    if (!src || trackedFrame_ == src->frame()) return;
    // With 10 tracked last, frame 11 follows on and keeps the press point; frame 12 means 11 went
    // by unsampled, so the old point is dropped unless the button goes down right now.
    const bool everyFrame = trackedFrame_ != ~uint64_t{0} && trackedFrame_ + 1 == src->frame();
    trackedFrame_ = src->frame();
    if (src->KeyDown("mouse 0")) mousePress_ = src->mousePosition();
    else if (!everyFrame) mousePress_ = Vec2(-1e9f);
    mouseHeld_ = src->Key("mouse 0");
}

bool GuiFrame::ClickedIn(const UIRect& rect) {
    TrackMouse();
    InputSource* src = Source();
    if (!src) return false;
    if (src->KeyUp("mouse 0") && rect.Contains(src->mousePosition()) && rect.Contains(mousePress_)) return true;
    for (const Touch& t : src->touches())
        if (t.phase == TouchPhase::Ended && rect.Contains(t.position) && rect.Contains(t.startPosition)) return true;
    return false;
}

bool GuiFrame::PressedIn(const UIRect& rect) {
    TrackMouse();
    InputSource* src = Source();
    if (!src) return false;
    // Only the starting point counts here, so a pointer that slides off keeps the pressed look,
    // though letting go out there is no click.
    if (mouseHeld_ && rect.Contains(mousePress_)) return true;
    for (const Touch& t : src->touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && rect.Contains(t.startPosition)) return true;
    return false;
}

namespace {
GuiFrame* Frame() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->Service<GuiFrame>() : nullptr;
}
}  // namespace

void Gui::DrawTexture(const UIRect& rect, const AssetRef<Sprite>& sprite, Color tint) {
    GuiCommand c;
    c.kind = GuiCommand::Kind::Texture;
    c.rect = rect;
    c.sprite = sprite;
    c.color = tint;
    if (GuiFrame* f = Frame()) f->Add(std::move(c));
}

void Gui::DrawTexture(const UIRect& rect, Color color) { DrawTexture(rect, nullptr, color); }

void Gui::Label(const UIRect& rect, std::string_view text, const GuiStyle& style) {
    GuiCommand c;
    c.kind = GuiCommand::Kind::Label;
    c.rect = rect;
    c.text = std::string(text);
    c.style = style;
    c.color = style.color;
    if (GuiFrame* f = Frame()) f->Add(std::move(c));
}

bool Gui::Button(const UIRect& rect, std::string_view text, const GuiStyle& style) {
    GuiFrame* f = Frame();
    if (!f) return false;
    InputSource* src = Source();
    GuiCommand c;
    c.kind = GuiCommand::Kind::Button;
    c.rect = rect;
    c.text = std::string(text);
    c.style = style;
    c.color = style.color;
    c.hovered = src && src->hasMouse() && rect.Contains(src->mousePosition());
    c.pressed = f->PressedIn(rect);
    const bool clicked = f->ClickedIn(rect);
    f->Add(std::move(c));
    return clicked;
}

const std::vector<GuiCommand>& Gui::DrawList() {
    // Gives callers a valid reference to an empty list when there is no engine.
    static const std::vector<GuiCommand> none;
    GuiFrame* f = Frame();
    return f ? f->commands() : none;
}

}  // namespace sortie
