#pragma once
// Small components and a throw-away content folder for the kit tests.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie::kittest {

// Counts its lifecycle calls; when enabled it schedules a tick a second later.
class LifeCounter : public Component {
    SORTIE_TYPE(LifeCounter)
public:
    int created = 0, enabled = 0, disabled = 0, ticks = 0, pings = 0;
    void OnCreated() override { ++created; }
    void OnEnabled() override {
        ++enabled;
        Invoke("Tick", 1.0f, [this] { ++ticks; });
    }
    void OnDisabled() override { ++disabled; }
    void Ping() { ++pings; }
};

// A content folder under the system's temporary directory, removed at the end.
class TempContent {
public:
    explicit TempContent(const std::string& name)
        : root_(std::filesystem::temp_directory_path() / ("sortie_kits_" + name)) {
        std::filesystem::remove_all(root_);
    }
    ~TempContent() { std::filesystem::remove_all(root_); }
    void Write(const std::string& relativePath, const std::string& text) const {
        std::filesystem::path p = root_ / relativePath;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

}  // namespace sortie::kittest
