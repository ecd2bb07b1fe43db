#pragma once
// Engine services (physics, navigation, animation, audio, UI...) plug into
// the frame loop through these hooks. A service is made the first time a
// component asks for it and lives as long as the engine.
namespace sortie {

class GameObject;

class EngineService {
public:
    virtual ~EngineService() = default;
    // Services run their hooks in ascending order.
    virtual int Order() const { return 0; }
    // One physics step of `dt` seconds, after the components' physics-step calls.
    virtual void PhysicsStep(double /*dt*/) {}
    // After every service stepped: deliver contacts and other step results.
    virtual void AfterPhysicsStep() {}
    // After the components' per-frame calls (agents, animators, audio).
    virtual void FrameUpdate(double /*dt*/) {}
    // After the GUI pass and the end-of-frame routines, before destruction.
    virtual void EndOfFrame() {}
    // After a scene finished loading and its objects were created.
    virtual void SceneLoaded() {}
};

}  // namespace sortie
