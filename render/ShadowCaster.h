#pragma once
// The script gadget that gives its actor a stencil shadow (eShadowCaster; its
// properties stored in fields; "enableShadowCaster"/"disableShadowCaster";
// restart enables). At begin it registers with the level's shadow manager and
// builds a shadow volume (an eShadowVolume) from one of the actor's meshes, the
// "mesh" its NodeRefLinker finds (itself, hidden, under "hideMesh", renamed
// "#zib / main" from "zib / main"; else a hidden copy "#shadow caster" right
// after it whose skin keeps the actor's bones), or from a small flat disc under
// the actor, the hidden disc "$simpleShadow" (at least 3 rim points, one
// zig-zag strip) appended to the actor; end takes the copy or the disc off
// again and shows a hidden mesh as it was before. The manager asks it every
// frame whether the shadow is worth drawing (drawShadow: enabled, actor and
// visibility group shown and enabled, camera at least 2 x "sbRadius" from the
// centre, not both test spheres outside one frustum plane).
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/Gadget.h"

class eDrawContext;
class eNode;
class eShadowVolume;
class eTriMesh;

class eShadowCaster : public Gadget {
  E_DECLARE_CLASS(eShadowCaster);

 public:
  // "enableShadowCaster", "disableShadowCaster" (answered 1) and the "enum"
  // of the script interface; everything else goes to Gadget's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Registers with the shadow manager and builds the volume: from the mesh
  // the "mesh" path names (the mesh itself, hidden, under "hideMesh", else a
  // hidden copy beside it that deforms with the actor's skeleton), or, when
  // there is no such mesh, from a hidden disc appended to the actor.
  void begin(Actor* actor, State* state) override;
  // Takes the copy or the disc off the actor again, shows a hidden mesh as it
  // was, deletes the volume and leaves the manager.
  void end(Actor* actor, State* state) override;
  void restart() override { _enabled = true; }

  // Draws the volume when the caster is enabled, the actor and its
  // visibility group are shown, the camera is at least 2 x sbRadius away and
  // the caster's two spheres are not both outside one frustum plane.
  void drawShadow(eDrawContext& ctx);

  bool _enabled = true;
  // Script properties, at their declared defaults.
  bool _hideMesh = false;
  eString _mesh;
  float _sbOffsetX = 0, _sbOffsetY = 50, _sbOffsetZ = 0;
  float _sbRadius = 50;
  float _secondSphereDist = 200;
  int32_t _numSimpleVerts = 12;
  float _simpleRadius = 32;
  float _simpleOffset = 32;

  eRef<eShadowVolume> _volume;
  eNode* _visibilityGroup = nullptr;  // not counted: found by the manager's set-up

 private:
  // The mesh the "mesh" path names, or null (after the linker's report).
  eTriMesh* linkMesh(Actor* actor);
  // The hidden copy beside the mesh that becomes the shadow mesh.
  eTriMesh* makeShadowCopy(eTriMesh* mesh);
  eTriMesh* makeDisc(Actor* actor);

  // The volume's mesh is the copy or the disc (taken off at end), else the
  // actor's own mesh, visible before begin when _meshWasVisible.
  bool _meshIsOwn = false;
  bool _meshWasVisible = false;
};
