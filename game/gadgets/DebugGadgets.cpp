/*
 * Three aids for building levels. eBugFinder prints a transform's local placement whenever it
 * changes. eXformsContinuityChecker compares each animated transform's rotation with the one from
 * the frame before. eMtlConverter puts a checkerboard on matching materials once, at begin. The
 * two watches join the current scene as post-update callbacks at begin and leave the scene they
 * joined at end, so their postUpdate runs after each scene update in between.
 */
#include "game/gadgets/DebugGadgets.h"

#include <iostream>

#include "anim/Ctrl.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/MathText.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "render/Checkerboard.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/Geometry.h"
#include "scene/Transform.h"
#include "scene/TraverseAction.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eBugFinder, "eBugFinder", 0xFDE45678, &Gadget::typeInfo, plain, eBugFinder::dispatcher)
E_DEFINE_CLASS(eXformsContinuityChecker, "eXformsContinuityChecker", 0xFD245678, &Gadget::typeInfo, plain,
               eXformsContinuityChecker::dispatcher)
E_DEFINE_CLASS(eMtlConverter, "eMtlConverter", 0xFDE45679, &Gadget::typeInfo, plain, eMtlConverter::dispatcher)

namespace {

// Begun again, a watch stays registered once.
void joinScene(ePostUpdateCallback* callback) {
  eScene* scene = eScene::getCurrent();
  if (scene && callback->registeredIn() != scene) scene->addPostUpdateCallback(callback);
}

void leaveScene(ePostUpdateCallback* callback) {
  // Leaves the scene it registered in, which may no longer be the current one.
  if (eScene* scene = callback->registeredIn()) scene->removePostUpdateCallback(callback);
}

// (1, 1, 1) turned by the rotation, as a unit vector.
ePoint3 turnedDiagonal(const eQuat& rotation) { return rotation.rotate(ePoint3(1, 1, 1)).normalize(); }

// The transforms with a controller, the root included.
class CollectAnimated final : public eTraverseAction {
 public:
  explicit CollectAnimated(std::vector<eXformsContinuityChecker::Record>& records) : _records(records) {}
  int32_t action(eNode* node) override {
    eTransform* xform = eKindCast<eTransform>(node);
    // The local placement at begin is the baseline for the first frame's comparison.
    if (xform && xform->getSRPCtrl()) _records.push_back({xform, xform->getLocal()});
    return TR_CONTINUE;
  }

 private:
  std::vector<eXformsContinuityChecker::Record>& _records;
};

// The texture into map 0 of every geometry whose material has the property.
class CvtToChk final : public eTraverseAction {
 public:
  CvtToChk(uint32_t pp, eTexture* board) : _pp(pp), _board(board) {}
  int32_t action(eNode* node) override {
    eGeometry* geometry = eKindCast<eGeometry>(node);
    eMaterial* material = geometry ? geometry->getMaterial() : nullptr;
    // An exact match of the property value, not a bit test; a material with no maps gets one slot
    // first.
    if (material && material->_surface.pp == _pp) {
      if (material->_maps.count == 0) material->setMapCount(1);
      material->_maps[0] = _board;
    }
    return TR_CONTINUE;
  }

 private:
  uint32_t _pp;
  eTexture* _board;
};

}  // namespace

int32_t eBugFinder::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("xformName", eField<&eBugFinder::_xformName>(), "");
    e->enumMessage("check", nullptr);
    return noHandler(object, message);
  }
  eBugFinder* finder = static_cast<eBugFinder*>(object);
  if (!finder || !message->is("check")) return noHandler(object, message);
  std::cout << "[BF]: check." << std::endl;
  // postUpdate prints only when the placement differs from the stored one, so a "check" after no
  // change prints just its own line.
  finder->postUpdate();
  return 1;
}

void eBugFinder::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  joinScene(this);
  _watched = eKindCast<eTransform>(findNodeByNameStartsWith(actor, _xformName, &eTransform::typeInfo));
  if (!_watched) error("no xform.");
  // A missing controller only warns; the watch still runs.
  if (const eCtrl<eSRP>* ctrl = _watched->getSRPCtrl())
    ctrl->dump(std::clog, 0);
  else
    warning("no srp ");
}

void eBugFinder::end(Actor* actor, State* state) {
  leaveScene(this);
  Gadget::end(actor, state);
}

void eBugFinder::restart() {
  if (!_watched) return;
  // Printed, and stored so that the next postUpdate compares against it.
  _stored = _watched->getLocal();
  std::cout << "[BF]: restart: ";
  writeTransform(std::cout, _stored);
}

void eBugFinder::postUpdate() {
  // An exact comparison: any change, however small, prints a line.
  if (!_watched || _watched->getLocal() == _stored) return;
  _stored = _watched->getLocal();
  std::cout << "[BF]: frm #" << (theDrawContext ? theDrawContext->_frame : 0) << ": ";
  writeTransform(std::cout, _stored);
}

void eBugFinder::writeTransform(std::ostream& os, const eSRP& t) {
  eAxisAngle turn;
  turn.fromQuat(t.rotation);
  os << "P: " << t.position << ", R: " << turn << ", S: " << t.scale << std::endl;
}

int32_t eXformsContinuityChecker::dispatcher(eObject* object, eMsg* message) { return noHandler(object, message); }

void eXformsContinuityChecker::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  joinScene(this);
  // Cleared first so a repeated begin does not record the transforms twice.
  _records.clear();
  CollectAnimated collect(_records);
  actor->traverse(&collect);
}

void eXformsContinuityChecker::end(Actor* actor, State* state) {
  leaveScene(this);
  // Swapping with an empty vector frees the storage, which clear alone keeps.
  std::vector<Record>().swap(_records);
  Gadget::end(actor, state);
}

void eXformsContinuityChecker::applyProperties(State* state) {
  _frame = 0;
  std::clog << "enter : " << (state ? state->_name.c_str() : "") << std::endl;
}

void eXformsContinuityChecker::postUpdate() {
  ++_frame;
  for (Record& record : _records) {
    const eTransform* node = record.node;
    // A transform that died stays recorded and is skipped.
    if (!node) continue;
    // Two unit vectors an angle θ apart lie 2 sin(θ/2) apart, so d > 0.3 means the diagonal moved
    // more than about 17 degrees; a turn about the (1, 1, 1) axis itself gives 0 and never
    // reports.
    const float d = (turnedDiagonal(node->getLocal().rotation) - turnedDiagonal(record.last.rotation)).length();
    if (d > kMaxTurn)
      for (std::ostream* os : {&std::cout, &std::clog})
        *os << _frame << " eXformsContinuityChecker : " << node->getName().c_str() << " diff : " << d << std::endl;
    // Updated every frame, so each check compares with the frame before.
    record.last = node->getLocal();
  }
}

int32_t eMtlConverter::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumStringField("type", eField<&eMtlConverter::_type>(), "");
  return noHandler(object, message);
}

void eMtlConverter::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  uint32_t pp = 3;  // EARWALK
  // An empty type keeps the default without a word; a name the lookup rejects warns.
  if (!_type.isEmpty() && !physicsPropertyByName(_type.c_str(), pp)) {
    warning("unknown surface '%s': using EARWALK.", _type.c_str());
  }
  // 64 pixels a side in cells of 8 gives a board of 8 by 8 squares.
  eRef<eTexture> board = new eTexture(
      new eCheckerboard(kBoardSide, kBoardSide, kCell, kCell, eBitmap::RGBX8, 0xFFFFFFFFu, 0xFF000000u));
  CvtToChk convert(pp, board);
  // The whole current scene changes, not just the owner's subtree; without a scene nothing
  // changes.
  if (eScene* scene = eScene::getCurrent()) scene->traverse(&convert);
}
