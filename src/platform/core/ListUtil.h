#pragma once
// Small helpers for the registration lists services keep of their components.
#include <algorithm>
#include <vector>

namespace sortie {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Removes the item keeping the order of the rest.
template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace sortie
