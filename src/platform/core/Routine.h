#pragma once
// Waiting routines: C++20 coroutines that read like numbered steps.
//
//   Routine Blink() {
//       co_await WaitSeconds(0.5f);       // game time: stops while paused
//       co_await WaitRealtime(0.1f);      // real time: runs while paused
//       co_await NextFrame();
//       co_await WaitUntil([&] { return done; });
//       co_await OtherStep();             // a child routine, run to its end
//   }
//   StartRoutine("Blink", Blink());
//
// A routine belongs to the component that started it and is resumed by the
// engine's frame loop. Stopping it, destroying its owner or deactivating the
// owner's object destroys the coroutine frame at once; a routine that stops
// itself (or its owner's routines) while running is marked and destroyed the
// moment it next suspends, so it never resumes and never runs on a dead
// `this`.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace sortie {

class Component;
struct RoutineEntry;
struct AsyncOperation;

// Coroutine frames come from a small free-list allocator, so starting a
// routine in steady state does not reach the system allocator.
namespace routine_detail {
void* AllocateFrame(std::size_t size);
void FreeFrame(void* p, std::size_t size);
}  // namespace routine_detail

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineEntry* entry = nullptr;
        std::coroutine_handle<> continuation;  // the parent awaiting this child

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept;

        static void* operator new(std::size_t size) { return routine_detail::AllocateFrame(size); }
        static void operator delete(void* p, std::size_t size) { routine_detail::FreeFrame(p, size); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a child: the parent continues when the
    // child ends, and stopping the parent destroys the child with it.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() && noexcept;

private:
    friend struct ChildAwaiter;
    explicit Routine(Handle h) : handle_(h) {}
    void Destroy() {
        if (handle_) std::exchange(handle_, {}).destroy();
    }
    Handle handle_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        return StartChild(parent.promise().entry, parent);
    }
    void await_resume() const noexcept {}

private:
    std::coroutine_handle<> StartChild(RoutineEntry* entry, std::coroutine_handle<> parent) noexcept;
};

inline Routine::ChildAwaiter Routine::operator co_await() && noexcept { return ChildAwaiter{std::move(*this)}; }

// Identifies a started routine; stays safe to use after the routine ends.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
};

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, GameTime, RealTime, Condition, Routine, AsyncOp };

// Engine-side state of one started routine (the root and its children).
struct RoutineEntry {
    uint32_t generation = 1;
    bool inUse = false;
    bool running = false;  // a frame of this routine is executing right now
    bool killed = false;   // stop requested while running
    bool done = false;
    WaitKind wait = WaitKind::None;
    uint64_t waitFrame = 0;  // frame the wait began in; waits last at least one frame
    double wakeAt = 0;
    bool (*condition)(void*) = nullptr;
    void* conditionContext = nullptr;
    RoutineHandle awaited;
    const AsyncOperation* operation = nullptr;
    Component* owner = nullptr;
    std::string name;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // innermost running child, the one to resume
    uint32_t nextFree = 0;
};

namespace routine_detail {
// Records the wait on the routine's entry. Defined in Routine.cpp.
void BeginWait(RoutineEntry* entry, WaitKind kind, double seconds);
}  // namespace routine_detail

// Awaitables. Every wait lasts at least until the next frame's resumption.
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        routine_detail::BeginWait(h.promise().entry, WaitKind::GameTime, seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    float seconds;
    explicit WaitRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        routine_detail::BeginWait(h.promise().entry, WaitKind::RealTime, seconds);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        routine_detail::BeginWait(h.promise().entry, WaitKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};

// Resumes after the GUI pass of the current frame (or the next one when the
// current frame's end-of-frame pass already ran).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        routine_detail::BeginWait(h.promise().entry, WaitKind::EndOfFrame, 0);
    }
    void await_resume() const noexcept {}
};

// Resumes at the first resumption pass in which `condition()` is true. The
// callable lives in the coroutine frame, so waiting allocates nothing.
template <class F>
struct WaitUntil {
    F condition;
    explicit WaitUntil(F f) : condition(std::move(f)) {}
    bool await_ready() noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        RoutineEntry* e = h.promise().entry;
        routine_detail::BeginWait(e, WaitKind::Condition, 0);
        e->condition = [](void* ctx) { return static_cast<bool>((*static_cast<F*>(ctx))()); };
        e->conditionContext = &condition;
    }
    void await_resume() const noexcept {}
};

// Waits for another, separately started routine to end.
struct WaitForRoutine {
    RoutineHandle handle;
    bool await_ready() const noexcept { return !handle.IsRunning(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        RoutineEntry* e = h.promise().entry;
        routine_detail::BeginWait(e, WaitKind::Routine, 0);
        e->awaited = handle;
    }
    void await_resume() const noexcept {}
};

// Waits until an asynchronous operation (a background scene load) is done.
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const noexcept;
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        RoutineEntry* e = h.promise().entry;
        routine_detail::BeginWait(e, WaitKind::AsyncOp, 0);
        e->operation = operation.get();
    }
    void await_resume() const noexcept {}
};

}  // namespace sortie
