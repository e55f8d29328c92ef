#include "jix/Gadget.h"

#include "core/platform/mem.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "jix/State.h"

// Its dispatcher answers -1 to everything and declares nothing.
E_DEFINE_CLASS(Gadget, "Gadget", 0x00020000, &eRefCounter::typeInfo, abstract, noHandler)

int32_t Gadget::IC = 0;

void* Gadget::operator new(size_t size) { return memAlloc(size); }

void Gadget::operator delete(void* p) { memFree(p); }

Gadget::Gadget() { ++IC; }

Gadget::~Gadget() { --IC; }

void Gadget::begin(Actor* actor, State*) { _owner = actor; }

void Gadget::end(Actor*, State*) { _owner = nullptr; }

bool Gadget::status(const eString& name, eObject*) {
  scriptFatal("Gadget", 129, "Undefined status %s", name.c_str());
}

void Gadget::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const eString text = formatContext(format, args);
  va_end(args);
  scriptFatal("Gadget", 190, "%s", text.c_str());
}

eString Gadget::formatContext(const char* format, va_list args) {
  eString text = formatWhole(format, args);
  // A gadget that has not begun has no actor to name.
  const eString path = _owner ? _owner->getPath() : eString("<no actor>");
  const eString script = _owner ? _owner->_scriptName : eString();
  text += "\n\nactor:  ";
  text += path;
  text += "\nscript: ";
  text += script;
  text += "\ngadget: ";
  text += getTypeInfo()->name;
  text += " ";
  text += _name;
  return text;
}

Gadget* Gadget::findGadgetInState(State* state, const eTypeInfo* type) {
  if (!_owner) return nullptr;
  for (State* s = state; s; s = s->_owner) {
    for (State* chain = s; chain; chain = chain->_extends) {
      for (const GadgetDecl& decl : chain->_gadgets) {
        Gadget* match = _owner->gadgetAt(decl.slot);
        if (!match || !match->isKindOf(type)) continue;
        if (!match->_owner) {
          scriptFatal("Gadget", 159, "Gadget not initialize correctly. Check hierarchy! State: %s  Gadget: %s.",
                                 state->getFullName().c_str(), type->name);
        }
        return match;
      }
    }
  }
  return nullptr;
}
