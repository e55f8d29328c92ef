#include "zib2/ArenaLog.h"

#include <cstdio>

#include "game/gadgets/BonusShooting.h"
#include "game/gadgets/EggsFactory.h"
#include "game/gadgets/PersistentFloatRef.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/Scene.h"
#include "zib2/game/LevelList.h"

namespace {

// The arena's actors, in the order their entries follow one another, each
// with the prefix of its pool's projectiles.
struct Logged {
  const char* name;
  const char* shots;
};
constexpr Logged kActors[] = {{"bee", ""},          {"hopper", ""},     {"gunner", "shot"},   {"swimmer", ""},
                              {"strafer", ""},      {"sprinkler", "drop"}, {"boxer", "glove"}, {"eggTarget", ""},
                              {"waterTarget", ""},  {"gloveTarget", ""}};

const char* innermostState(Actor* actor) {
  const int32_t depth = actor->_activePath.count;
  return depth > 0 ? actor->_activePath.states[depth - 1]->_name.c_str() : "-";
}

// A pool's projectiles out of it: " PREFIXi X Y Z STATE" for each.
void logPool(Actor* actor, const char* prefix) {
  const auto* pool = static_cast<eEggsFactory*>(actor->findGadget(&eEggsFactory::typeInfo));
  if (!pool) return;
  for (int32_t i = 0; i < pool->_eggs.count; ++i) {
    Actor* shot = pool->_eggs[i];
    if (!shot->getParent()) continue;
    const ePoint3 s = shot->getWorld().position;
    std::printf(" %s%i %.2f %.2f %.2f %s", prefix, i, double(s.x), double(s.y), double(s.z), innermostState(shot));
  }
}

}  // namespace

void logArena(eScene* scene) {
  if (!scene) return;
  for (const auto& [name, shots] : kActors) {
    Actor* actor = eKindCast<Actor>(scene->findNodeByName(eString(name)));
    if (!actor) continue;
    const ePoint3 p = actor->getWorld().position;
    std::printf(" %s %.2f %.2f %.2f %s", name, double(p.x), double(p.y), double(p.z), innermostState(actor));
    // Its persistent float, " floatID V", and its shooting score, " score S best B".
    if (const auto* kept = static_cast<ePersistentFloatRef*>(actor->findGadget(&ePersistentFloatRef::typeInfo)))
      std::printf(" float%i %g", kept->_id, double(theGame.getPersistentFloat(kept->_id)));
    if (const auto* score = static_cast<eBonusShooting*>(actor->findGadget(&eBonusShooting::typeInfo)))
      std::printf(" score %i best %i", score->_score, score->_bestScore);
    logPool(actor, shots);
  }
  // The hero's eggs.
  if (Actor* hero = eKindCast<Actor>(scene->findNodeByName(eString("$hero")))) logPool(hero, "egg");
}
