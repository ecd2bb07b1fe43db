#pragma once
// The game's authored content: JSON files under the content folder.
//   scenes/NAME.json       a scene, loaded by name ("MainMenuUI")
//   resources/PATH.json    a template loaded by path ("Mission_1", "PrefabUI/PausePanel")
//   assets/PATH.json       a data asset (sound clip, sprite, animation controller...)
// Templates and assets are read once and shared; FreeUnused drops the ones
// nothing refers to any more (after a scene load).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Reflection.h"

namespace sortie {

class GameObject;

struct TemplateData {
    std::string path;         // "PrefabUI/PausePanel"
    std::string displayPath;  // "content/resources/PrefabUI/PausePanel.json"
    Json document;
};

// Where the content folder is: the folder asked for, else $SORTIE_CONTENT_DIR,
// else beside the installed program, else the source tree of this build.
// A content folder is one that holds scenes/.
struct ContentSearch {
    std::string root;                 // empty when none was found
    std::vector<std::string> looked;  // every place tried, in order
    // "no content folder ... found; looked in A, B, C"
    std::string Explain() const;
};
ContentSearch FindContentFolder(const std::string& chosen);

class ContentLibrary {
public:
    explicit ContentLibrary(std::string root);
    // The first content folder FindContentFolder("") finds (the source
    // tree's when none is, so messages still name a place).
    static std::string DefaultRoot();

    const std::string& root() const { return root_; }
    // "content/" followed by the file's path inside the content folder.
    static std::string DisplayPath(const std::string& relativePath);

    // Reads and parses one file; on failure `error` names the file.
    bool ReadJson(const std::string& relativePath, Json& out, std::string& error) const;
    bool HasScene(const std::string& name) const;
    bool ReadScene(const std::string& name, Json& out, std::string& error) const;
    static std::string ScenePath(const std::string& name) { return "scenes/" + name + ".json"; }

    TemplateRef LoadTemplate(const std::string& path, std::string& error);
    std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& error);
    template <class T>
    AssetRef<T> Load(const std::string& path) {
        std::string error;
        return std::dynamic_pointer_cast<T>(LoadAsset(path, error));
    }
    bool HasResource(const std::string& path) const;

    void FreeUnused();
    size_t CachedTemplates() const { return templates_.size(); }
    size_t CachedAssets() const { return assets_.size(); }

    // Every .json file, as paths inside the content folder, sorted.
    std::vector<std::string> AllFiles() const;

    // Names inside the content folder may not climb out of it.
    static bool IsSafeName(const std::string& name);

private:
    std::string root_;
    std::map<std::string, std::shared_ptr<const TemplateData>> templates_;
    std::map<std::string, std::shared_ptr<Asset>> assets_;
    std::vector<std::string> loadingAssets_;  // guards against assets that include themselves
};

// A check of everything one content file builds that no single field can
// make (how far a level's navigation geometry spans): an error line, or
// empty. Engine modules add theirs from a static initialiser; CheckContent
// runs each on every scene and template.
using BuiltContentCheck = std::string (*)(const std::vector<GameObject*>& built);
void AddBuiltContentCheck(BuiltContentCheck check);

// Loads every content file as the game would and returns one line per error.
std::vector<std::string> CheckContent(const std::string& root);

}  // namespace sortie
