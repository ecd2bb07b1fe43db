#pragma once
// The readouts' pictures, drawn by code (`sortie make-art`, with the rest of
// the HUD's pictures): the crosshair in its two looks, the hit marker, the
// health cross and the cartridge, each white with a dark rim so that it
// reads on sky and on sand alike, and the four red edges shown when the
// player is hurt, fading from the screen's edge inwards.
#include <string>
#include <vector>

namespace sortie::frontend {

// Writes the pictures under `contentRoot`/textures/ui/hud/ and their sprites
// under `contentRoot`/assets/ui/hud/; as MakeUiArt.
bool MakeHudArt(const std::string& contentRoot, std::vector<std::string>& written, std::string& error);

}  // namespace sortie::frontend
