/*
 * Supplies a component that writes its lifecycle calls into a list, and a plain one to hang
 * routines and delayed calls on. Recorder writes to its own log if it has one, otherwise to the
 * shared g_log, and drops the note if neither is set.
 */
#pragma once
// Components that record what the engine calls on them.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie::testing {

struct CallLog {
    std::vector<std::string> calls;
    void Add(const std::string& s) { calls.push_back(s); }
};

// Owns nothing: whoever points it at a CallLog has to clear it before that log goes away.
inline CallLog* g_log = nullptr;  // for components made by content files

class Recorder : public Component {
    SORTIE_TYPE(Recorder)
public:
    CallLog* log = nullptr;
    std::string label = "r";
    int number = 0;
    float speed = 1;
    std::vector<int> waves;
    Ref<GameObject> other;
    Ref<Recorder> peer;
    // Raised by both Ping and ApplyDamage; lastDamage keeps the latest amount, not a sum.
    int received = 0;
    float lastDamage = 0;

    void Note(const std::string& what) {
        // Label "r" and event "frame" are stored as "r.frame".
        if (CallLog* l = log ? log : g_log) l->Add(label + "." + what);
    }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override { Note("frame"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnAfterFrame() override { Note("after"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }
    void Ping() { ++received; }
    void ApplyDamage(float d) { lastDamage = d; ++received; }
};

// A component with no per-frame hooks at all.
class Quiet : public Component {
    SORTIE_TYPE(Quiet)
public:
    int value = 0;
};

}  // namespace sortie::testing
