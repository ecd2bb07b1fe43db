/*
 * Keeps the registry of reflected types and reads JSON values into their fields. ReadRecordFields
 * looks up each key in a TypeInfo and calls that field's reader, which may be one of the codecs
 * here; they report a bad value to the LoadContext with its JSON path instead of throwing.
 * References to objects are resolved later, through fixups queued on the context. The Convert
 * functions do the similar job for message arguments, but fall back to a default value instead of
 * reporting.
 */
#include "platform/core/Reflection.h"

#include <climits>
#include <cmath>
#include <limits>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/core/GameObject.h"

namespace sortie {

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo* TypeRegistry::Add(std::string name) {
    // Adding a known name returns the existing entry, so pointers handed out earlier stay valid.
    auto& slot = types_[name];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->name = std::move(name);
        // The lookup above has already inserted the slot, so the size is one ahead: the first type
        // gets index 0.
        slot->index = static_cast<uint32_t>(types_.size() - 1);
        slot->chain[0] = slot.get();  // until the registration seals it
    }
    return slot.get();
}

std::vector<std::string> TypeRegistry::ChainMismatches() const { return ChainMismatches(All()); }

// Compares the registered bases with the real C++ ones by building a throwaway instance of each
// component type that has a factory and asking every component type with an isInstance test
// whether it matches. This runs the component constructors and destructors.
std::vector<std::string> TypeRegistry::ChainMismatches(const std::vector<const TypeInfo*>& types) {
    std::vector<std::string> out;
    for (const TypeInfo* type : types) {
        if (type->kind != TypeKind::Component || !type->createComponent) continue;
        const std::unique_ptr<Component> probe = type->createComponent();
        for (const TypeInfo* other : types) {
            if (other->kind != TypeKind::Component || !other->isInstance) continue;
            const bool isInCpp = other->isInstance(probe.get());
            // Both sides agree, whether on yes or on no; only a disagreement is reported.
            if (isInCpp == type->Is(other)) continue;
            out.push_back(isInCpp ? "\"" + type->name + "\" derives from \"" + other->name +
                                        "\" but its registration does not name it as a base"
                                  : "\"" + type->name + "\" is registered as a \"" + other->name + "\" but is not one");
        }
    }
    return out;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_) out.push_back(t.get());
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    // The first match wins here, the reverse of FindMethod, so a later field with a repeated name
    // is never found.
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    // Later entries (the type's own) win over inherited ones of the same name.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == method) return &*it;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo* other) const { return Is(other); }

// Rebuilds depth and chain from the base pointers, so the bases must be set before this runs. The
// walk collects the type first and its root last, and the copy reverses that: for C deriving from
// B deriving from A, up holds C, B, A, depth becomes 2 and chain holds A, B, C.
void TypeInfo::SealChain() {
    std::array<const TypeInfo*, kMaxTypeDepth> up{};
    int n = 0;
    for (const TypeInfo* t = this; t; t = t->base) {
        // Tested before the write, so a chain that is too long, or a loop of bases, aborts instead
        // of running past the array.
        if (n == kMaxTypeDepth) {
            std::fprintf(stderr, "type \"%s\" has more than %d reflected bases\n", name.c_str(), kMaxTypeDepth - 1);
            std::abort();
        }
        up[static_cast<size_t>(n++)] = t;
    }
    depth = static_cast<uint8_t>(n - 1);
    chain = {};
    for (int i = 0; i < n; ++i) chain[static_cast<size_t>(i)] = up[static_cast<size_t>(n - 1 - i)];
}

// Returns the first match in component order, or null when nothing matches.
Component* FindComponentOn(GameObject* obj, bool (*match)(const Component*)) {
    if (!obj) return nullptr;
    for (const auto& c : obj->Components())
        if (match(c.get())) return c.get();
    return nullptr;
}

namespace reflection_detail {

std::string JoinPath(const std::string& path, std::string_view key) {
    std::string out = path;
    out += '/';
    // JSON pointer escaping: ~ as ~0, / as ~1.
    for (char ch : key) {
        // Without escaping, a key holding a slash would read as two path steps: "a/b" under "/x"
        // becomes "/x/a~1b".
        if (ch == '~') out += "~0";
        else if (ch == '/') out += "~1";
        else out += ch;
    }
    return out;
}

std::string JoinPath(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

// On failure the elements before the bad one have already been written, so pass a scratch array
// rather than the final destination.
bool ReadNumberArray(const Json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!ReadFloat(v[i], out[i])) return false;
    return true;
}

bool ReadFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Checked while still a double, because narrowing a value outside the float range is
    // undefined; 1e39 is refused here. The output stays untouched on failure.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

bool ReadInt(const Json& v, int& out) {
    if (v.is_number_unsigned()) {
        // Large unsigned values must be caught before the signed read below, where
        // 18446744073709551615 would turn into -1 and pass.
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
    } else if (!v.is_number_integer()) {
        // Numbers written with a fraction are refused even when whole, such as 3.0.
        return false;
    }
    const int64_t n = v.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<int>(n);
    return true;
}

// Returns an empty string when all numbers lie within the inclusive range. Arrays are searched in
// depth and the first bad element sets where: [0.5, 3] at "/size" with limits 0 to 1 gives
// "/size/1" and "expected a number from 0 to 1, got 3". Values that are neither numbers nor arrays
// pass, so their type has to be checked elsewhere.
std::string OutOfRange(const Json& v, double lo, double hi, const std::string& path, std::string& where) {
    if (v.is_number()) {
        const double d = v.get<double>();
        if (d >= lo && d <= hi) return {};
        where = path;
        return "expected " + RangeText(lo, hi) + ", got " + v.dump();
    }
    if (v.is_array())
        for (size_t i = 0; i < v.size(); ++i)
            if (std::string bad = OutOfRange(v[i], lo, hi, JoinPath(path, i), where); !bad.empty()) return bad;
    return {};
}

std::string ExpectedNumbers(const Json& v, const std::string& describe) {
    std::string message = "expected " + describe;
    if (!v.is_array()) return message;
    for (const Json& e : v) {
        float ignored;
        // A number that ReadFloat refuses is out of range, so the message names it; otherwise the
        // shape or type is at fault and the description is enough.
        if (e.is_number() && !ReadFloat(e, ignored)) return message + " (" + e.dump() + " is out of range for a float)";
    }
    return message;
}

std::string RangeText(double lo, double hi) {
    auto text = [](double d) {
        Json j = d;
        // Whole limits print as integers, "1" rather than "1.0"; the bound keeps the cast within
        // int64_t.
        if (d == std::floor(d) && std::fabs(d) < 1e15) j = static_cast<int64_t>(d);
        return j.dump();
    };
    // JSON has no infinity and would print null, so open-ended ranges get their own wording.
    if (hi == std::numeric_limits<double>::infinity()) return "a number from " + text(lo) + " up";
    if (lo == -std::numeric_limits<double>::infinity()) return "a number up to " + text(hi);
    return "a number from " + text(lo) + " to " + text(hi);
}

template <>
bool Convert<bool>(const MessageArg& a) {
    // Only bool and int carry over; a float argument gives false, whatever its value.
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    return false;
}
template <>
int Convert<int>(const MessageArg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    return 0;
}
template <>
float Convert<float>(const MessageArg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    return 0.0f;
}
template <>
std::string Convert<std::string>(const MessageArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
}
template <>
GameObject* Convert<GameObject*>(const MessageArg& a) {
    // Null also when the object was destroyed after the message argument was made.
    if (auto* r = std::get_if<Ref<GameObject>>(&a)) return r->get();
    return nullptr;
}

}  // namespace reflection_detail

void FieldCodec<Color>::Read(Color& out, const Json& v, LoadContext& ctx, const std::string& path) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Accepts "#rrggbb" and "#rrggbbaa"; with six digits alpha keeps its preset 255.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned parts[4] = {0, 0, 0, 255};
            bool ok = true;
            for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                auto r = std::from_chars(s.data() + 1 + 2 * i, s.data() + 3 + 2 * i, parts[i], 16);
                // The end pointer must be reached too, since from_chars stops quietly at a bad
                // digit: "1g" would otherwise be read as 1.
                ok = ok && r.ec == std::errc() && r.ptr == s.data() + 3 + 2 * i;
            }
            if (ok) {
                out = Color(parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f);
                return;
            }
        }
        return ctx.Error(path, "expected " + Describe());
    }
    float f[4] = {1, 1, 1, 1};
    // Array components are taken as they are, with no clamp to 0..1, so values above 1 get
    // through.
    if (v.is_array() && v.size() == 3 && reflection_detail::ReadNumberArray(v, f, 3)) {
        out = Color(f[0], f[1], f[2], 1);
        return;
    }
    if (v.is_array() && v.size() == 4 && reflection_detail::ReadNumberArray(v, f, 4)) {
        out = Color(f[0], f[1], f[2], f[3]);
        return;
    }
    ctx.Error(path, reflection_detail::ExpectedNumbers(v, Describe()));
}

void FieldCodec<Ref<GameObject>>::Read(Ref<GameObject>& out, const Json& v, LoadContext& ctx, const std::string& path) {
    out.Reset();
    if (v.is_null()) return;
    if (!v.is_string()) return ctx.Error(path, "expected " + Describe());
    std::string id = v.get<std::string>();
    std::string scope = ctx.scope;
    Ref<GameObject>* dest = &out;
    // Resolution waits for the fixup, so the target need not exist yet when the field is read. The
    // fixup keeps the field's address, so the owner must not move or be destroyed before it runs;
    // id, scope and path are copied because the originals may be gone or changed by then.
    ctx.AddFixup([dest, id, scope, path](LoadContext& c) {
        GameObject* o = c.ResolveObject(scope, id);
        if (!o) {
            // A component id names its object too.
            if (Component* comp = c.ResolveComponent(scope, id)) o = &comp->gameObject();
        }
        if (!o) return c.Error(path, "unknown reference \"" + id + "\"");
        *dest = o;
    });
}

void FieldCodec<TemplateRef>::Read(TemplateRef& out, const Json& v, LoadContext& ctx, const std::string& path) {
    // Cleared first, so null or a failed read leaves an empty reference rather than the old one.
    out = TemplateRef();
    if (v.is_null()) return;
    if (!v.is_string()) return ctx.Error(path, "expected " + Describe());
    std::string error;
    out = ctx.LoadTemplate(v.get<std::string>(), error);
    if (!out) ctx.Error(path, error);
}

// The object must really be of the given type, as the readers receive it as a bare void pointer.
// Fields without a key in the record keep their current value, while an unknown key is an error.
void ReadRecordFields(const TypeInfo& type, void* object, const Json& v, LoadContext& ctx, const std::string& path) {
    if (!v.is_object()) return ctx.Error(path, "expected a " + type.name + " record (an object)");
    // nlohmann::json keeps keys sorted, so fields are read in key order, not file order. The loop
    // ends at the first failure, and fields read before it stay changed.
    for (auto it = v.begin(); it != v.end() && !ctx.Failed(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        if (!f) return ctx.Error(reflection_detail::JoinPath(path, it.key()), "unknown field \"" + it.key() + "\" of " + type.name);
        f->read(object, it.value(), ctx, reflection_detail::JoinPath(path, it.key()));
    }
}

}  // namespace sortie
