#pragma once
// The forest's creatures on its NPC map: a herd of deer that watch the hero
// and, once one of them has it near, all flee it as a flock (the group's
// shared alarm), a fawn following the first to flee; a swarm of moths over the clearing on the right that
// scatters from a hero walking by; butterflies that fly, land, rest and
// take off, and a snapping plant whose jaws catch one within reach and send
// it back to the map's "start" point; and three walkers moved by their
// walk's root motion: a hedgehog that keeps turning toward the hero and
// round at an obstacle, an owl that only turns to watch it, and a beetle
// that walks straight on until the map refuses its step. The media writer
// writes their files; the level builder places them.
#include <string>

class eGroup;
class eNPCMap;

namespace demo {

// An NPC map of the name over the frame's floor, written ungenerated so
// that the level's preparation builds it at every load. The creatures'
// map's navigation point "start" is where the jaws send their catch.
inline constexpr const char* kForestMapName = "forestMap";
inline constexpr float kStartPoint[2] = {-150, 1000};
eNPCMap* addForestMap(eGroup* parent, const char* name);

// The herd: three deer named "deer0" ... on the left of the course. A deer
// steps kDeerStride a tick by its walk's root motion while it flees (four
// fifths of it: the flock's own scale); within kAlarmRadius of the hero a
// deer raises the herd's alarm.
inline constexpr int kDeerCount = 3;
inline constexpr float kDeerStride = 10;
inline constexpr float kAlarmRadius = 400;
inline constexpr float kDeerAt[kDeerCount][2] = {{-380, 520}, {-300, 600}, {-460, 620}};
// The fawn "fawn", which follows the first deer of the group to flee.
inline constexpr float kFawnAt[2] = {-480, 480};

// The swarm "moths": kMothCount moths in a box 400 x 500 x 200 from 40 over
// the floor around kMothsAt.
inline constexpr int kMothCount = 8;
inline constexpr float kMothsAt[2] = {330, 520};

// Two butterflies "butterfly0" and "butterfly1" near the jaws "jaws" on
// their stump at the right of the course's far end, within 400 of them.
inline constexpr float kJawsAt[2] = {300, 950};
inline constexpr float kJawsHeight = 250;

// The walkers "hedgehog", "owl" and "beetle".
inline constexpr float kHedgehogAt[2] = {380, 300};
inline constexpr float kOwlAt[2] = {-520, 250};
inline constexpr float kBeetleAt[2] = {250, 1100};

// Every creature's files below folder; false on failure.
bool writeCreatures(const std::string& folder);
// Every creature in the level: the map with its creatures under parent
// (whose world is the identity), the swarm beside it.
void addCreatures(eGroup* parent);

}  // namespace demo
