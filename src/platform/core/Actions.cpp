/*
 * Runs the actions set up in content and reads them from JSON. Read checks each entry's shape,
 * component type, method and argument against the type registry at once, but object ids can only
 * be resolved when the objects exist, so it leaves those to fixups on the load context. Invoke
 * later walks the finished list and finds component and method by name again. The fixups write
 * through pointers into the list, so the list must neither move nor change size until they have
 * run.
 */
#include "platform/core/Actions.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sortie {

void ActionList::Invoke() const {
    // Copy: an action may change this list (a button that rebinds itself).
    std::vector<AuthoredAction> authored = actions;
    // The listeners are copied before the first action runs, so one removed by an authored action
    // is still called this time, and one added waits for the next Invoke.
    std::vector<std::function<void()>> listeners = listeners_;
    for (const AuthoredAction& a : authored) {
        GameObject* target = a.target.get();
        if (!target) continue;  // destroyed since the content was loaded
        const TypeInfo* type = TypeRegistry::Instance().Find(a.component);
        if (!type) continue;
        for (const auto& c : target->Components()) {
            // A component of a derived type matches too, and only the first match on the object
            // gets the call.
            if (!c->Type() || !c->Type()->IsA(type)) continue;
            if (const MethodInfo* m = c->Type()->FindMethod(a.method)) m->call(c.get(), a.arg);
            break;
        }
    }
    for (const auto& l : listeners) l();
}

void FieldCodec<ActionList>::Read(ActionList& out, const Json& v, LoadContext& ctx, const std::string& path) {
    out.actions.clear();
    if (!v.is_array()) return ctx.Error(path, "expected " + Describe());
    // Sized once up front: the fixups below keep addresses of elements, which a growing vector
    // would move.
    out.actions.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& a = v[i];
        const std::string apath = reflection_detail::JoinPath(path, i);
        if (!a.is_object() || !a.contains("target") || !a["target"].is_string() || !a.contains("component") ||
            !a["component"].is_string() || !a.contains("method") || !a["method"].is_string())
            return ctx.Error(apath, "expected an action with \"target\", \"component\" and \"method\"");
        // Extra keys are errors, so a misspelt "arg" is reported instead of being ignored.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg")
                return ctx.Error(reflection_detail::JoinPath(apath, it.key()), "unknown key \"" + it.key() + "\" of an action");
        AuthoredAction& act = out.actions[i];
        act.component = a["component"].get<std::string>();
        act.method = a["method"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Instance().Find(act.component);
        if (!type || type->kind != TypeKind::Component)
            return ctx.Error(reflection_detail::JoinPath(apath, "component"), "unknown component type \"" + act.component + "\"");
        const MethodInfo* m = type->FindMethod(act.method);
        if (!m) return ctx.Error(reflection_detail::JoinPath(apath, "method"), type->name + " has no method \"" + act.method + "\"");
        const std::string argPath = reflection_detail::JoinPath(apath, "arg");
        const Json* arg = a.contains("arg") ? &a["arg"] : nullptr;
        // Reports a wrong argument and hands the result back, so each case can leave before
        // converting a value of another type.
        auto expect = [&](bool ok, const char* what) {
            if (!ok) ctx.Error(argPath, type->name + "." + act.method + " takes " + what);
            return ok;
        };
        switch (m->arg) {
            case ArgKind::None:
                // A null pointer means the key is absent; an explicit null in the JSON is still an
                // argument and fails here.
                if (!expect(!arg, "no argument")) return;
                break;
            case ArgKind::Bool:
                if (!expect(arg && arg->is_boolean(), "a bool")) return;
                act.arg = arg->get<bool>();
                break;
            case ArgKind::Int:
                if (!expect(arg && arg->is_number_integer(), "an int")) return;
                act.arg = arg->get<int>();
                break;
            case ArgKind::Float:
                // Whole numbers pass too: 3 is read as 3.0.
                if (!expect(arg && arg->is_number(), "a number")) return;
                act.arg = arg->get<float>();
                break;
            case ArgKind::String:
                if (!expect(arg && arg->is_string(), "a string")) return;
                act.arg = arg->get<std::string>();
                break;
            case ArgKind::Object:
                // The key must be there, but null is allowed and leaves the argument at its
                // default.
                if (!expect(arg && (arg->is_string() || arg->is_null()), "an object reference")) return;
                if (arg->is_string()) {
                    std::string id = arg->get<std::string>(), scope = ctx.scope;
                    MessageArg* dest = &act.arg;
                    ctx.AddFixup([dest, id, scope, argPath](LoadContext& c) {
                        GameObject* o = c.ResolveObject(scope, id);
                        if (!o) return c.Error(argPath, "unknown reference \"" + id + "\"");
                        *dest = Ref<GameObject>(o);
                    });
                }
                break;
        }
        // The target must exist and carry the component once every object is built.
        std::string id = a["target"].get<std::string>(), scope = ctx.scope;
        Ref<GameObject>* dest = &act.target;
        std::string tpath = reflection_detail::JoinPath(apath, "target");
        ctx.AddFixup([dest, id, scope, tpath, type](LoadContext& c) {
            GameObject* o = c.ResolveObject(scope, id);
            if (!o) return c.Error(tpath, "unknown reference \"" + id + "\"");
            // IsA accepts a derived component, the same test that Invoke uses.
            bool has = false;
            for (const auto& comp : o->Components())
                if (comp->Type() && comp->Type()->IsA(type)) has = true;
            if (!has) return c.Error(tpath, "object \"" + id + "\" has no " + type->name);
            *dest = o;
        });
    }
}

}  // namespace sortie
