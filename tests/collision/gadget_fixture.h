#pragma once
// Scripted actors with collision gadgets, built by hand as the compiler
// lays them out:
// crate: collision (eActorCollision, slot 0), ear (Teller, slot 1: hears
//        every message routed to the actor)
//   Idle (default): the gadgets under test, slots 2 and on
//   Away
#include <string>

#include "collision/CollisionGadget.h"
#include "jix/ExecContext.h"
#include "jix/Instruction.h"
#include "tests/collision/collision_fixture.h"
#include "tests/jix/script_fixtures.h"

class GadgetTest : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    idle->_default = true;
    declareClass(script, 0, &eActorCollision::typeInfo, "collision");
    declareClass(script, 1, &Teller::typeInfo, "ear");
    script->_gadgetSlots = 2;
  }

  // Declares a gadget of the class (in Idle by default); answers its slot.
  int32_t add(const eTypeInfo* type, const char* name, State* state = nullptr) {
    const int32_t slot = script->_gadgetSlots++;
    declareClass(state ? state : idle, slot, type, name);
    return slot;
  }
  // An actor of the script with its own gadget instances, not begun.
  Actor* makeActor(const char* name = "crate", eGroup* parent = nullptr) {
    Actor* actor = new Actor(eString(name), parent ? parent : scene.get());
    actor->_scriptName = eString("crate.def");
    actor->bindScript(script);
    return actor;
  }
  // Begun and in its default states.
  static void start(Actor* actor) {
    actor->begin();
    actor->reset(nullptr);
  }
  template <class G>
  static G* at(Actor* actor, int32_t slot) {
    return static_cast<G*>(actor->gadgetAt(slot));
  }
  // What the actor heard since the last call.
  static std::string heard(Actor* actor) {
    Teller* ear = at<Teller>(actor, 1);
    const std::string text = ear->heard;
    ear->heard.clear();
    return text;
  }
  // Leaves the deepest active state for target, as a script's shift would.
  static void shiftTo(Actor* actor, State* target) {
    ExecContext context{actor};
    ShiftRequest request;
    State* from = actor->_activePath.states[actor->_activePath.count - 1];
    from->shift(target, actor->_activePath.states[0], context, &request);
  }

  eRef<Namespace> script = new Namespace(eString("crate"));
  State* idle = child(script, "Idle");
  State* away = child(script, "Away");
};
