// Scene loading and template instantiation of the engine.
#include "platform/core/ContentLibrary.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"

namespace sortie {

const std::string& Engine::ActiveSceneName() const { return activeScene_->name(); }

void Engine::LoadScene(std::string_view name) {
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->name = std::string(name);
    pendingLoad_->stage = 1;  // swap at the end of this frame
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    if (pendingLoad_ && pendingLoad_->operation) {
        // A second background load replaces the first; the first reports done with an error.
        pendingLoad_->operation->error = "replaced by a later scene load";
        pendingLoad_->operation->isDone = true;
    }
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->name = std::string(name);
    pendingLoad_->operation = op;
    pendingLoad_->stage = 0;  // read this frame, swap at the end of the next
    return op;
}

bool Engine::LoadSceneNow(std::string_view sceneName, std::string* errorOut) {
    const std::string name(sceneName);
    std::string error;
    Json doc;
    bool ok = content_->ReadScene(name, doc, error);
    auto scene = std::make_unique<Scene>(name);
    ContentLoader loader(*this, *content_);
    if (ok) {
        ok = loader.BuildScene(doc, ContentLibrary::DisplayPath(ContentLibrary::ScenePath(name)), scene.get()) &&
             loader.Finish(false);
        if (!ok) error = loader.error();
    }
    if (!ok) {
        loader.Discard();
        LogError("Scene \"" + Printable(name) + "\" not loaded: " + error);
        if (errorOut) *errorOut = error;
        return false;
    }
    // The new scene is complete: tear down the old one, then bring the new one to life.
    std::unique_ptr<Scene> old = std::move(activeScene_);
    activeScene_ = std::move(scene);
    std::vector<GameObject*> roots;
    for (GameObject* o : allObjects_)
        if (o && !o->transform_.parent() && o->scene_ == old.get()) roots.push_back(o);
    for (GameObject* r : roots)
        if (ObjectTable::Instance().Get(r->Id())) DestroyNow(r);
    // Objects made during the teardown belong to the new scene.
    for (GameObject* o : allObjects_)
        if (o && o->scene_ == old.get()) o->scene_ = activeScene_.get();
    content_->FreeUnused();
    loader.Finish(true);
    ForEachService([](EngineService* s) { s->SceneLoaded(); });
    return true;
}

void Engine::ProcessSceneLoad() {
    if (!pendingLoad_) return;
    PendingLoad& load = *pendingLoad_;
    if (load.stage == 0) {
        // First frame of a background load: check the scene exists and read it.
        if (load.operation) load.operation->progress = 0.5f;
        load.stage = 1;
        if (!content_->HasScene(load.name)) {
            std::string error = "scene \"" + load.name + "\" not found";
            LogError("Scene \"" + Printable(load.name) + "\" not loaded: " + error);
            if (load.operation) {
                load.operation->error = error;
                load.operation->isDone = true;
            }
            pendingLoad_.reset();
        }
        return;
    }
    std::unique_ptr<PendingLoad> done = std::move(pendingLoad_);
    std::string error;
    bool ok = LoadSceneNow(done->name, &error);
    if (done->operation) {
        done->operation->progress = 1.0f;
        done->operation->error = ok ? std::string() : error;
        done->operation->isDone = true;
    }
}

namespace {
// Builds a template instance with its references resolved but nothing
// created yet, so the caller can place it before it comes to life.
GameObject* BuildInstance(ContentLoader& loader, const TemplateRef& tmpl, GameObject* parent) {
    if (!tmpl) {
        LogError("Cannot instantiate an empty template");
        return nullptr;
    }
    GameObject* root = loader.BuildTemplate(*tmpl.get(), parent);
    if (!root || !loader.Finish(false)) {
        LogError("Template \"" + Printable(tmpl.path()) + "\" not instantiated: " + loader.error());
        loader.Discard();
        return nullptr;
    }
    return root;
}
}  // namespace

GameObject* Engine::Spawn(const TemplateRef& tmpl, GameObject* parent) {
    ContentLoader loader(*this, *content_);
    GameObject* root = BuildInstance(loader, tmpl, parent);
    if (root) loader.Finish(true);
    return root;
}

GameObject* Engine::Spawn(const TemplateRef& tmpl, Vec3 position, Quat rotation, GameObject* parent) {
    ContentLoader loader(*this, *content_);
    GameObject* root = BuildInstance(loader, tmpl, parent);
    if (!root) return nullptr;
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    loader.Finish(true);
    return root;
}

}  // namespace sortie
