/*
 * Merges virtual buttons and axes, set by code, with the engine's bindings of the same name. The
 * state lives in a service of the current engine, which the static calls look up each time; with
 * no engine, writes are dropped and reads give false or 0. Button changes pass through EdgeButton
 * with the frame number, while axis values are stored directly.
 */
#include "platform/input/CrossInput.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace sortie {

void CrossInputState::SetButton(std::string_view name, bool down) {
    auto it = buttons_.find(name);
    // The first feed creates the entry, even if it is a release, and from then on the name counts
    // as existing.
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), EdgeButton{}).first;
    it->second.Feed(down, InputSource::EngineFrame());
}

EdgeButton* CrossInputState::FindButton(std::string_view name) {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : &it->second;
}

void CrossInputState::SetAxis(std::string_view name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end()) it = axes_.emplace(std::string(name), 0.0f).first;
    // An infinite value would outweigh any finite engine axis in Axis(), so values that are not
    // finite are stored as rest.
    it->second = std::isfinite(value) ? value : 0.0f;
}

const float* CrossInputState::FindAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? nullptr : &it->second;
}

// Buttons are released through Feed, so readers see the release on a later frame like any other.
// The entries stay in the maps, so ButtonExists and AxisExists still answer true for them.
void CrossInputState::ReleaseAll() {
    const uint64_t f = InputSource::EngineFrame();
    for (auto& [name, b] : buttons_) b.Feed(false, f);
    for (auto& [name, v] : axes_) v = 0;
}

namespace {
CrossInputState* State() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->Service<CrossInputState>() : nullptr;
}
uint64_t Frame() { return InputSource::EngineFrame(); }
// The engine button of the same name, when the binding table has one.
bool EngineButton(std::string_view name, bool (*read)(std::string_view)) { return Input::HasButton(name) && read(name); }
}  // namespace

void CrossInput::SetButtonDown(std::string_view name) {
    if (CrossInputState* s = State()) s->SetButton(name, true);
}

void CrossInput::SetButtonUp(std::string_view name) {
    if (CrossInputState* s = State()) s->SetButton(name, false);
}

bool CrossInput::GetButton(std::string_view name) {
    CrossInputState* s = State();
    if (!s) return false;
    EdgeButton* b = s->FindButton(name);
    // EngineButton asks HasButton before reading, so a purely virtual name is not reported as an
    // input that is not set up.
    return (b && b->Held(Frame())) || EngineButton(name, Input::GetButton);
}

bool CrossInput::GetButtonDown(std::string_view name) {
    CrossInputState* s = State();
    if (!s) return false;
    EdgeButton* b = s->FindButton(name);
    return (b && b->Down(Frame())) || EngineButton(name, Input::GetButtonDown);
}

bool CrossInput::GetButtonUp(std::string_view name) {
    CrossInputState* s = State();
    if (!s) return false;
    EdgeButton* b = s->FindButton(name);
    return (b && b->Up(Frame())) || EngineButton(name, Input::GetButtonUp);
}

void CrossInput::SetAxis(std::string_view name, float value) {
    if (CrossInputState* s = State()) s->SetAxis(name, value);
}

namespace {
float Axis(std::string_view name, bool raw) {
    CrossInputState* s = State();
    if (!s) return 0;
    const float* v = s->FindAxis(name);
    const float virt = v ? *v : 0.0f;
    const float eng = Input::HasAxis(name) ? (raw ? Input::GetAxisRaw(name) : Input::GetAxis(name)) : 0.0f;
    // The values are compared by size, not added: virtual -0.3 with engine 0.8 gives 0.8. On a tie
    // the virtual value wins, so 0.5 against -0.5 gives 0.5.
    return std::fabs(virt) >= std::fabs(eng) ? virt : eng;
}
}  // namespace

float CrossInput::GetAxis(std::string_view name) { return Axis(name, false); }
float CrossInput::GetAxisRaw(std::string_view name) { return Axis(name, true); }

// True if either side knows the name; a virtual button is known only after its first press or
// release.
bool CrossInput::ButtonExists(std::string_view name) {
    CrossInputState* s = State();
    return s && (s->HasButton(name) || Input::HasButton(name));
}

bool CrossInput::AxisExists(std::string_view name) {
    CrossInputState* s = State();
    return s && (s->HasAxis(name) || Input::HasAxis(name));
}

}  // namespace sortie
