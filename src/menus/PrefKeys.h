#pragma once
// Every key the game keeps in the preference store, spelt exactly as it is
// stored: players' saved profiles depend on these letters, so never "fix" one.
// Weapon names (ownership) and campaign names (unlock index) are keys too;
// they come from the catalogues and share this key space, so no weapon or
// campaign may be named like a key below.
#include <array>
#include <string_view>

namespace sortie::PrefKeys {

// Profile counters (StoreManager).
inline constexpr std::string_view kTotalCoins = "TotalCoins";          // int, absent at first run
inline constexpr std::string_view kTotalXP = "TotalXP";                // int, 0
inline constexpr std::string_view kMediKitPack = "mediKitPack";        // int, 2
inline constexpr std::string_view kSetInitialCurrency = "SetInitialCurrency";  // string, "Set"

// Weapons and grenades (weapon catalogue).
inline constexpr std::string_view kTotalGrenades = "totalGrenades";    // int, 2
inline constexpr std::string_view kSetWeaponsRef = "SetWeaponsRef";    // string, "Set"
inline constexpr std::string_view kEquiped = "_Equiped";               // string: name of the equipped weapon
inline constexpr std::string_view kUnlockedAll = "unlockedAll";        // string: "true" once all weapons were bought at once

// Campaign progress (MissionManager).
inline constexpr std::string_view kCurrentUnLockedMission = "CurrentUnLockedMission";  // string: selected campaign
inline constexpr std::string_view kUpdateReferenceSet = "UpdateReferenceSet";          // string, "True"
inline constexpr std::string_view kObjective = "Objective";  // int: progress of the old single-campaign save, read once

// Start scene.
inline constexpr std::string_view kPrivacyPolicy = "PrivacyPolicy";    // string: "consentRequired" / "Consented"

// Player settings.
inline constexpr std::string_view kMusic = "music";                    // int: 0 or absent = on, otherwise off
inline constexpr std::string_view kSound = "sound";                    // int: 0 or absent = on, otherwise off
inline constexpr std::string_view kSensitivity = "Sensitivity";        // float, 1.1 once the HUD first starts
inline constexpr std::string_view kIsAutoFireOn = "isAutoFireOn";      // int, 1 once the first mission starts
inline constexpr std::string_view kGraphicsQuality = "graphicsQuality";  // string: "low", "medium" or "high" (absent: high)

// One-time markers.
inline constexpr std::string_view kTutorialCompleted = "TutorialCompleted";  // string: "Completed"
inline constexpr std::string_view kLevel5RateUs = "Level5_RateUs";     // int: present once the rate-us prompt was shown
inline constexpr std::string_view kLevel8RateUs = "Level8_RateUs";

// Every fixed key above, for checking that no catalogue name takes one.
inline constexpr std::array kFixedKeys = {
    kTotalCoins, kTotalXP, kMediKitPack, kSetInitialCurrency, kTotalGrenades, kSetWeaponsRef, kEquiped,
    kUnlockedAll, kCurrentUnLockedMission, kUpdateReferenceSet, kObjective, kPrivacyPolicy, kMusic, kSound,
    kSensitivity, kIsAutoFireOn, kGraphicsQuality, kTutorialCompleted, kLevel5RateUs, kLevel8RateUs,
};

}  // namespace sortie::PrefKeys

// The string values the keys above hold. Case matters: "true" and "True"
// belong to different keys and are not interchangeable.
namespace sortie::PrefValues {

inline constexpr std::string_view kSet = "Set";              // SetInitialCurrency, SetWeaponsRef
inline constexpr std::string_view kTrue = "True";            // UpdateReferenceSet
inline constexpr std::string_view kLowerTrue = "true";       // unlockedAll
inline constexpr std::string_view kNotOwned = "NON";         // a weapon's key: not bought
inline constexpr std::string_view kPurchased = "Purchase";   // a weapon's key: bought
inline constexpr std::string_view kConsentRequired = "consentRequired";  // PrivacyPolicy before consent
inline constexpr std::string_view kConsented = "Consented";  // PrivacyPolicy after consent
inline constexpr std::string_view kCompleted = "Completed";  // TutorialCompleted

}  // namespace sortie::PrefValues

// What a new player starts with.
namespace sortie::PrefFirstRun {

inline constexpr int kMediKits = 2;
inline constexpr int kXP = 0;
inline constexpr int kGrenades = 2;
inline constexpr int kUnlockIndex = 0;
inline constexpr float kSensitivity = 1.1f;
inline constexpr int kAutoFireOn = 1;

}  // namespace sortie::PrefFirstRun
