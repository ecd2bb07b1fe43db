#pragma once
// Builds scene objects from a scene or template document in two passes:
// first every object and component with its plain fields, then every
// reference by id, so files may refer forward. Nothing of a failed load
// stays behind, and no lifecycle call runs until the whole load succeeded.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Reflection.h"

namespace sortie {

class Engine;
class Scene;

class ContentLoader final : public LoadContext {
public:
    ContentLoader(Engine& engine, ContentLibrary& library);

    // Builds every object of a scene document into `scene`.
    bool BuildScene(const Json& document, const std::string& displayPath, Scene* scene);
    // Builds a template's objects under `parent`; returns its root.
    GameObject* BuildTemplate(const TemplateData& data, GameObject* parent);
    // Resolves references; on success the objects are created (lifecycle
    // runs) unless `createObjects` is false, on failure they are discarded.
    bool Finish(bool createObjects = true);
    void Discard();

    const std::string& error() const { return error_; }
    const std::vector<GameObject*>& built() const { return built_; }

    // LoadContext
    void Error(const std::string& path, const std::string& message) override;
    bool Failed() const override { return !error_.empty(); }
    void AddFixup(std::function<void(LoadContext&)> fixup) override;
    GameObject* ResolveObject(const std::string& scope, const std::string& id) override;
    Component* ResolveComponent(const std::string& scope, const std::string& id) override;
    TemplateRef LoadTemplate(const std::string& path, std::string& error) override;
    std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& error) override;

private:
    GameObject* BuildObject(const Json& object, const std::string& path, GameObject* parent, Scene* scene, int depth);
    GameObject* BuildInstance(const Json& object, const std::string& path, GameObject* parent, Scene* scene, int depth);
    void ReadPlacement(const Json& object, const std::string& path, GameObject& target);
    // False (with the error recorded) when a number in `v` lies beyond +-limit.
    bool WithinWorld(const Json& v, const std::string& path, double limit);
    void ReadComponents(const Json& list, const std::string& path, GameObject& target);
    void ReadFields(Component& component, const Json& fields, const std::string& path, bool skipReserved);
    void ReadChildren(const Json& list, const std::string& path, GameObject& parent, Scene* scene, int depth);
    void ApplyOverrides(const Json& overrides, const std::string& path, const std::string& innerScope);
    bool RegisterId(std::map<std::string, GameObject*>& map, const std::string& key, GameObject* o, const std::string& path);

    struct FileFrame {
        std::string displayPath;
        std::string instanceAt;  // where the template instance sits in the outer file
    };
    struct Fixup {
        FileFrame file;
        FieldToken field;
        std::function<void(LoadContext&)> fn;
    };

    Engine& engine_;
    ContentLibrary& library_;
    std::vector<FileFrame> files_;
    std::map<std::string, GameObject*> objects_;
    std::map<std::string, Component*> components_;
    std::vector<Fixup> fixups_;
    std::vector<GameObject*> built_;
    std::string error_;
    int anonymous_ = 0;
    bool finished_ = false;
};

}  // namespace sortie
