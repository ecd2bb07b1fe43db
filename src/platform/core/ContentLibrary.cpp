/*
 * Finds the content folder and loads scenes, templates and assets from its JSON files. Requested
 * names pass IsSafeName before they become paths under the root; templates and assets are then
 * parsed once and shared from caches until FreeUnused drops those that nobody else holds. Failures
 * come back as an error text together with false, an empty ref or null, and a failed load is not
 * cached. CheckContent runs the same loading over a whole folder in an engine of its own and
 * gathers the errors.
 */
#include "platform/core/ContentLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"

#ifndef SORTIE_CONTENT_DIR
// Compiled-in fallback, relative to the working directory unless the build defines another; an
// environment variable of the same name is tried earlier.
#define SORTIE_CONTENT_DIR "content"
#endif

namespace sortie {

namespace fs = std::filesystem;

namespace {

// Never throws: a name the file system refuses (too long, say) is no file.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A name inside the content folder becomes one file name part plus ".json".
constexpr size_t kMaxNamePart = 200;
constexpr size_t kMaxName = 1000;

// Reads asset fields; assets may refer to other assets but not to scene objects.
class AssetLoadContext final : public LoadContext {
public:
    AssetLoadContext(ContentLibrary& lib, std::string file) : lib_(lib), file_(std::move(file)) {}
    void Error(const std::string& path, const std::string& message) override {
        // Only the first error is kept, and an empty path is shown as "/".
        if (error_.empty()) error_ = file_ + ": " + Printable(path.empty() ? "/" : path, 400) + ": " + Printable(message, 1000);
    }
    bool Failed() const override { return !error_.empty(); }
    void AddFixup(std::function<void(LoadContext&)>) override {
        // Fixups wait for scene objects, and an asset load has none, so asking for one fails the
        // load.
        Error("", "an asset cannot refer to scene objects");
    }
    GameObject* ResolveObject(const std::string&, const std::string&) override { return nullptr; }
    Component* ResolveComponent(const std::string&, const std::string&) override { return nullptr; }
    TemplateRef LoadTemplate(const std::string& path, std::string& error) override { return lib_.LoadTemplate(path, error); }
    std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& error) override {
        return lib_.LoadAsset(path, error);
    }
    const std::string& error() const { return error_; }

private:
    ContentLibrary& lib_;
    std::string file_;
    std::string error_;
};

}  // namespace

const std::string& TemplateRef::path() const {
    // Static, so the returned reference stays valid when there is no template.
    static const std::string empty;
    return data_ ? data_->path : empty;
}

ContentLibrary::ContentLibrary(std::string root) : root_(std::move(root)) {}

// Tries the candidates in order and takes the first that has a scenes folder in it; rejected ones
// go into looked for Explain. Without a chosen folder the order is the environment variable,
// beside the program, the shared folder next to bin, then the compiled-in path.
ContentSearch FindContentFolder(const std::string& chosen) {
    ContentSearch search;
    auto consider = [&](const std::string& place) {
        if (place.empty() || !search.root.empty()) return;
        std::error_code ec;
        fs::path p = fs::path(place);
        if (IsFolder(p / "scenes")) {
            fs::path absolute = fs::absolute(p, ec);
            search.root = ec ? place : absolute.lexically_normal().string();
        } else {
            search.looked.push_back(Printable(place, 300));
        }
    };
    if (!chosen.empty()) {  // a folder asked for is the only place looked at
        consider(chosen);
        return search;
    }
    if (const char* env = std::getenv("SORTIE_CONTENT_DIR"); env && *env) consider(env);
    // Beside the installed program: bin/content, or share/sortie/content next to bin/.
    std::error_code ec;
    // The link names the running program whatever the working directory is: for
    // /opt/game/bin/sortie the candidates are /opt/game/bin/content and
    // /opt/game/share/sortie/content.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        consider((exe.parent_path() / "content").string());
        consider((exe.parent_path().parent_path() / "share" / "sortie" / "content").string());
    }
    consider(SORTIE_CONTENT_DIR);  // the source tree this build was made from
    return search;
}

std::string ContentSearch::Explain() const {
    std::string s = "no content folder (a folder with scenes/) found; looked in ";
    for (size_t i = 0; i < looked.size(); ++i) s += (i ? ", " : "") + looked[i];
    return s;
}

std::string ContentLibrary::DefaultRoot() {
    ContentSearch found = FindContentFolder("");
    // A path is returned even when nothing was found, so a caller who must know the difference has
    // to use FindContentFolder.
    return found.root.empty() ? std::string(SORTIE_CONTENT_DIR) : found.root;
}

std::string ContentLibrary::DisplayPath(const std::string& relativePath) {
    return "content/" + Printable(relativePath, 300);
}

// Refuses names that are absolute or step through "." or "..": "ui/menu" passes, while "/menu",
// "../menu" and "ui//menu" fail, the last for its empty middle part. Backslashes and zero bytes
// are refused too.
bool ContentLibrary::IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > kMaxName || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::stringstream ss(name);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part == ".." || part == "." || part.empty() || part.size() > kMaxNamePart) return false;
    return true;
}

// rel is joined to the root as it is, so callers pass a checked name or one that AllFiles found.
bool ContentLibrary::ReadJson(const std::string& rel, Json& out, std::string& error) const {
    return ReadJsonFile((fs::path(root_) / rel).string(), DisplayPath(rel), out, error);
}

bool ContentLibrary::HasScene(const std::string& name) const {
    return IsSafeName(name) && IsFile(fs::path(root_) / ScenePath(name));
}

bool ContentLibrary::HasResource(const std::string& path) const {
    return IsSafeName(path) && IsFile(fs::path(root_) / ("resources/" + path + ".json"));
}

bool ContentLibrary::ReadScene(const std::string& name, Json& out, std::string& error) const {
    // HasScene would also refuse a bad name; testing it first gives that case its own message.
    if (!IsSafeName(name)) {
        error = "bad scene name \"" + Printable(name) + "\"";
        return false;
    }
    if (!HasScene(name)) {
        error = "scene \"" + Printable(name) + "\" not found (no " + Printable((fs::path(root_) / ScenePath(name)).string(), 300) + ")";
        return false;
    }
    return ReadJson(ScenePath(name), out, error);
}

TemplateRef ContentLibrary::LoadTemplate(const std::string& path, std::string& error) {
    // Only names that passed the checks below are stored, so a hit needs no further check.
    if (auto it = templates_.find(path); it != templates_.end()) return TemplateRef(it->second);
    if (!IsSafeName(path)) {
        error = "bad template path \"" + Printable(path) + "\"";
        return {};
    }
    const std::string rel = "resources/" + path + ".json";
    if (!IsFile(fs::path(root_) / rel)) {
        error = "missing template \"" + Printable(path) + "\" (" + DisplayPath(rel) + ")";
        return {};
    }
    auto data = std::make_shared<TemplateData>();
    data->path = path;
    data->displayPath = DisplayPath(rel);
    if (!ReadJson(rel, data->document, error)) return {};
    const Json& doc = data->document;
    // Only the outline is checked here; the root object's contents are read when a ContentLoader
    // builds the template.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].size() != 1) {
        error = data->displayPath + ": /objects: a template needs exactly one root object";
        return {};
    }
    // Stored last, so a broken file is read and reported again on the next request.
    templates_[path] = data;
    return TemplateRef(data);
}

std::shared_ptr<Asset> ContentLibrary::LoadAsset(const std::string& path, std::string& error) {
    if (auto it = assets_.find(path); it != assets_.end()) return it->second;
    if (!IsSafeName(path)) {
        error = "bad asset path \"" + Printable(path) + "\"";
        return nullptr;
    }
    // The cache cannot catch a loop, as an asset enters it only when complete. If a refers to b
    // and b to a, the second request for a finds it still in loadingAssets_ and fails instead of
    // recursing without end.
    if (std::find(loadingAssets_.begin(), loadingAssets_.end(), path) != loadingAssets_.end()) {
        error = "asset \"" + path + "\" refers to itself";
        return nullptr;
    }
    const std::string rel = "assets/" + path + ".json";
    const std::string display = DisplayPath(rel);
    if (!IsFile(fs::path(root_) / rel)) {
        error = "missing asset \"" + Printable(path) + "\" (" + display + ")";
        return nullptr;
    }
    Json doc;
    if (!ReadJson(rel, doc, error)) return nullptr;
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) {
        error = display + ": /type: expected the asset's type name";
        return nullptr;
    }
    const TypeInfo* type = TypeRegistry::Instance().Find(doc["type"].get<std::string>());
    if (!type || type->kind != TypeKind::Asset || !type->createAsset) {
        error = display + ": /type: unknown asset type \"" + Printable(doc["type"].get<std::string>()) + "\"";
        return nullptr;
    }
    std::shared_ptr<Asset> asset = type->createAsset();
    asset->path_ = path;
    // From here to pop_back a failure leaves the loop by break, not by return, so that the name is
    // taken off again.
    loadingAssets_.push_back(path);
    AssetLoadContext ctx(*this, display);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "type") continue;
        const FieldInfo* f = type->FindField(it.key());
        if (!f) {
            ctx.Error("/" + it.key(), "unknown field \"" + it.key() + "\" of " + type->name);
            break;
        }
        f->read(asset.get(), it.value(), ctx, "/" + it.key());
        if (ctx.Failed()) break;
    }
    loadingAssets_.pop_back();
    if (ctx.Failed()) {
        error = ctx.error();
        return nullptr;
    }
    if (std::string bad = asset->Validate(); !bad.empty()) {
        error = display + ": " + bad;
        return nullptr;
    }
    assets_[path] = asset;
    return asset;
}

void ContentLibrary::FreeUnused() {
    // An asset may hold another, so repeat until nothing more goes.
    for (bool freed = true; freed;) {
        freed = false;
        for (auto it = templates_.begin(); it != templates_.end();) {
            if (it->second.use_count() == 1) { it = templates_.erase(it); freed = true; }
            else ++it;
        }
        for (auto it = assets_.begin(); it != assets_.end();) {
            // A count of 1 means the cache holds the last reference. If asset a holds b and b is
            // visited first, b still counts 2; a goes in this pass and b in the next.
            if (it->second.use_count() == 1) { it = assets_.erase(it); freed = true; }
            else ++it;
        }
    }
}

std::vector<std::string> ContentLibrary::AllFiles() const {
    std::vector<std::string> files;
    std::error_code ec;
    if (!IsFolder(root_)) return files;
    // The error_code overloads end the walk on a file system error instead of throwing, and what
    // was found so far is still returned.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code entry;
        if (it->is_regular_file(entry) && it->path().extension() == ".json") {
            fs::path rel = fs::relative(it->path(), root_, entry);
            if (!entry) files.push_back(rel.generic_string());
        }
    }
    // Directory order is unspecified; sorting makes the order of reported errors repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

std::vector<BuiltContentCheck>& BuiltContentChecks() {
    // A static inside the function exists from the first call on, so checks can be added from
    // static initialisers of other files in whatever order those run.
    static std::vector<BuiltContentCheck> checks;
    return checks;
}

// The first error of the built-content checks, prefixed with the file.
std::string CheckBuilt(const ContentLoader& loader, const std::string& display) {
    for (BuiltContentCheck check : BuiltContentChecks())
        if (std::string error = check(loader.built()); !error.empty()) return display + ": " + error;
    return {};
}

}  // namespace

void AddBuiltContentCheck(BuiltContentCheck check) { BuiltContentChecks().push_back(check); }

// Loads each scene, template and asset file and goes on after a failure, with at most one error
// per file; mismatches in the type registry are added at the end.
std::vector<std::string> CheckContent(const std::string& root) {
    std::vector<std::string> errors;
    if (!IsFolder(root)) {
        errors.push_back(Printable(root) + ": content folder not found");
        return errors;
    }
    EngineConfig config;
    config.contentRoot = root;
    Engine sandbox(config);
    ContentLibrary& lib = sandbox.content();
    for (const std::string& rel : lib.AllFiles()) {
        std::string error;
        // Turns a file path back into a name by cutting the prefix and the 5 characters of
        // ".json", which AllFiles guarantees: "scenes/main.json" has 16, so 16 - 7 - 5 leaves 4,
        // "main".
        auto strip = [](const std::string& s, const std::string& prefix) { return s.substr(prefix.size(), s.size() - prefix.size() - 5); };
        if (rel.rfind("scenes/", 0) == 0) {
            Json doc;
            if (!lib.ReadJson(rel, doc, error)) { errors.push_back(error); continue; }
            Scene scene(strip(rel, "scenes/"));
            ContentLoader loader(sandbox, lib);
            if (!loader.BuildScene(doc, ContentLibrary::DisplayPath(rel), &scene) || !loader.Finish(false)) {
                errors.push_back(loader.error());
            } else {
                // The extra checks look at built objects, so they run only after a successful
                // build and before Discard.
                if (std::string bad = CheckBuilt(loader, ContentLibrary::DisplayPath(rel)); !bad.empty())
                    errors.push_back(bad);
                loader.Discard();
            }
        } else if (rel.rfind("resources/", 0) == 0) {
            TemplateRef t = lib.LoadTemplate(strip(rel, "resources/"), error);
            if (!t) { errors.push_back(error); continue; }
            ContentLoader loader(sandbox, lib);
            if (!loader.BuildTemplate(*t.get(), nullptr) || !loader.Finish(false)) {
                errors.push_back(loader.error());
            } else {
                if (std::string bad = CheckBuilt(loader, ContentLibrary::DisplayPath(rel)); !bad.empty())
                    errors.push_back(bad);
                loader.Discard();
            }
        } else if (rel.rfind("assets/", 0) == 0) {
            // Sorted paths put assets/ before resources/ and scenes/, so assets are checked ahead
            // of the files that refer to them.
            if (!lib.LoadAsset(strip(rel, "assets/"), error)) errors.push_back(error);
        } else {
            // Other JSON (settings, catalogue data read by game code) is checked by whoever reads it.
        }
    }
    // Find and the live lists trust each type's registered bases.
    for (const std::string& e : TypeRegistry::Instance().ChainMismatches()) errors.push_back("types: " + e);
    return errors;
}

}  // namespace sortie
