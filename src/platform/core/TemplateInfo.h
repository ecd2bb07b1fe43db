#pragma once
// What a template's root object will be, read from its file without making
// it: a launcher compares the tag of what its aiming ray hit with its own
// projectile's, and nothing needs to be built for that.
#include <string>

#include "platform/core/Asset.h"

namespace sortie {

// The tag the template's root object is made with ("Untagged" when the file
// sets none; a root that is itself an instance of another template takes
// that template's tag unless it sets its own). Empty for an empty reference.
std::string TemplateRootTag(const TemplateRef& tmpl);

}  // namespace sortie
