/*
 * Tries once, at creation, to swap the object's authored image for the model picture.
 * LoadModelPicture returns either a sprite or a reason in `why`; OnCreated then assigns the sprite
 * and sets showsModel_, or logs the reason and leaves the image untouched.
 */
#include "menus/StoreWeaponPicture.h"

#include <filesystem>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(StoreWeaponPicture) { t.field("modelPicture", &StoreWeaponPicture::modelPicture); }

namespace {

// The model picture's sprite, or null with what is missing in `why`.
AssetRef<Sprite> LoadModelPicture(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "none is named";
        return nullptr;
    }
    ContentLibrary& content = Engine::Current().content();
    std::shared_ptr<Asset> asset = content.LoadAsset(path, why);
    if (!asset) return nullptr;
    AssetRef<Sprite> sprite = std::dynamic_pointer_cast<Sprite>(asset);
    // The cast gives null for an asset of another type, so that case is reported like a sprite
    // that names no image.
    if (!sprite || !sprite->hasImage()) {
        why = ContentLibrary::DisplayPath("assets/" + path + ".json") + " is not a picture";
        return nullptr;
    }
    // The sprite asset can load although the image file it names is absent, so the file itself is
    // looked for. Passing `ec` keeps a file system error from throwing and makes it count as not
    // found.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(content.root() + "/" + sprite->image, ec)) {
        why = ContentLibrary::DisplayPath(sprite->image) + ": file not found";
        return nullptr;
    }
    return sprite;
}

}  // namespace

void StoreWeaponPicture::OnCreated() {
    Image* image = gameObject().Find<Image>();
    if (!image) {
        LogWarning("StoreWeaponPicture: \"" + gameObject().name + "\" has no image to show its model picture on");
        return;
    }
    std::string why;
    if (AssetRef<Sprite> picture = LoadModelPicture(modelPicture, why)) {
        image->sprite = std::move(picture);
        showsModel_ = true;
        return;
    }
    LogWarning("StoreWeaponPicture: no model picture for \"" + gameObject().name + "\" (" + why +
               "); the store shows its drawn picture");
}

}  // namespace sortie
