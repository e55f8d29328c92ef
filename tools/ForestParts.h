#pragma once
// What the forest's writers share: the floor's height, a proxy of a script
// placed in the level, a script written from its text and an actor's
// archive.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"

class Actor;
class eGroup;
class eProxy;
class ePivot;

namespace demo {

// The frame's floor top.
inline constexpr float kForestFloor = -70;

// A proxy named name under parent at `at` that loads script as an object of
// the category (an eProxy category), turned by `turn`.
eProxy* placeProxy(eGroup* parent, const std::string& name, const char* script, int32_t category,
                   const ePoint3& at, const eQuat& turn = eQuat::identity());
// A looping track of ticks played from the start: a script's actor updates
// its gadgets only while its animation runs.
void playLoop(ePivot* actor, float ticks = 30);
// An actor of a prop or creature: a body "<name>Body" of the colour
// (red in the lowest byte) and half extents standing on its origin, which
// nothing collides with, and a loop of ticks played from the start.
eRef<Actor> plainActor(const char* name, uint32_t colour, const ePoint3& half, float ticks = 30);
// A creature's actor: a body of the colour and half extents with a pale
// head before it (its face is -Y), both passed through by the hero and the
// camera: the creatures are no walls on the course. A positive stride is
// the root motion of a looping walk, that many units a tick along the
// facing.
eRef<Actor> creature(const char* name, uint32_t colour, const ePoint3& half, float stride);
// A collision shape of the kind (eSphNode or eCylNode) named name, of the
// radius (and height, for a cylinder), under a transform "<name>At" at `at`
// under parent; its material's surface holds the bits. The volume queries
// see it.
template <class Shape>
Shape* collisionShape(const char* name, eGroup* parent, const ePoint3& at, float radius, float height,
                      uint32_t surface);
// An actor of the forest, whose script (content/forest/scripts/<name>.def)
// names the mesh "characters/<name>/<name>".
struct ScriptedActor {
  const char* name;
  eRef<Actor> actor;
};
// Writes the archive of each one of the groups; false on the first failure.
bool writeScriptedActors(const std::string& folder, std::initializer_list<std::vector<ScriptedActor>> groups);
// Writes the actor to folder/build/win32/characters/<name>/<name>.ea, the
// file a script's mesh "characters/<name>/<name>" names.
bool writeCharacter(const std::string& folder, const std::string& name, Actor* actor);

}  // namespace demo
