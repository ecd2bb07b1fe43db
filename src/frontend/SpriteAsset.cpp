/*
 * Writes a small JSON object describing a sprite, creating its folder on the way.
 */
#include "frontend/SpriteAsset.h"

#include <filesystem>
#include <fstream>

namespace sortie::frontend {

bool WriteSpriteAsset(const std::string& contentRoot, const std::string& asset, const std::string& image, int border,
                      std::vector<std::string>& written, std::string& error) {
    const std::string path = contentRoot + "/" + asset;
    std::error_code ec;
    // The error code keeps this from throwing; a folder that could not be made shows up below as a
    // file that did not open.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path);
    out << "{ \"type\": \"Sprite\", \"image\": \"" << image << "\"";
    // One width serves all four sides.
    if (border > 0) out << ", \"border\": [" << border << ", " << border << ", " << border << ", " << border << "]";
    out << " }\n";
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    written.push_back(asset);
    return true;
}

}  // namespace sortie::frontend
