#pragma once
// The motion trail (eOMB): a part of the actor's tree is copied several
// times, and after every scene update the copies are put where that part was
// at the previous updates, older ones fainter and, on request, smaller. The
// copies are ordinary scene nodes under the trailed node, drawn by the normal
// scene draw; the gadget rearranges the tree at begin and end and only moves,
// shows and fades the copies in the scene's post-update callback. Main thread.
//
// It is a Gadget and an ePostUpdateCallback with the plain record. Begin moves
// the children of the trailed node ("rootNode" prefix: a group, else a geometry
// wrapped in "#omb_dummy_root"; empty: the actor, or its only child when that
// is an environment; fatal "%s not found.") under the transform "#original" and
// adds "numSteps" - 1 (at most 20: fatal "_numSteps out of range [1..%i]")
// hidden deep clones "#copy#%i" without collision whose opaque materials are
// replaced by blended copies (convertMaterialsToBlended). After each scene
// update the copies take the recorded world transforms of the earlier updates
// at alpha "masterAlpha" x i / (K + 1) (scale x t^(1/4) with "useScale"), then
// the original's is recorded; a hidden or disabled actor, alpha <= 0, "clear"
// and restart clear the trail; end restores the tree. Seed
// fuzz/corpus/archive/particle-footprints-trail.
#include <cstdint>

#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/SRP.h"
#include "jix/FloatValue.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eGeometry;
class eGroup;
class eNode;
class eTransform;

// Every geometry below root (root included) whose material is opaque gets a
// copy of that material, blended and without alpha test; blended and
// additive materials are kept, and so is the material of a locked geometry.
void convertMaterialsToBlended(eNode* root);

class eOMB : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eOMB);

 public:
  // Trail slots, the trailed nodes themselves included: every copy is a
  // deep clone of the trailed subtree kept for the trail's whole life.
  static constexpr int32_t kMaxSteps = 20;

  // "numSteps", "useScale", "rootNode", "masterAlpha" with its blend
  // vocabulary, and "clear".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // "masterAlpha" starts at its default, 1.
  eOMB();

  // Moves the trailed children under "#original", adds the hidden copies
  // and registers with the current scene; inert with 1 step or less.
  void begin(Actor* actor, State* state) override;
  // Puts the tree back as it was before begin.
  void end(Actor* actor, State* state) override;
  void restart() override;
  // Shows the recorded transforms on the copies, then records the current one.
  void postUpdate() override;

  // Hides every copy and forgets the recorded transforms.
  void clear();

  int32_t _numSteps = 10;
  // The slots begin built: a script that changes "numSteps" later does not
  // change the copies there are.
  int32_t _builtSteps = 0;
  int32_t _numSamples = 0;  // transforms shown, at most _numSteps - 1
  int32_t _writeCount = 0;  // transforms recorded since the last clear
  eString _rootNodeName;
  eWeakLink<eGroup> _root;  // null while no trail is set up
  eWeakLink<eGeometry> _wrappedGeometry;
  eWeakLink<eTransform> _transformNode;  // _root or the nearest transform above it
  eSRP _samples[kMaxSteps] = {};         // ring of the last world transforms
  FloatValue _masterAlpha;
  bool _useScale = false;

 private:
  // The node whose children are trailed; a geometry is wrapped first.
  eGroup* chooseRoot(Actor* actor);
  // Stops a blend clocked by a scene that died.
  void dropDeadClock();
  eWeakLink<eNode> _clockScene;
  bool _clocked = false;
};
