#pragma once
// The generic visitor of node trees. An action is built on the stack of the
// function that needs it, handed down a subtree with traverse, and answers at
// every node what the walk does next.
//
// eTraverseAction and eTraverseResult here; TraverseAction2.h adds
// eTraverseAction2 and eTraverseMsg, actions.h findNode and the other searches,
// the node utilities, getReadablePath and getSceneAmbientSoundEmitter,
// NodeVisitor.h eNodeVisitor, the double dispatch of accept.
//
// eTraverseAction — whole-tree walks (answer 1 only at groups: at a leaf it
// ends the parent's walk). Filled by: every subsystem's local actions.
#include <cstdint>

class eNode;

enum eTraverseResult : int32_t {
  TR_CONTINUE = 0,       // visit the children, then the next sibling
  TR_SKIP_CHILDREN = 1,  // at a group: skip its children. At a node without
                         // children it ends the parent's walk as TR_STOP does,
                         // so actions answer it only at groups.
  TR_STOP = 2,           // end the whole walk (any other value does the same)
  TR_DETACH = 3,         // the parent group detaches this node and goes on
};

class eTraverseAction {
 public:
  virtual int32_t action(eNode* node) = 0;

 protected:
  ~eTraverseAction() = default;
};
