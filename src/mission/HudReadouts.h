#pragma once
// What the player reads at a glance during play, beside the HUD's buttons
// (template "PrefabUI/HudReadouts", placed on the gameplay canvas): health
// as a bar and a number, the rounds in the magazine and in reserve (or the
// rockets left in launcher mode), the grenade stock, the objective line with
// what is left to do, a hit marker when one of the player's shots lands (red
// when it killed), and
// a red edge on the side the last hit came from (left, right, ahead or
// behind), which also glows while health is low. The crosshair sits in the
// same template; the kit shows it red on a target.
//
// Everything is read from the game each frame and written to the labels
// only when it changes, so a steady frame costs no allocation. The whole
// readout shows while a mission is being played and no screen is up.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class CanvasGroup;
class Image;
class InGameController;
class InGameUIController;
class KitPlayer;
class Text;

// How strongly each edge shows a hit from `source` for a player whose view
// looks along `forward` with `right` to its right: the side the source lies
// on shows fully and its neighbours in proportion, the opposite side not at
// all (a hit from ahead and to the left lights the top edge and the left
// one). Heights do not count. A source on the player lights every edge.
struct HurtEdges {
    float left = 0, right = 0, front = 0, back = 0;
};
HurtEdges HurtEdgesFrom(Vec3 eye, Vec3 forward, Vec3 right, Vec3 source);

// What the ammunition readout shows for the weapon in hand.
struct AmmoReading {
    enum class Kind { None, Rounds, Rockets };
    Kind kind = Kind::None;  // None: a knife or no weapon, nothing to count
    int magazine = 0;
    int reserve = 0;
    bool reloading = false;
    bool low = false;  // a quarter of the magazine or less
    bool empty() const { return kind == Kind::Rounds && magazine == 0 && reserve == 0 && !reloading; }
};

class HudReadouts : public Component {
    SORTIE_TYPE(HudReadouts)
public:
    // --- set in the template ---
    Ref<CanvasGroup> group;  // the whole readout
    Ref<Image> healthFill;   // a horizontal fill: the share of hit points left
    Ref<Text> healthText;
    Ref<GameObject> ammoPanel;  // hidden while there is nothing to count
    Ref<Text> magazineText, reserveText;
    Ref<GameObject> reloadingLabel;
    Ref<GameObject> noAmmoLabel;  // the gun in hand is out of rounds altogether
    Ref<Text> grenadeText;
    Ref<GameObject> objectiveLine;  // hidden when the level has no objective text
    Ref<Text> objectiveText, objectiveCount;
    Ref<Image> hitMarker;
    Ref<Image> hurtLeft, hurtRight, hurtFront, hurtBack;
    Ref<KitPlayer> player;  // the scene's kit player when empty

    float hitMarkerSeconds = 0.3f;  // a landed shot's mark fades over this long
    float hurtSeconds = 1.2f;       // a hit's red edge fades over this long
    float hurtAlpha = 1.0f;         // the edge on the hit's side, just hit hard (a graze: 0.7 of it)
    float lowHealth = 0.3f;         // below this share of hit points every edge glows
    float lowHealthAlpha = 0.35f;   // ... at most this strongly, pulsing
    Color healthyColor{0.35f, 0.85f, 0.35f, 1};
    Color woundedColor{1.0f, 0.75f, 0.2f, 1};
    Color criticalColor{0.95f, 0.2f, 0.15f, 1};
    Color hitColor{1, 1, 1, 1};
    Color killColor{1, 0.25f, 0.18f, 1};  // the marker of a shot that killed
    Color ammoColor{1, 1, 1, 1};
    Color lowAmmoColor{1.0f, 0.45f, 0.2f, 1};
    // The reserve box fits "/ 999" at its authored size; the launcher's word
    // "rockets" takes this smaller size so it stays on one line.
    int rocketsFontSize = 14;

    bool shown() const { return shown_; }
    // The hit marker shows that the last landed shot killed.
    bool killMarked() const { return killMarked_; }
    // The edges as they show now (0 ... 1, before the pulse of low health).
    HurtEdges hurt() const { return hurt_; }
    // What the ammunition readout reads for the weapon in hand; in launcher
    // mode (`mission` may be null), the rockets left.
    static AmmoReading ReadAmmo(const KitPlayer& player, const InGameController* mission);

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void FindPlayer();
    bool ShouldShow() const;
    void UpdateHealth(const KitPlayer& p);
    void UpdateAmmo(const KitPlayer& p);
    void UpdateGrenades();
    void UpdateObjective();
    void UpdateHitMarker(const KitPlayer& p, float dt);
    void UpdateHurt(const KitPlayer& p, float dt);

    Ref<InGameUIController> hud_;
    bool standalone_ = false;
    bool shown_ = false;
    int health_ = -1;
    AmmoReading ammo_;
    bool ammoKnown_ = false;
    int grenades_ = -1;
    int reserveFontSize_ = 0;  // the reserve text's authored size, kept at the first count
    int left_ = -1;
    int shotsLanded_ = 0;
    int hitsTaken_ = 0;
    float markerTime_ = 0;
    int kills_ = 0;
    bool killMarked_ = false;
    HurtEdges hurt_;
    float pulse_ = 0;
};

}  // namespace sortie
