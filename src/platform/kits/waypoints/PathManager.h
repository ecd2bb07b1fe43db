#pragma once
// A path container: an authored object whose ordered `waypoints` are the
// points of a path. Soldiers walk them with their navigation agent; vehicles
// and parachutes ride them with a SplineMover.
//
// The array is authored, or, when left empty, collected at creation from
// the container's direct children named "Waypoint 0", "Waypoint 1", ...
// (ordered by that number, whatever the sibling order; other children are
// ignored). Code that shuffles a path reads a waypoint's index back from
// its name, so authored paths keep to that naming.
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;

class PathManager : public Component {
    SORTIE_TYPE(PathManager)
public:
    std::vector<Ref<GameObject>> waypoints;
    // The last waypoint leads back to the first (movers on a looping path
    // travel that leg instead of jumping back).
    bool closedLoop = false;

    // The index in a waypoint name "Waypoint N" (decimal digits only).
    static bool ParseWaypointIndex(std::string_view name, int& index);

    int Count() const { return static_cast<int>(waypoints.size()); }
    // Null outside the path or when that waypoint was destroyed.
    GameObject* Waypoint(int index) const;
    // World positions of every waypoint; false (and `out` empty) when one of
    // them no longer exists.
    bool Positions(std::vector<Vec3>& out) const;
    // Fills `waypoints` from the children when it is empty (see above).
    void CollectChildrenIfEmpty();

    void OnCreated() override;
};

}  // namespace sortie
