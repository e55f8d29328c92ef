/*
 * Gives script gadgets two text fields and an optional icon on the overlay named "OrthoNode".
 * begin makes fresh fields through beginLines, then builds or removes the icon; end and the
 * destructor detach them. Subclasses place and fill a line with writeLine, which sets position and
 * size before rebuilding the text, and switch lines on and off with showLine and hideLines.
 * eShowPosition shares the dispatcher but replaces begin to make wider lines with no icon.
 */
#include "hud/TextWriterFields2.h"

#include "core/lang/EnumMsg.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "scene/Cache.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/actions.h"
#include "scene/prepare.h"

// eShowPosition is registered with the base dispatcher, so it has the same properties.
E_DEFINE_CLASS(eTextWriterFields2, "eTextWriterFields2", 0x3a238df4, &Gadget::typeInfo, plain,
               eTextWriterFields2::dispatcher)
E_DEFINE_CLASS(eShowPosition, "eShowPosition", 0x3a238df2, &eTextWriterFields2::typeInfo, plain,
               eTextWriterFields2::dispatcher)

namespace {

// Line 1 starts this far below line 0 until the gadget places it.
constexpr float kSecondLineStart = 20;
// The icon's centre from the lines' corner.
constexpr float kIconLeft = 35, kIconDown = 11;

}  // namespace

eTextWriterFields2::eTextWriterFields2() = default;

eTextWriterFields2::~eTextWriterFields2() { detachNodes(); }

// Every message, enumeration included, ends in noHandler, so the gadget's own entries and messages
// are handled there.
int32_t eTextWriterFields2::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("topMargin", eField<&eTextWriterFields2::_topMargin>(), 300);
    e->enumFloatField("leftMargin", eField<&eTextWriterFields2::_leftMargin>(), 50);
    e->enumFloatField("textSize", eField<&eTextWriterFields2::_textSize>(), 0.5f);
    e->enumFloatField("lineSpacing", eField<&eTextWriterFields2::_lineSpacing>(), 30);
    e->enumStringField("iconTexName", eField<&eTextWriterFields2::_iconTexName>(), "menu/interfejs3/celownik.tga");
    e->enumBoolField("useIcon", eField<&eTextWriterFields2::_useIcon>(), false);
  }
  return noHandler(object, message);
}

void eTextWriterFields2::begin(Actor* actor, State* state) {
  beginLines(actor, state, kLineCapacity);
  eGroup* overlay = _fieldLines[0]->getParent();
  if (_useIcon) {
    createIcon(overlay);
  } else if (_iconNode) {
    _iconNode->detachFromParent();
    _iconNode = nullptr;
  }
}

void eTextWriterFields2::beginLines(Actor* actor, State* state, int32_t capacity) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  eGroup* overlay = eKindCast<eGroup>(scene ? findNode(scene, eString("OrthoNode")) : nullptr);
  if (!overlay) error("No overlay \"OrthoNode\" in the scene for the lines of %s.", _name.c_str());
  // Begun again without an end: the old lines must not stay on screen.
  detachNodes();
  for (int32_t i = 0; i < 2; ++i) {
    eTextField* line = new eTextField(capacity);
    _fieldLines[i] = line;
    line->setName(_name + "_textField" + eString(i));
    line->setPosition(0, kSecondLineStart * float(i));
    line->attachTo(overlay, 0);
  }
}

// The white emissive state keeps the picture fully lit whatever the scene lighting. The plane gets
// no bound box. With the default margins the centre lands at (50 - 35, 300 + 11) = (15, 311).
// Stripifying, deindexing and uploading run on the icon subtree after it is attached.
void eTextWriterFields2::createIcon(eGroup* overlay) {
  eRef<eBitmap> bitmap = eKindCast<eBitmap>(Cache::getShared(_iconTexName, eBitmap::loadShared).get());
  eMaterial* material = new eMaterial(bitmap.get());
  material->_flags |= eMaterial::TWO_SIDED | eMaterial::TM_BLEND << 1;
  material->_state = new eMaterialState;
  material->_state->_emissive = ePoint4(1, 1, 1, 1);
  _iconNode = new eTransform(_name + "_iconRoot", nullptr);
  egeo::Plane* plane = new egeo::Plane(eString("icon"), _iconNode, material, kIconHalfSide, kIconHalfSide, false, 1, 2);
  plane->setALBox(nullptr);
  _iconNode->_local.position = ePoint3(_leftMargin - kIconLeft, _topMargin + kIconDown, 0);
  _iconNode->markBoundDirty();
  _iconNode->attachTo(overlay, -1);
  _iconNode->_flags &= ~NF_VISIBLE;
  stripify(_iconNode.get());
  deindexGeometry(_iconNode.get());
  uploadTextures(_iconNode.get());
}

// Position and size must be set before setWideText, because the field lays glyphs out with the
// values set so far.
void eTextWriterFields2::writeLine(int32_t i, float y, float size, const eWString& text) {
  eTextField* field = _fieldLines[i];
  field->setPosition(_leftMargin, y);
  field->setSize(size);
  field->setWideText(text);
}

void eTextWriterFields2::showLine(int32_t i) { _fieldLines[i]->_flags |= NF_ENABLED | NF_VISIBLE; }

// Null fields, as before begin or after end, are skipped.
void eTextWriterFields2::hideLines() {
  for (eTextField* line : _fieldLines)
    if (line) line->_flags &= ~(NF_ENABLED | NF_VISIBLE);
}

void eTextWriterFields2::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  detachNodes();
}

// The lines are released, but the icon ref is kept. The next createIcon replaces it, or begin
// without useIcon drops it.
void eTextWriterFields2::detachNodes() {
  for (eRef<eTextField>& line : _fieldLines) {
    if (line) line->detachFromParent();
    line = nullptr;
  }
  if (_iconNode) _iconNode->detachFromParent();
}

// Skips the base begin's icon step, so useIcon has no effect here.
void eShowPosition::begin(Actor* actor, State* state) { beginLines(actor, state, kLineCapacity); }
