#pragma once
// The HUD's pictures, drawn by code: icons (pause, fire, grenade, rocket,
// grab, crosshair, stars, round buttons, panels) and a side view of each
// weapon of the player's arsenal, drawn light to read on dark buttons.
// `sortie make-art` writes them as PNGs under content/textures/ui/ with a
// Sprite asset for each under content/assets/ui/; the files are committed,
// so the game never draws them at run time.
#include <string>
#include <vector>

namespace sortie::frontend {

// Writes every picture and its sprite asset under `contentRoot`; returns
// the files written, or stops at the first that cannot be written (its
// path and the reason in `error`).
bool MakeUiArt(const std::string& contentRoot, std::vector<std::string>& written, std::string& error);

}  // namespace sortie::frontend
