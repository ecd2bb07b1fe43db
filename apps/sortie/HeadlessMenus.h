#pragma once
// `sortie play --headless` with no level: the automatic player walks the
// menus from the start scene as a person would (consent, main menu,
// campaign, level, a mission, its result screen, home), printing each
// screen it visits.
#include "HeadlessMission.h"

// 0 when the walk went all the way round; 2 when it could not go on.
int WalkMenusHeadless(const HeadlessMissionOptions& options);
