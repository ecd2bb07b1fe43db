#pragma once
// The outside pages the menus open: the privacy policy, the game's listing
// in the app store and the maker's developer page. Their addresses are
// settings (the "links" of content/settings/ads.json: "page.PrivacyPolicy",
// "page.StoreListing", "page.DeveloperPage"), never built into the game, and
// they open through the application's allow-listed opener. The listing's
// address takes the package identifier as its "id" query key.
#include <string>

namespace sortie::menu_links {

inline constexpr const char* kPrivacyPolicy = "page.PrivacyPolicy";
inline constexpr const char* kStoreListing = "page.StoreListing";
inline constexpr const char* kDeveloperPage = "page.DeveloperPage";

// The address of the store listing with "id=" and the package identifier
// (percent-encoded) added as a query key; empty when no listing is set.
std::string StoreListingAddress();

// Each opens its page; false (with one warning) when the address is not
// set or the opener refuses it.
bool OpenPrivacyPolicy();
bool OpenStoreListing();
bool OpenDeveloperPage();

}  // namespace sortie::menu_links
