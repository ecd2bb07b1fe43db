#pragma once
// More of the optional parts a mission calls, each reached through
// `I::Instance()` when needed and skipped when absent (see MissionPeers.h):
//
//   MissionRewards   the rewards hub: rewarded videos by reward key and the
//                    pause-menu interstitial.
//   MissionAdPolicy  the interstitial policy on mission events.
//   MissionSoldier   a soldier that can be put back into its default state
//                    (idle, no alert) when the player dies.
//   MissionBombSite  a bomb site the planting button acts on.
#include <string>

#include "platform/core/Singleton.h"

namespace sortie {

class MissionRewards : public SingletonRole<MissionRewards> {
public:
    virtual ~MissionRewards() = default;
    // True when a rewarded video for `rewardKey` is ready; asking starts it.
    // The hub pays the reward when the video was watched to the end.
    virtual bool isAnyRewardedVideoAvailable(const std::string& rewardKey) = 0;
    virtual void ShowPauseMenuAd() = 0;
};

class MissionAdPolicy : public SingletonRole<MissionAdPolicy> {
public:
    virtual ~MissionAdPolicy() = default;
    virtual void AdOnMissionComplete(int levelNo) = 0;
    virtual void AdOnMissionFailed(int levelNo) = 0;
};

class MissionSoldier {
public:
    virtual ~MissionSoldier() = default;
    virtual void SetEnemytoDefualtState() = 0;
};

class MissionBombSite {
public:
    virtual ~MissionBombSite() = default;
    virtual void SetPlanting(bool planting) = 0;
};

}  // namespace sortie
