#pragma once
// House ads: full-screen popups that advertise another of our games, the
// last fallback of the menu and mission-end interstitials when no network
// has an ad ready. The controller holds the list and picks one at random by
// weight; each entry is a data asset (content/assets/HouseAds/...) with a
// picture, a link and a weight. The links are settings (the ad settings
// file's "links"), not content, so a deployment can point them elsewhere.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"
#include "platform/render/Sprite.h"

namespace sortie {

class Image;

class CustomAdsData : public Asset {
    SORTIE_TYPE(CustomAdsData)
public:
    AssetRef<Sprite> gameSourceImage;
    // The link's name among the ad settings' links; urlGameLink is filled
    // from it when the ad is shown.
    std::string linkSetting;
    std::string urlGameLink;
    int priorityToShow = 100;

    std::string Validate() const override;
    // The address to open: the named setting, else urlGameLink.
    std::string Link() const;
};

class CustomAdsURL : public Component {
    SORTIE_TYPE(CustomAdsURL)
public:
    Ref<Image> graphicImage;
    std::string url;

    void UpdateGraphicImage(const AssetRef<Sprite>& sprite);
    // The picture: opens the address, then closes.
    void OpenURL();
    void Close();
};

class CustomAdsController : public Component, public LongLivedSingleton<CustomAdsController> {
    SORTIE_TYPE(CustomAdsController)
public:
    TemplateRef adsDisplayTemplate;  // the popup; it carries a CustomAdsURL
    std::vector<AssetRef<CustomAdsData>> adsData;

    static inline SessionStatic<bool> isCreated{false};
    // Instance() (inherited): the copy that came first and survives scene loads; null when there is none.

    void ShowAd();
    // The entry a draw r (0 to the weight sum − 1) picks, or -1 for an empty list.
    int ChooseEntry(int r) const;
    int TotalWeight() const;

    void OnCreated() override;
};

}  // namespace sortie
