#pragma once
// What every file that names a reflected type needs, without the content
// reader: a type's entry in the registry (name, fields, methods, its chain of
// reflected bases), the SORTIE_TYPE and SORTIE_ENUM_NAMES declarations and
// the lookups' type identity. The field readers and SORTIE_REGISTER are in
// Reflection.h, which only the files that register types include, so the
// JSON library stays out of the headers the game includes everywhere.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Messages.h"
#include "platform/core/Object.h"

namespace sortie {

using Json = nlohmann::json;
class GameObject;
class LoadContext;

struct FieldInfo {
    std::string name;
    std::string description;  // what the field expects, for error messages
    std::function<void(void* object, const Json& value, LoadContext& ctx, const std::string& path)> read;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component* self, const MessageArg& arg)> call;
};

enum class TypeKind { Component, Asset, Record };

// Deepest chain of reflected bases a type may have (itself included).
inline constexpr int kMaxTypeDepth = 12;

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Record;
    const TypeInfo* base = nullptr;
    uint32_t hooks = 0;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::shared_ptr<Asset>()> createAsset;
    std::function<bool(const Component*)> isInstance;
    // Claims the singleton roles of a component of this type when its object
    // comes to life (platform/core/Singleton.h); null for most types.
    void (*claimSingletonRoles)(Component&) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    // Identity without run-time casts: `chain` holds the reflected bases
    // from the root down to this type (chain[depth] == this), filled once the
    // type's registration ran. A type is an `other` when `other` sits at its
    // own depth in this chain.
    uint32_t index = 0;  // dense number of the type, for per-type tables
    uint8_t depth = 0;
    std::array<const TypeInfo*, kMaxTypeDepth> chain{};

    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(std::string_view method) const;
    bool IsA(const TypeInfo* other) const;
    bool Is(const TypeInfo* other) const { return other && other->depth <= depth && chain[other->depth] == other; }
    // Fills `chain` and `depth` from `base` (called after registration).
    void SealChain();
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();
    const TypeInfo* Find(std::string_view name) const;
    std::vector<const TypeInfo*> All() const;
    size_t Count() const { return types_.size(); }
    template <class T>
    const TypeInfo* Of();
    // Component types whose registered base chain disagrees with their C++
    // bases (a registration that left out `t.base<B>()`), one line each;
    // empty when every chain is true. Makes one of each component type.
    std::vector<std::string> ChainMismatches() const;
    static std::vector<std::string> ChainMismatches(const std::vector<const TypeInfo*>& types);

private:
    TypeInfo* Add(std::string name);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

template <class T>
class TypeBuilder;

// The singleton claim of a component class (platform/core/Singleton.h), or
// null if it claims no role.
template <class T>
constexpr void (*SingletonClaimOf())(Component&) {
    if constexpr (requires(Component& c) { T::ClaimSingletonRoles(c); }) return &T::ClaimSingletonRoles;
    else return nullptr;
}

// Declares a reflected type inside its class body.
#define SORTIE_TYPE(Class)                                                   \
public:                                                                      \
    static constexpr std::string_view kTypeName = #Class;                    \
    static void Reflect(::sortie::TypeBuilder<Class>& t);                    \
    static const ::sortie::TypeInfo* StaticType();                           \
                                                                             \
private:

#define SORTIE_CONCAT_INNER(a, b) a##b
#define SORTIE_CONCAT(a, b) SORTIE_CONCAT_INNER(a, b)

template <class T>
concept Reflected = requires { T::kTypeName; } && std::is_same_v<decltype(&T::Reflect), void (*)(TypeBuilder<T>&)>;

// The type's entry in the registry (made by its SORTIE_REGISTER), kept
// after the first call so lookups cost one guarded load.
template <class T>
const TypeInfo* StaticTypeOf() {
    if constexpr (Reflected<T>) {
        static const TypeInfo* const type = T::StaticType();
        return type;
    } else {
        return nullptr;
    }
}

namespace reflection_detail {
template <class F>
struct ReflectOwner {
    using type = void;
};
template <class C>
struct ReflectOwner<void (*)(TypeBuilder<C>&)> {
    using type = C;
};
}  // namespace reflection_detail

// The type a component of class T answers to in lookups: T's own when T is
// reflected, otherwise its nearest reflected base (a class made only in
// code, such as a test's stand-in, still is what its base is), or null.
template <class T>
const TypeInfo* IdentityTypeOf() {
    if constexpr (Reflected<T>) {
        return StaticTypeOf<T>();
    } else if constexpr (requires { &T::Reflect; }) {
        using Owner = typename reflection_detail::ReflectOwner<decltype(&T::Reflect)>::type;
        if constexpr (!std::is_void_v<Owner> && Reflected<Owner>) return StaticTypeOf<Owner>();
        else return nullptr;
    } else {
        return nullptr;
    }
}

// How a field of type T is read from content (Reflection.h has the standard
// ones; a header may specialise it for its own type).
template <class T, class Enable = void>
struct FieldCodec;

// ---------------------------------------------------------------- enums
template <class E>
struct EnumNames;  // specialise with SORTIE_ENUM_NAMES

#define SORTIE_ENUM_NAMES(Enum, ...)                                                     \
    template <>                                                                          \
    struct sortie::EnumNames<Enum> {                                                     \
        static std::span<const std::pair<Enum, const char*>> Values() {                  \
            static const std::pair<Enum, const char*> values[] = {__VA_ARGS__};          \
            return values;                                                               \
        }                                                                                \
    };

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::Values(); };

template <NamedEnum E>
const char* EnumName(E value) {
    for (auto& [v, n] : EnumNames<E>::Values())
        if (v == value) return n;
    return "?";
}

}  // namespace sortie
