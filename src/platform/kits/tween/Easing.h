#pragma once
// Easing curves for tweens: each maps the elapsed fraction t of a tween
// (0 ... 1) to the fraction of the way from the start value to the target.
// Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1; the "back"
// curves overshoot in between (past the target, or behind the start), which
// is what gives the menus' pop-ins their bounce.
#include "platform/core/TypeInfo.h"

namespace sortie {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
};

// t outside 0 ... 1 is clamped.
float Evaluate(Ease ease, float t);

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::Ease, {sortie::Ease::Linear, "linear"}, {sortie::Ease::InQuad, "easeInQuad"},
                  {sortie::Ease::OutQuad, "easeOutQuad"}, {sortie::Ease::InOutQuad, "easeInOutQuad"},
                  {sortie::Ease::InCubic, "easeInCubic"}, {sortie::Ease::OutCubic, "easeOutCubic"},
                  {sortie::Ease::InOutCubic, "easeInOutCubic"}, {sortie::Ease::InSine, "easeInSine"},
                  {sortie::Ease::OutSine, "easeOutSine"}, {sortie::Ease::InOutSine, "easeInOutSine"},
                  {sortie::Ease::InBack, "easeInBack"}, {sortie::Ease::OutBack, "easeOutBack"},
                  {sortie::Ease::InOutBack, "easeInOutBack"}, {sortie::Ease::OutBounce, "easeOutBounce"})
