/*
 * Implements a script's node reference: its archive record, its clone, and its link through a
 * fresh NodeRefLinker for each request. It also writes a dump line that reads the path text from
 * the actor's script by slot.
 */
#include "jix/NodeRef.h"

#include <ostream>

#include "core/io/Archive.h"
#include "jix/Actor.h"
#include "jix/NodeRefLinker.h"

E_DEFINE_CLASS(NodeRef, "NodeRef", 0x07EA0002, &eRefCounter::typeInfo, zeroFilled, noHandler)

void NodeRef::serialize(eArchive& ar) {
  ar.serializeString(_name);
  ar.serializeTypeInfo(_class);
  ar.serialize(_slot);
  // Slot -1 is accepted on load; anything lower is fatal.
  if (ar.isLoading() && _slot < -1) E_ARCHIVE_FATAL("archive %s: node reference slot %i.", ar.displayName(), _slot);
}

eNode* NodeRef::link(eNode* sceneRoot, eNode* actor, const eString& path) {
  NodeRefLinker linker;
  return linker.link(sceneRoot, actor, _name, path, _class);
}

eObject* NodeRef::clone(eCloner& cloner) { return new NodeRef(*this, cloner); }

void NodeRef::dump(Actor* actor, std::ostream& os, int32_t indent) {
  // The path text belongs to the actor's script, by slot.
  const Namespace* script = actor ? actor->_script.get() : nullptr;
  // Path text is shown only when the slot indexes the script's _masks. Otherwise the quotes are
  // empty.
  const bool hasPath = script && _slot >= 0 && _slot < script->_masks.count;
  const eNode* node = actor ? actor->nodeAt(_slot) : nullptr;
  os << eString(' ', indent) << "node " << _name << "[\"" << (hasPath ? script->_masks[_slot] : eString()) << "\"] = "
     << (node ? node->getPath() : eString("<not linked>")) << std::endl;
}
