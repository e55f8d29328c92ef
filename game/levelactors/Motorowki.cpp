#include "game/levelactors/Motorowki.h"

#include <algorithm>

#include "anim/BezierSplineNode.h"
#include "anim/SplineProjection.h"
#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "game/levelactors/ActorCalls.h"
#include "hud/Font.h"
#include "hud/PowerBar.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/GeoSet.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eMotorowki, "eMotorowki", 0x3A173F0E, &eSplineWalk::typeInfo, plain, eMotorowki::dispatcher)

eMotorowki::RaceTable eMotorowki::race;

namespace {

const char* const kMotorowkiSideFrame = "misc//powerbars//ramka_prawa.tga";
const char* const kMotorowkiMiddleFrame = "misc//powerbars//ramka_srodkowa_bieg.tga";
constexpr int32_t kMotorowkiFieldGlyphs = 25;
// The item the level list counts for the race: 1000 of kind 0 in slot 7.
constexpr int32_t kRaceItem = 0x03e80700;
// A parameter jump larger than this is a crossing of the track's start.
constexpr float kCrossing = 0.5f;
// Wrong way: shown this far behind the hero's track point, hidden this far
// ahead of it, never changed while the hold after a restart lasts.
constexpr float kWrongWayBehind = -90, kWrongWayAhead = 30;
constexpr int32_t kRestartHold = 30, kMostHold = 100;
constexpr float kWrongWayAlpha = 0.8f;
// The wide texts are centred in 550 units; the lap and place labels in 150
// beside the side frames, leaving 5 either side of 140.
constexpr float kWideTexts = 550;
constexpr float kLabelRoom = 140, kLabelSpan = 150, kLabelSize = 0.5f, kLabelY = 38;
constexpr float kLapX = 50, kPlaceX = 450;
// The lap's box stands below the HUD's energy bar (40..200 x 20..52), which
// it would cover at the place of the place's box: 38 lower, its label with it.
constexpr float kLapDrop = 38;

// The widest printable character of the font (buttons are escapes, never
// plain characters); 'W' when the font has none.
char16_t widestCharacter(const eFont& font) {
  char16_t widest = u'W';
  float most = -1;
  for (int32_t g = 0; g < font._glyphCount; ++g)
    if (font._glyphCodes[g] > 32 && font._glyphWidths[g] > most) {
      most = font._glyphWidths[g];
      widest = char16_t(font._glyphCodes[g]);
    }
  return widest;
}

}  // namespace

int32_t eMotorowki::dispatcher(eObject* object, eMsg* message) {
  using M = eMotorowki;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("setTrackSpline", &eBezierSplineNode::typeInfo);
    e->enumFloatField("playerID", eField<&M::_playerID>(), 0);
    e->enumBoolField("processHero", eField<&M::_processHero>(), false);
    e->enumStatus("isHeroFront", &eFloat::typeInfo);
    e->enumStatus("isHeroBehind", &eFloat::typeInfo);
    e->enumEvent("ZIBWin", nullptr);
    e->enumEvent("ZIBLost", nullptr);
    e->enumStringField("tryAgainText", eField<&M::_tryAgainText>(), "wyscig_try_again");
    e->enumStringField("wrongWayText", eField<&M::_wrongWayText>(), "wyscig_wrong_way");
    e->enumMessage("hideTexts", nullptr);
    e->enumMessage("startTimeCounter", nullptr);
    return eSplineWalk::dispatcher(object, message);
  }
  eMotorowki* boat = static_cast<eMotorowki*>(object);
  if (!boat) return eSplineWalk::dispatcher(object, message);
  if (message->is("setTrackSpline")) {
    boat->setTrackSpline(eKindCast<eBezierSplineNode>(refMsgObject(message)));
  } else if (message->is("startTimeCounter")) {
    boat->startClock();
  } else if (message->is("hideTexts")) {
    boat->_textsShown = false;
  } else if (message->is("getItemToCollectTypeTo")) {
    eIntMsg* query = eKindCast<eIntMsg>(message);
    if (!query || !boat->_processHero) return eSplineWalk::dispatcher(object, message);
    query->_arg = kRaceItem;
  } else {
    return eSplineWalk::dispatcher(object, message);
  }
  return 1;
}

eMotorowki::eMotorowki() = default;
eMotorowki::~eMotorowki() { dropHud(); }

void eMotorowki::dropHud() {
  dropNodes(_frames);
  dropNodes(_texts);
}

void eMotorowki::showHud(bool shown) {
  showNodes(_frames, shown);
  showNodes(_texts, shown);
}

void eMotorowki::setTrackSpline(eBezierSplineNode* spline) {
  _track = spline;
  _ownParameter = 0.9f;
  _heroParameter = 0;
  resetRace();
}

int32_t eMotorowki::row() {
  // Checked as a float: a value no integer holds must not reach the cast.
  if (!(_playerID > -1 && _playerID < kRows))
    error("playerID %g is outside the race table's rows 0..3", double(_playerID));
  return int32_t(_playerID);
}

void eMotorowki::begin(Actor* actor, State* state) {
  eSplineWalk::begin(actor, state);
  _declaredIn = state;
  eScene* scene = eScene::getCurrent();
  eGroup* ortho = eKindCast<eGroup>(scene ? findNode(scene, eString("OrthoNode")) : nullptr);
  if (!ortho) error("Cannot find ortho node in actor %s", actor->getName().c_str());
  if (_processHero) buildHud(ortho);
}

eGeoSet* eMotorowki::makeQuad(float w, float h, float x, float y) {
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
  set->setVertexCount(4);
  set->_stripLengths = new eGeoArray<uint16_t>(1);
  set->_stripLengths->data[0] = 4;
  const ePoint2 corner[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int32_t k = 0; k < 4; ++k) {
    set->positions()->data[k] = ePoint4(x + corner[k].x * w, y + corner[k].y * h, 0, 1);
    set->_texCoords[0]->data[k] = corner[k];
    set->_colors->data[k] = ePoint4(1, 1, 1, 1);
  }
  set->endEdit();
  return set;
}

eTriMesh* eMotorowki::buildFrame(eGroup* ortho, const char* picture, const char* name, float w, float h, float x,
                                 float y) {
  eTriMesh* mesh = new eTriMesh;
  mesh->setGeoSet(makeQuad(w, h, x, y));
  mesh->setMaterial(overlayPictureMaterial(eString(picture)));
  mesh->setALBox(nullptr);
  mesh->setName(eString(name));
  mesh->_flags |= NF_VISIBLE | NF_ENABLED;
  mesh->attachTo(ortho, -1);
  return mesh;
}

void eMotorowki::buildHud(eGroup* ortho) {
  // A begin again builds anew: the frames and the clock an end left go.
  dropHud();
  _frames[0] = buildFrame(ortho, kMotorowkiSideFrame, "ramkaPrawa", 170, 50, 435, 22);
  _frames[1] = buildFrame(ortho, kMotorowkiSideFrame, "ramkaLewa", 170, 50, 35, 22 + kLapDrop);
  _frames[2] = buildFrame(ortho, kMotorowkiMiddleFrame, "ramkaSrodkowa", 160, 75, 240, 15);
  for (int32_t i = 0; i < kFields; ++i) {
    eTextField* text = new eTextField(kMotorowkiFieldGlyphs);
    _texts[i] = text;
    text->setName(eString("WyscigTextField"));
    text->setPosition(0, 20 * float(i));
    text->setSize(0.5f);
    text->attachTo(ortho, -1);
  }
  eFont* font = _texts[0]->getFont();
  for (Field i : {WrongWay, TryAgain}) {
    const eWString text = theLang.convert(i == WrongWay ? _wrongWayText : _tryAgainText);
    float scale = 1, x = 0, y = 0;
    eFont::fitText(font, text, scale, x, y, kWideTexts);
    _texts[i]->setPosition(x, y);
    _texts[i]->setSize(scale);
    _texts[i]->setWideText(text);
    _texts[i]->setColor(1, 1, 1, 0, -1);
  }
  // The labels keep room for their numbers, so that the text does not
  // jump when a number changes.
  const char16_t w = widestCharacter(*font);
  const char16_t lapRoom[] = {u' ', w, u'/', w, 0};
  const char16_t placeRoom[] = {u' ', w, 0};
  const struct {
    Field field;
    const char* tag;
    const char16_t* room;
    float left;
  } labels[] = {{Lap, "race_lap", lapRoom, kLapX}, {Place, "race_place", placeRoom, kPlaceX}};
  for (const auto& label : labels) {
    const eWString reserved = theLang.convert(eString(label.tag)) + label.room;
    float scale = kLabelSize, x = 0, y = 0;
    eFont::fitText(font, reserved, scale, x, y, kLabelRoom);
    if (scale == kLabelSize)
      x = label.left + (kLabelSpan - font->getTextWidth(reserved.c_str(), kLabelSize)) / 2;
    else
      x = label.left;
    eTextField* text = _texts[label.field];
    text->setPosition(x, label.field == Lap ? kLabelY + kLapDrop : kLabelY);
    text->setSize(scale);
    text->setWideText(eWString());
    text->setColor(1, 1, 1, 1, -1);
  }
  _texts[Time]->setPosition(275, 42);
  _texts[Time]->setSize(0.45f);
  _texts[Time]->setText(eString("00:00:00"));
  _texts[Time]->setColor(1, 1, 1, 1, -1);
  // Every gadget begins with its actor, long before the race: the boxes
  // show from the clock's start on.
  showHud(_timeRunning);
}

void eMotorowki::end(Actor* actor, State* state) {
  eSplineWalk::end(actor, state);
  if (!_processHero) return;
  for (Field i : {WrongWay, Lap, Place, TryAgain}) {
    if (_texts[i]) _texts[i]->detachFromParent();
    _texts[i] = nullptr;
  }
  // The race is over: what stays on the overlay has nothing more to show.
  _timeRunning = false;
  dropFinalTime();
  showHud(false);
}

void eMotorowki::dropFinalTime() {
  _finalTimeLeft = 0;
  if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
}

void eMotorowki::leaveState(State* state) {
  eSplineWalk::leaveState(state);
  if (_processHero && state == _declaredIn && _timeRunning) endRace();
}

void eMotorowki::startClock() {
  // A race run again after one that ended starts as the first did: the
  // clock from nought, no lap counted yet, no outcome said.
  _raceTime = 0;
  setFieldText(Lap, eWString());
  setFieldAlpha(WrongWay, 0);
  setFieldAlpha(TryAgain, 0);
  _timeRunning = true;
  _raceOver = false;
  dropFinalTime();
  showHud(true);
}

void eMotorowki::endRace() {
  if (_raceOver) return;
  _raceOver = true;
  _timeRunning = false;
  showNodes(_frames, false);
  for (Field i : {WrongWay, Lap, Place})
    if (_texts[i]) _texts[i]->_flags &= ~NF_VISIBLE;
  // The clock's box and what a loss says stay a while.
  for (Field i : {Time, TryAgain})
    if (_texts[i]) _texts[i]->_flags |= NF_VISIBLE;
  if (_frames[2]) _frames[2]->_flags |= NF_VISIBLE;
  _finalTimeLeft = kFinalTimeTicks;
  if (eScene* scene = eScene::getCurrent(); scene && registeredIn() != scene) scene->addPostUpdateCallback(this);
}

void eMotorowki::postUpdate() {
  if (!_raceOver) return;
  // The update that ended the race counts as the final time's first tick.
  if (_finalTimeLeft > 0) {
    _finalTimeLeft -= eScene::currentStep();
    return;
  }
  showHud(false);
  dropFinalTime();
}

bool eMotorowki::status(const eString& name, eObject* argument) {
  const bool front = name.equalsText("isHeroFront");
  if (!front && !name.equalsText("isHeroBehind")) return eSplineWalk::status(name, argument);
  const int32_t i = row();
  if (race.boatParameter[i] == -1) return false;
  const eFloat* boxed = eKindCast<eFloat>(argument);
  const float x = boxed ? boxed->_value : 0;
  const float d = boatProgress(i) - (float(race.heroLap) + race.heroParameter);
  return front ? d > x : d < -x;
}

int32_t eMotorowki::placeAt(float heroProgress) {
  int32_t place = 1;
  for (int32_t k = 0; k < kRows; ++k)
    if (boatProgress(k) > heroProgress) ++place;
  return place;
}

int32_t eMotorowki::finishedBoats() {
  int32_t finished = 0;
  for (int32_t k = 0; k < kRows; ++k)
    if (race.boatLaps[k] > kLaps) ++finished;
  return finished;
}

eString eMotorowki::clockText(float ticks) {
  // A saved best time may hold any float.
  const int32_t seconds = truncateToInt(ticks / 30);
  return eString::format("%.2i:%.2i:%.2i", seconds / 60, seconds % 60, truncateToInt(ticks * 100 / 30) % 100);
}

void eMotorowki::setFieldText(Field i, const eWString& text) {
  if (_texts[i]) _texts[i]->setWideText(text);
}

void eMotorowki::setFieldAlpha(Field i, float alpha) {
  if (_texts[i]) _texts[i]->setColor(1, 1, 1, alpha, -1);
}

void eMotorowki::showLap() {
  if (!_textsShown) {
    setFieldText(Lap, eWString());
    return;
  }
  // The finishing crossing makes the hero's lap one more than the laps.
  const eString numbers = eString::format(" %i/%i", int(std::min(race.heroLap, kLaps)), int(kLaps));
  setFieldText(Lap, theLang.convert(eString("race_lap")) + eWString(numbers));
}

float eMotorowki::trackHero(const ePoint3& hero) {
  // The hold covers whole ticks: a hold of 30 keeps the text as it is for
  // the 30 ticks after a restart.
  const bool held = _wrongWayHold > 0;
  _wrongWayHold = std::clamp(_wrongWayHold - 1, 0, kMostHold);
  const ePoint3 along = _track->getTangent(_heroParameter).normalized();
  const float e = dot(along, hero - _track->getPoint(_heroParameter));
  if (!held && e < kWrongWayBehind) setFieldAlpha(WrongWay, kWrongWayAlpha);
  if (!held && e > kWrongWayAhead) setFieldAlpha(WrongWay, 0);

  const float before = _heroParameter;
  projectOntoSpline(_heroParameter, *_track, hero, 1);
  if (_heroParameter < before - kCrossing) {
    ++race.heroLap;
    showLap();
  } else if (_heroParameter > before + kCrossing) {
    race.heroLap = std::max(race.heroLap - 1, 0);
    showLap();
  }
  return _heroParameter;
}

void eMotorowki::update(eAnimate& player) {
  eSplineWalk::update(player);
  ePoint3 hero;
  if (!_track || !_owner || !heroPosition(hero)) return;
  const int32_t i = row();
  const float before = _ownParameter;
  projectOntoSpline(_ownParameter, *_track, _owner->getWorld().position, 1);
  if (_ownParameter > before + kCrossing || _ownParameter < before - kCrossing) race.boatLaps[i] += 1;
  race.boatParameter[i] = _ownParameter;
  if (!_processHero) return;

  if (_timeRunning) _raceTime += player._lastStep;
  if (_texts[Time]) _texts[Time]->setText(clockText(_raceTime));
  race.heroParameter = trackHero(hero);

  const int32_t place = placeAt(float(race.heroLap) + race.heroParameter);
  if (finishedBoats() == 3) {
    sendEvent(this, "ZIBLost");
    setFieldAlpha(WrongWay, 0);
    setFieldAlpha(TryAgain, 1);
  }
  if (_textsShown)
    setFieldText(Place, theLang.convert(eString("race_place")) + eWString(eString::format(" %i", place)));
  else
    setFieldText(Place, eWString());
  if (race.heroLap > kLaps) {
    if (place == 1) {
      sendEvent(this, "ZIBWin");
      for (int32_t k : {0, 1})
        if (_frames[k]) _frames[k]->_flags &= ~NF_VISIBLE;
    } else {
      sendEvent(this, "ZIBLost");
      setFieldAlpha(TryAgain, 1);
    }
  }
  if (!_textsShown) {
    setFieldText(WrongWay, eWString());
    setFieldText(Lap, eWString());
  }
  if (_timeRunning && (race.heroLap > kLaps || finishedBoats() == 3)) endRace();
}

void eMotorowki::restart() {
  eSplineWalk::restart();
  if (!_processHero) return;
  // Hidden until the clock starts again.
  showHud(false);
  _raceOver = false;
  dropFinalTime();
  _raceTime = 0;
  _textsShown = true;
  _timeRunning = false;
  _wrongWayHold = kRestartHold;
  // Hidden texts emptied the field, and only its begin wrote the text.
  setFieldText(WrongWay, theLang.convert(_wrongWayText));
  setFieldAlpha(WrongWay, 0);
  setFieldAlpha(TryAgain, 0);
}
