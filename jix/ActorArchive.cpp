// An actor's archive record, its copy and its text dump.
#include <iostream>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"

// The copy shares the source's script reference and name, and keeps one gadget slot and one node
// slot for each of the source's, so slot indexes from the script still fit it.
Actor::Actor(const Actor& source, eCloner& cloner)
    : ePivot(source, cloner), _script(source._script), _scriptName(source._scriptName) {
  ++IC;
  // A copy is never begun, so its first begin runs the script's begin again, whatever the source
  // had done.
  _flags &= ~NF_BEGUN;
  _gadgets.setCapacity(source._gadgets.count);
  // Slot order is kept: entry k of the copy is the cloner's result for the source's entry k.
  for (Gadget* g : source._gadgets) _gadgets.append(cloner.cloneAs(g));
  // Nodes are left null, as many as the source has, to be linked again.
  _nodes.appendRepeated(nullptr, source._nodes.count);
}

eObject* Actor::clone(eCloner& cloner) { return new Actor(*this, cloner); }

// Position and rotation alone in quick records from version 45, the whole pivot otherwise; then
// the script, its name, an old object slot, and in full records from version 137 the two tables.
void Actor::serialize(eArchive& ar) {
  const int32_t v = ar.version();
  const bool quick = ar.isQuick();
  if (quick && v >= 45) {
    ar.serialize(_local.position);
    ar.serialize(_local.rotation);
    // Only the local transform changed, so the bound is marked dirty.
    if (ar.isLoading()) markBoundDirty();
  } else {
    ePivot::serialize(ar);
    // The begun bit belongs to the run: a stored one would skip the begin of
    // every gadget that the next update then runs.
    if (ar.isLoading()) _flags &= ~NF_BEGUN;
  }
  // Records up to version 42 carry no script; loading leaves the actor without one.
  if (v <= 42) {
    if (ar.isLoading()) _script = nullptr;
  } else {
    // Quick records from version 44 hold a count and that many strings in place of the script;
    // loading reads and drops them, saving writes a zero count.
    if (quick && v >= 44) {
      std::cout << "TODO: quick serialize Actor::_activePath" << std::endl;
      int32_t n = 0;
      ar.serialize(n);
      if (ar.isLoading()) {
        ar.checkCount(n, 4);
        eString dropped;
        for (int32_t i = 0; i < n; ++i) ar.serializeString(dropped);
      }
    } else {
      ar.serializeRef(_script);
    }
    if (v >= 49)
      ar.serializeString(_scriptName);
    else if (ar.isLoading())
      _scriptName = eString();
  }
  // Versions 53 to 73 hold one object slot: loading discards it, saving writes null.
  if (v >= 53 && v <= 73) {
    if (ar.isLoading()) {
      ar.discardObject();
    } else {
      eObject* none = nullptr;
      ar.serializeObject(&none);
    }
  }
  // Quick records keep the tables as they are.
  if (quick) return;
  if (v < 137) {
    // Before version 137 no tables are stored; loading empties them, so gadgetAt and nodeAt give
    // null for every slot.
    if (ar.isLoading()) {
      _nodes.clear();
      _gadgets.clear();
    }
    return;
  }
  const int32_t n = ar.serializeCount(_nodes, 4);
  for (int32_t i = 0; i < n; ++i) {
    eObject* node = _nodes[i];
    // Uncounted, as the node table holds no references; a loaded entry must be a node or null.
    ar.serializeObjectUncounted(&node);
    if (ar.isLoading()) {
      if (node && !node->isKindOf(&eNode::typeInfo))
        E_ARCHIVE_FATAL("archive %s: actor %s links a %s.", ar.displayName(), _name.c_str(),
                        node->getTypeInfo()->name);
      _nodes[i] = static_cast<eNode*>(node);
    }
  }
  ar.serializeRefArray(_gadgets);
  if (ar.isLoading()) checkTables(ar);
}

// With no script both tables must be empty; a script of 3 gadget slots and 2 node slots needs
// exactly 3 and 2 entries, otherwise the archive fails.
void Actor::checkTables(eArchive& ar) {
  // A script still being read (this actor was reached from inside it) has no
  // counts yet; the tables are indexed with bounds checks whatever they hold.
  if (_script && _script->isBeingRead()) return;
  const int32_t gadgets = _script ? _script->_gadgetSlots : 0;
  const int32_t nodes = _script ? _script->_nodeRefSlots : 0;
  if (_gadgets.count != gadgets || _nodes.count != nodes)
    E_ARCHIVE_FATAL("archive %s: actor %s holds %i gadgets and %i nodes for a script of %i and %i.", ar.displayName(),
                    _name.c_str(), _gadgets.count, _nodes.count, gadgets, nodes);
}

void Actor::dump(std::ostream& os, int32_t indent) {
  os << eString(' ', indent) << "& Actor[" << getTypeInfo()->name << "]: " << _name << ", script: " << _scriptName
     << std::endl;
  if (dumpSubtree) {
    eTransform::dump(os, indent);
    // The animation part goes to std::cerr, not to os.
    eAnimate::dump(std::cerr);
  } else {
    os << "   ---- dump subtree is disabled ----  " << std::endl;
  }
  if (!_script) {
    os << eString(' ', indent + 10) << "empty actor, no namespace, no states." << std::endl;
  } else if (dumpNamespace) {
    const eString pad(' ', indent + 2);
    if (_activePath.count > 0) {
      os << pad << "activePath( " << _activePath.count << " item(s) ): ";
      for (int32_t i = 0; i < _activePath.count; ++i)
        os << (i ? "::" : "") << (_activePath.states[i] ? _activePath.states[i]->_name : eString());
    } else {
      os << pad << "activePath is empty.";
    }
    os << std::endl;
    _script->dump(this, os, indent + 2);
    // Each script the bound one extends is dumped after it, nearest first.
    for (Namespace* s = _script->_super; s; s = s->_super) {
      os << pad << "--- super ---" << std::endl;
      s->dump(this, os, indent + 2);
    }
  } else {
    os << "   ---- dump namespace is disabled ----  " << std::endl;
  }
  os << "TODO: dump active path" << std::endl;
  std::cout << "TODO: dump active path" << std::endl;
}
