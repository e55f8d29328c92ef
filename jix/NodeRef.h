#pragma once
// A node reference of a script (NodeRef): its name, the class the node must
// have and its slot in each actor's node table; its record, copy and dump line
// with the script's path text (the path text lives with the script).
#include <cstdint>
#include <iosfwd>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class eNode;

class NodeRef : public eRefCounter {
  E_DECLARE_CLASS(NodeRef);

 public:
  NodeRef() = default;
  NodeRef(const eString& name, const eTypeInfo* requiredClass, int32_t slot)
      : _name(name), _class(requiredClass), _slot(slot) {}
  // The same name (shared), class and slot.
  NodeRef(const NodeRef& source, eCloner& cloner)
      : eRefCounter(source, cloner), _name(source._name), _class(source._class), _slot(source._slot) {}

  eObject* clone(eCloner& cloner) override;

  // The node the path names from the actor, in the scene whose root is
  // given; null after the linker's report.
  eNode* link(eNode* sceneRoot, eNode* actor, const eString& path);
  // "node name["path"] = " and the path of the actor's node, or "<not linked>".
  void dump(Actor* actor, std::ostream& os, int32_t indent);

  // Name, the class as its id, slot.
  void serialize(eArchive& ar) override;

  eString _name;
  const eTypeInfo* _class = nullptr;
  int32_t _slot = -1;
};
