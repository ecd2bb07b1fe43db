#pragma once
// A typeface for UI text (content/assets/fonts/<name>.json):
//   {"type": "Font", "file": "dejavu/DejaVuSans-Bold.ttf", "sizes": [16, 24, 36, 56]}
// `file` names a TrueType file of the system's font folder (the front end
// knows where that is; Debian's fonts-dejavu-core puts DejaVu there). The
// front end bakes the face at each of `sizes` (pixels) when the window
// opens and draws a label from the nearest baked size, scaled.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Font : public Asset {
    SORTIE_TYPE(Font)
public:
    std::string file;
    std::vector<float> sizes{16, 24, 36, 56};

    std::string Validate() const override;
};

}  // namespace sortie
