/*
 * Builds an ordered waypoint list from a path object's children when none was authored, and hands
 * out the waypoints and their positions. OnCreated does the collecting; calling
 * CollectChildrenIfEmpty again changes nothing once the list has entries.
 */
#include "platform/kits/waypoints/PathManager.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(PathManager) {
    t.field("waypoints", &PathManager::waypoints).field("closedLoop", &PathManager::closedLoop);
}

// "Waypoint 12" gives 12 and "Waypoint 07" gives 7; "Waypoint " and "Waypoint -1" fail. On failure
// `index` is left as it was.
bool PathManager::ParseWaypointIndex(std::string_view name, int& index) {
    constexpr std::string_view kPrefix = "Waypoint ";
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view digits = name.substr(kPrefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Catches a number too large for an int, which the digit check lets through.
    if (ec != std::errc() || end != digits.data() + digits.size()) return false;
    index = value;
    return true;
}

void PathManager::OnCreated() { CollectChildrenIfEmpty(); }

void PathManager::CollectChildrenIfEmpty() {
    if (!waypoints.empty()) return;
    std::vector<std::pair<int, GameObject*>> named;
    for (Transform* child : transform().children()) {
        int index = 0;
        if (ParseWaypointIndex(child->gameObject().name, index)) named.emplace_back(index, &child->gameObject());
    }
    // Numbers give the order, not the slot: "Waypoint 2" and "Waypoint 5" land at 0 and 1. Being
    // stable, the sort keeps children with equal numbers in sibling order.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, object] : named) waypoints.push_back(Ref<GameObject>(object));
}

GameObject* PathManager::Waypoint(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return waypoints[static_cast<size_t>(index)].get();
}

bool PathManager::Positions(std::vector<Vec3>& out) const {
    out.clear();
    for (const Ref<GameObject>& w : waypoints) {
        if (!w) {
            out.clear();
            return false;
        }
        out.push_back(w->transform().position());
    }
    // An empty path also gets here, so true does not promise that `out` has points.
    return true;
}

}  // namespace sortie
