/*
 * Registers a font's file and sizes and checks them, returning an empty string when they are
 * usable or a message that points at the bad field.
 */
#include "platform/ui/Font.h"

#include "platform/core/ContentLibrary.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(Font) { t.field("file", &Font::file).field("sizes", &Font::sizes); }

namespace {

constexpr float kLargestSize = 256;
constexpr size_t kMostSizes = 8;

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test comes first, as the unsigned subtraction would wrap for a string shorter
    // than its tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The file stays inside the font folder, and each size is one the atlas can hold.
std::string Font::Validate() const {
    // The ending is compared exactly, so a name in capitals such as A.TTF is refused.
    if (file.empty() || !ContentLibrary::IsSafeName(file) || !(EndsWith(file, ".ttf") || EndsWith(file, ".otf")))
        return "/file: expected a .ttf or .otf file inside the font folder, got \"" + file + "\"";
    if (sizes.empty() || sizes.size() > kMostSizes)
        return "/sizes: expected 1 to " + std::to_string(kMostSizes) + " sizes";
    // The range test is negated so that a NaN size fails it too.
    for (size_t i = 0; i < sizes.size(); ++i)
        if (!(sizes[i] >= 4 && sizes[i] <= kLargestSize))
            return "/sizes/" + std::to_string(i) + ": expected pixels from 4 to " + std::to_string(static_cast<int>(kLargestSize));
    return {};
}

}  // namespace sortie
