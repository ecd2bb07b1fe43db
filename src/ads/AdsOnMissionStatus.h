#pragma once
// Which full-screen ad shows when a level starts loading, when a mission
// is completed and when one fails. A static policy with no scene object:
// level loading counts loads and tries AdMob, then Audience Network; a
// mission's end picks, by level, an order between the EngineAds video and
// the Audience Network interstitial, or a random order, and shows a house
// ad when none of them is ready.
//
// Callers: the main menu's level loading (LevelLoadingAd, before the level's
// scene loads) and the result screen (AdOnMissionComplete / AdOnMissionFailed
// with the level index, when its presentation ends). They ask only when the
// rewards hub exists.
#include <string>
#include <vector>

#include "platform/core/SessionStatic.h"

namespace sortie {

class AdsOnMissionStatus {
public:
    static inline SessionStatic<int> loadingAdCounter{1};
    static inline SessionStatic<bool> isSelectedAdShown{false};

    static void LevelLoadingAd();
    static void AdOnMissionComplete(int levelNo);
    static void AdOnMissionFailed(int levelNo);
    // Keys "EngineAd", "FacebookAd", "Chartboost" (one ad by the random order).
    static void CallAdWithOption(const std::vector<std::string>& options);
    static void ShowRadomAdFromAll();
    static void ShowAds_Chartboost_Facebook_Engine();
    static void ShowAds_Facebook_Engine_Chartboost();
    static void ShowAds_AdMob_Engine_Chartboost_Facebook();
    static void ShowAds_Engine_Chartboost_Facebook();
    static void FacebookInterstial();
    static void ShowEngineAd();
    static void ShowAdmobAd();

    // The treatment of a level's end, for the tables above and the tests.
    enum class Treatment { FacebookThenEngine, EngineThenFacebook, RandomOrder };
    static Treatment CompletedTreatment(int levelNo);
    static Treatment FailedTreatment(int levelNo);
    // The fixed order a draw of 0 to 99 picks: 0, 1, 2 or 3 for the four
    // ShowAds_ operations in the order declared above.
    static int RandomOrderFor(int draw);

private:
    static void ShowTreatment(Treatment t);
    static bool TryEngineAds();
    static bool TryAudience();
    static void ShowHouseAd();
};

}  // namespace sortie
