#pragma once
// How big a level may be. Positions and sizes in content stay within this
// many metres of the origin: far beyond any level the game has, and well
// inside what float positions, the physics broadphase and the navigation
// grid hold.
namespace sortie {

constexpr double kMaxWorldExtent = 10000;  // metres

}  // namespace sortie
