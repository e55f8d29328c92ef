#pragma once
// The forest's creatures that go from one navigation point of its map to
// the next: a boar trotting to one den after another at random, a bat
// flying to the perch nearest the hero, a rabbit hopping to a free spot
// of the map near its form, and a puppy that follows the hero as a plain
// member of a flock.
#include <string>

class eGroup;

namespace demo {

// The dens "den1" ... at the far left, the perches "perch1", "perch2" over
// the right of the course, each at the height over the floor.
inline constexpr int kDenCount = 3;
inline constexpr float kDens[kDenCount][2] = {{-500, 1250}, {-100, 1250}, {-300, 1150}};
inline constexpr float kPerches[2][2] = {{250, 150}, {250, 750}};
inline constexpr float kPerchHeight = 150;
inline constexpr float kBoarAt[2] = {-200, 1200};
inline constexpr float kBatAt[2] = {450, 450};
// The rabbit's form, and the side of the square round it it hops in.
inline constexpr float kRabbitAt[2] = {480, 700};
inline constexpr float kRabbitRange = 300;
inline constexpr float kPuppyAt[2] = {-60, 60};

bool writeNaviWalkers(const std::string& folder);
// The points and the creatures on a map of their own under parent.
void addNaviWalkers(eGroup* parent);

}  // namespace demo
