/*
 * Runs coroutines as game routines spread over frames, and plain functions after a delay in game
 * time. Start gives a routine a slot and runs it at once up to its first wait; the waits record in
 * the slot what they wait for, and the two passes later resume the slots whose wait is over. A
 * handle pairs a slot index with a generation, so it stops matching once the slot is freed.
 * Running code may start, stop or schedule more, so loops go by index, a running routine is
 * destroyed only after it suspends, and lists are trimmed at the end of a pass.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace sortie {

namespace {
RoutineScheduler* g_current = nullptr;
// Added to the clock before it is compared: with a wake time of 1.5, a clock at 1.4999995 already
// counts as due.
constexpr double kTimeSlack = 1e-6;

// Size-bucketed free lists for coroutine frames (main thread only).
constexpr std::size_t kBucket = 64;
constexpr std::size_t kBuckets = 32;  // frames up to 2 KiB are pooled
struct FramePool {
    void* heads[kBuckets] = {};
    ~FramePool() {
        for (auto& h : heads) {
            while (h) {
                void* next = *static_cast<void**>(h);
                std::free(h);
                h = next;
            }
        }
    }
};
FramePool& Pool() {
    static FramePool pool;
    return pool;
}
}  // namespace

namespace routine_detail {
// Rounds the size up to 64-byte units and takes a block from the list for that count, or from
// malloc when the list is empty. A 100-byte frame gives b = 2 and a 128-byte block; b = 31, which
// is 1984 bytes, is the largest that is pooled. The first bytes of a free block hold the pointer
// to the next one.
void* AllocateFrame(std::size_t size) {
    std::size_t b = (size + kBucket - 1) / kBucket;
    if (b < kBuckets) {
        void*& head = Pool().heads[b];
        if (head) {
            void* p = head;
            head = *static_cast<void**>(p);
            return p;
        }
        return std::malloc(b * kBucket);
    }
    return std::malloc(size);
}

// The size must be the one passed to AllocateFrame, because it alone decides which list the block
// joins or whether it goes back to the heap.
void FreeFrame(void* p, std::size_t size) {
    std::size_t b = (size + kBucket - 1) / kBucket;
    if (b < kBuckets) {
        *static_cast<void**>(p) = Pool().heads[b];
        Pool().heads[b] = p;
        return;
    }
    std::free(p);
}

void BeginWait(RoutineEntry* entry, WaitKind kind, double seconds) {
    if (entry && g_current) g_current->BeginWait(entry, kind, seconds);
}

double GameTimeNow() { return g_current ? g_current->clock().time : 0; }
double RealTimeNow() { return g_current ? g_current->clock().realTime : 0; }
uint64_t FrameNow() { return g_current ? g_current->clock().frameCount : 0; }

// The new routine gets the owner of the given entry, so StopAll for that owner ends both.
RoutineHandle StartBeside(RoutineEntry* entry, Routine routine) {
    if (!g_current) return {};
    return g_current->Start(entry ? entry->owner : nullptr, {}, std::move(routine));
}

void StopBeside(RoutineHandle handle) {
    if (handle.index != 0 && g_current) g_current->Stop(handle);
}

void BeginRace(RoutineEntry* entry, bool (*ready)(void*), void* context) {
    if (!entry || !g_current) return;
    g_current->BeginWait(entry, WaitKind::Condition, 0);
    // Ready calls this with the context in later frame passes, so the context must stay valid for
    // as long as the wait lasts.
    entry->condition = ready;
    entry->conditionContext = context;
}
}  // namespace routine_detail

void Routine::promise_type::unhandled_exception() const noexcept {
    LogError("A routine threw an exception; routines must not throw");
    std::abort();
}

// A finished child makes its parent the leaf again and continues it within the same Resume. A root
// has no continuation: it marks the entry done and lets control return to Resume, which frees the
// entry.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.entry) p.entry->leaf = p.continuation;
        return p.continuation;
    }
    if (p.entry) p.entry->done = true;
    return std::noop_coroutine();
}

// The child becomes the leaf and runs at once. Later passes resume it directly, and the parent
// stays suspended until the child's final await continues it.
std::coroutine_handle<> Routine::ChildAwaiter::StartChild(RoutineEntry* entry, std::coroutine_handle<> parent) noexcept {
    promise_type& p = child.handle_.promise();
    p.entry = entry;
    p.continuation = parent;
    if (entry) entry->leaf = child.handle_;
    return child.handle_;
}

bool RoutineHandle::IsRunning() const {
    RoutineScheduler* s = g_current;
    return s && s->IsRunning(*this);
}

bool WaitForOperation::await_ready() const noexcept { return !operation || operation->isDone; }

RoutineScheduler::RoutineScheduler(const Clock& clock) : clock_(clock) {
    // Slot 0 stays null, so index 0 can stand for no routine in a handle and for an empty free
    // list in freeHead_.
    entries_.push_back(nullptr);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e && e->inUse && e->root) e->root.destroy();
    if (g_current == this) g_current = previous_;
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }

void RoutineScheduler::MakeCurrent() {
    // A repeated call must not store this scheduler as its own previous_, or the destructor would
    // leave g_current pointing at a destroyed object.
    if (g_current != this) previous_ = g_current;
    g_current = this;
}

RoutineEntry* RoutineScheduler::EntryAt(uint32_t index) const {
    return index < entries_.size() ? entries_[index].get() : nullptr;
}

// Reuses the slot freed last, or adds one. nextFree has two roles: the link to the next free slot
// while the slot is free, and the slot's own index while it is in use, which is where Start and
// Free read it.
RoutineEntry* RoutineScheduler::Allocate() {
    uint32_t index;
    if (freeHead_) {
        index = freeHead_;
        freeHead_ = entries_[index]->nextFree;
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.push_back(std::make_unique<RoutineEntry>());
        entries_.back()->nextFree = index;  // remember own index while in use
    }
    RoutineEntry* e = entries_[index].get();
    e->nextFree = index;
    e->inUse = true;
    e->running = e->killed = e->done = false;
    e->wait = WaitKind::None;
    e->condition = nullptr;
    e->conditionContext = nullptr;
    e->operation = nullptr;
    e->awaited = {};
    ++activeCount_;
    active_.emplace_back(index, e->generation);
    return e;
}

// The index must be read before nextFree becomes a list link again. Raising the generation
// outdates the handles to this run: {3, 5} no longer matches once slot 3 is at 6. The slot is
// already back on the free list when the frame is destroyed, so a destructor that starts a routine
// may get this very slot.
void RoutineScheduler::Free(RoutineEntry* e) {
    uint32_t index = e->nextFree;
    Routine::Handle root = std::exchange(e->root, {});
    e->leaf = {};
    e->inUse = false;
    ++e->generation;
    if (e->owner) --e->owner->routineCount_;
    e->owner = nullptr;
    e->name.clear();
    e->nextFree = freeHead_;
    freeHead_ = index;
    --activeCount_;
    // Destroy last: a frame's destructors may stop other routines.
    if (root) root.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, std::string_view name, Routine routine) {
    if (!routine.Valid()) return {};
    RoutineEntry* e = Allocate();
    uint32_t index = e->nextFree;
    // Built before Resume, because a routine that never waits is finished and freed inside it; the
    // handle returned then already reads as not running.
    RoutineHandle handle{index, e->generation};
    e->owner = owner;
    if (owner) ++owner->routineCount_;
    e->name.assign(name);
    e->root = routine.Release();
    e->root.promise().entry = e;
    e->leaf = e->root;
    Resume(e);
    return handle;
}

// The old wait is cleared first because the routine records its next one while it runs. A frame
// must not be destroyed while it executes, so a stop that arrives meanwhile only sets killed, and
// the entry is freed here once control is back.
void RoutineScheduler::Resume(RoutineEntry* e) {
    e->wait = WaitKind::None;
    e->condition = nullptr;
    e->running = true;
    std::coroutine_handle<> leaf = e->leaf;
    leaf.resume();
    e->running = false;
    if (e->done || e->killed) Free(e);
}

// A routine still counts as running while it starts another one, so a stop coming from that inner
// routine is put off as well.
void RoutineScheduler::Kill(RoutineEntry* e) {
    if (!e || !e->inUse) return;
    if (e->running) {
        e->killed = true;  // destroyed as soon as it suspends
        return;
    }
    Free(e);
}

void RoutineScheduler::Stop(RoutineHandle h) {
    RoutineEntry* e = EntryAt(h.index);
    if (e && e->inUse && e->generation == h.generation) Kill(e);
}

void RoutineScheduler::StopNamed(const Component* owner, std::string_view name) {
    if (!owner || owner->routineCount_ == 0) return;
    // Kill can run frame destructors that start routines and grow active_, so the size is checked
    // again on each turn and no iterator is held.
    for (size_t i = 0; i < active_.size(); ++i) {
        RoutineEntry* e = EntryAt(active_[i].first);
        if (e && e->inUse && e->generation == active_[i].second && e->owner == owner && !e->killed && e->name == name)
            Kill(e);
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    if (!owner || owner->routineCount_ == 0) return;
    for (size_t i = 0; i < active_.size(); ++i) {
        RoutineEntry* e = EntryAt(active_[i].first);
        if (e && e->inUse && e->generation == active_[i].second && e->owner == owner) Kill(e);
    }
}

// A killed routine counts as ended, even if its frame is still executing.
bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    RoutineEntry* e = EntryAt(h.index);
    return e && e->inUse && e->generation == h.generation && !e->killed;
}

bool RoutineScheduler::IsRunningNamed(const Component* owner, std::string_view name) const {
    if (!owner || owner->routineCount_ == 0) return false;
    for (auto [index, gen] : active_) {
        RoutineEntry* e = EntryAt(index);
        if (e && e->inUse && e->generation == gen && e->owner == owner && !e->killed && e->name == name) return true;
    }
    return false;
}

// In frame 10 a wait normally stores 10. An end-of-frame wait begun during that frame's pass
// stores 11, so it is passed over until frameCount reaches 11.
void RoutineScheduler::BeginWait(RoutineEntry* e, WaitKind kind, double seconds) {
    e->wait = kind;
    e->waitFrame = clock_.frameCount;
    // An end-of-frame wait begun during the end-of-frame pass waits for the next one.
    if (kind == WaitKind::EndOfFrame && inEndOfFramePass_) e->waitFrame = clock_.frameCount + 1;
    if (kind == WaitKind::GameTime) e->wakeAt = clock_.time + seconds;
    if (kind == WaitKind::RealTime) e->wakeAt = clock_.realTime + seconds;
}

bool RoutineScheduler::Ready(const RoutineEntry& e) const {
    if (e.wait == WaitKind::EndOfFrame) return false;
    // A wait of zero seconds begun in frame 10 is refused there and can end in frame 11 at the
    // earliest.
    if (e.waitFrame >= clock_.frameCount) return false;  // every wait lasts into a later frame
    switch (e.wait) {
        case WaitKind::NextFrame: return true;
        // A microsecond of slack: frame times summed in binary floating point
        // land a hair short of the decimal wake time.
        case WaitKind::GameTime: return clock_.time + kTimeSlack >= e.wakeAt;
        case WaitKind::RealTime: return clock_.realTime + kTimeSlack >= e.wakeAt;
        case WaitKind::Condition: return e.condition && e.condition(e.conditionContext);
        // A handle whose slot was freed or reused reads as not running, so the wait ends whether
        // the other routine finished or was stopped.
        case WaitKind::Routine: return !IsRunning(e.awaited);
        case WaitKind::AsyncOp: return !e.operation || e.operation->isDone;
        default: return false;
    }
}

// Goes in start order, so a routine waiting for one that started earlier can resume in the same
// pass in which that one ends; in the opposite order it needs a later pass.
void RoutineScheduler::ResumeFramePass() {
    ++passSerial_;
    size_t count = active_.size();  // routines started during the pass wait for the next one
    for (size_t i = 0; i < count; ++i) {
        // Copied rather than referenced, because Resume may add to active_ and move its storage.
        auto [index, gen] = active_[i];
        RoutineEntry* e = EntryAt(index);
        if (!e || !e->inUse || e->generation != gen || e->killed) continue;
        if (Ready(*e)) Resume(e);
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFramePass() {
    inEndOfFramePass_ = true;
    size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        auto [index, gen] = active_[i];
        RoutineEntry* e = EntryAt(index);
        if (!e || !e->inUse || e->generation != gen || e->killed) continue;
        if (e->wait == WaitKind::EndOfFrame && e->waitFrame <= clock_.frameCount) Resume(e);
    }
    inEndOfFramePass_ = false;
    Compact();
}

void RoutineScheduler::Compact() {
    // A reused slot can be listed twice; the generation keeps the new pair and drops the old one.
    std::erase_if(active_, [this](const std::pair<uint32_t, uint32_t>& a) {
        RoutineEntry* e = EntryAt(a.first);
        return !e || !e->inUse || e->generation != a.second;
    });
}

// A negative delay counts as zero. Calls with the same owner and name add up, and CancelCall drops
// them together.
void RoutineScheduler::ScheduleCall(Component* owner, std::string_view name, double delay, std::function<void()> fn) {
    calls_.push_back({owner ? owner->Id() : ObjectId{}, owner, std::string(name), clock_.time + std::max(0.0, delay),
                      std::move(fn)});
}

// Only marks the calls, so it can be used from a call that is running; RunDueCalls removes them at
// its end. A null owner matches the calls scheduled without one.
void RoutineScheduler::CancelCall(const Component* owner, std::string_view name) {
    for (auto& c : calls_)
        if (c.ownerPtr == owner && c.name == name) c.cancelled = true;
}

void RoutineScheduler::CancelCalls(const Component* owner) {
    for (auto& c : calls_)
        if (c.ownerPtr == owner) c.cancelled = true;
}

bool RoutineScheduler::IsCallPending(const Component* owner, std::string_view name) const {
    for (const auto& c : calls_)
        if (!c.cancelled && c.ownerPtr == owner && c.name == name) return true;
    return false;
}

// Due calls run in the order they were scheduled, not by due time.
void RoutineScheduler::RunDueCalls() {
    // Calls scheduled by a call wait for a later pass, even with no delay.
    size_t count = calls_.size();
    for (size_t i = 0; i < count; ++i) {
        if (calls_[i].cancelled || clock_.time + kTimeSlack < calls_[i].dueAt) continue;
        // Marked before it runs, so the call is no longer pending inside its own function and can
        // schedule itself again under the same name.
        calls_[i].cancelled = true;
        if (!ObjectTable::Instance().Get(calls_[i].owner) && calls_[i].owner) continue;
        std::function<void()> fn = std::move(calls_[i].fn);
        fn();  // may push to calls_; do not hold references across it
    }
    std::erase_if(calls_, [](const DelayedCall& c) { return c.cancelled; });
}

}  // namespace sortie
