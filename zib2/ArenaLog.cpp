#include "zib2/ArenaLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "anim/Track.h"
#include "app/PadRot.h"
#include "app/padLookAtCtrl.h"
#include "game/gadgets/AddPowerUp.h"
#include "game/gadgets/BonusShooting.h"
#include "game/gadgets/EggsFactory.h"
#include "game/gadgets/Energy.h"
#include "game/gadgets/FlyingObject.h"
#include "game/gadgets/PersistentFloatRef.h"
#include "game/gadgets/TraceGadget.h"
#include "game/levelactors/Baseball.h"
#include "game/levelactors/BaseballBieg.h"
#include "game/levelactors/Dzwig.h"
#include "game/levelactors/Kolec.h"
#include "game/npc/EnemyMapUpgrader.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NeckCtrl.h"
#include "jix/Actor.h"
#include "jix/Dumpers.h"
#include "jix/State.h"
#include "scene/Scene.h"
#include "zib2/FrameLogScene.h"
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
                              {"waterTarget", ""},  {"gloveTarget", ""}, {"gate", ""},
                              {"walker", ""},       {"reed", ""},
                              {"crane", ""},        {"door", ""},          {"baseball", ""},
                              {"batter", ""}};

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

// A probe's last trace: " trace RECORD X Y Z dist D" or " trace RECORD none"
// for its ceiling and its ground record, the distance from the segment's start.
void logTrace(Actor* actor) {
  const auto* probe = static_cast<eTraceGadget*>(actor->findGadget(&eTraceGadget::typeInfo));
  if (!probe) return;
  const eFreeDirTrace& t = probe->_tracer;
  const struct {
    const char* name;
    bool hit;
    ePoint3 at;
  } records[] = {{"ceiling", t.hasCeiling(), t._ceilingPoint}, {"ground", t.hasGround(), t._groundPoint}};
  std::printf(" trace");
  for (const auto& r : records)
    if (r.hit)
      std::printf(" %s %.2f %.2f %.2f dist %.2f", r.name, double(r.at.x), double(r.at.y), double(r.at.z),
                  double((r.at - t._from).length()));
    else
      std::printf(" %s none", r.name);
}

// The gadget of the type that a state on the actor's active path declares:
// a state's gadgets keep their values once it is left.
Gadget* activeGadget(Actor* actor, const eTypeInfo* type) {
  for (int32_t d = 0; d < actor->_activePath.count; ++d)
    for (State* s = actor->_activePath.states[d]; s; s = s->_extends)
      for (const GadgetDecl& decl : s->_gadgets)
        if (Gadget* g = actor->gadgetAt(decl.slot); g && g->isKindOf(type)) return g;
  return nullptr;
}

// A ball game's sweep, grade, bar and score, " sweep S result R bar B score
// HERO:GNOME", and a running pumped runner's speed and place on its spline,
// " speed V at P", with its bar, " bar B", where it shows the speed.
void logBallGame(Actor* actor) {
  if (const auto* game = static_cast<eBaseball*>(actor->findGadget(&eBaseball::typeInfo)))
    std::printf(" sweep %.2f result %i bar %.2f score %i:%i", double(game->sweep()), game->result(),
                double(game->getValue()), game->heroScore(), game->gnomeScore());
  if (auto* runner = static_cast<eBaseballBieg*>(activeGadget(actor, &eBaseballBieg::typeInfo))) {
    std::printf(" speed %.2f at %.4f", double(runner->_speed.value()), double(runner->_parameter));
    if (runner->_powerBar) std::printf(" bar %.2f", double(runner->_powerBar->getValue()));
  }
}

// A map upgrader's phase and the cells of its rectangle round its actor's
// cell, rows from south to north, each cell "." passable, "#" a wall, "-" off the grid:
// " phase P cells C..C/C..C/...".
void logUpgrader(Actor* actor) {
  const auto* upgrader = static_cast<eEnemyMapUpgrader*>(actor->findGadget(&eEnemyMapUpgrader::typeInfo));
  if (!upgrader) return;
  std::printf(" phase %i", upgrader->getPhase());
  eNPCMap* map = upgrader->getMap();
  int32_t column = 0, row = 0;
  if (!map || !map->worldToCell(actor->getWorld().position, column, row)) return;
  std::printf(" cells ");
  for (int32_t j = -upgrader->_areaHeight / 2; j < upgrader->_areaHeight / 2; ++j) {
    for (int32_t i = -upgrader->_areaWidth / 2; i < upgrader->_areaWidth / 2; ++i)
      std::printf("%s", map->isInGrid(column + i, row + j) ? (map->getCell(column + i, row + j).isPassable() ? "." : "#")
                                                           : "-");
    if (j + 1 < upgrader->_areaHeight / 2) std::printf("/");
  }
}

// A direction's bearing in degrees: 0 along +Y, 90 along +X; straight back
// is 180 whatever the sign of a zero x (adding 0 makes it positive).
double bearing(const ePoint3& d) { return std::atan2(double(d.x) + 0.0, double(d.y)) * 180 / M_PI; }

// Where a node faces: its -Y in the world.
ePoint3 facing(const eTransform* node) { return node->getWorld().rotation.rotate(ePoint3(0, -1, 0)); }

// A neck's bone, " neck BEARING": where the look controller has turned it.
void logNeck(Actor* actor) {
  if (const auto* neck = static_cast<eNeckCtrl*>(actor->findGadget(&eNeckCtrl::typeInfo)); neck && neck->_bone.get())
    std::printf(" neck %.2f", bearing(facing(neck->_bone.get())));
}

// An animation dumper's last report, " dumper INDEXNAME": the track index and
// name it gave for the actor's newest track.
void logDumper(Actor* actor) {
  if (const auto* dumper = static_cast<AnimDumper*>(actor->findGadget(&AnimDumper::typeInfo));
      dumper && dumper->_lastTrack >= 0 && dumper->_lastTrack < actor->_tracks.count)
    std::printf(" dumper %i%s", dumper->_lastTrack, actor->_tracks[dumper->_lastTrack]->_name.c_str());
}

// The hero's head, " head BEARING TURN PITCH": where it faces, how far it is
// turned from the body and how far up, in degrees; " lookAt NAME" while it
// holds a target an actor offered, " glance" while it glances round; then
// the aiming crosshair, " sight shown|hidden".
void logHeroLook(Actor* hero) {
  if (const auto* look = static_cast<ePadLookAtCtrl*>(hero->findGadget(&ePadLookAtCtrl::typeInfo));
      look && look->_bone.get()) {
    const ePoint3 head = facing(look->_bone.get());
    double turn = bearing(head) - bearing(facing(hero));
    turn -= 360 * std::round(turn / 360);
    std::printf(" head %.2f %.2f %.2f", bearing(head), turn,
                std::asin(std::clamp(double(head.z), -1.0, 1.0)) * 180 / M_PI);
    if (const eLookAtMeZib* target = look->_lookTarget.get(); target && target->_owner)
      std::printf(" lookAt %s", target->_owner->getName().c_str());
    if (look->_rndLooking) std::printf(" glance");
  }
  if (const auto* aim = static_cast<ePadRot*>(hero->findGadget(&ePadRot::typeInfo)); aim && aim->_sight)
    std::printf(" sight %s", aim->_sight->hasFlag(NF_VISIBLE) ? "shown" : "hidden");
}

}  // namespace

void logArena(const FrameLogScene& scene) {
  if (!scene) return;
  for (const auto& [name, shots] : kActors) {
    Actor* actor = scene.named<Actor>(name);
    if (!actor) continue;
    const ePoint3 p = actor->getWorld().position;
    std::printf(" %s %.2f %.2f %.2f %s", name, double(p.x), double(p.y), double(p.z), innermostState(actor));
    // Its persistent float, " floatID V", and its shooting score, " score S best B".
    if (const auto* kept = static_cast<ePersistentFloatRef*>(actor->findGadget(&ePersistentFloatRef::typeInfo)))
      std::printf(" float%i %g", kept->_id, double(theGame.getPersistentFloat(kept->_id)));
    if (const auto* score = static_cast<eBonusShooting*>(actor->findGadget(&eBonusShooting::typeInfo)))
      std::printf(" score %i best %i", score->_score, score->_bestScore);
    // Its life, " life V".
    if (const auto* life = static_cast<eEnergy*>(actor->findGadget(&eEnergy::typeInfo)))
      std::printf(" life %g", double(life->_value));
    logUpgrader(actor);
    // A rocking bone's angle, " rock DEGREES".
    if (const auto* sway = static_cast<eKolec*>(actor->findGadget(&eKolec::typeInfo)))
      std::printf(" rock %.2f", double(sway->_angle));
    // A crane's claw and speeds and its treasures, " claw X Y speed VX VY treasures N".
    if (const auto* crane = static_cast<eDzwig*>(actor->findGadget(&eDzwig::typeInfo)))
      std::printf(" claw %.2f %.2f speed %.3f %.3f treasures %g%s", double(crane->_x), double(crane->_y),
                  double(crane->_vx), double(crane->_vy), double(crane->_treasures), crane->_counting ? " counting" : "");
    // A power-up it wears, " powerUp X Y Z under NODE".
    if (const auto* adder = static_cast<eAddPowerUp*>(actor->findGadget(&eAddPowerUp::typeInfo));
        adder && adder->powerUp()) {
      eNode* worn = adder->powerUp();
      const ePoint3 w = nodeWorld(worn).position;
      std::printf(" powerUp %.2f %.2f %.2f under %s", double(w.x), double(w.y), double(w.z),
                  worn->getParent() ? worn->getParent()->getName().c_str() : "-");
    }
    logBallGame(actor);
    logTrace(actor);
    logNeck(actor);
    logDumper(actor);
    logPool(actor, shots);
  }
  // The hero's eggs, head and crosshair.
  if (Actor* hero = scene.named<Actor>("$hero")) {
    logPool(hero, "egg");
    logHeroLook(hero);
  }
}
