/*
 * Looks up page addresses in the installed ad settings and passes them to the application to open.
 * The store listing takes one extra step, in which the encoded package identifier is added to the
 * address.
 */
#include "menus/MenuLinks.h"

#include <cctype>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/kits/ads/AdSettings.h"

namespace sortie::menu_links {

namespace {

std::string Setting(const char* name) { return ads_sim::InstalledAdSettings().Link(name); }

std::string PercentEncoded(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned char because a negative value would be invalid for isalnum and would index
    // outside kHex.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then low: a space is 0x20 and becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool Open(const char* name, const std::string& address) {
    if (address.empty()) {
        LogWarning(std::string("No address is set for \"") + name + "\"; nothing opened");
        return false;
    }
    return Application::OpenURL(address);
}

}  // namespace

std::string StoreListingAddress() {
    std::string base = Setting(kStoreListing);
    if (base.empty()) return base;
    // An address that already has a query gets "&id=", one without gets "?id=".
    const char joiner = base.find('?') == std::string::npos ? '?' : '&';
    return base + joiner + "id=" + PercentEncoded(Application::identifier());
}

bool OpenPrivacyPolicy() { return Open(kPrivacyPolicy, Setting(kPrivacyPolicy)); }
bool OpenStoreListing() { return Open(kStoreListing, StoreListingAddress()); }
bool OpenDeveloperPage() { return Open(kDeveloperPage, Setting(kDeveloperPage)); }

}  // namespace sortie::menu_links
