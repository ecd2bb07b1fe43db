/*
 * Picks a house ad by weighted draw and shows it in a freshly spawned popup. ShowAd sums the
 * weights, draws a number below the sum, lets ChooseEntry turn it into an index, and copies the
 * entry's picture and link into the popup's CustomAdsURL. From then on the popup works alone: it
 * opens its link and destroys itself.
 */
#include "ads/CustomAdsController.h"

#include "menus/LongLivedManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/ads/AdSimulation.h"
#include "platform/ui/Image.h"

namespace sortie {

SORTIE_REGISTER(CustomAdsData) {
    t.field("gameSourceImage", &CustomAdsData::gameSourceImage)
        .field("linkSetting", &CustomAdsData::linkSetting)
        .field("urlGameLink", &CustomAdsData::urlGameLink)
        .field("priorityToShow", &CustomAdsData::priorityToShow);
}

SORTIE_REGISTER(CustomAdsURL) {
    t.field("graphicImage", &CustomAdsURL::graphicImage)
        .field("url", &CustomAdsURL::url)
        .method("OpenURL", &CustomAdsURL::OpenURL)
        .method("Close", &CustomAdsURL::Close);
}

SORTIE_REGISTER(CustomAdsController) {
    t.field("adsDisplayTemplate", &CustomAdsController::adsDisplayTemplate)
        .field("adsData", &CustomAdsController::adsData)
        .method("ShowAd", &CustomAdsController::ShowAd);
}

// A negative weight would make the draw's range meaningless.
std::string CustomAdsData::Validate() const {
    if (priorityToShow < 0) return "priorityToShow must be 0 or more, got " + std::to_string(priorityToShow);
    return {};
}

std::string CustomAdsData::Link() const {
    // An unset name, or one the settings answer with an empty link, falls through to the address
    // stored in the asset.
    if (!linkSetting.empty()) {
        std::string link = ads_sim::InstalledAdSettings().Link(linkSetting);
        if (!link.empty()) return link;
    }
    return urlGameLink;
}

// ------------------------------------------------------------------ the popup

void CustomAdsURL::UpdateGraphicImage(const AssetRef<Sprite>& sprite) {
    if (graphicImage) graphicImage->sprite = sprite;
}

// The opener only takes addresses on its allow-list, as one argument.
void CustomAdsURL::OpenURL() {
    // The address is used before Close, because Close destroys the object that holds it.
    Application::OpenURL(url);
    Close();
}

// Destroys the root, not just this component's object, so the whole spawned popup goes.
void CustomAdsURL::Close() { Engine::Current().Destroy(&gameObject().root()); }

// ------------------------------------------------------------------ the controller

void CustomAdsController::OnCreated() { longlived::Claim(*this, isCreated); }

// Null entries are left out here as in ChooseEntry, so the sum matches the weights the draw is
// spent on.
int CustomAdsController::TotalWeight() const {
    int sum = 0;
    for (const auto& d : adsData)
        if (d) sum += d->priorityToShow;
    return sum;
}

// The first entry after whose weight the draw is used up (r ≤ 0) wins: the
// first entry gets one chance more than its weight, the last one fewer.
int CustomAdsController::ChooseEntry(int r) const {
    // With weights 100 and 100 the draw is 0 to 199: a draw of 100 becomes 0 at the first entry
    // and picks it, while 101 leaves 1 and goes on to the second.
    for (size_t i = 0; i < adsData.size(); ++i) {
        if (!adsData[i]) continue;
        r -= adsData[i]->priorityToShow;
        if (r <= 0) return static_cast<int>(i);
    }
    return -1;
}

void CustomAdsController::ShowAd() {
    if (adsData.empty() || !adsDisplayTemplate) return;
    const int sum = TotalWeight();
    // When the weights sum to 0 the draw is fixed at 0, which picks the first entry that is not
    // null.
    const int chosen = ChooseEntry(sum > 0 ? Random::Range(0, sum) : 0);
    // A list holding only null entries gives -1, which must not reach the index below.
    if (chosen < 0) return;
    const CustomAdsData& entry = *adsData[static_cast<size_t>(chosen)];
    GameObject* popUp = Engine::Current().Spawn(adsDisplayTemplate);
    CustomAdsURL* ad = popUp ? popUp->FindInChildren<CustomAdsURL>(true) : nullptr;
    if (!ad) return;
    ad->UpdateGraphicImage(entry.gameSourceImage);
    ad->url = entry.Link();
    ads_sim::AdSimulation::Report("ad: house ad \"" + entry.path() + "\" shown");
}

}  // namespace sortie
