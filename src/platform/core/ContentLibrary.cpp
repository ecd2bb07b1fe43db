#include "platform/core/ContentLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/ContentLoader.h"
#include "platform/core/Engine.h"

#ifndef SORTIE_CONTENT_DIR
#define SORTIE_CONTENT_DIR "content"
#endif

namespace sortie {

namespace fs = std::filesystem;

namespace {

// Reads asset fields; assets may refer to other assets but not to scene objects.
class AssetLoadContext final : public LoadContext {
public:
    AssetLoadContext(ContentLibrary& lib, std::string file) : lib_(lib), file_(std::move(file)) {}
    void Error(const std::string& path, const std::string& message) override {
        if (error_.empty()) error_ = file_ + ": " + (path.empty() ? "/" : path) + ": " + message;
    }
    bool Failed() const override { return !error_.empty(); }
    void AddFixup(std::function<void(LoadContext&)>) override {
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
    static const std::string empty;
    return data_ ? data_->path : empty;
}

ContentLibrary::ContentLibrary(std::string root) : root_(std::move(root)) {}

std::string ContentLibrary::DefaultRoot() {
    if (const char* env = std::getenv("SORTIE_CONTENT_DIR"); env && *env) return env;
    return SORTIE_CONTENT_DIR;
}

std::string ContentLibrary::DisplayPath(const std::string& relativePath) { return "content/" + relativePath; }

bool ContentLibrary::IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::stringstream ss(name);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

bool ContentLibrary::ReadJson(const std::string& rel, Json& out, std::string& error) const {
    const std::string display = DisplayPath(rel);
    std::ifstream in(fs::path(root_) / rel, std::ios::binary);
    if (!in) {
        error = display + ": file not found";
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    out = Json::parse(buf.str(), nullptr, false);
    if (out.is_discarded()) {
        // Parse again to learn where it broke; the loader itself never throws.
        try {
            [[maybe_unused]] Json again = Json::parse(buf.str());
        } catch (const Json::parse_error& e) {
            std::string what = e.what();
            auto pos = what.find("] ");
            error = display + ": malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2));
            return false;
        }
        error = display + ": malformed JSON";
        return false;
    }
    return true;
}

bool ContentLibrary::HasScene(const std::string& name) const {
    return IsSafeName(name) && fs::is_regular_file(fs::path(root_) / ScenePath(name));
}

bool ContentLibrary::HasResource(const std::string& path) const {
    return IsSafeName(path) && fs::is_regular_file(fs::path(root_) / ("resources/" + path + ".json"));
}

bool ContentLibrary::ReadScene(const std::string& name, Json& out, std::string& error) const {
    if (!IsSafeName(name)) {
        error = "bad scene name \"" + name + "\"";
        return false;
    }
    if (!HasScene(name)) {
        error = "scene \"" + name + "\" not found (" + DisplayPath(ScenePath(name)) + ")";
        return false;
    }
    return ReadJson(ScenePath(name), out, error);
}

TemplateRef ContentLibrary::LoadTemplate(const std::string& path, std::string& error) {
    if (auto it = templates_.find(path); it != templates_.end()) return TemplateRef(it->second);
    if (!IsSafeName(path)) {
        error = "bad template path \"" + path + "\"";
        return {};
    }
    const std::string rel = "resources/" + path + ".json";
    if (!fs::is_regular_file(fs::path(root_) / rel)) {
        error = "missing template \"" + path + "\" (" + DisplayPath(rel) + ")";
        return {};
    }
    auto data = std::make_shared<TemplateData>();
    data->path = path;
    data->displayPath = DisplayPath(rel);
    if (!ReadJson(rel, data->document, error)) return {};
    const Json& doc = data->document;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].size() != 1) {
        error = data->displayPath + ": /objects: a template needs exactly one root object";
        return {};
    }
    templates_[path] = data;
    return TemplateRef(data);
}

std::shared_ptr<Asset> ContentLibrary::LoadAsset(const std::string& path, std::string& error) {
    if (auto it = assets_.find(path); it != assets_.end()) return it->second;
    if (!IsSafeName(path)) {
        error = "bad asset path \"" + path + "\"";
        return nullptr;
    }
    if (std::find(loadingAssets_.begin(), loadingAssets_.end(), path) != loadingAssets_.end()) {
        error = "asset \"" + path + "\" refers to itself";
        return nullptr;
    }
    const std::string rel = "assets/" + path + ".json";
    const std::string display = DisplayPath(rel);
    if (!fs::is_regular_file(fs::path(root_) / rel)) {
        error = "missing asset \"" + path + "\" (" + display + ")";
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
        error = display + ": /type: unknown asset type \"" + doc["type"].get<std::string>() + "\"";
        return nullptr;
    }
    std::shared_ptr<Asset> asset = type->createAsset();
    asset->path_ = path;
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
            if (it->second.use_count() == 1) { it = assets_.erase(it); freed = true; }
            else ++it;
        }
    }
}

std::vector<std::string> ContentLibrary::AllFiles() const {
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(fs::relative(it->path(), root_).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> CheckContent(const std::string& root) {
    std::vector<std::string> errors;
    if (!fs::is_directory(root)) {
        errors.push_back(root + ": content folder not found");
        return errors;
    }
    EngineConfig config;
    config.contentRoot = root;
    Engine sandbox(config);
    ContentLibrary& lib = sandbox.content();
    for (const std::string& rel : lib.AllFiles()) {
        std::string error;
        auto strip = [](const std::string& s, const std::string& prefix) { return s.substr(prefix.size(), s.size() - prefix.size() - 5); };
        if (rel.rfind("scenes/", 0) == 0) {
            Json doc;
            if (!lib.ReadJson(rel, doc, error)) { errors.push_back(error); continue; }
            Scene scene(strip(rel, "scenes/"));
            ContentLoader loader(sandbox, lib);
            if (!loader.BuildScene(doc, ContentLibrary::DisplayPath(rel), &scene) || !loader.Finish(false))
                errors.push_back(loader.error());
            else
                loader.Discard();
        } else if (rel.rfind("resources/", 0) == 0) {
            TemplateRef t = lib.LoadTemplate(strip(rel, "resources/"), error);
            if (!t) { errors.push_back(error); continue; }
            ContentLoader loader(sandbox, lib);
            if (!loader.BuildTemplate(*t.get(), nullptr) || !loader.Finish(false))
                errors.push_back(loader.error());
            else
                loader.Discard();
        } else if (rel.rfind("assets/", 0) == 0) {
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
