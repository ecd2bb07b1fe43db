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
// A member routine belongs to the component whose member it is, whoever
// starts it (`hud->StartRoutine(...)` and `StartRoutine(hud->Fade())` alike);
// a routine that is not a member belongs to the component that started it,
// and `StartOwnedRoutine` keeps any routine on the starter's own list. It
// is resumed by the engine's frame loop. Stopping it, destroying its owner or deactivating the
// owner's object destroys the coroutine frame at once; a routine that stops
// itself (or its owner's routines) while running is marked and destroyed the
// moment it next suspends, so it never resumes and never runs on a dead
// `this`.
//
// Clean-up that must run however a routine ends (to its end, stopped, its
// owner destroyed or deactivated) is an `OnExit` guard, and waits can race:
//
//   Routine Reload() {
//       reloading_ = true;
//       OnExit done{[this] { reloading_ = false; }};
//       co_await WaitSeconds(reloadTime);
//       size_t first = co_await FirstOf(WaitSeconds(3), WaitUntil([&] { return inCover; }));
//       bool inTime = co_await Timeout(WaitUntil([&] { return arrived; }), 5);
//   }
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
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
        // The component a member routine is a member of (its `*this`).
        Component* member = nullptr;

        promise_type() = default;
        // (Spelled as a cast, not a trait: GCC 12 sees the class as
        // incomplete in a trait asked from inside its own member.)
        template <class Self, class... A>
            requires requires(Self& s) { static_cast<Component*>(&s); }
        explicit promise_type(Self& self, A&...) noexcept : member(&self) {}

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
    // The component this routine is a member of, or null.
    Component* Member() const { return handle_ ? handle_.promise().member : nullptr; }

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

// ---------------------------------------------------------------- clean-up

// Runs its function when it goes out of scope: in a routine, however the
// routine ends (to its end, stopped, its owner destroyed or deactivated).
template <class F>
class [[nodiscard]] OnExit {
public:
    explicit OnExit(F f) : f_(std::move(f)) {}
    ~OnExit() {
        if (armed_) f_();
    }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;
    // The clean-up is no longer wanted.
    void Dismiss() { armed_ = false; }

private:
    F f_;
    bool armed_ = true;
};

// ---------------------------------------------------------------- racing waits

namespace routine_detail {
double GameTimeNow();
double RealTimeNow();
uint64_t FrameNow();
// Starts `routine` beside the waiting one, on the same owner.
RoutineHandle StartBeside(RoutineEntry* entry, Routine routine);
void StopBeside(RoutineHandle handle);
void BeginRace(RoutineEntry* entry, bool (*ready)(void*), void* context);

// One side of a race: armed when the wait begins, asked each pass whether it is over.
template <class W>
struct Branch;

template <>
struct Branch<WaitSeconds> {
    float seconds;
    double until = 0;
    explicit Branch(const WaitSeconds& w) : seconds(w.seconds) {}
    void Arm(RoutineEntry*) { until = GameTimeNow() + seconds; }
    bool Over() const { return GameTimeNow() + 1e-6 >= until; }
};

template <>
struct Branch<WaitRealtime> {
    float seconds;
    double until = 0;
    explicit Branch(const WaitRealtime& w) : seconds(w.seconds) {}
    void Arm(RoutineEntry*) { until = RealTimeNow() + seconds; }
    bool Over() const { return RealTimeNow() + 1e-6 >= until; }
};

template <>
struct Branch<NextFrame> {
    explicit Branch(const NextFrame&) {}
    void Arm(RoutineEntry*) {}
    bool Over() const { return true; }  // the race itself lasts into the next frame
};

template <class F>
struct Branch<WaitUntil<F>> {
    F condition;
    explicit Branch(WaitUntil<F> w) : condition(std::move(w.condition)) {}
    void Arm(RoutineEntry*) {}
    bool Over() { return static_cast<bool>(condition()); }
};

template <>
struct Branch<WaitForRoutine> {
    RoutineHandle handle;
    explicit Branch(const WaitForRoutine& w) : handle(w.handle) {}
    void Arm(RoutineEntry*) {}
    bool Over() const { return !handle.IsRunning(); }
};

template <>
struct Branch<WaitForOperation> {
    WaitForOperation wait;
    explicit Branch(WaitForOperation w) : wait(std::move(w)) {}
    void Arm(RoutineEntry*) {}
    bool Over() const { return wait.await_ready(); }
};

// A routine in a race runs beside the waiting one and is stopped when the
// race is decided without it (or the waiting routine goes).
template <>
struct Branch<Routine> {
    Routine routine;
    RoutineHandle handle;
    explicit Branch(Routine&& r) : routine(std::move(r)) {}
    Branch(Branch&& o) noexcept : routine(std::move(o.routine)), handle(std::exchange(o.handle, {})) {}
    ~Branch() { StopBeside(handle); }
    void Arm(RoutineEntry* entry) { handle = StartBeside(entry, std::move(routine)); }
    bool Over() const { return !handle.IsRunning(); }
};

template <class W>
using BranchOf = Branch<std::remove_cvref_t<W>>;
}  // namespace routine_detail

// Waits until the first of several waits is over and gives its position
// (0 for the first). Game and real seconds, the next frame, a condition,
// another routine's end, an operation or a routine run beside this one;
// the routines that did not finish first are stopped. Waits that are over
// together give the first of them. Like every wait, it lasts into a later
// frame unless a routine in it ends at once.
template <class... W>
class [[nodiscard]] FirstOf {
public:
    static_assert(sizeof...(W) >= 1, "FirstOf needs at least one wait");
    explicit FirstOf(W&&... waits) : branches_(routine_detail::BranchOf<W>(std::forward<W>(waits))...) {}

    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        RoutineEntry* e = h.promise().entry;
        std::apply([e](auto&... b) { (b.Arm(e), ...); }, branches_);
        // A routine of the race that ended as it started decides it at once.
        if (RoutineOver()) return false;
        routine_detail::BeginRace(e, &FirstOf::Ready, this);
        return true;
    }
    size_t await_resume() noexcept {
        if (winner_ == kNone) Decide();
        return winner_;
    }

private:
    static constexpr size_t kNone = sizeof...(W);

    bool Decide() {
        size_t i = 0;
        std::apply([&](auto&... b) { ((winner_ == kNone && b.Over() ? (winner_ = i, ++i) : ++i), ...); }, branches_);
        return winner_ != kNone;
    }
    bool RoutineOver() {
        size_t i = 0;
        std::apply(
            [&](auto&... b) {
                ((winner_ == kNone && std::is_same_v<std::remove_cvref_t<decltype(b)>, routine_detail::Branch<Routine>> &&
                          b.Over()
                      ? (winner_ = i, ++i)
                      : ++i),
                 ...);
            },
            branches_);
        return winner_ != kNone;
    }
    static bool Ready(void* self) { return static_cast<FirstOf*>(self)->Decide(); }

    std::tuple<routine_detail::BranchOf<W>...> branches_;
    size_t winner_ = kNone;
};

template <class... W>
FirstOf(W&&...) -> FirstOf<W...>;

// Waits for `wait` for at most `seconds` of game time: true when the wait
// was over in time, false when the time ran out first.
template <class W>
class [[nodiscard]] Timeout {
public:
    Timeout(W&& wait, float seconds) : race_(std::forward<W>(wait), WaitSeconds(seconds)) {}
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        return race_.await_suspend(h);
    }
    bool await_resume() noexcept { return race_.await_resume() == 0; }

private:
    FirstOf<W, WaitSeconds> race_;
};

template <class W>
Timeout(W&&, float) -> Timeout<W>;

}  // namespace sortie
