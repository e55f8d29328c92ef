/*
 * Builds a three-part overlay bar, a fill, a frame and an icon, each a four-vertex strip mesh
 * whose geometry its modifier rewrites whenever it is applied. The fill modifier moves its shown
 * value toward the target by at most its step per scene step and crops the picture to the filled
 * part; the frame is the same modifier held at 100, and the icon modifier places a square next to
 * the bar, both following the mirror flag. Script messages change the fill target, show or hide
 * the meshes and, when allowed, slide a transform of their own in or out over update. begin must
 * run before applyProperties, since it makes the modifiers that applyProperties positions, and end
 * detaches what begin attached.
 */
#include "hud/PowerBar.h"

#include <iostream>

#include "anim/Animate.h"
#include "app/AchievementWatcher.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Exception.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "hud/UI.h"
#include "jix/Actor.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"

E_DEFINE_CLASS(ePowerBar, "ePowerBar", 0x3c6f95aa, &Gadget::typeInfo, plain, ePowerBar::dispatcher)
E_DEFINE_CLASS(ePowerBarIconModyfier, "ePowerBarIconModyfier", 0x00301242, &ePowerBarModyfier::typeInfo, zeroFilled,
               noHandler)
E_DEFINE_CLASS(ePowerBarModyfier, "ePowerBarModyfier", 0x00301222, &eModifier::typeInfo, zeroFilled, noHandler)

namespace {

constexpr int32_t kQuadVertices = 4;
// The overlay is 640 units wide; a bar with its icon is 266 at scale 1.
constexpr float kOverlayWidth = 640;
// Used to centre the bar: 266 units is the bar with its icon at scale 1.
constexpr float kBarWidth = 266;
// An own transform stands this far above its place while out of sight.
constexpr float kSlideDistance = 100;

// Both spellings as the game's data has them: the pack keeps names verbatim.
const char* const kBarFolder = "misc//powerBars//";
// The two folder names differ only in case.
const char* const kFrameAndIconFolder = "misc//powerbars//";

// Every bar value is kept within 0 .. 100.
float clampValue(float value) { return clamp(value, 0, 100); }

int32_t countOf(const eGeoArray<ePoint4>* array) { return array ? array->count : 0; }
int32_t countOf(const eGeoArray<ePoint2>* array) { return array ? array->count : 0; }

// The set's arrays hold the quad the modifiers write.
bool holdsQuad(const eGeoSet* set) {
  // All three arrays need at least four entries, since writeQuad writes four of each.
  return countOf(set->positions()) >= kQuadVertices && countOf(set->_colors) >= kQuadVertices &&
         countOf(set->_texCoords[0]) >= kQuadVertices;
}

// The four strip vertices with their texture coordinates, each moved by the
// offset, in white.
void writeQuad(eGeoSet* set, const ePoint2 (&at)[kQuadVertices], const ePoint2 (&uv)[kQuadVertices],
               const ePoint4& offset) {
  // Vertices are written in strip order: top left, top right, bottom left, bottom right.
  for (int32_t k = 0; k < kQuadVertices; ++k) {
    set->positions()->data[k] = ePoint4(at[k].x + offset.x, at[k].y + offset.y, 0, 1);
    set->_texCoords[0]->data[k] = uv[k];
    set->_colors->data[k] = ePoint4(1, 1, 1, 1);
  }
}

}  // namespace

void ePowerBarModyfier::apply(eGeoSet* set) {
  if (!set || !holdsQuad(set)) return;
  // The empty part comes from the shown value before this step's move, so the drawn quad trails
  // the stepped value by one apply.
  const float empty = 100 - clampValue(_shown);
  const float most = _step * eScene::currentStep();
  // With shown 40, target 100, step 2 and a scene step of 1, the shown value becomes 42; a step of
  // 0 keeps it where it is.
  _shown += clamp(_target - _shown, -most, most);
  const float s = _scale, length = s * _length, emptyLength = s * (_length / 100 * empty), height = s * kPictureHeight;
  // With 25 empty the texture runs from u 0.25 to 1, so the picture is cut off rather than
  // squeezed.
  const ePoint2 uv[kQuadVertices] = {{empty / 100, 0}, {1, 0}, {empty / 100, 1}, {1, 1}};
  ePoint4 offset = _offset;
  // Mirrored, the filled part runs from x 0 to length - emptyLength with u 1 at x 0, so the
  // picture flips and empties from its right end, shifted 48 scaled units right.
  if (_mirror) {
    offset.x += 48 * s;
    const ePoint2 at[kQuadVertices] = {
        {length - emptyLength, 0}, {0, 0}, {length - emptyLength, height}, {0, height}};
    writeQuad(set, at, uv, offset);
  } else {
    const ePoint2 at[kQuadVertices] = {{emptyLength, 0}, {length, 0}, {emptyLength, height}, {length, height}};
    writeQuad(set, at, uv, offset);
  }
}

void ePowerBarModyfier::checkLoaded(const eGeoSet* set, const eNode* mesh) const {
  // A loaded set without the quad's arrays is a fatal archive error naming the mesh.
  if (!holdsQuad(set))
    E_ARCHIVE_FATAL("%s: a power bar quad needs %i positions, colours and texture coordinates.",
                    mesh->getName().c_str(), kQuadVertices);
}

void ePowerBarIconModyfier::apply(eGeoSet* set) {
  if (!set || !holdsQuad(set)) return;
  const float side = _scale * kPictureHeight;
  ePoint4 offset = _offset;
  // The icon sits right after the bar's scaled length, or 16 scaled units to the left when
  // mirrored.
  offset.x += _mirror ? -16 * _scale : _length * _scale;
  const ePoint2 at[kQuadVertices] = {{0, 0}, {side, 0}, {0, side}, {side, side}};
  if (_mirror) {
    // The mirrored icon swaps u 0 and 1 so the picture faces the other way.
    const ePoint2 uv[kQuadVertices] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    writeQuad(set, at, uv, offset);
  } else {
    const ePoint2 uv[kQuadVertices] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    writeQuad(set, at, uv, offset);
  }
}

ePowerBar::ePowerBar() : _fill(new ePowerBarModyfier), _frame(new ePowerBarModyfier), _icon(new ePowerBarIconModyfier) {}
ePowerBar::~ePowerBar() = default;

int32_t ePowerBar::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("hideBar", nullptr);
    e->enumMessage("showBar", nullptr);
    e->enumMessage("incValue", &eFloat::typeInfo);
    e->enumMessage("decValue", &eFloat::typeInfo);
    e->enumMessage("setValue", &eFloat::typeInfo);
    e->enumMessage("attachToUI", nullptr);
    e->enumMessage("attachZibEnergy", nullptr);
    e->enumMessage("detachFromUI", nullptr);
    e->enumMessage("setPerFramInterpolationStep", &eFloat::typeInfo);
    for (const char* name : {"lt", "le", "gt", "ge", "eq"}) e->enumStatus(name, &eFloat::typeInfo);
    e->enumMessage("decValueT", &eFloat::typeInfo);
    e->enumMessage("incValueT", &eFloat::typeInfo);
    e->enumMessage("print", nullptr);
    e->enumBoolField("mirror", eField<&ePowerBar::_mirror>(), true);
    e->enumFloatField("screenOffset.x", eField<&ePowerBar::_screenOffsetX>(), 80);
    e->enumFloatField("screenOffset.y", eField<&ePowerBar::_screenOffsetY>(), 350);
    e->enumFloatField("scale", eField<&ePowerBar::_scale>(), 1);
    e->enumStringField("iconName", eField<&ePowerBar::_iconName>(), "beczka.tga");
    e->enumStringField("barName", eField<&ePowerBar::_barName>(), "energy.tga");
    e->enumBoolField("center", eField<&ePowerBar::_center>(), true);
    e->enumBoolField("isHeroEnergy", eField<&ePowerBar::_isHeroEnergy>(), false);
    e->enumBoolField("allowXformCreation", eField<&ePowerBar::_allowXformCreation>(), false);
    e->enumFloatField("maxAnimTime", eField<&ePowerBar::_maxAnimTime>(), 30);
    e->enumEvent("decreasedToZero", nullptr);
    return noHandler(object, message);
  }
  ePowerBar* bar = static_cast<ePowerBar*>(object);
  if (!bar) return noHandler(object, message);
  const float* argument = refMsgFloat(message);
  const float a = argument ? *argument : 0;
  // The relative messages work on the target, not on the value being shown.
  const float target = bar->_fill->_target;
  // The owner's time step of the current tick, for the per-tick rates.
  const float step = bar->_owner ? bar->_owner->_lastStep : 0;
  if (message->is("hideBar")) {
    // With its own transform the bar slides out first and update hides the meshes once the slide
    // is over.
    if (bar->_allowXformCreation) {
      bar->_animMode = 1;
      bar->_animTime = 0;
    } else {
      bar->hideNodes();
    }
  } else if (message->is("showBar")) {
    // The slide-in restarts unless one is already running; the meshes show at once either way.
    if (bar->_allowXformCreation && bar->_xform && bar->_animMode != 2) {
      bar->_xform->_flags |= NF_ENABLED;
      bar->_animMode = 2;
      bar->_animTime = 0;
    }
    bar->showNodes();
  } else if (message->is("incValue")) {
    // With target 80, "incValue" 30 gives 110, clamped to 100.
    bar->setTarget(target + a, false);
  } else if (message->is("decValue")) {
    bar->setTarget(target - a, true);
  } else if (message->is("setValue")) {
    bar->setTarget(a, false);
  } else if (message->is("decValueT")) {
    // The amount is a rate: 2 with a step of 0.5 takes 1 off the target.
    bar->setTarget(target - a * step, true);
  } else if (message->is("incValueT")) {
    bar->setTarget(target + a * step, false);
  } else if (message->is("attachToUI")) {
    if (bar->_ui) bar->_ui->borrowEnergySlot();
  } else if (message->is("detachFromUI")) {
    if (bar->_ui) bar->_ui->returnEnergySlot();
  } else if (message->is("attachZibEnergy")) {
    // The hero's energy starts full, shown and target alike, with no fill animation.
    bar->_fill->_target = bar->_fill->_shown = 100;
    if (bar->_ui) bar->_ui->attachEnergyBar(bar);
    theAchievementWatcher.setEnergyBar(bar);
  } else if (message->is("setPerFramInterpolationStep")) {
    // The fill's per-step rate is limited to 0 .. 100.
    bar->_fill->_step = clampValue(a);
  } else if (message->is("print")) {
    // Logs the bar's name and target to standard output.
    std::cout << bar->_name.c_str() << ": " << target << std::endl;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void ePowerBar::setTarget(float value, bool decrease) {
  const float clamped = clampValue(value);
  // Every decrease that ends at 0 sends the event, also when the target already was 0.
  if (decrease && clamped == 0 && _owner) {
    eRef<eMsg> event = new eMsg(eString("decreasedToZero"));
    send(_owner, event);
  }
  _fill->_target = clamped;
}

bool ePowerBar::status(const eString& name, eObject* argument) {
  const eFloat* boxed = eKindCast<eFloat>(argument);
  const float a = boxed ? boxed->_value : 0;
  const float target = _fill->_target;
  // The comparisons read the target, not the shown value; a missing argument compares with 0.
  if (name.equalsText("lt")) return target < a;
  if (name.equalsText("le")) return target <= a;
  if (name.equalsText("gt")) return target > a;
  if (name.equalsText("ge")) return target >= a;
  if (name.equalsText("eq")) return target == a;
  return Gadget::status(name, argument);
}

// With its own transform the meshes hang under it so the slide moves all three.
eGroup* ePowerBar::meshParent() const { return _xform ? _xform.get() : _parent; }

eGeoSet* ePowerBar::makeQuadGeoSet(ePowerBarModyfier* modifier) {
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
  set->setVertexCount(kQuadVertices);
  // One strip of four vertices draws the quad as two triangles.
  set->_stripLengths = new eGeoArray<uint16_t>(1);
  set->_stripLengths->data[0] = kQuadVertices;
  set->setModifier(modifier);
  return set;
}

eMaterial* overlayPictureMaterial(const eString& picture) {
  eRef<eBitmap> bitmap = eKindCast<eBitmap>(Cache::getShared(picture, eBitmap::loadShared).get());
  eMaterial* material = new eMaterial(bitmap.get());
  material->_flags |= eMaterial::TM_BLEND << 1 | eMaterial::TWO_SIDED;
  // Clamping at the edges keeps the cropped fill from wrapping texels in from the opposite edge.
  material->_maps[0]->_flags |= eTexture::CLAMP_S | eTexture::CLAMP_T;
  return material;
}

eTriMesh* ePowerBar::makeMesh(ePowerBarModyfier* modifier, const eString& picture, const char* name) {
  eTriMesh* mesh = new eTriMesh;
  mesh->setGeoSet(makeQuadGeoSet(modifier));
  mesh->setMaterial(overlayPictureMaterial(picture));
  mesh->setName(eString(name));
  // New meshes start hidden until "showBar".
  mesh->_flags &= ~NF_VISIBLE;
  // The parent is read now, so the transform must exist before the meshes are made.
  mesh->attachTo(meshParent(), -1);
  return mesh;
}

void ePowerBar::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  const char* parentName = _isHeroEnergy ? "EnergyIconXForm" : "OrthoNode";
  // The hero's bar hangs under the named icon transform, other bars under the overlay group.
  _parent = eKindCast<eGroup>(scene ? findNode(scene, eString(parentName)) : nullptr);
  if (!_parent) {
    if (_isHeroEnergy) error("EnergyIconXForm transform nto found in actor %s", actor->getName().c_str());
    error("Cannot find ortho node in actor %s", actor->getName().c_str());
  }
  Actor* hud = eKindCast<Actor>(findNode(scene, eString("UserInterfaceGadget")));
  if (!hud) error("Not ui found");
  // The user interface gadget may be missing, and every later use checks _ui first.
  _ui = eKindCast<eUI>(hud->findGadget(&eUI::typeInfo));

  // Each begin makes fresh modifiers, so nothing carries over from an earlier run.
  _fill = new ePowerBarModyfier;
  _frame = new ePowerBarModyfier;
  _icon = new ePowerBarIconModyfier;
  _frame->_target = 100;
  // A step of 200 fills the frame from 0 to 100 in one apply when the scene step is 0.5 or more.
  _frame->_step = 200;  // the whole frame from the first draws on

  _animMode = 0;
  _xform = nullptr;
  if (_allowXformCreation) {
    _xform = new eTransform(eString("xform_") + _name, nullptr);
    _xform->_flags |= NF_UPDATED;
    _xform->attachTo(_parent, -1);
    // The transform starts slid out, kSlideDistance above its place.
    _xform->_local.position = ePoint3(0, -kSlideDistance, 0);
    _xform->markBoundDirty();
  }
  // The transform is made before this, so the meshes land under it.
  _barMesh = makeMesh(_fill, eString(kBarFolder) + _barName, "PowerBarRangersSmile");
  _frameMesh = makeMesh(_frame, eString(kFrameAndIconFolder) + "powerBarRamka.tga", "PowerBarRangersRamka");
  // A missing icon file is reported as a gadget error.
  try {
    _iconMesh = makeMesh(_icon, eString(kFrameAndIconFolder) + _iconName, "PowerBarRangersIcon");
  } catch (const eFileNotFoundException&) {
    error("cannot open bitmap misc//powerbars//%s", _iconName.c_str());
  }
  // Scale and mirror are copied now; showNodes copies the scale again.
  for (ePowerBarModyfier* modifier : {_fill.get(), _frame.get(), static_cast<ePowerBarModyfier*>(_icon.get())}) {
    modifier->_scale = _scale;
    modifier->_mirror = _mirror;
  }
}

void ePowerBar::applyProperties(State*) {
  float x = _screenOffsetX, y = _screenOffsetY;
  // Centred at scale 1, x is (640 - 266) / 2 = 187.
  if (_center) x = (kOverlayWidth - kBarWidth * _scale) / 2;
  // The hero's bar ignores both offset and centring.
  if (_isHeroEnergy) {
    x = 0;
    y = -20;
  }
  for (ePowerBarModyfier* modifier : {_fill.get(), _frame.get(), static_cast<ePowerBarModyfier*>(_icon.get())}) {
    modifier->_offset.x = x;
    modifier->_offset.y = y;
  }
}

void ePowerBar::update(eAnimate& player) {
  if (!_allowXformCreation || !_xform) return;
  _animTime += player._lastStep;
  // A slide of no length has no in-between to place.
  if (_animTime <= _maxAnimTime && _maxAnimTime > 0) {
    // With maxAnimTime 30 and 15 elapsed, p is 0.5 and the transform stands at y -50 while sliding
    // either way.
    const float p = _animTime / _maxAnimTime;
    if (_animMode != 0) {
      _xform->_local.position.y = _animMode == 2 ? kSlideDistance * p - kSlideDistance : -kSlideDistance * p;
      _xform->markBoundDirty();
    }
  } else if (_animMode == 1) {
    hideNodes();
  }
}

void ePowerBar::keepOverRestart() {
  // Showing or hiding sets the meshes' visibility, which the restart leaves.
  if (!_barMesh || !(_barMesh->_flags & NF_VISIBLE)) {
    hideNodes();
    return;
  }
  if (_xform) _xform->_flags |= NF_ENABLED;
  showNodes();
}

void ePowerBar::showNodes() {
  // Showing also copies the current scale to the modifiers.
  for (eTriMesh* mesh : {_barMesh.get(), _frameMesh.get(), _iconMesh.get()})
    if (mesh) mesh->_flags |= NF_VISIBLE | NF_ENABLED;
  for (ePowerBarModyfier* modifier : {_fill.get(), _frame.get(), static_cast<ePowerBarModyfier*>(_icon.get())})
    modifier->_scale = _scale;
}

void ePowerBar::hideNodes() {
  // Only a transform the bar made itself is disabled.
  if (_xform && _allowXformCreation) _xform->_flags &= ~NF_ENABLED;
  for (eTriMesh* mesh : {_barMesh.get(), _frameMesh.get(), _iconMesh.get()})
    if (mesh) mesh->_flags &= ~(NF_VISIBLE | NF_ENABLED);
}

void ePowerBar::reset() {
  // The init flag is cleared too, and the transform goes back to its slid-out place with no
  // animation running.
  for (eTriMesh* mesh : {_barMesh.get(), _frameMesh.get(), _iconMesh.get()})
    if (mesh) mesh->_flags &= ~(NF_VISIBLE | NF_ENABLED | NF_INIT_ENABLED);
  if (_xform) {
    _xform->_local.position = ePoint3(0, -kSlideDistance, 0);
    _xform->markBoundDirty();
  }
  _animMode = 0;
}

void ePowerBar::end(Actor* actor, State* state) {
  // The meshes are detached and dropped; the transform goes only when the bar made it.
  for (eRef<eTriMesh>* mesh : {&_barMesh, &_frameMesh, &_iconMesh}) {
    if (*mesh) (*mesh)->detachFromParent();
    *mesh = nullptr;
  }
  if (_xform && _allowXformCreation) {
    _xform->detachFromParent();
    _xform = nullptr;
  }
  // Nobody may read a bar that is gone.
  if (_ui && _ui->_energyBar == this) _ui->_energyBar = nullptr;
  if (theAchievementWatcher.energyBar == this) theAchievementWatcher.setEnergyBar(nullptr);
  _ui = nullptr;
  _parent = nullptr;
  Gadget::end(actor, state);
}

float powerBarValue(eObject* bar) {
  const ePowerBar* powerBar = eKindCast<ePowerBar>(bar);
  // Anything that is not a power bar reads as 0.
  return powerBar ? powerBar->getValue() : 0;
}
