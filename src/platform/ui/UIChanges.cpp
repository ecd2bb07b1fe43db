/*
 * Counts a component's change only while its object is active, which needs the full GameObject and
 * so sits outside the header.
 */
#include "platform/ui/UIChanges.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace sortie {

void UIChanges::LayoutChangedOn(const Component& c) {
    if (c.gameObject().activeInHierarchy()) ++layout_;
}

void UIChanges::PaintChangedOn(const Component& c) {
    if (c.gameObject().activeInHierarchy()) ++paint_;
}

}  // namespace sortie
