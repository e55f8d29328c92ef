/*
 * Keeps a shooting bonus game's current and best score and shows both in a four-field panel under
 * the scene's "OrthoNode" group. Scripts drive it through dispatcher. begin resets both scores,
 * rebuilds the panel, reads the stored best, then calls setBestScore and incScore(0). The panel
 * must exist before those two calls, or the values stay blank. showValue writes only while a field
 * exists, so every score path also runs with no panel.
 */
#include "game/gadgets/BonusShooting.h"

#include <algorithm>

#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "hud/Font.h"
#include "hud/TextField.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "scene/Cache.h"
#include "scene/GeoSet.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "zib2/game/LevelList.h"

// Registers the class under Gadget, with dispatcher as its message handler.
E_DEFINE_CLASS(eBonusShooting, "eBonusShooting", 0x4147EF6E, &Gadget::typeInfo, plain, eBonusShooting::dispatcher)

float eBonusShooting::labelWidth = 0;

namespace {

const char kFramePicture[] = "misc//powerbars//ramka_prawa.tga";
// The frame: a 180 x 50 rectangle at (410, 22) in overlay units.
constexpr float kFrameLeft = 410, kFrameTop = 22, kFrameRight = 590, kFrameBottom = 72;
// Labels start at x 430 and values at labelWidth + 440, so labels 60 wide put the values at x 500.
constexpr float kLabelX = 430, kValueGap = 440;
constexpr float kBestY = 30, kScoreY = 50;

eTriMesh* frameMesh() {
  eRef<eBitmap> bitmap = eKindCast<eBitmap>(Cache::getShared(eString(kFramePicture), eBitmap::loadShared).get());
  eMaterial* material = new eMaterial(bitmap.get());
  // Clears TRANSPARENCY and sets TWO_SIDED plus TM_BLEND shifted one bit up, narrowed back to
  // uint8_t.
  material->_flags =
      uint8_t((material->_flags & ~eMaterial::TRANSPARENCY) | eMaterial::TWO_SIDED | eMaterial::TM_BLEND << 1);
  material->_maps[0]->_flags |= eTexture::CLAMP_S | eTexture::CLAMP_T;

  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
  set->setVertexCount(4);
  set->_stripLengths = new eGeoArray<uint16_t>(1);
  set->_stripLengths->data[0] = 4;
  const float xs[2] = {kFrameLeft, kFrameRight}, ys[2] = {kFrameTop, kFrameBottom};
  for (int32_t v = 0; v < 4; ++v) {
    // Bit 0 of v picks x and bit 1 picks y: (410, 22), (590, 22), (410, 72), (590, 72), the order
    // a four-vertex strip needs for two triangles; texture coordinates follow the same bits.
    set->_positions[0]->data[v] = ePoint4(xs[v & 1], ys[v >> 1], 0, 1);
    set->_colors->data[v] = ePoint4(1, 1, 1, 1);
    set->_texCoords[0]->data[v] = ePoint2(float(v & 1), float(v >> 1));
  }
  set->endEdit();

  eTriMesh* mesh = new eTriMesh;
  mesh->setGeoSet(set);
  mesh->setMaterial(material);
  mesh->setName(eString("RamkaSrodkowa"));
  mesh->_flags |= NF_VISIBLE | NF_ENABLED;
  return mesh;
}

}  // namespace

eBonusShooting::eBonusShooting() = default;

eBonusShooting::~eBonusShooting() { removePanel(); }

// Enum messages declare the properties and messages, then pass on to noHandler so base classes add
// theirs; a handled message returns 1.
int32_t eBonusShooting::dispatcher(eObject* object, eMsg* message) {
  using T = eBonusShooting;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("bestScoreName", eField<&T::_bestScoreName>(), "race_best_time");
    e->enumStringField("scoreName", eField<&T::_scoreName>(), "race_place");
    e->enumIntField("floatID", eField<&T::_floatID>(), 1);
    e->enumMessage("incScore", &eFloat::typeInfo);
    e->enumMessage("setBestScore", nullptr);
    e->enumStatus("isBestScore", nullptr);
    return noHandler(object, message);
  }
  T* shooting = static_cast<T*>(object);
  if (!shooting) return noHandler(object, message);
  if (message->is("incScore")) {
    const float* n = refMsgFloat(message);
    if (!n) return noHandler(object, message);
    shooting->incScore(truncateToInt(*n));
  } else if (message->is("setBestScore")) {
    shooting->setBestScore();
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eBonusShooting::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The slot is the script's number: one outside the table would read and
  // write past it, and the value goes into the save game.
  if (_floatID < 0 || _floatID >= eLevelList::kPersistentFloats)
    error("floatID <%i> out of range. Valid range is [0..%i>", _floatID, eLevelList::kPersistentFloats);
  _score = _bestScore = 0;
  _isBestScore = false;
  // A second begin drops the earlier panel first, so only one panel stays.
  removePanel();
  eScene* scene = eScene::getCurrent();
  // With no scene or no "OrthoNode" group there is no panel; the scores still change and are
  // stored.
  if (eGroup* overlay = eKindCast<eGroup>(scene ? findNode(scene, eString("OrthoNode")) : nullptr))
    buildPanel(overlay);
  const float stored = theGame.getPersistentFloat(_floatID);
  // Only a stored value above 0 is taken; 0 or less leaves the best at 0.
  if (stored > 0) _bestScore = truncateToInt(stored);
  // With the score at 0 this cannot raise the best; it only writes it back and shows it.
  setBestScore();
  incScore(0);
}

void eBonusShooting::buildPanel(eGroup* overlay) {
  _frameMesh = frameMesh();
  _frameMesh->attachTo(overlay, -1);
  for (int32_t i = 0; i < kFieldCount; ++i) {
    eTextField* field = new eTextField(kFieldCapacity);
    _textFields[i] = field;
    field->setName(eString("ShootingTextField"));
    field->setSize(kTextSize);
    field->attachTo(overlay, -1);
  }
  const eWString labels[2] = {theLang.convert(_bestScoreName), theLang.convert(_scoreName)};
  const float labelY[2] = {kBestY, kScoreY};
  for (int32_t i = 0; i < 2; ++i) {
    _textFields[i]->setPosition(kLabelX, labelY[i]);
    _textFields[i]->setWideText(labels[i]);
  }
  eFont* font = _textFields[0]->getFont();
  // Reset before measuring, so only this panel's labels count; without a font it stays 0 and the
  // values sit at x 440.
  labelWidth = 0;
  if (font)
    for (const eWString& label : labels)
      labelWidth = std::max(labelWidth, font->getTextWidth(label.c_str(), kMeasureSize));
  _textFields[kBestValue]->setPosition(labelWidth + kValueGap, kBestY);
  _textFields[kScoreValue]->setPosition(labelWidth + kValueGap, kScoreY);
}

void eBonusShooting::end(Actor* actor, State* state) {
  removePanel();
  Gadget::end(actor, state);
}

void eBonusShooting::removePanel() {
  if (_frameMesh) _frameMesh->detachFromParent();
  _frameMesh = nullptr;
  for (eRef<eTextField>& field : _textFields) {
    if (field) field->detachFromParent();
    field = nullptr;
  }
}

bool eBonusShooting::status(const eString& name, eObject* argument) {
  if (name.equalsText("isBestScore")) return _isBestScore;
  return Gadget::status(name, argument);
}

void eBonusShooting::restart() {
  _score = 0;
  _isBestScore = false;
  setBestScore();
  incScore(0);
}

void eBonusShooting::setBestScore() {
  // Strictly greater: a score of 12 over a best of 10 makes 12 the best and sets the flag; an
  // equal score changes nothing.
  if (_bestScore < _score) {
    _bestScore = _score;
    _isBestScore = true;
  }
  theGame.setPersistentFloat(_floatID, float(_bestScore));
  showValue(kBestValue, _bestScore);
}

void eBonusShooting::incScore(int32_t n) {
  // Summed in double so the int addition cannot overflow before truncateToInt brings it back to an
  // int.
  _score = truncateToInt(double(_score) + n);
  showValue(kScoreValue, _score);
}

void eBonusShooting::showValue(int32_t field, int32_t value) {
  if (_textFields[field]) _textFields[field]->setText(eString::format(": %i", value));
}
