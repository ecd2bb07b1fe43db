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

struct TemplateData {
    std::string path;         // "PrefabUI/PausePanel"
    std::string displayPath;  // "content/resources/PrefabUI/PausePanel.json"
    Json document;
};

class ContentLibrary {
public:
    explicit ContentLibrary(std::string root);
    // The content folder of this build, or $SORTIE_CONTENT_DIR when set.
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

// Loads every content file as the game would and returns one line per error.
std::vector<std::string> CheckContent(const std::string& root);

}  // namespace sortie
