#pragma once
// Runs the routines and delayed calls of one game session.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace sortie {

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    static RoutineScheduler* Current();
    void MakeCurrent();

    RoutineHandle Start(Component* owner, std::string_view name, Routine routine);
    void Stop(RoutineHandle handle);
    void StopNamed(const Component* owner, std::string_view name);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    bool IsRunningNamed(const Component* owner, std::string_view name) const;
    size_t ActiveCount() const { return activeCount_; }

    // Resumes every routine whose wait is over (all but end-of-frame waits).
    void ResumeFramePass();
    // Resumes routines waiting for the end of the frame.
    void ResumeEndOfFramePass();

    // Delayed calls by name, in game time.
    void ScheduleCall(Component* owner, std::string_view name, double delay, std::function<void()> fn);
    void CancelCall(const Component* owner, std::string_view name);
    void CancelCalls(const Component* owner);
    bool IsCallPending(const Component* owner, std::string_view name) const;
    void RunDueCalls();

    // Called by the waits; records the kind and when the wait began.
    void BeginWait(RoutineEntry* entry, WaitKind kind, double seconds);
    RoutineEntry* EntryAt(uint32_t index) const;
    const Clock& clock() const { return clock_; }

private:
    RoutineEntry* Allocate();
    void Free(RoutineEntry* entry);
    void Resume(RoutineEntry* entry);
    bool Ready(const RoutineEntry& entry) const;
    void Kill(RoutineEntry* entry);
    void Compact();

    struct DelayedCall {
        ObjectId owner;
        const Component* ownerPtr;
        std::string name;
        double dueAt;
        std::function<void()> fn;
        bool cancelled = false;
    };

    const Clock& clock_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;  // [0] unused
    std::vector<std::pair<uint32_t, uint32_t>> active_;   // (index, generation), in start order
    uint32_t freeHead_ = 0;
    size_t activeCount_ = 0;
    uint64_t passSerial_ = 0;
    bool inEndOfFramePass_ = false;
    std::vector<DelayedCall> calls_;
    RoutineScheduler* previous_ = nullptr;
};

}  // namespace sortie
