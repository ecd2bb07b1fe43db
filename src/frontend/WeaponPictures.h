#pragma once
// The weapon store's pictures of its weapons, rendered from the weapons'
// own first-person models by the game's scene renderer: each catalogue
// weapon's model (the one the player's weapon of that name holds) is shown
// without the hands, lit like a product shot, from the right side and a
// little above with the muzzle to the right, on a see-through background.
// `sortie make-weapon-pictures` writes them as PNGs under
// content/textures/ui/store/ with a Sprite asset for each under
// content/assets/ui/store/; the files are committed, so the game never
// renders them at run time (and runs headless without them).
#include <string>
#include <vector>

namespace sortie::frontend {

// One weapon of the store's catalogue and where its picture comes from.
struct WeaponPictureSource {
    std::string weapon;         // the catalogue's WeaponName, "Rifle MP5"
    std::string modelTemplate;  // the model its player weapon holds, "Kit/Weapons/Models/Rifle"
    std::string sprite;         // the picture's Sprite asset, "ui/store/RifleMP5"
};

// The store's sprite of a weapon's picture: "ui/store/" and the name without spaces.
std::string StorePictureSprite(const std::string& weaponName);

// Reads the store's catalogue (resources/Managers/WeaponsStoreController.json)
// and, for each weapon, the model template its object in the player's
// weapon order holds (resources/Kit/Player.json). False, with the file and
// the reason in `error`, when a file does not read or a weapon has no model.
bool ReadWeaponPictureSources(const std::string& contentRoot, std::vector<WeaponPictureSource>& out,
                              std::string& error);

// Renders every catalogue weapon of `contentRoot` and writes its picture
// with its sprite asset under `outputRoot` (the content folder itself, or a
// scratch one); returns the files written (paths inside `outputRoot`), or
// stops at the first problem (no display or OpenGL, a model that does not
// load, a file that cannot be written) with the reason in `error`.
bool MakeWeaponPictures(const std::string& contentRoot, const std::string& outputRoot,
                        std::vector<std::string>& written, std::string& error);

}  // namespace sortie::frontend
