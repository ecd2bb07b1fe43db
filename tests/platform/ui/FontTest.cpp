// Font assets: the file stays inside the system font folder and the sizes
// are ones the front end can bake.
#include <gtest/gtest.h>

#include "platform/ui/Font.h"

using namespace sortie;

TEST(FontAsset, RefusesFilesOutsideTheFontFolderAndSizesItCannotBake) {
    struct Case {
        const char* file;
        std::vector<float> sizes;
        const char* error;  // start of the error; empty: valid
    };
    const Case cases[] = {
        {"dejavu/DejaVuSans.ttf", {16, 24, 36, 56}, ""},
        {"dejavu/DejaVuSans-Bold.otf", {12}, ""},
        {"", {16}, "/file"},
        {"../../etc/passwd.ttf", {16}, "/file"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {16}, "/file"},
        {"dejavu/DejaVuSans.png", {16}, "/file"},
        {"dejavu/DejaVuSans.ttf", {}, "/sizes"},
        {"dejavu/DejaVuSans.ttf", {16, 0}, "/sizes/1"},
        {"dejavu/DejaVuSans.ttf", {1000}, "/sizes/0"},
        {"dejavu/DejaVuSans.ttf", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "/sizes"},
    };
    for (const Case& c : cases) {
        Font font;
        font.file = c.file;
        font.sizes = c.sizes;
        const std::string error = font.Validate();
        if (std::string(c.error).empty())
            EXPECT_EQ(error, "") << c.file;
        else
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.file << ": " << error;
    }
}
