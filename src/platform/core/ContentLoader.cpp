/*
 * Turns parsed scene and template JSON into engine objects, following the document tree
 * recursively. BuildScene and BuildTemplate enter through BuildObject, which hands nodes with a
 * "template" key to BuildInstance; that one builds the template's root the same way and then
 * layers the instance's own settings on top. Along the way the object and component ids, the built
 * objects and the reference fixups pile up in members, while files_ and scope track which document
 * is being read. The first error stops the work, and the caller ends a load with Finish, which
 * either resolves the references and hands the objects over or discards them.
 */
#include "platform/core/ContentLoader.h"

#include <set>

#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"
#include "platform/core/WorldLimits.h"

namespace sortie {

namespace {
// Counts templates placed within templates, not ordinary children. A scene starts at depth 0 and
// an instance is refused at depth 16, so a chain of 16 nested instances loads and a 17th fails.
// This also ends the recursion of a template that contains itself.
constexpr int kMaxTemplateDepth = 16;
// Templates placing templates multiply: ten instances of a template holding
// ten of another, six deep, would be a million objects from a few small files.
constexpr size_t kMaxObjectsPerLoad = 100'000;

const std::set<std::string, std::less<>> kObjectKeys = {"id", "name", "tag", "layer", "active", "position",
                                                        "rotation", "scale", "components", "children"};
// The keys of a plain object plus "template" and "overrides". The two sets are kept apart so that
// "overrides" on an object without a template is reported instead of being silently ignored.
const std::set<std::string, std::less<>> kInstanceKeys = {"id", "name", "tag", "layer", "active", "position",
                                                          "rotation", "scale", "components", "children",
                                                          "template", "overrides"};
// An override changes an object that already exists, so it may not give it an id, children or a
// template. Its "components" is an object keyed by type name, not an array as elsewhere.
const std::set<std::string, std::less<>> kOverrideKeys = {"name", "tag", "layer", "active", "position",
                                                          "rotation", "scale", "components"};

std::string Join(const std::string& path, std::string_view key) { return reflection_detail::JoinPath(path, key); }
std::string Join(const std::string& path, size_t i) { return reflection_detail::JoinPath(path, i); }

// An object's scale: a level is built of metre-sized pieces scaled up, never
// beyond the level itself.
constexpr double kMaxScale = kMaxWorldExtent;
}  // namespace

// Checks the raw JSON value, so the error can point at the offending number inside it, through the
// path OutOfRange puts in `where`. Callers run it after the codec has accepted the value's shape.
bool ContentLoader::WithinWorld(const Json& v, const std::string& path, double limit) {
    std::string where;
    std::string bad = reflection_detail::OutOfRange(v, -limit, limit, path, where);
    if (bad.empty()) return true;
    Error(where, bad);
    return false;
}

ContentLoader::ContentLoader(Engine& engine, ContentLibrary& library) : engine_(engine), library_(library) {}

// Keeps only the first error; later calls return at once, so a follow-on failure cannot hide the
// cause. Recording an error is also what makes Failed() true, which the build steps test before
// going on.
void ContentLoader::Error(const std::string& path, const std::string& message) {
    if (!error_.empty()) return;
    const FileFrame* f = files_.empty() ? nullptr : &files_.back();
    // Keys and names in the message come from the file: shown escaped and cut.
    error_ = (f ? f->displayPath : std::string("content")) + ": " + Printable(path.empty() ? "/" : path, 400) + ": " +
             Printable(message, 1000);
    // Only the innermost frame is reported. An error inside a placed template reads like
    // "content/resources/A.json: /objects/0/layer: ... (in the template instance at
    // content/scenes/B.json: /objects/3)", naming both the faulty file and the place that pulled
    // it in.
    if (f && !f->instanceAt.empty()) error_ += " (in the template instance at " + f->instanceAt + ")";
}

// Stores the current file frame with the callback because files_ will have been unwound by the
// time Finish runs it. The field token lets Finish tell whether the same field was read again
// later.
void ContentLoader::AddFixup(std::function<void(LoadContext&)> fixup) {
    fixups_.push_back({files_.empty() ? FileFrame{} : files_.back(), CurrentField(), std::move(fixup)});
}

// Keys are the scope and the id joined as they are; a scope is empty or ends in "/". With scope
// "t1/" and id "gun" the key is "t1/gun". An unknown id gives null, and reporting it is left to
// the caller.
GameObject* ContentLoader::ResolveObject(const std::string& scope, const std::string& id) {
    auto it = objects_.find(scope + id);
    return it == objects_.end() ? nullptr : it->second;
}

Component* ContentLoader::ResolveComponent(const std::string& scope, const std::string& id) {
    auto it = components_.find(scope + id);
    return it == components_.end() ? nullptr : it->second;
}

TemplateRef ContentLoader::LoadTemplate(const std::string& path, std::string& error) {
    return library_.LoadTemplate(path, error);
}

std::shared_ptr<Asset> ContentLoader::LoadAsset(const std::string& path, std::string& error) {
    return library_.LoadAsset(path, error);
}

// emplace leaves an existing entry alone, so a duplicate id fails the load and never redirects the
// id to another object.
bool ContentLoader::RegisterId(std::map<std::string, GameObject*>& map, const std::string& key, GameObject* o,
                               const std::string& path) {
    if (!map.emplace(key, o).second) {
        Error(path, "duplicate id \"" + key + "\"");
        return false;
    }
    return true;
}

// Pushes a frame with no instance place, since a scene is the outermost file. An empty "objects"
// array is valid and builds nothing. The frame is popped on failure too, because no path returns
// before the end.
bool ContentLoader::BuildScene(const Json& doc, const std::string& displayPath, Scene* scene) {
    files_.push_back({displayPath, {}});
    if (!doc.is_object()) {
        Error("", "expected an object with \"objects\"");
    } else {
        for (auto it = doc.begin(); it != doc.end() && !Failed(); ++it)
            if (it.key() != "objects" && it.key() != "description") Error("/" + it.key(), "unknown key \"" + it.key() + "\"");
        if (!Failed() && (!doc.contains("objects") || !doc["objects"].is_array()))
            Error("/objects", "expected an array of objects");
        if (!Failed()) {
            const Json& list = doc["objects"];
            for (size_t i = 0; i < list.size() && !Failed(); ++i)
                BuildObject(list[i], Join("/objects", i), nullptr, scene, 0);
        }
    }
    files_.pop_back();
    return !Failed();
}

// Builds only the first entry of "objects". Precondition: the document holds that array with at
// least one entry, as it is indexed here without a check. The root gets no scene, only the given
// parent, and ids start in the empty scope.
GameObject* ContentLoader::BuildTemplate(const TemplateData& data, GameObject* parent) {
    files_.push_back({data.displayPath, {}});
    GameObject* root = nullptr;
    const Json& list = data.document["objects"];
    scope = "";
    root = BuildObject(list[0], "/objects/0", parent, nullptr, 0);
    files_.pop_back();
    return Failed() ? nullptr : root;
}

GameObject* ContentLoader::BuildObject(const Json& obj, const std::string& path, GameObject* parent, Scene* scene,
                                       int depth) {
    if (!obj.is_object()) {
        Error(path, "expected an object");
        return nullptr;
    }
    // Must come before the key check below, because "template" and "overrides" are not in
    // kObjectKeys and an instance would be rejected as having unknown keys.
    if (obj.contains("template")) return BuildInstance(obj, path, parent, scene, depth);
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!kObjectKeys.contains(it.key())) {
            Error(Join(path, it.key()), "unknown key \"" + it.key() + "\" of an object");
            return nullptr;
        }
    std::string name = "Object";
    if (obj.contains("name")) {
        if (!obj["name"].is_string()) {
            Error(Join(path, "name"), "expected a string");
            return nullptr;
        }
        name = obj["name"].get<std::string>();
    }
    // Tested before the object is made, over the whole load including objects from nested
    // templates: the 100,000th is built and the next one fails.
    if (built_.size() >= kMaxObjectsPerLoad) {
        Error(path, "more than " + std::to_string(kMaxObjectsPerLoad) +
                        " objects in one load (templates that place each other many times over?)");
        return nullptr;
    }
    GameObject* o = engine_.NewForBuild(name, parent, scene);
    // Recorded straight after creation, before anything else can fail, so Discard also reaches a
    // half-read object. Parents are listed before their children.
    built_.push_back(o);
    if (obj.contains("id")) {
        if (!obj["id"].is_string() || obj["id"].get<std::string>().empty()) {
            Error(Join(path, "id"), "expected a non-empty string");
            return nullptr;
        }
        if (!RegisterId(objects_, scope + obj["id"].get<std::string>(), o, Join(path, "id"))) return nullptr;
    }
    ReadPlacement(obj, path, *o);
    if (Failed()) return nullptr;
    if (obj.contains("components")) ReadComponents(obj["components"], Join(path, "components"), *o);
    if (Failed()) return nullptr;
    // The depth is passed on unchanged, as plain children do not count towards the template limit.
    if (obj.contains("children")) ReadChildren(obj["children"], Join(path, "children"), *o, scene, depth);
    return Failed() ? nullptr : o;
}

// Places a template: builds its root under a scope of its own, then applies the instance's
// settings in a fixed order of placement, overrides, added components and added children. Later
// steps see the results of earlier ones, so the order decides which value wins.
GameObject* ContentLoader::BuildInstance(const Json& obj, const std::string& path, GameObject* parent, Scene* scene,
                                         int depth) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!kInstanceKeys.contains(it.key())) {
            Error(Join(path, it.key()), "unknown key \"" + it.key() + "\" of a template instance");
            return nullptr;
        }
    if (!obj["template"].is_string()) {
        Error(Join(path, "template"), "expected a template path");
        return nullptr;
    }
    if (depth >= kMaxTemplateDepth) {
        Error(Join(path, "template"), "templates nested too deeply (a template that contains itself?)");
        return nullptr;
    }
    std::string error;
    TemplateRef tmpl = library_.LoadTemplate(obj["template"].get<std::string>(), error);
    if (!tmpl) {
        Error(Join(path, "template"), error);
        return nullptr;
    }
    std::string instanceId;
    if (obj.contains("id")) {
        if (!obj["id"].is_string() || obj["id"].get<std::string>().empty()) {
            Error(Join(path, "id"), "expected a non-empty string");
            return nullptr;
        }
        instanceId = obj["id"].get<std::string>();
    } else {
        // An instance without an id still needs a scope of its own. Two unnamed copies of a
        // template with an object "gun" register "#1/gun" and "#2/gun" instead of clashing.
        instanceId = "#" + std::to_string(++anonymous_);
    }
    const std::string outerScope = scope;
    // Scopes nest by prefix: instance "t2" in a template placed as "t1" gets the scope "t1/t2/",
    // and its object "gun" the key "t1/t2/gun".
    const std::string innerScope = outerScope + instanceId + "/";
    const std::string where = (files_.empty() ? std::string() : files_.back().displayPath) + ": " + path;

    // The template's own objects, with ids in the instance's scope.
    files_.push_back({tmpl.get()->displayPath, where});
    scope = innerScope;
    const Json& root = tmpl.get()->document["objects"][0];
    GameObject* o = BuildObject(root, "/objects/0", parent, scene, depth + 1);
    files_.pop_back();
    // Restored before the failure test, so scope and files_ are back at the outer file on either
    // way out. What follows belongs to the instance, and its ids register beside the instance, not
    // inside it.
    scope = outerScope;
    if (!o) return nullptr;
    if (!RegisterId(objects_, outerScope + instanceId, o, Join(path, "id"))) return nullptr;
    if (root.contains("id") && root["id"].is_string()) objects_.emplace(innerScope + root["id"].get<std::string>(), o);

    // The instance's own placement and additions, in the outer file's scope.
    ReadPlacement(obj, path, *o);
    if (Failed()) return nullptr;
    // Runs after the instance's own placement, so an override naming the template's root object
    // wins over a position given on the instance. It runs before the instance's components are
    // attached, so overrides find only components the template brought.
    if (obj.contains("overrides")) ApplyOverrides(obj["overrides"], Join(path, "overrides"), innerScope);
    if (Failed()) return nullptr;
    if (obj.contains("components")) ReadComponents(obj["components"], Join(path, "components"), *o);
    if (Failed()) return nullptr;
    if (obj.contains("children")) ReadChildren(obj["children"], Join(path, "children"), *o, scene, depth);
    return Failed() ? nullptr : o;
}

// Touches only the keys that are present. That lets the same method fill a new object, adjust a
// template's root for an instance and apply an override, with unmentioned values staying as they
// were.
void ContentLoader::ReadPlacement(const Json& obj, const std::string& path, GameObject& o) {
    if (obj.contains("name")) {
        if (!obj["name"].is_string()) return Error(Join(path, "name"), "expected a string");
        o.name = obj["name"].get<std::string>();
    }
    if (obj.contains("tag")) {
        if (!obj["tag"].is_string()) return Error(Join(path, "tag"), "expected a string");
        o.tag = obj["tag"].get<std::string>();
    }
    if (obj.contains("layer")) {
        const Json& l = obj["layer"];
        // Compared as 64-bit before narrowing to int: 4294967296 would otherwise be able to turn
        // into layer 0 and pass. A number written as 5.0 is not an integer in JSON terms here and
        // is refused.
        if (!l.is_number_integer() || l.get<int64_t>() < 0 || l.get<int64_t>() > 31)
            return Error(Join(path, "layer"), "expected a layer number 0 ... 31");
        o.layer = l.get<int>();
    }
    if (obj.contains("active")) {
        if (!obj["active"].is_boolean()) return Error(Join(path, "active"), "expected a bool");
        o.activeSelf_ = obj["active"].get<bool>();
    }
    if (obj.contains("position")) {
        Vec3 p{0};
        FieldCodec<Vec3>::Read(p, obj["position"], *this, Join(path, "position"));
        // The range is looked at only when the codec succeeded, and the transform is set only when
        // both passed, so a bad position never reaches the object.
        if (Failed() || !WithinWorld(obj["position"], Join(path, "position"), kMaxWorldExtent)) return;
        o.transform().SetLocalPosition(p);
    }
    if (obj.contains("rotation")) {
        Quat q = math::Identity();
        FieldCodec<Quat>::Read(q, obj["rotation"], *this, Join(path, "rotation"));
        if (Failed()) return;
        o.transform().SetLocalRotation(q);
    }
    if (obj.contains("scale")) {
        Vec3 s{1};
        FieldCodec<Vec3>::Read(s, obj["scale"], *this, Join(path, "scale"));
        if (Failed() || !WithinWorld(obj["scale"], Join(path, "scale"), kMaxScale)) return;
        o.transform().SetLocalScale(s);
    }
}

// Attaches components in array order, which is also the order ApplyOverrides searches them in.
// Each is attached before its fields are read, so on failure it goes with its object.
void ContentLoader::ReadComponents(const Json& list, const std::string& path, GameObject& o) {
    if (!list.is_array()) return Error(path, "expected an array of components");
    for (size_t i = 0; i < list.size() && !Failed(); ++i) {
        const Json& c = list[i];
        const std::string cpath = Join(path, i);
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Error(cpath, "expected a component with a \"type\"");
            return;
        }
        const std::string typeName = c["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
        if (!type || type->kind != TypeKind::Component) return Error(Join(cpath, "type"), "unknown component type \"" + typeName + "\"");
        // A type can be registered as a component and still have no factory; calling the null
        // pointer below would crash.
        if (!type->createComponent) return Error(Join(cpath, "type"), "component type \"" + typeName + "\" cannot be created from content");
        Component* comp = engine_.AttachComponent(o, type->createComponent(), type, type->hooks);
        if (c.contains("id")) {
            if (!c["id"].is_string() || c["id"].get<std::string>().empty())
                return Error(Join(cpath, "id"), "expected a non-empty string");
            // Component ids live in a map apart from object ids, so an object and a component in
            // one scope may share an id.
            if (!components_.emplace(scope + c["id"].get<std::string>(), comp).second)
                return Error(Join(cpath, "id"), "duplicate id \"" + scope + c["id"].get<std::string>() + "\"");
        }
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) return Error(Join(cpath, "enabled"), "expected a bool");
            comp->enabled_ = c["enabled"].get<bool>();
        }
        ReadFields(*comp, c, cpath, true);
    }
}

// Looks fields up by the component's actual type. With skipReserved the keys "type", "id" and
// "enabled" are passed over, because ReadComponents has already handled them; overrides pass
// false, so there those keys are treated as field names.
void ContentLoader::ReadFields(Component& comp, const Json& fields, const std::string& path, bool skipReserved) {
    const TypeInfo& type = *comp.Type();
    for (auto it = fields.begin(); it != fields.end() && !Failed(); ++it) {
        const std::string& key = it.key();
        if (skipReserved && (key == "type" || key == "id" || key == "enabled")) continue;
        const FieldInfo* f = type.FindField(key);
        if (!f) return Error(Join(path, key), "unknown field \"" + key + "\" of " + type.name);
        f->read(static_cast<Component*>(&comp), it.value(), *this, Join(path, key));
    }
}

void ContentLoader::ReadChildren(const Json& list, const std::string& path, GameObject& parent, Scene* scene, int depth) {
    if (!list.is_array()) return Error(path, "expected an array of objects");
    for (size_t i = 0; i < list.size() && !Failed(); ++i) BuildObject(list[i], Join(path, i), &parent, scene, depth);
}

// Changes objects the template has already built, looked up by id within the instance's scope. A
// key may reach into a nested instance: with innerScope "t1/", the key "t2/gun" finds "t1/t2/gun".
// An id that matches nothing is an error, so a renamed template object shows up at load.
void ContentLoader::ApplyOverrides(const Json& overrides, const std::string& path, const std::string& innerScope) {
    if (!overrides.is_object()) return Error(path, "expected an object of overrides by id");
    for (auto it = overrides.begin(); it != overrides.end() && !Failed(); ++it) {
        const std::string opath = Join(path, it.key());
        auto target = objects_.find(innerScope + it.key());
        if (target == objects_.end()) return Error(opath, "the template has no object \"" + it.key() + "\"");
        const Json& ov = it.value();
        if (!ov.is_object()) return Error(opath, "expected an object");
        for (auto k = ov.begin(); k != ov.end(); ++k)
            if (!kOverrideKeys.contains(k.key())) return Error(Join(opath, k.key()), "unknown key \"" + k.key() + "\" of an override");
        GameObject& o = *target->second;
        ReadPlacement(ov, opath, o);
        if (Failed() || !ov.contains("components")) continue;
        const Json& comps = ov["components"];
        const std::string cpath = Join(opath, "components");
        if (!comps.is_object()) return Error(cpath, "expected an object of fields by component type");
        for (auto c = comps.begin(); c != comps.end() && !Failed(); ++c) {
            const TypeInfo* type = TypeRegistry::Instance().Find(c.key());
            Component* comp = nullptr;
            // Takes the first component that is of the named type or derives from it, so of
            // several matching ones only the earliest attached can be overridden. An unregistered
            // type name matches nothing and ends in the same error as a missing component.
            for (auto& owned : o.components_)
                if (type && owned->Type() && owned->Type()->IsA(type)) { comp = owned.get(); break; }
            if (!comp) return Error(Join(cpath, c.key()), "object \"" + it.key() + "\" has no " + c.key());
            if (!c.value().is_object()) return Error(Join(cpath, c.key()), "expected an object of fields");
            ReadFields(*comp, c.value(), Join(cpath, c.key()), false);
        }
    }
}

// Second half of a load, run once the build calls are done so that each id is already registered.
// It also has to be called after a failed build, or else Discard, to drop the partly built
// objects.
bool ContentLoader::Finish(bool createObjects) {
    if (!Failed()) {
        for (size_t i = 0; i < fixups_.size() && !Failed(); ++i) {
            // When a template sets a reference and an override sets it again, both fixups are
            // queued. Skipping the older one also means its id no longer has to resolve.
            if (!IsLatestRead(fixups_[i].field)) continue;  // overridden by a later read
            // Puts back the file the reference was read from, so an unresolved id is reported
            // against that file and not as plain "content".
            files_.push_back(fixups_[i].file);
            fixups_[i].fn(*this);
            files_.pop_back();
        }
    }
    fixups_.clear();
    if (Failed()) {
        Discard();
        return false;
    }
    // With createObjects false the objects stay in built_, where built() can still list them,
    // until Discard drops them.
    if (createObjects) {
        finished_ = true;
        std::vector<GameObject*> built;
        // Empties built_ before the engine takes over, so from here the loader no longer lists
        // these objects; finished_ makes a later Discard do nothing to them.
        built.swap(built_);
        engine_.FinishBuild(built);
    }
    return true;
}

// Can be called repeatedly, since a second call finds built_ empty. The id maps are cleared
// because their pointers refer to the discarded objects. error_ is kept, so the reason can still
// be read afterwards.
void ContentLoader::Discard() {
    if (finished_) return;
    std::vector<GameObject*> built;
    built.swap(built_);
    engine_.DiscardBuild(built);
    objects_.clear();
    components_.clear();
}

}  // namespace sortie
