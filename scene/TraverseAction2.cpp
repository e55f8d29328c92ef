#include "scene/TraverseAction2.h"

#include "scene/LateKind.h"
#include "scene/Node.h"
#include "scene/SceneHooks.h"

E_DEFINE_CLASS(eTraverseMsg, "eTraverseMsg", 0x077A4E75, &eMsg::typeInfo, zeroFilled, noHandler)

int32_t eTraverseAction2::action(eNode* node) {
  if (kActorKind.test(node) && theSceneHooks.acceptActorScript) {
    // Gadgets start walks of their own with this action: keep the outer actor.
    eNode* outer = currentActor;
    currentActor = node;
    theSceneHooks.acceptActorScript(node, this);
    currentActor = outer;
  }
  return TR_CONTINUE;
}

void eTraverseAction2::visit(State* state) {
  if (theSceneHooks.sendToStateGadgets) theSceneHooks.sendToStateGadgets(state, currentActor, &msg);
}
