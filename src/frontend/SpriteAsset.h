#pragma once
// The sprite asset beside a picture the game draws for itself: a one-line
// file naming the picture (and its nine-slice border, if any).
#include <string>
#include <vector>

namespace sortie::frontend {

// Writes `contentRoot/asset` for `image` (both relative to the content
// root) and adds the asset to `written`; false with `error` set when the
// file cannot be written.
bool WriteSpriteAsset(const std::string& contentRoot, const std::string& asset, const std::string& image, int border,
                      std::vector<std::string>& written, std::string& error);

}  // namespace sortie::frontend
