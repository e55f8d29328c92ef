/*
 * Writes the orchard's fields onto the frame line: the keeper's innermost state, its named float
 * counters, arm and vibration, then the morph mix and two transforms, each skipped where the scene
 * lacks the node.
 */
#include "zib2/OrchardLog.h"

#include <cstdio>

#include "anim/BlockIndexCtrl.h"
#include "anim/MorpherMod.h"
#include "app/PadRot.h"
#include "app/Vibrate.h"
#include "jix/Actor.h"
#include "jix/Float.h"
#include "jix/State.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "zib2/FrameLogScene.h"

namespace {

// The value of the actor's float gadget of the name, or NaN.
double floatNamed(const Actor* actor, const char* name) {
  // Scans the gadgets in order and returns the value of the first Float whose name matches, so a
  // missing counter prints as a NaN through %g.
  for (const eRef<Gadget>& gadget : actor->_gadgets)
    if (const Float* f = eKindCast<Float>(gadget.get()); f && f->_name.equalsText(name)) return double(f->_value);
  return 0.0 / 0.0;
}

void logKeeper(Actor* keeper) {
  const int32_t depth = keeper->_activePath.count;
  // An empty active path prints "-" in place of a state name.
  std::printf(" keeper %s", depth > 0 ? keeper->_activePath.states[depth - 1]->_name.c_str() : "-");
  for (const char* name : {"zones", "touches", "bells", "heard", "visits"})
    std::printf(" %s %g", name, floatNamed(keeper, name));
  if (const auto* arm = static_cast<ePadRot*>(keeper->findGadget(&ePadRot::typeInfo)))
    std::printf(" arm %.2f %.2f", double(arm->_yaw), double(arm->_pitch));
  if (const auto* vibrate = static_cast<eVibrate*>(keeper->findGadget(&eVibrate::typeInfo)))
    std::printf(" vibrate %s", vibrate->leftOn ? "on" : "off");
}

}  // namespace

void logOrchard(const FrameLogScene& scene) {
  // A null scene leaves the line unchanged.
  if (!scene) return;
  if (Actor* keeper = scene.named<Actor>("orchardKeeper")) logKeeper(keeper);
  if (const eTriMesh* body = scene.named<eTriMesh>("morphBody"))
    if (const eMorpherMod* morph = eKindCast<eMorpherMod>(body->getGeoSet()->_modifier.get()); morph && morph->_ctrl) {
      eBlockChoice choice;
      // The mix is printed only when evaluate succeeds; otherwise choice is not read.
      if (morph->_ctrl->evaluate(choice))
        std::printf(" morph %i %i %.3f", choice.from, choice.to, double(choice.weight));
    }
  for (const char* name : {"lantern", "cart"})
    if (const eTransform* node = scene.named<eTransform>(name)) {
      const eSRP at = node->getWorld();
      std::printf(" %s %.2f %.2f %.2f", name, double(at.position.x), double(at.position.y), double(at.position.z));
      // Only the lantern, whose name starts with 'l', adds its world scale; the cart prints its
      // position alone.
      if (name[0] == 'l') std::printf(" %.3f", double(at.scale));
    }
}
