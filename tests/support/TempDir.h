#pragma once
// Scratch folders and files for tests: a fresh folder under $TMPDIR (or
// /tmp), removed with everything in it. Unique per process, since the test
// runner runs test programs side by side.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace sortie::testing {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "sortie-test") {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/" + prefix + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // Without a folder the tests would write beside the root; stop instead.
        if (!::mkdtemp(buffer.data())) std::abort();
        path_ = buffer.data();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::filesystem::path path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a text file at a path inside the folder, making its folders.
    void Write(const std::string& relativePath, const std::string& text) const;

private:
    std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes exactly these bytes (NULs included), making the file's folders.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void TempDir::Write(const std::string& relativePath, const std::string& text) const {
    WriteBytes(*this / relativePath, text);
}

}  // namespace sortie::testing
