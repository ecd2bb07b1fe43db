/*
 * Turns a level number into a treatment through fixed tables, then into attempts on the ad
 * networks with a house ad as fallback. A mission's end runs through ShowTreatment, which either
 * hands CallAdWithOption two keys in order or lets a random draw pick one of four fixed sequences.
 * Asking a network whether it is ready can also start a load, so an attempt that finds nothing
 * prepares a later one. The two static fields carry the loading count and the shown mark across
 * calls.
 */
#include "ads/AdsOnMissionStatus.h"

#include <algorithm>
#include <array>

#include "ads/CustomAdsController.h"
#include "ads/Facebook_MobileAds.h"
#include "ads/MobileAdsManager.h"
#include "platform/core/Random.h"

namespace sortie {

namespace {

// The two completed tables share no level, so the order of the lookups does not affect the result.
// A level in neither, such as 6 or 20, gets the random order.
constexpr std::array kCompletedFacebookFirst{1, 8, 10, 12, 13, 14, 15};
constexpr std::array kCompletedEngineFirst{2, 3, 4, 5, 7, 9, 11, 16, 17, 18, 19};
// Failure has its own split: level 8 is Facebook first when completed but EngineAds first when
// failed. Levels 4, 7, 11, 12 and 18 are in neither failed table and fall to the random order.
constexpr std::array kFailedFacebookFirst{1, 14, 17, 19};
constexpr std::array kFailedEngineFirst{2, 3, 5, 6, 8, 9, 10, 13, 15, 16};

template <size_t N>
bool In(const std::array<int, N>& levels, int level) {
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

}  // namespace

AdsOnMissionStatus::Treatment AdsOnMissionStatus::CompletedTreatment(int levelNo) {
    if (In(kCompletedFacebookFirst, levelNo)) return Treatment::FacebookThenEngine;
    if (In(kCompletedEngineFirst, levelNo)) return Treatment::EngineThenFacebook;
    return Treatment::RandomOrder;
}

AdsOnMissionStatus::Treatment AdsOnMissionStatus::FailedTreatment(int levelNo) {
    if (In(kFailedFacebookFirst, levelNo)) return Treatment::FacebookThenEngine;
    if (In(kFailedEngineFirst, levelNo)) return Treatment::EngineThenFacebook;
    return Treatment::RandomOrder;
}

// The bounds are inclusive, so the shares are uneven: 0 to 20 gives 0 (21 draws), 21 to 39 gives 1
// (19), 40 to 59 gives 2 (20) and 60 to 99 gives 3 (40).
int AdsOnMissionStatus::RandomOrderFor(int draw) {
    if (draw <= 20) return 0;
    if (draw <= 39) return 1;
    if (draw <= 59) return 2;
    return 3;
}

// With ads always ready the first load of the run shows one and then
// every second load does; no house ad stands in here.
void AdsOnMissionStatus::LevelLoadingAd() {
    // The counter starts at 1, so the first load makes it 2 and passes the test below. After a
    // show resets it to 0, the next load stops at 1 and the one after passes again.
    loadingAdCounter = loadingAdCounter + 1;
    if (loadingAdCounter < 2) return;
    MobileAdsManager* mobileAds = MobileAdsManager::Instance();
    Facebook_MobileAds* audience = Facebook_MobileAds::Instance();
    if (mobileAds && mobileAds->IsGoogleAdMobNonRewardedReady()) {
        // The reset happens only where an ad is ready. If neither network has one, the count stays
        // at 2 or more and the very next load tries again.
        loadingAdCounter = 0;
        mobileAds->ShowGoogleAdMobNonRewardedAd();
    } else if (audience && audience->HasInsterstitial()) {
        loadingAdCounter = 0;
        audience->ShowInterstitial();
    }
}

void AdsOnMissionStatus::AdOnMissionComplete(int levelNo) { ShowTreatment(CompletedTreatment(levelNo)); }
void AdsOnMissionStatus::AdOnMissionFailed(int levelNo) { ShowTreatment(FailedTreatment(levelNo)); }

void AdsOnMissionStatus::ShowTreatment(Treatment t) {
    switch (t) {
        case Treatment::FacebookThenEngine: CallAdWithOption({"FacebookAd", "EngineAd"}); break;
        case Treatment::EngineThenFacebook: CallAdWithOption({"EngineAd", "FacebookAd"}); break;
        case Treatment::RandomOrder: ShowRadomAdFromAll(); break;
    }
}

// True means a show was requested, which lets the ShowAds_ methods chain the attempts and stop at
// the first success.
bool AdsOnMissionStatus::TryEngineAds() {
    MobileAdsManager* mobileAds = MobileAdsManager::Instance();
    if (!mobileAds || !mobileAds->IsEngineAdsNonRewardedReady()) return false;
    mobileAds->ShowEngineAdsNonRewardedAd();
    return true;
}

bool AdsOnMissionStatus::TryAudience() {
    Facebook_MobileAds* audience = Facebook_MobileAds::Instance();
    if (!audience || !audience->HasInsterstitial()) return false;
    FacebookInterstial();
    return true;
}

void AdsOnMissionStatus::ShowHouseAd() {
    if (CustomAdsController* house = CustomAdsController::Instance()) house->ShowAd();
}

void AdsOnMissionStatus::CallAdWithOption(const std::vector<std::string>& options) {
    // The mark is static and keeps the last call's value, so it must be cleared before the loop
    // tests it.
    isSelectedAdShown = false;
    for (const std::string& key : options) {
        if (isSelectedAdShown) break;
        if (key == "EngineAd") {
            MobileAdsManager* mobileAds = MobileAdsManager::Instance();
            if (mobileAds && mobileAds->IsEngineAdsNonRewardedReady()) {
                isSelectedAdShown = true;
                mobileAds->ShowEngineAdsNonRewardedAd();
            }
        } else if (key == "FacebookAd") {
            Facebook_MobileAds* audience = Facebook_MobileAds::Instance();
            if (audience && audience->HasInsterstitial()) {
                isSelectedAdShown = true;
                FacebookInterstial();
            }
        } else if (key == "Chartboost") {
            ShowRadomAdFromAll();
        }
    }
    // Reached with the mark still false when no listed network was ready, and also for an empty
    // list or unknown keys.
    if (!isSelectedAdShown) {
        isSelectedAdShown = true;
        ShowHouseAd();
    }
}

void AdsOnMissionStatus::ShowRadomAdFromAll() {
    // Cases 0 and 1 both ask the Audience Network before EngineAds, and cases 2 and 3 do the
    // reverse. Draws 0 to 39 therefore favour the first and 40 to 99 the second.
    switch (RandomOrderFor(Random::Range(0, 100))) {
        case 0: ShowAds_Chartboost_Facebook_Engine(); break;
        case 1: ShowAds_Facebook_Engine_Chartboost(); break;
        case 2: ShowAds_AdMob_Engine_Chartboost_Facebook(); break;
        default: ShowAds_Engine_Chartboost_Facebook(); break;
    }
}

void AdsOnMissionStatus::ShowAds_Chartboost_Facebook_Engine() {
    // The && stops at the first success, so EngineAds is asked only after the Audience Network had
    // nothing, and the house ad needs both to fail.
    if (!TryAudience() && !TryEngineAds()) ShowHouseAd();
}

void AdsOnMissionStatus::ShowAds_Facebook_Engine_Chartboost() {
    if (!TryAudience() && !TryEngineAds()) ShowHouseAd();
}

void AdsOnMissionStatus::ShowAds_AdMob_Engine_Chartboost_Facebook() {
    if (!TryEngineAds() && !TryAudience()) ShowHouseAd();
}

void AdsOnMissionStatus::ShowAds_Engine_Chartboost_Facebook() {
    if (!TryEngineAds() && !TryAudience()) ShowHouseAd();
}

// Makes no readiness check of its own: with nothing loaded, ShowInterstitial starts a load instead
// of showing.
void AdsOnMissionStatus::FacebookInterstial() {
    if (Facebook_MobileAds* audience = Facebook_MobileAds::Instance()) audience->ShowInterstitial();
}

// A single attempt with no fallback; when EngineAds is not ready, nothing appears.
void AdsOnMissionStatus::ShowEngineAd() {
    MobileAdsManager* mobileAds = MobileAdsManager::Instance();
    if (mobileAds && mobileAds->IsEngineAdsNonRewardedReady()) mobileAds->ShowEngineAdsNonRewardedAd();
}

void AdsOnMissionStatus::ShowAdmobAd() {
    MobileAdsManager* mobileAds = MobileAdsManager::Instance();
    if (mobileAds && mobileAds->IsGoogleAdMobNonRewardedReady()) mobileAds->ShowGoogleAdMobNonRewardedAd();
}

}  // namespace sortie
