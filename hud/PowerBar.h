#pragma once
// Power bars (ePowerBar, a gadget): a horizontal meter on the 2D overlay for
// the hero's energy, the power of a throw and the meters of mini-games. Scripts
// set a value from 0 to 100 (clamped; "decreasedToZero" goes to the owner
// before the target is stored; the HUD's "setEnergy" writes it unclamped); the
// picture (a fill quad cut to the value, a frame, an icon at one end) follows
// at a limited speed, and only while it is drawn: the quads' modifiers
// ePowerBarModyfier (fill and frame: the shown value moves at most _step per
// tick of eScene::currentStep() at each draw, the quad cut to the value it had
// before that move) and ePowerBarIconModyfier; both records are the modifier's
// (empty); a set that cannot hold the four-vertex quad is refused at load
// (checkLoaded) and left alone at draw. A bar hangs on the HUD's energy item
// (isHeroEnergy: "EnergyIconXForm") or on the overlay ("OrthoNode"), there
// optionally on a transform of its own that slides it 100 units down into place
// and up again. The HUD's gadget must have begun before any bar: begin finds
// that node and the node "UserInterfaceGadget" (each fatal when missing, the
// texts as the game has them; no eUI on it: the HUD messages do nothing) and
// builds the three meshes hidden from "misc//powerBars//" and
// "misc//powerbars//" (names kept verbatim for the pack; a missing icon file is
// fatal "cannot open bitmap misc//powerbars//%s"). "attachZibEnergy" makes it
// the HUD's and the achievement watcher's energy bar; its end takes it out of
// both. powerBarValue (the fill target) fills the energy-bar seam. The hero's
// energy and the baseball meter derive from ePowerBar: the operations they
// build on (showNodes, hideNodes, reset, setTarget) are protected virtuals and
// the fill modifier's _target is theirs to read and write.
// overlayPictureMaterial makes the bars' and the race frames' material (the
// cached picture, blended, two-sided, clamped). Times are in ticks of 1/30 s.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"
#include "scene/Modifier.h"

class eGroup;
class eMaterial;
class eNode;
class eTransform;
class eTriMesh;
class eUI;

// The fill and frame quads. At each draw of its mesh the shown value runs
// towards the target by at most _step per tick of the scene's last tick,
// then the quad is cut to it: the empty part on the side away from the
// icon. Its record is the modifier's (nothing).
class ePowerBarModyfier : public eModifier {
  E_DECLARE_CLASS(ePowerBarModyfier);

 public:
  static constexpr float kPictureHeight = 64;  // units at scale 1

  ePowerBarModyfier() = default;

  // Writes the set's four strip vertices; a set with fewer is left alone.
  void apply(eGeoSet* set) override;
  // A loaded set must hold the four vertices with colours and coordinates.
  void checkLoaded(const eGeoSet* set, const eNode* mesh) const override;

  float _target = 0;  // 0 to 100, but the HUD's setEnergy writes it unclamped
  float _shown = 0;   // what the picture shows
  float _step = 3;    // largest change of the shown value per tick
  ePoint4 _offset{0, 0, 0, 0};  // screen offset of the quad (x, y)
  float _scale = 1;
  bool _mirror = true;  // the icon on the left, the fill growing to the right
  float _length = 256;  // units at scale 1
};

// The icon square at the bar's end: left of a mirrored bar, overlapping it by
// 16 units at scale 1, right of a plain one.
class ePowerBarIconModyfier : public ePowerBarModyfier {
  E_DECLARE_CLASS(ePowerBarIconModyfier);

 public:
  ePowerBarIconModyfier() = default;
  void apply(eGeoSet* set) override;
};

class ePowerBar : public Gadget {
  E_DECLARE_CLASS(ePowerBar);

 public:
  // The messages, the five statuses (comparing the fill target), the
  // properties and the event "decreasedToZero".
  static int32_t dispatcher(eObject* object, eMsg* message);

  ePowerBar();
  ~ePowerBar() override;

  // Finds the parent group and the HUD (fatal when missing) and builds the
  // three meshes, hidden.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The modifiers' screen offset from the properties.
  void applyProperties(State* state) override;
  // The slide of an own transform.
  void update(eAnimate& player) override;
  // Hidden, the own transform back out of sight; the value stays.
  void restart() override { reset(); }
  // Shown again when it was, the value kept: the scene's restart disabled it.
  void keepOverRestart() override;

  // The fill target: what the achievement watcher reads as the hero's energy.
  float getValue() const { return _fill->_target; }
  // A triangle-strip quad of four vertices that the modifier fills.
  static eGeoSet* makeQuadGeoSet(ePowerBarModyfier* modifier);

 protected:
  virtual void showNodes();
  virtual void hideNodes();
  virtual void reset();
  // A new target, clamped to 0..100; reaching 0 by a decrease tells the owner
  // "decreasedToZero" before the target is stored.
  virtual void setTarget(float value, bool decrease);
  // A hidden mesh of the quad with a blended, clamped picture, under the
  // bar's transform or parent.
  eTriMesh* makeMesh(ePowerBarModyfier* modifier, const eString& picture, const char* name);
  eGroup* meshParent() const;

 public:
  eGroup* _parent = nullptr;  // the energy item or the overlay; not counted
  eRef<eTriMesh> _barMesh, _frameMesh, _iconMesh;
  eRef<ePowerBarModyfier> _fill, _frame;  // _fill holds the value
  eRef<ePowerBarIconModyfier> _icon;
  float _screenOffsetX = 80, _screenOffsetY = 350;
  float _scale = 1;
  eString _iconName{"beczka.tga"};  // in "misc//powerbars//"
  bool _center = true;
  bool _isHeroEnergy = false;
  eRef<eUI> _ui;  // null when the HUD's actor carries no eUI
  bool _mirror = true;
  eString _barName{"energy.tga"};  // in "misc//powerBars//"
  bool _allowXformCreation = false;
  eRef<eTransform> _xform;  // "xform_" + the gadget's name
  int32_t _animMode = 0;    // 0 still, 1 sliding out, 2 sliding in
  float _animTime = 0;
  float _maxAnimTime = 30;
};

// What the achievement watcher reads of the hero's energy bar (its seam).
float powerBarValue(eObject* bar);

// The overlay pictures' material: the cached bitmap of the file, blended,
// two-sided, its texture clamped both ways (the bars and the race frames).
eMaterial* overlayPictureMaterial(const eString& picture);
