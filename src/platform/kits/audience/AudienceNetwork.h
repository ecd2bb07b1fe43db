#pragma once
// The Audience Network ad SDK: a banner view, an interstitial and a
// rewarded video, each created with a placement identifier, registered with
// the object that owns it and reporting through its notification slots.
// The back end is the simulation of kits/ads. Notifications are delivered at
// the simulation's fixed point of the frame, and only while the owner that
// registered the ad is alive and the ad has not been disposed; an ad the
// game dropped without disposing still reports (as the real SDK does).
//
// A real SDK replaces this file pair: the same classes and slots, its
// notifications handed to the main thread through the registration.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sortie::audience {

class AudienceNetworkAds {
public:
    static bool IsInitialized();
    static void Initialize();
};

enum class AdSize { BANNER_HEIGHT_50, BANNER_HEIGHT_90, RECTANGLE_HEIGHT_250 };
float AdSizeHeight(AdSize size);
enum class AdPosition { CUSTOM = 0, TOP = 1, BOTTOM = 2 };

// What every ad kind shares: its placement, its owner, its life.
class AdObject : public std::enable_shared_from_this<AdObject> {
public:
    explicit AdObject(std::string placementId) : placementId_(std::move(placementId)) {}
    virtual ~AdObject();
    // Notifications reach the game through the owning component.
    void Register(Component& owner) { owner_ = Ref<Component>(&owner); }
    bool IsValid() const { return !disposed_ && loaded_; }
    void Dispose();
    bool disposed() const { return disposed_; }
    const std::string& placementId() const { return placementId_; }

protected:
    // Posts `fn` to the next delivery point; dropped if by then the owner is
    // gone or the ad was disposed.
    void Notify(std::function<void()> fn, double delay = 0);
    void StartLoad(std::function<void()> loaded, std::function<void(const std::string&)> failed);
    virtual void OnDisposed() {}
    bool loaded_ = false;

private:
    std::string placementId_;
    Ref<Component> owner_;
    bool registered_ = false;
    bool disposed_ = false;
};

class AdView : public AdObject {
public:
    AdView(std::string placementId, AdSize size) : AdObject(std::move(placementId)), size_(size) {}
    std::function<void()> AdViewDidLoad;
    std::function<void(const std::string&)> AdViewDidFailWithError;
    std::function<void()> AdViewWillLogImpression;
    std::function<void()> AdViewDidClick;

    void LoadAd();
    // At the top or bottom edge; false when the view has nothing to show.
    bool Show(AdPosition position);
    // At a vertical offset from the top of the screen, in canvas units.
    bool Show(double y);
    // Where it shows: "top", "bottom", "offset N", or empty.
    std::string Placement() const;

private:
    void OnDisposed() override;
    void Place(int place, double y);
    AdSize size_;
    int banner_ = 0;
};

class InterstitialAd : public AdObject {
public:
    using AdObject::AdObject;
    std::function<void()> InterstitialAdDidLoad;
    std::function<void(const std::string&)> InterstitialAdDidFailWithError;
    std::function<void()> InterstitialAdWillLogImpression;
    std::function<void()> InterstitialAdDidClick;
    std::function<void()> InterstitialAdDidClose;
    std::function<void()> InterstitialAdActivityDestroyed;

    void LoadAd();
    // False when it is not loaded (or was shown already).
    bool Show();
};

class RewardedVideoAd : public AdObject {
public:
    using AdObject::AdObject;
    std::function<void()> RewardedVideoAdDidLoad;
    std::function<void(const std::string&)> RewardedVideoAdDidFailWithError;
    std::function<void()> RewardedVideoAdWillLogImpression;
    std::function<void()> RewardedVideoAdDidClick;
    std::function<void()> RewardedVideoAdComplete;  // watched to the end: the reward is earned
    std::function<void()> RewardedVideoAdDidClose;
    std::function<void()> RewardedVideoAdActivityDestroyed;

    void LoadAd();
    bool Show();
};

}  // namespace sortie::audience
