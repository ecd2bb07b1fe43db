#pragma once
// Named messages sent to the components of an object ("ApplyDamage" with a
// float, "OnDead" with nothing) and their argument.
#include <string>
#include <variant>

#include "platform/core/Object.h"

namespace sortie {

class GameObject;

using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

enum class SendOptions { RequireReceiver, DontRequireReceiver };

}  // namespace sortie
