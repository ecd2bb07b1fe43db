/*
 * Registers LifeCounter's Ping with reflection, so it can be found by name.
 */
#include "KitTestSupport.h"
#include "platform/core/Reflection.h"

namespace sortie::kittest {
SORTIE_REGISTER(LifeCounter) { t.method("Ping", &LifeCounter::Ping); }
}  // namespace sortie::kittest
