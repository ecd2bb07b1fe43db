#pragma once
// Type registry: each component, asset and plain record type declares its
// name, its fields and its callable methods once, next to the class:
//
//   class Soldier : public Component {
//       SORTIE_TYPE(Soldier)
//   public:
//       float health = 100;
//       void ApplyDamage(float amount);
//   };
//   // Soldier.cpp
//   SORTIE_REGISTER(Soldier) {
//       t.field("health", &Soldier::health).method("ApplyDamage", &Soldier::ApplyDamage);
//   }
//
// Content files set fields by these names; defaults come from the class and
// are not repeated in the files. Messages and authored actions call methods
// by these names.
#include <array>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/TypeInfo.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Messages.h"
#include "platform/core/Object.h"

namespace sortie {


// What a content load needs while it reads fields: error reporting, and
// references that are resolved once every object of the file exists.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Records an error at a JSON path (the first one wins).
    virtual void Error(const std::string& path, const std::string& message) = 0;
    virtual bool Failed() const = 0;
    virtual void AddFixup(std::function<void(LoadContext&)> fixup) = 0;
    virtual GameObject* ResolveObject(const std::string& scope, const std::string& id) = 0;
    virtual Component* ResolveComponent(const std::string& scope, const std::string& id) = 0;
    virtual TemplateRef LoadTemplate(const std::string& path, std::string& error) = 0;
    virtual std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& error) = 0;
    // Id prefix of the template instance whose fields are being read.
    std::string scope;

    // A field may be read twice (a template's value, then an instance's
    // override). References queued by the first read point into storage the
    // second read replaced, so each queued fixup remembers which read of its
    // top-level field it belongs to and only the latest read's fixups run.
    struct FieldToken {
        const void* address = nullptr;
        uint64_t epoch = 0;
    };
    struct FieldScope {
        LoadContext& ctx;
        FieldScope(LoadContext& c, const void* address) : ctx(c) {
            if (ctx.fieldDepth_++ == 0) ctx.currentField_ = {address, ++ctx.fieldEpochs_[address]};
        }
        ~FieldScope() {
            if (--ctx.fieldDepth_ == 0) ctx.currentField_ = {};
        }
    };
    FieldToken CurrentField() const { return currentField_; }
    bool IsLatestRead(const FieldToken& t) const {
        if (!t.address) return true;
        auto it = fieldEpochs_.find(t.address);
        return it != fieldEpochs_.end() && it->second == t.epoch;
    }

private:
    std::map<const void*, uint64_t> fieldEpochs_;
    int fieldDepth_ = 0;
    FieldToken currentField_;
};

// Registers a reflected type at program start; the braces that follow are
// the body of its Reflect function, with `t` the builder.
#define SORTIE_REGISTER(Class)                                                              \
    const ::sortie::TypeInfo* Class::StaticType() { return ::sortie::TypeRegistry::Instance().Of<Class>(); } \
    [[maybe_unused]] static const ::sortie::TypeInfo* const SORTIE_CONCAT(sortie_registered_, __LINE__) = \
        Class::StaticType();                                                                \
    void Class::Reflect([[maybe_unused]] ::sortie::TypeBuilder<Class>& t)


// ---------------------------------------------------------------- field codecs

namespace reflection_detail {
std::string JoinPath(const std::string& path, std::string_view key);
std::string JoinPath(const std::string& path, size_t index);
bool ReadNumberArray(const Json& v, float* out, size_t n);
// A number the field's type can hold: finite and within a float (a file may
// say 1e39, which is not), or a whole number within an int.
bool ReadFloat(const Json& v, float& out);
bool ReadInt(const Json& v, int& out);
// Empty when every number in `v` (each element, for arrays) lies in lo ... hi;
// otherwise the message, with `where` set to the offending value's path.
std::string OutOfRange(const Json& v, double lo, double hi, const std::string& path, std::string& where);
std::string RangeText(double lo, double hi);  // "a number from 0 up"
// "expected <describe>", saying which number a float cannot hold when that is why.
std::string ExpectedNumbers(const Json& v, const std::string& describe);
}  // namespace reflection_detail

template <>
struct FieldCodec<bool> {
    static std::string Describe() { return "a bool"; }
    static void Read(bool& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_boolean()) return ctx.Error(path, "expected " + Describe());
        out = v.get<bool>();
    }
};

template <>
struct FieldCodec<int> {
    static std::string Describe() { return "an int"; }
    static void Read(int& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_number_integer()) return ctx.Error(path, "expected " + Describe());
        if (!reflection_detail::ReadInt(v, out)) return ctx.Error(path, "expected " + Describe() + " (out of range)");
    }
};

template <>
struct FieldCodec<float> {
    static std::string Describe() { return "a number"; }
    static void Read(float& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_number()) return ctx.Error(path, "expected " + Describe());
        if (!reflection_detail::ReadFloat(v, out))
            return ctx.Error(path, "expected " + Describe() + " (" + v.dump() + " is out of range for a float)");
    }
};

template <>
struct FieldCodec<double> {
    static std::string Describe() { return "a number"; }
    static void Read(double& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) return ctx.Error(path, "expected " + Describe());
        out = v.get<double>();
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string Describe() { return "a string"; }
    static void Read(std::string& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_string()) return ctx.Error(path, "expected " + Describe());
        out = v.get<std::string>();
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<NamedEnum<E>>> {
    static std::string Describe() {
        std::string s = "one of";
        const char* sep = " ";
        for (auto& [v, n] : EnumNames<E>::Values()) {
            s += sep;
            s += n;
            sep = ", ";
        }
        return s;
    }
    static void Read(E& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (v.is_string()) {
            for (auto& [value, n] : EnumNames<E>::Values())
                if (v.get<std::string>() == n) { out = value; return; }
        }
        ctx.Error(path, "expected " + Describe());
    }
};

template <>
struct FieldCodec<Vec2> {
    static std::string Describe() { return "an array of 2 numbers"; }
    static void Read(Vec2& out, const Json& v, LoadContext& ctx, const std::string& path) {
        float f[2];
        if (!reflection_detail::ReadNumberArray(v, f, 2)) return ctx.Error(path, reflection_detail::ExpectedNumbers(v, Describe()));
        out = Vec2(f[0], f[1]);
    }
};

template <>
struct FieldCodec<Vec3> {
    static std::string Describe() { return "an array of 3 numbers"; }
    static void Read(Vec3& out, const Json& v, LoadContext& ctx, const std::string& path) {
        float f[3];
        if (!reflection_detail::ReadNumberArray(v, f, 3)) return ctx.Error(path, reflection_detail::ExpectedNumbers(v, Describe()));
        out = Vec3(f[0], f[1], f[2]);
    }
};

template <>
struct FieldCodec<Vec4> {
    static std::string Describe() { return "an array of 4 numbers"; }
    static void Read(Vec4& out, const Json& v, LoadContext& ctx, const std::string& path) {
        float f[4];
        if (!reflection_detail::ReadNumberArray(v, f, 4)) return ctx.Error(path, reflection_detail::ExpectedNumbers(v, Describe()));
        out = Vec4(f[0], f[1], f[2], f[3]);
    }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static std::string Describe() { return "an array of 3 angles in degrees"; }
    static void Read(Quat& out, const Json& v, LoadContext& ctx, const std::string& path) {
        float f[3];
        if (!reflection_detail::ReadNumberArray(v, f, 3)) return ctx.Error(path, reflection_detail::ExpectedNumbers(v, Describe()));
        out = math::Euler(Vec3(f[0], f[1], f[2]));
    }
};

// Colours are [r, g, b] or [r, g, b, a] in 0 ... 1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static std::string Describe() { return "a colour ([r, g, b, a] or \"#rrggbb\")"; }
    static void Read(Color& out, const Json& v, LoadContext& ctx, const std::string& path);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Describe() {
        std::string inner = FieldCodec<T>::Describe();
        // "an int" -> "an array of int"
        if (inner.rfind("an ", 0) == 0) inner = inner.substr(3);
        else if (inner.rfind("a ", 0) == 0) inner = inner.substr(2);
        return "an array of " + inner;
    }
    static void Read(std::vector<T>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_array()) return ctx.Error(path, "expected " + Describe());
        // A list of references is read element by element; pre-check the
        // scalar kinds so the message names the whole field.
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            FieldCodec<T>::Read(out[i], v[i], ctx, reflection_detail::JoinPath(path, i));
            if (ctx.Failed()) return;
        }
    }
};

// Error on a vector element reports the element path; for scalar arrays the
// content authors asked for the field path with the array wording instead.
template <>
struct FieldCodec<std::vector<int>> {
    static std::string Describe() { return "an array of int"; }
    static void Read(std::vector<int>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_array()) return ctx.Error(path, "expected " + Describe());
        std::vector<int> r;
        r.reserve(v.size());
        for (const auto& e : v) {
            int n = 0;
            if (!reflection_detail::ReadInt(e, n)) return ctx.Error(path, "expected " + Describe());
            r.push_back(n);
        }
        out = std::move(r);
    }
};

template <>
struct FieldCodec<std::vector<float>> {
    static std::string Describe() { return "an array of number"; }
    static void Read(std::vector<float>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_array()) return ctx.Error(path, "expected " + Describe());
        std::vector<float> r;
        r.reserve(v.size());
        for (const auto& e : v) {
            float f = 0;
            if (!reflection_detail::ReadFloat(e, f)) return ctx.Error(path, reflection_detail::ExpectedNumbers(v, Describe()));
            r.push_back(f);
        }
        out = std::move(r);
    }
};

template <>
struct FieldCodec<std::vector<std::string>> {
    static std::string Describe() { return "an array of string"; }
    static void Read(std::vector<std::string>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_array()) return ctx.Error(path, "expected " + Describe());
        std::vector<std::string> r;
        for (const auto& e : v) {
            if (!e.is_string()) return ctx.Error(path, "expected " + Describe());
            r.push_back(e.get<std::string>());
        }
        out = std::move(r);
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static std::string Describe() { return "an array of " + std::to_string(N) + " elements"; }
    static void Read(std::array<T, N>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_array() || v.size() != N) return ctx.Error(path, "expected " + Describe());
        for (size_t i = 0; i < N; ++i) {
            FieldCodec<T>::Read(out[i], v[i], ctx, reflection_detail::JoinPath(path, i));
            if (ctx.Failed()) return;
        }
    }
};

// A reference to a scene object: the id of an object of the same file (or
// of a template instance, "instance/inner"), or null.
template <>
struct FieldCodec<Ref<GameObject>> {
    static std::string Describe() { return "an object reference"; }
    static void Read(Ref<GameObject>& out, const Json& v, LoadContext& ctx, const std::string& path);
};

// The first component on `obj` for which `match` holds.
Component* FindComponentOn(GameObject* obj, bool (*match)(const Component*));

// A reference to a component: the id of the component, or of an object that
// has one of the field's type.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string Describe() { return "a reference to a " + std::string(TypeNameOf()); }
    static std::string_view TypeNameOf() {
        if constexpr (Reflected<T>) return T::kTypeName;
        else return "component";
    }
    static void Read(Ref<T>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        out.Reset();
        if (v.is_null()) return;
        if (!v.is_string()) return ctx.Error(path, "expected " + Describe());
        std::string id = v.get<std::string>();
        std::string scope = ctx.scope;
        Ref<T>* dest = &out;
        ctx.AddFixup([dest, id, scope, path](LoadContext& c) {
            if (Component* comp = c.ResolveComponent(scope, id)) {
                if (T* t = dynamic_cast<T*>(comp)) { *dest = t; return; }
                return c.Error(path, "\"" + id + "\" is not a " + std::string(TypeNameOf()));
            }
            GameObject* obj = c.ResolveObject(scope, id);
            if (!obj) return c.Error(path, "unknown reference \"" + id + "\"");
            T* t = static_cast<T*>(FindComponentOn(obj, [](const Component* x) { return dynamic_cast<const T*>(x) != nullptr; }));
            if (!t) return c.Error(path, "object \"" + id + "\" has no " + std::string(TypeNameOf()));
            *dest = t;
        });
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static std::string Describe() { return "a template path"; }
    static void Read(TemplateRef& out, const Json& v, LoadContext& ctx, const std::string& path);
};

template <class T>
struct FieldCodec<AssetRef<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static std::string Describe() { return "an asset path"; }
    static void Read(AssetRef<T>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        out.reset();
        if (v.is_null()) return;
        if (!v.is_string()) return ctx.Error(path, "expected " + Describe());
        std::string error;
        auto asset = ctx.LoadAsset(v.get<std::string>(), error);
        if (!asset) return ctx.Error(path, error);
        out = std::dynamic_pointer_cast<T>(asset);
        if (!out) return ctx.Error(path, "asset \"" + v.get<std::string>() + "\" is not a " + std::string(T::kTypeName));
    }
};

// Plain records (nested structs with their own SORTIE_TYPE) are JSON objects.
void ReadRecordFields(const TypeInfo& type, void* object, const Json& v, LoadContext& ctx, const std::string& path);

template <class T>
struct FieldCodec<T, std::enable_if_t<Reflected<T> && !std::is_base_of_v<Component, T> && !std::is_base_of_v<Asset, T>>> {
    static std::string Describe() { return "a " + std::string(T::kTypeName) + " record"; }
    static void Read(T& out, const Json& v, LoadContext& ctx, const std::string& path) {
        ReadRecordFields(*TypeRegistry::Instance().Of<T>(), &out, v, ctx, path);
    }
};

// ---------------------------------------------------------------- builder
namespace reflection_detail {
template <class A>
struct ArgTraits;
template <> struct ArgTraits<bool> { static constexpr ArgKind kind = ArgKind::Bool; };
template <> struct ArgTraits<int> { static constexpr ArgKind kind = ArgKind::Int; };
template <> struct ArgTraits<float> { static constexpr ArgKind kind = ArgKind::Float; };
template <> struct ArgTraits<std::string> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgTraits<GameObject*> { static constexpr ArgKind kind = ArgKind::Object; };

// Converts a message argument to the method's parameter type; numbers
// convert between int and float, anything else to a default.
template <class A>
A Convert(const MessageArg& arg);
}  // namespace reflection_detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    static T* Cast(void* p) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(static_cast<Component*>(p));
        else if constexpr (std::is_base_of_v<Asset, T>) return static_cast<T*>(static_cast<Asset*>(p));
        else return static_cast<T*>(p);
    }

    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.description = FieldCodec<M>::Describe();
        f.read = [member](void* object, const Json& value, LoadContext& ctx, const std::string& path) {
            M& field = Cast(object)->*member;
            LoadContext::FieldScope scope(ctx, &field);
            FieldCodec<M>::Read(field, value, ctx, path);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Refuses numbers outside lo ... hi in the field just added (every
    // number in it, for arrays): counts that may not go negative, sizes a
    // level never reaches. Float range and finiteness need no call; every
    // float field has them.
    TypeBuilder& range(double lo, double hi) {
        FieldInfo& f = info_.fields.back();
        f.description += " (" + reflection_detail::RangeText(lo, hi) + ")";
        f.read = [read = std::move(f.read), lo, hi](void* object, const Json& value, LoadContext& ctx,
                                                     const std::string& path) {
            std::string where;
            if (std::string bad = reflection_detail::OutOfRange(value, lo, hi, path, where); !bad.empty())
                return ctx.Error(where, bad);
            read(object, value, ctx, path);
        };
        return *this;
    }
    TypeBuilder& atLeast(double lo) { return range(lo, std::numeric_limits<double>::infinity()); }

    // Inherits the fields and methods of a reflected base type.
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo* b = TypeRegistry::Instance().Of<B>();
        info_.base = b;
        for (const auto& f : b->fields) info_.fields.push_back(f);
        for (const auto& m : b->methods) info_.methods.push_back(m);
        return *this;
    }

    template <class C>
    TypeBuilder& method(std::string name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        info_.methods.push_back({std::move(name), ArgKind::None, [fn](Component* self, const MessageArg&) {
                                     (static_cast<T*>(self)->*fn)();
                                 }});
        return *this;
    }

    template <class C, class A>
    TypeBuilder& method(std::string name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Arg = std::remove_cvref_t<A>;
        info_.methods.push_back({std::move(name), reflection_detail::ArgTraits<Arg>::kind,
                                 [fn](Component* self, const MessageArg& arg) {
                                     (static_cast<T*>(self)->*fn)(reflection_detail::Convert<Arg>(arg));
                                 }});
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    TypeInfo& info_;
};

template <class T>
const TypeInfo* TypeRegistry::Of() {
    static const TypeInfo* info = [this] {
        TypeInfo* ti = Add(std::string(T::kTypeName));
        if constexpr (std::is_base_of_v<Component, T>) {
            ti->kind = TypeKind::Component;
            ti->hooks = HooksOf<T>();
            ti->claimSingletonRoles = SingletonClaimOf<T>();
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                ti->createComponent = [] { return std::unique_ptr<Component>(new T()); };
            ti->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        } else if constexpr (std::is_base_of_v<Asset, T>) {
            ti->kind = TypeKind::Asset;
            if constexpr (!std::is_abstract_v<T>) ti->createAsset = [] { return std::shared_ptr<Asset>(new T()); };
        }
        TypeBuilder<T> builder(*ti);
        T::Reflect(builder);
        ti->SealChain();
        return ti;
    }();
    return info;
}

}  // namespace sortie
