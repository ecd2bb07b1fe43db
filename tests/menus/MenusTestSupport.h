#pragma once
// Shared set-up for the menu tests: a session on the real content folder,
// an empty preference store per test, the managers' content templates, and
// scratch folders for stores and scenes that must outlive one session.
#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioWorld.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie::menus_test {

inline EngineConfig RealContent() {
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    return config;
}

// Instantiates content/resources/Managers/<name>.json; fails the test if it does not load.
inline GameObject* SpawnManager(Engine& engine, const std::string& name) {
    std::string error;
    TemplateRef tmpl = engine.content().LoadTemplate("Managers/" + name, error);
    EXPECT_TRUE(tmpl) << error;
    if (!tmpl) return nullptr;
    return engine.Spawn(tmpl);
}

template <class T>
T* SpawnManagerComponent(Engine& engine, const std::string& name) {
    GameObject* object = SpawnManager(engine, name);
    T* component = object ? object->Find<T>() : nullptr;
    EXPECT_NE(component, nullptr) << name;
    return component;
}

inline std::vector<std::string> LoggedErrors() {
    std::vector<std::string> errors;
    for (const auto& entry : LogSink::Instance().Entries())
        if (entry.level == LogLevel::Error) errors.push_back(entry.message);
    return errors;
}

// Each test starts with a new session, an empty store and an empty log.
struct MenusTest : ::testing::Test {
    Engine engine{RealContent()};
    MenusTest() {
        InstallPreferences(PreferenceStore::OpenInMemory());
        LogSink::Instance().Clear();
    }
    ~MenusTest() override { InstallPreferences(nullptr); }
    PreferenceStore& prefs() { return Preferences(); }
    NullAudioBackend& recorder() { return *engine.Service<AudioWorld>().recorder(); }
};

using ScratchDir = sortie::testing::TempDir;

// Opens the file store at `path` as the session's store; false (and a test
// failure) if it cannot be opened.
inline bool UseFileStore(const std::string& path) {
    PreferenceOpenResult opened = PreferenceStore::OpenFile(path);
    EXPECT_TRUE(opened) << opened.error;
    if (!opened) return false;
    InstallPreferences(std::move(opened.store));
    return true;
}

// Closes the file store, as quitting the game does.
inline void CloseStore() { InstallPreferences(PreferenceStore::OpenInMemory()); }

}  // namespace sortie::menus_test
