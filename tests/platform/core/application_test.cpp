/*
 * Checks which addresses Application::OpenURL accepts. A counting opener takes the place of the
 * real one, so nothing is opened, and refused addresses must neither reach it nor appear in the
 * list of opened ones.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"

using namespace sortie;

TEST(Application, OpensOnlyWebAddressesAndNeverAnythingAShellWouldReadMore) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"http://example.org/a?b=c&d=e", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://example.org/ x", false},       // a space would split the address
        {"https://example.org/\n--help", false},  // so would a line break
        {"https:", false},
        {"", false},
        {"example.org", false},
    };
    Engine engine;
    int opened = 0;
    Application::SetURLOpener([&](const std::string&) { ++opened; return true; });
    int expected = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Application::OpenURL(c.url), c.opened) << c.url;
        expected += c.opened ? 1 : 0;
    }
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(static_cast<int>(Application::OpenedURLs().size()), expected);
    // The opener holds a reference to the local counter, so it has to be removed before the test
    // returns.
    Application::SetURLOpener(nullptr);
}
