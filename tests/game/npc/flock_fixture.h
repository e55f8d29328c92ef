#pragma once
// Flock members on the walkers' flat map: an NPC with a path finder, the
// flock class under test at the actor's level and, where asked, a
// navigation-point selector; the hero through the game-flow hook.
#include <gtest/gtest.h>

#include <string>

#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "game/npc/Flock.h"
#include "jix/Actor.h"
#include "tests/game/npc/walk_fixture.h"

class FlockSceneTest : public WalkSceneTest {
 protected:
  // An NPC named name at `at` facing -Y with the class as "ctrl"; lines go
  // into the actor's declarations. With a prefix, an eEnumNavi "navi" on
  // its points, declared first: the member's begin finds it begun. The hero
  // must be placed first: the state's entry makes it the leader.
  Actor* flockNpc(const ePoint3& at, const char* cls, const std::string& lines = "", const char* name = "npc",
                  const char* naviPrefix = nullptr) {
    std::string script = "?actor Npc {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n";
    if (naviPrefix) script += "  gadget eEnumNavi navi\n  prop navi.name = \"" + std::string(naviPrefix) + "\"\n";
    script += "  gadget " + std::string(cls) + " ctrl\n" + lines + "\n  default state Idle { }\n}\n";
    return placed(makeNpc(name, script), at);
  }
  static eFlock* flockOf(Actor* actor) { return gadgetOf<eFlock>(actor); }
  // Out of the other members' separation: the map counts visible actors only.
  static void retire(Actor* actor) { actor->clearFlag(NF_VISIBLE); }
  static int32_t sendTo(Gadget* gadget, const char* name, eRefCounter* argument) {
    eRef<eRefMsg> m = new eRefMsg(eString(name), argument);
    return gadget->handleMessage(m);
  }
};
