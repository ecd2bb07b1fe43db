#pragma once
// A throwaway content folder for tests: write files, point an engine at it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sortie::testing {

class TempContent {
public:
    TempContent() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sortie-content-XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& relativePath, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(root_) / relativePath;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

}  // namespace sortie::testing
