#include "jix/NodeRef.h"

#include "core/io/Archive.h"
#include "jix/NodeRefLinker.h"

E_DEFINE_CLASS(NodeRef, "NodeRef", 0x07EA0002, &eRefCounter::typeInfo, zeroFilled, noHandler)

void NodeRef::serialize(eArchive& ar) {
  ar.serializeString(_name);
  ar.serializeTypeInfo(_class);
  ar.serialize(_slot);
  if (ar.isLoading() && _slot < -1) E_ARCHIVE_FATAL("archive %s: node reference slot %i.", ar.displayName(), _slot);
}

eNode* NodeRef::link(eNode* sceneRoot, eNode* actor, const eString& path) {
  NodeRefLinker linker;
  return linker.link(sceneRoot, actor, _name, path, _class);
}
