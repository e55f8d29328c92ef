#include "jix/Actor.h"

#include <cstring>

#include "anim/Track.h"
#include "jix/StateAction.h"

// Messages go to the pivot until the actor routes them through its script.
E_DEFINE_CLASS(Actor, "Actor", 0x07EA0000, &ePivot::typeInfo, plain, ePivot::dispatcher)

int32_t Actor::IC = 0;

Actor::Actor() { ++IC; }

Actor::Actor(const eString& name, eGroup* parent) : ePivot(name, parent) { ++IC; }

Actor::~Actor() { --IC; }

Gadget* Actor::findGadget(const eTypeInfo* type) {
  struct Finder : StateAction {
    Actor* actor;
    const eTypeInfo* type;
    Gadget* found = nullptr;
    Finder(Actor* a, const eTypeInfo* t) : actor(a), type(t) {}
    void visit(State* state) override {
      for (State* s = state; s; s = s->_extends)
        for (const GadgetDecl& decl : s->_gadgets) {
          Gadget* g = actor->gadgetAt(decl.slot);
          if (g && g->isKindOf(type)) found = g;
        }
    }
  };
  if (!_script) return nullptr;
  Finder finder(this, type);
  _script->accept(&finder);
  return finder.found;
}

bool Actor::isInState(const char* path) const {
  if (!_script || _activePath.count < 2) return false;
  const char* p = path;
  for (int32_t i = 1; i < _activePath.count; ++i) {
    const eString& name = _activePath.states[i]->_name;
    if (std::strncmp(p, name.c_str(), static_cast<size_t>(name.length())) != 0) return false;
    p += name.length();
    if (*p == 0) return true;
    if (p[0] != ':' || p[1] != ':') return false;
    p += 2;
  }
  return false;
}

void Actor::playDefaultTrack() {
  _tracks.append(new eTrack(eString("default"), 0, 0, LT_QUARTZ));
  play(0, 0, 0);
}
