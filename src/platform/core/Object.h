#pragma once
// Identity and weak references for everything that lives in a scene.
//
// Every object and component gets a slot in one table; a reference is the
// slot index plus the slot's generation at the time it was taken. Freeing a
// slot bumps its generation, so a reference to a destroyed object tests false
// for ever, even after the slot is reused. Game code keeps Ref<T> fields and
// never holds a raw pointer past the current frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace sortie {

struct ObjectId {
    uint32_t index = 0;  // 0 is the null id
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

class ObjectTable {
public:
    static ObjectTable& Instance();

    ObjectId Register(Object* object);
    void Unregister(ObjectId id);
    Object* Get(ObjectId id) const {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    size_t LiveCount() const { return live_; }

private:
    ObjectTable() { slots_.push_back({}); }
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
    };
    std::vector<Slot> slots_;
    uint32_t freeHead_ = 0;
    size_t live_ = 0;
};

class Object {
public:
    Object() : id_(ObjectTable::Instance().Register(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectTable::Instance().Unregister(id_); }

    ObjectId Id() const { return id_; }
    // True from the moment destruction is requested until the object is gone
    // at the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

private:
    friend class Engine;
    ObjectId id_;
    bool destroyRequested_ = false;
};

[[noreturn]] inline void RefusedNullAccess(const char* what) {
    std::fprintf(stderr, "fatal: use of a destroyed or empty reference to %s\n", what);
    std::abort();
}

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The target, or null once it is destroyed.
    T* get() const { return static_cast<T*>(ObjectTable::Instance().Get(id_)); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* t = get();
        if (!t) RefusedNullAccess(typeid_name());
        return t;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

private:
    static const char* typeid_name() { return "an object"; }
    ObjectId id_;
};

}  // namespace sortie
