/*
 * Runs the cinema-mode gadget. begin builds the two curtain transforms on the scene's 2D overlay.
 * The three messages set the direction flags and the counting. postUpdate runs after each scene
 * update, moves _angle and places both curtains by its sine. activate and deactivate keep the
 * shared _ActiveCount in step with each gadget's _active flag. restart, end and keepOverRestart
 * bring the curtains, the count and the HUD back into agreement. The messages do nothing until
 * begin has built the curtains.
 */
#include "hud/CinemaMode.h"

#include <cmath>

#include "core/error.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/math/Helpers.h"
#include "hud/Ortho2D.h"
#include "jix/Actor.h"
#include "scene/ProcGeo.h"
#include "scene/Transform.h"
#include "scene/actions.h"
#include "scene/prepare.h"

E_DEFINE_CLASS(eCinemaMode, "eCinemaMode", 0x394321f4, &Gadget::typeInfo, plain, eCinemaMode::dispatcher)

int32_t eCinemaMode::_ActiveCount = 0;

namespace {

// A curtain: the overlay's width and then some, 128 units high, centred on
// its transform's y; out of sight above y 0 and below y 480 when out.
constexpr float kHalfWidth = 642, kHalfHeight = 64;
// With a half height of 64, the upper curtain spans y -128 to 0 when out. The lower one spans 448
// to 576, so its top 32 rows lie inside a 480-row overlay.
constexpr float kTopOut = -64, kBottomOut = 512;
constexpr float kDegreesToRadians = 3.14159265358979f / 180;

eTransform* curtainTransform(float y) {
  eTransform* curtain = new eTransform(eString(), nullptr);
  curtain->_local.position = ePoint3(0, y, 0);
  // A negative uniform scale; curtainDrawn takes its absolute value, so the drawn half height
  // stays 64.
  curtain->_local.scale = -1;
  curtain->markBoundDirty();
  return curtain;
}

// Clears the running enable flag and NF_INIT_ENABLED together; the message handlers touch
// NF_ENABLED only.
void cinemaModeDisable(eNode* node) { node->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED); }

// The overlay draws a curtain with both flags, as its plane at its
// transform's place and scale: some of it shows when that overlaps the
// overlay's rows.
bool curtainDrawn(eTransform* curtain) {
  constexpr uint32_t kShown = NF_ENABLED | NF_VISIBLE;
  if (!curtain || (curtain->_flags & kShown) != kShown) return false;
  const eOrtho2D* overlay = eKindCast<eOrtho2D>(curtain->getParent());
  if (!overlay) return false;
  // Example: the upper curtain out at y -64 gives y + half = 0, which is not above 0, so it is not
  // drawn. The lower one out at 512 gives y - half = 448, below 480, so it is drawn while enabled.
  const float y = curtain->_local.position.y, half = kHalfHeight * std::fabs(curtain->_local.scale);
  return y + half > 0 && y - half < overlay->_height;
}

}  // namespace

eCinemaMode::eCinemaMode() = default;

eCinemaMode::~eCinemaMode() {
  for (eTransform* curtain : {_topCurtain.get(), _bottomCurtain.get()})
    if (curtain) curtain->detachFromParent();
}

// The enumeration branch lists the messages, the status and the float fields with their defaults,
// then hands the message on to noHandler.
int32_t eCinemaMode::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("enableCinemaMode", nullptr);
    e->enumMessage("disableCinemaMode", nullptr);
    e->enumMessage("enableHint", nullptr);
    e->enumStatus("isAnyActive", nullptr);
    e->enumFloatField("inSpeed", eField<&eCinemaMode::_inSpeed>(), 3);
    e->enumFloatField("outSpeed", eField<&eCinemaMode::_outSpeed>(), 3);
    e->enumFloatField("curtainDownHeight", eField<&eCinemaMode::_curtainDownHeight>(), 60);
    e->enumFloatField("curtainUpHeight", eField<&eCinemaMode::_curtainUpHeight>(), 60);
    return noHandler(object, message);
  }
  eCinemaMode* cinema = static_cast<eCinemaMode*>(object);
  // Before begin has built the curtains, every message goes to noHandler unanswered.
  if (!cinema || !cinema->_topCurtain) return noHandler(object, message);
  if (message->is("enableCinemaMode")) {
    cinema->_closing = true;
    cinema->_opening = false;
    cinema->_hintOnly = false;
    cinema->_topCurtain->_flags |= NF_ENABLED;
    cinema->_bottomCurtain->_flags |= NF_ENABLED;
    cinema->activate();
    cinema->sendHUDAway();
  } else if (message->is("enableHint")) {
    cinema->_closing = true;
    cinema->_opening = false;
    cinema->_hintOnly = true;
    cinema->_topCurtain->_flags &= ~NF_ENABLED;
    cinema->_bottomCurtain->_flags |= NF_ENABLED;
    cinema->activate();
  } else if (message->is("disableCinemaMode")) {
    // Uncounted at once, but both curtains stay enabled until postUpdate brings _angle to 0 and
    // turns them off.
    cinema->_closing = false;
    cinema->_opening = true;
    cinema->deactivate();
    cinema->tellHUD("enableUI");
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eCinemaMode::activate() {
  // A repeated enable counts once.
  if (_active) return;
  ++_ActiveCount;
  _active = true;
}

void eCinemaMode::deactivate() {
  // Only a counted gadget decrements, so a disable, restart or end on an uncounted gadget leaves
  // the count alone.
  if (_active && --_ActiveCount < 0) E_FATAL("Cinema mode _ActiveCount  < 0");
  _active = false;
}

void eCinemaMode::sendHUDAway() {
  // The HUD slides its items out and ignores its show-all button.
  tellHUD("hideUI");
  tellHUD("disableUI");
}

void eCinemaMode::tellHUD(const char* name) {
  if (!_uiNode) return;
  eRef<eMsg> message = new eMsg(eString(name));
  send(_uiNode, message);
}

void eCinemaMode::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  // May stay null; tellHUD then sends nothing.
  _uiNode = scene ? findNode(scene, eString("UserInterfaceGadget")) : nullptr;
  eGroup* overlay = eKindCast<eGroup>(scene ? findNode(scene, &eOrtho2D::typeInfo) : nullptr);
  if (!overlay) error("No 2D overlay in the scene for the curtains of %s.", _name.c_str());

  // Begun again without an end: the old curtains leave the overlay.
  for (eTransform* curtain : {_topCurtain.get(), _bottomCurtain.get()})
    if (curtain) curtain->detachFromParent();
  _topCurtain = curtainTransform(kTopOut);
  egeo::Plane* plane =
      new egeo::Plane(eString("cinema courtin"), _topCurtain, nullptr, kHalfWidth, kHalfHeight, true, 1, 2);
  plane->setALBox(nullptr);
  eGeoArray<ePoint4>* colours = plane->getGeoSet()->_colors;
  // Every vertex colour becomes zero in all four components.
  for (int32_t v = 0; v < colours->count; ++v) colours->data[v] = ePoint4(0, 0, 0, 0);
  _bottomCurtain = curtainTransform(kBottomOut);
  eCloner cloner(1);
  _bottomCurtain->attachChild(cloner.cloneAs(static_cast<eNode*>(plane)), -1);
  for (eTransform* curtain : {_topCurtain.get(), _bottomCurtain.get()}) {
    convertDrawPass1ToDrawPass2(curtain);
    curtain->attachTo(overlay, 0);
  }
  // Runs over the whole overlay after both curtains have joined it.
  stripify(overlay);
  deindexGeometry(overlay);

  // Cleared first, so the deactivate inside restart does not decrement _ActiveCount here.
  _active = false;
  restart();
  // A begin repeated in the same scene does not join its post-update list twice.
  if (scene && registeredIn() != scene) scene->addPostUpdateCallback(this);
}

void eCinemaMode::end(Actor* actor, State* state) {
  if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
  deactivate();
  Gadget::end(actor, state);
}

bool eCinemaMode::status(const eString& name, eObject* argument) {
  if (!name.equalsText("isAnyActive")) return Gadget::status(name, argument);
  // True while either curtain is still enabled, as during the slide out after a disable when the
  // gadget is no longer counted, or while any gadget is counted.
  const bool shown = _topCurtain && ((_topCurtain->_flags | _bottomCurtain->_flags) & NF_ENABLED);
  return shown || _ActiveCount > 0;
}

bool eCinemaMode::bandDrawn() const { return curtainDrawn(_topCurtain) || curtainDrawn(_bottomCurtain); }

void eCinemaMode::restart() {
  deactivate();
  for (eTransform* curtain : {_topCurtain.get(), _bottomCurtain.get()})
    if (curtain) cinemaModeDisable(curtain);
  _closing = _opening = _hintOnly = false;
  _angle = 0;
}

void eCinemaMode::keepOverRestart() {
  if (!_topCurtain) return;
  // The scene's restart set the curtains' enabling back to what its last
  // snapshot held: a band from another time of the story.
  if (!_active) {
    restart();
    return;
  }
  // In the hint mode the upper curtain stays off, and the HUD is left alone below.
  if (_hintOnly)
    _topCurtain->_flags &= ~NF_ENABLED;
  else
    _topCurtain->_flags |= NF_ENABLED;
  _bottomCurtain->_flags |= NF_ENABLED;
  // The HUD's restart came after the actor's and let it back.
  if (!_hintOnly) sendHUDAway();
}

void eCinemaMode::postUpdate() {
  // With both curtains disabled nothing moves, so _angle keeps its value until an enable.
  if (!_topCurtain || !((_topCurtain->_flags | _bottomCurtain->_flags) & NF_ENABLED)) return;
  const float dt = eScene::currentStep();
  // Adding stops once the curtains are in. The clamp below caps any overshoot: 89 + 3 gives 92,
  // which becomes 90.
  if (_closing && _angle < 90) {
    _angle += _inSpeed * dt;
  } else if (_opening) {
    // Out already (a disable in the tick of the enable): off at once, else
    // the lower curtain's edge would stay on screen.
    _angle -= _outSpeed * dt;
    if (_angle <= 0) {
      _topCurtain->_flags &= ~NF_ENABLED;
      _bottomCurtain->_flags &= ~NF_ENABLED;
    }
  }
  _angle = clamp(_angle, 0, 90);
  // Example at 90 degrees with both heights 60: the upper curtain sits at y -4 and covers rows 0
  // to 60. The lower one sits at 452 and covers rows 388 to 480. At 30 degrees the sine is 0.5,
  // and the upper curtain sits at -34.
  const float s = std::sin(_angle * kDegreesToRadians);
  _topCurtain->_local.position.y = _curtainUpHeight * s + kTopOut;
  _bottomCurtain->_local.position.y = kBottomOut - _curtainDownHeight * s;
  _topCurtain->markBoundDirty();
  _bottomCurtain->markBoundDirty();
}
