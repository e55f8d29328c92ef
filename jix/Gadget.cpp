#include "jix/Gadget.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/platform/mem.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "jix/Property.h"
#include "jix/ScriptError.h"
#include "jix/ScriptWarnings.h"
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

namespace {

// The script lines that wrote the values of the gadget in slot (its typed
// properties) or named name (its prop section), in the state and below it,
// each once: a derived script holds the values it inherits too.
void collectValueSources(const State* state, int32_t slot, const eString& name, std::vector<eString>& sources) {
  auto add = [&](const eString& source) {
    if (!source.isEmpty() && std::find(sources.begin(), sources.end(), source) == sources.end())
      sources.push_back(source);
  };
  for (const eRef<Property>& p : state->_properties)
    if (slot >= 0 && p->_slot == slot) add(p->_source);
  for (const eRef<StringSection>& section : state->_sections)
    if (section->_name == name)
      for (const eRef<StringProperty>& item : section->_items) add(item->_source);
  for (const eRef<State>& child : state->_children) collectValueSources(child, slot, name, sources);
}

}  // namespace

void Gadget::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  eString text = formatContext(format, args);
  va_end(args);
  // A value the script wrote may be the cause: where each was written.
  if (_owner) {
    int32_t slot = -1;
    for (int32_t k = 0; k < _owner->_gadgets.count; ++k)
      if (_owner->_gadgets[k] == this) slot = k;
    std::vector<eString> sources;
    // The chain of scripts extended is short; a loaded one is not trusted.
    int32_t depth = 0;
    for (const Namespace* script = _owner->_script; script && depth < 64; script = script->_super, ++depth)
      collectValueSources(script, slot, _name, sources);
    for (const eString& source : sources) {
      text += "\nvalue:  ";
      text += source;
    }
  }
  scriptFatal("Gadget", 190, "%s", text.c_str());
}

void Gadget::shiftParam(State*, State*, eObject*) {}

namespace {

// The framed report: the rule, the labelled text, the rule, on both streams.
void frame(const char* label, const eString& text) {
  for (std::ostream* os : {&std::cout, &std::cerr}) {
    *os << " ------------------------ " << std::endl;
    *os << label << text << std::endl;
    *os << " ------------------------ " << std::endl;
  }
}

}  // namespace

void Gadget::info(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const eString text = formatContext(format, args);
  va_end(args);
  frame("INFO: ", text);
}

void Gadget::warning(const char* format, ...) {
  countScriptWarning();
  va_list args;
  va_start(args, format);
  const eString text = formatContext(format, args);
  va_end(args);
  frame("WARNING: ", text);
}

eObject* Gadget::clone(eCloner& cloner) {
  // The record of a gadget's class makes gadgets; an abstract one makes none.
  Gadget* copy = static_cast<Gadget*>(getTypeInfo()->factory());
  if (!copy) return nullptr;
  cloner.addPair(this, copy);
  copy->setName(_name);
  return copy;
}

void Gadget::serialize(eArchive& ar) {
  eObject* owner = _owner;
  ar.serializeObjectUncounted(&owner);
  if (ar.isLoading()) {
    if (owner && !owner->isKindOf(&Actor::typeInfo))
      E_ARCHIVE_FATAL("archive %s: gadget owner of class %s.", ar.displayName(), owner->getTypeInfo()->name);
    _owner = static_cast<Actor*>(owner);
  }
  ar.serializeString(_name);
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
