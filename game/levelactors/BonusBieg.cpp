/*
 * Runs a bonus race on top of eBaseballBieg. The dispatcher declares the script vocabulary and
 * turns "start", "stop" and "setBestRecord" into clock and HUD changes. begin builds frames and
 * text fields under the scene's "OrthoNode", loads the best time from a persistent float slot and
 * looks up the three rival runners. update then advances the clock, refreshes the lap, time and
 * place fields and raises "runFinished". The place compares the player's spline parameter plus
 * loop count with each rival's walker loops plus that rival's projection onto the player's spline.
 * end drops the text fields and clears the runner links, and restart zeroes the clock, place and
 * projections.
 */
#include "game/levelactors/BonusBieg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "anim/Animate.h"
#include "anim/BezierSplineNode.h"
#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "game/levelactors/ActorCalls.h"
#include "game/levelactors/Motorowki.h"
#include "hud/Font.h"
#include "hud/PowerBar.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/Group.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "zib2/game/LevelList.h"

// Registers the class with eBaseballBieg as its base type and dispatcher as its message handler.
E_DEFINE_CLASS(eBonusBieg, "eBonusBieg", 0x3BCFE7E4, &eBaseballBieg::typeInfo, plain, eBonusBieg::dispatcher)

namespace {

// The right and left frames share this picture; the middle frame uses kMiddleFrame.
const char* const kSideFrame = "misc//powerbars//ramka_prawa.tga";
const char* const kMiddleFrame = "misc//powerbars//ramka_srodkowa_bieg.tga";
// Capacity handed to the constructor of every eTextField that buildHud makes.
constexpr int32_t kFieldGlyphs = 30;
// The fields, in the order they are made.
enum { LapLabel, PlaceLabel, Time, BestLabel, Best, LapNumber, PlaceNumber, Spare };
// Past this progress (laps + parameter) the place no longer changes.
constexpr float kPlaceFrozen = 2.99f;
// The runner projection's step, in ticks of running at 3 units a tick.
constexpr float kProjectionStep = 3;
// The best time's box stands below the HUD's energy bar (40..200 x 20..52),
// which it would cover at the right box's height: 38 lower, its texts with it.
constexpr float kBestDrop = 38;

// Per rival, the scene node name and the two console lines findRunners prints when the node or its
// eSplineWalk is missing. Indexed like _runners, _walkers and _projection.
const struct Runner {
  const char* node;
  const char* missingNode;
  const char* missingWalker;
} kRunnerNames[eBonusBieg::kRunners] = {
    {"+rybak", " RYBAK NOT FOUND", " splineWalk Rybak NOT FOUND"},
    {"+gnom", " GNOM NOT FOUND", " splineWalkGnom  NOT FOUND"},
    {"+bosman", " BOSMAN NOT FOUND", " splineWalkBosman  NOT FOUND"},
};

// A null or non-eFloat status argument counts as 0, so "isPlace" with no argument compares the
// place with 0.
float floatArgument(eObject* argument) {
  const eFloat* boxed = eKindCast<eFloat>(argument);
  return boxed ? boxed->_value : 0;
}

}  // namespace

// An eEnumMsg gets this class's commands, fields with their defaults, statuses and event, then
// goes on to the base so it adds its own. Of the other messages only the three commands are
// handled here and answered with 1; everything else goes to eBaseballBieg::dispatcher.
int32_t eBonusBieg::dispatcher(eObject* object, eMsg* message) {
  using B = eBonusBieg;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("start", nullptr);
    e->enumMessage("stop", nullptr);
    e->enumMessage("setBestRecord", nullptr);
    e->enumBoolField("displaySpeedOnBar", eField<&B::_displaySpeedOnBar>(), false);
    e->enumStringField("timeName", eField<&B::_timeName>(), "race_time");
    e->enumStringField("placeName", eField<&B::_placeName>(), "race_place");
    e->enumStringField("lapName", eField<&B::_lapName>(), "race_lap");
    e->enumStringField("bestTimeName", eField<&B::_bestTimeName>(), "race_best_time");
    e->enumStatus("isLap", &eFloat::typeInfo);
    e->enumStatus("isPlace", &eFloat::typeInfo);
    e->enumStatus("isBest", &eFloat::typeInfo);
    e->enumFloatField("numRunLoops", eField<&B::_numRunLoops>(), 1);
    e->enumIntField("floatID", eField<&B::_floatID>(), 2);
    e->enumEvent("runFinished", nullptr);
    return eBaseballBieg::dispatcher(object, message);
  }
  eBonusBieg* race = static_cast<eBonusBieg*>(object);
  if (!race) return eBaseballBieg::dispatcher(object, message);
  if (message->is("start")) {
    // update only adds time while _running is set, so the clock starts counting from the next
    // update.
    race->_running = true;
    race->showHud(true);
    std::fputs("START\n", stdout);
  } else if (message->is("stop")) {
    // The clock keeps its value; only restart sets it back to 0.
    race->_running = false;
    race->showHud(false);
  } else if (message->is("setBestRecord")) {
    // Takes the current run time as the best with no comparison; the "isBest" status is where the
    // comparison lives. showBestTime writes the slot at once.
    race->_bestTime = race->_runTime;
    race->showBestTime();
  } else {
    return eBaseballBieg::dispatcher(object, message);
  }
  return 1;
}

eBonusBieg::eBonusBieg() = default;

eBonusBieg::~eBonusBieg() { dropHud(); }

void eBonusBieg::dropHud() {
  eMotorowki::dropNodes(_frames);
  eMotorowki::dropNodes(_texts);
}

void eBonusBieg::showHud(bool shown) {
  eMotorowki::showNodes(_frames, shown);
  eMotorowki::showNodes(_texts, shown);
}

// Rate = 0.5 + 0.5 x speed / maxSpeed: at half the top speed that is 0.75, at full speed 1.
void eBonusBieg::incSpeed(float x) {
  eBaseballBieg::incSpeed(x);
  if (_owner) _owner->player()->setRate(0.5f + 0.5f * _speed.value() / maxSpeed(), 0);
}

void eBonusBieg::decSpeed(float x) {
  eBaseballBieg::decSpeed(x);
  // Slowing uses a wider range, 0.3 + 0.7 x share: at half the top speed 0.65.
  if (_owner) _owner->player()->setRate(0.3f + 0.7f * _speed.value() / maxSpeed(), 0);
}

int32_t eBonusBieg::slot() {
  // The level list would quietly drop a slot it lacks, and the record with it.
  if (_floatID < 0 || _floatID >= eLevelList::kPersistentFloats)
    error("floatID %i is outside the persistent floats 0..%i", int(_floatID), int(eLevelList::kPersistentFloats - 1));
  return _floatID;
}

eString eBonusBieg::clockText(float ticks) { return eMotorowki::clockText(ticks); }

void eBonusBieg::showBestTime() {
  // kNoRecord is written too; begin reads it back as a positive value, so the best stays kNoRecord
  // and the field stays empty.
  theGame.setPersistentFloat(slot(), _bestTime);
  if (_texts[Best]) _texts[Best]->setText(_bestTime == kNoRecord ? eString() : clockText(_bestTime));
}

// slot() is called before the HUD is built, so a bad floatID raises its error before anything
// joins the overlay.
void eBonusBieg::begin(Actor* actor, State* state) {
  eBaseballBieg::begin(actor, state);
  const int32_t persistent = slot();
  eScene* scene = eScene::getCurrent();
  eGroup* ortho = eKindCast<eGroup>(scene ? findNode(scene, eString("OrthoNode")) : nullptr);
  if (!ortho) error("Cannot find ortho node in actor %s", actor->getName().c_str());
  buildHud(ortho);
  _bestTime = kNoRecord;
  // Only a positive stored float counts as a record; 0 or less leaves kNoRecord.
  if (theGame.getPersistentFloat(persistent) > 0) _bestTime = theGame.getPersistentFloat(persistent);
  showBestTime();
  findRunners();
}

void eBonusBieg::buildHud(eGroup* ortho) {
  // A begin again builds anew: the frames an end left go.
  dropHud();
  const struct {
    const char* picture;
    const char* name;
    float w, h, x, y;
  } frames[] = {{kSideFrame, "ramkaPrawa", 180, 50, 446, 22},
                {kSideFrame, "ramkaLewa", 180, 50, 10, 22 + kBestDrop},
                {kMiddleFrame, "ramkaSrodkowa", 180, 72, 224, 12}};
  // Each entry gives makeQuad a width, height, x and y; the left frame sits kBestDrop lower than
  // the right one.
  for (int32_t k = 0; k < kFrames; ++k) {
    const auto& f = frames[k];
    eTriMesh* mesh = new eTriMesh;
    _frames[k] = mesh;
    mesh->setGeoSet(eMotorowki::makeQuad(f.w, f.h, f.x, f.y));
    mesh->setMaterial(overlayPictureMaterial(eString(f.picture)));
    mesh->setALBox(nullptr);
    mesh->setName(eString(f.name));
    mesh->_flags |= NF_VISIBLE | NF_ENABLED;
    mesh->attachTo(ortho, -1);
  }
  // Fields start in a column 20 apart; the places table and the best label's own lines then move
  // every field but none of these positions survives.
  for (int32_t i = 0; i < kFields; ++i) {
    eTextField* text = new eTextField(kFieldGlyphs);
    _texts[i] = text;
    text->setName(eString("BiegTextField"));
    text->setPosition(0, 20 * float(i));
    text->setSize(0.5f);
    text->attachTo(ortho, -1);
  }
  const eFont* font = _texts[0]->getFont();
  const eWString best = theLang.convert(_bestTimeName);
  float bestScale = 0.4f, x = 0, y = 0;
  // bestScale starts at 0.4 and goes by reference into fitText with a width of 140; the scale it
  // comes back with sizes and measures the label.
  eFont::fitText(font, best, bestScale, x, y, 140);
  const float bestWidth = font->getTextWidth(best.c_str(), bestScale);
  // Centres the label in 150 units starting at x 25: a width of 100 puts it at 50.
  _texts[BestLabel]->setPosition(25 + (150 - bestWidth) / 2, 30 + kBestDrop);
  _texts[BestLabel]->setSize(bestScale);
  _texts[BestLabel]->setWideText(best);

  const eWString lap = theLang.convert(_lapName), place = theLang.convert(_placeName);
  float lapScale = 0.4f, placeScale = 0.4f;
  eFont::fitText(font, lap, lapScale, x, y, 130);
  eFont::fitText(font, place, placeScale, x, y, 130);
  // The smaller of the two fitted scales is used for both labels and both numbers so they match in
  // size.
  const float s = std::min(lapScale, placeScale);
  const float wL = font->getTextWidth(lap.c_str(), s), wP = font->getTextWidth(place.c_str(), s);
  const float widest = std::max(wL, wP);
  // Both labels end at one x, centred together in 130 units.
  const float c = widest < 130 ? (130 - widest) / 2 : 0;
  // Example: wL 80 and wP 100 give widest 100, c 15, dL 20, dP 0. The lap label then starts at 495
  // and the place label at 475, both ending at 575, and the numbers sit at 580.
  const float dL = wL < wP ? wP - wL : 0, dP = wP < wL ? wL - wP : 0;
  const struct {
    int32_t field;
    float x, y, size;
  } places[] = {{LapLabel, 460 + c + dL, 30, s}, {PlaceLabel, 460 + c + dP, 50, s}, {Time, 259, 35, 0.5f},
                {Best, 50, 50 + kBestDrop, 0.4f}, {LapNumber, 595 - c, 30, s},    {PlaceNumber, 595 - c, 50, s},
                {Spare, 0, 140, 0.5f}};
  for (const auto& p : places) {
    _texts[p.field]->setPosition(p.x, p.y);
    _texts[p.field]->setSize(p.size);
  }
  _texts[LapLabel]->setWideText(lap);
  _texts[PlaceLabel]->setWideText(place);
  // A begin during a running race keeps the new HUD visible; otherwise it stays hidden until
  // "start".
  showHud(_running);
}

// The console lines go to standard output itself: std::cout is the engine's
// silent trace.
void eBonusBieg::findRunners() {
  eScene* scene = eScene::getCurrent();
  for (int32_t i = 0; i < kRunners; ++i) {
    // A runner has a place in the world: a node without one is none.
    _runners[i] = eKindCast<eTransform>(scene ? findNode(scene, eString(kRunnerNames[i].node)) : nullptr);
    _walkers[i] = nullptr;
    if (!_runners[i]) {
      std::printf("%s\n", kRunnerNames[i].missingNode);
      continue;
    }
    // A runner node that is not an Actor, or whose actor has no eSplineWalk, gets a null walker
    // and is skipped by place.
    Actor* actor = eKindCast<Actor>(_runners[i].get());
    _walkers[i] = actor ? static_cast<eSplineWalk*>(actor->findGadget(&eSplineWalk::typeInfo)) : nullptr;
    if (!_walkers[i]) std::printf("%s\n", kRunnerNames[i].missingWalker);
  }
}

void eBonusBieg::end(Actor* actor, State* state) {
  eBaseballBieg::end(actor, state);
  // Only the fields go here; the frames stay until the next begin's dropHud or the destructor.
  eMotorowki::dropNodes(_texts);
  for (int32_t i = 0; i < kRunners; ++i) {
    // With the links cleared, place counts no rivals until findRunners runs again.
    _runners[i] = nullptr;
    _walkers[i] = nullptr;
  }
}

bool eBonusBieg::status(const eString& name, eObject* argument) {
  // Example: an argument of 2.7 truncates to 2, which matches during the second lap, when the loop
  // count is 1.
  if (name.equalsText("isLap")) return getLoopCount() + 1 == truncateToInt(floatArgument(argument));
  if (name.equalsText("isPlace")) return place() == truncateToInt(floatArgument(argument));
  // Strictly below: with no record (179999) any shorter run counts as best, and an equal time does
  // not.
  if (name.equalsText("isBest")) return _runTime < _bestTime;
  return eBaseballBieg::status(name, argument);
}

// Starts from the last projection (0 after restart) and walks forward along the player's spline in
// steps of 3 x the scene step. It stops at the first point whose tangent plane the runner is not
// ahead of. The parameter wraps into [0, 1) by fmod. With a first spline length of 3000 and a step
// of 3, at most 1001 steps are taken.
float eBonusBieg::projectRunner(int32_t i) {
  float u = _projection[i];
  if (!_spline || !_runners[i]) return u;
  const ePoint3 runner = _runners[i]->getWorld().position;
  const float step = kProjectionStep * eScene::currentStep();
  const float length = _spline->_splines.count > 0 ? _spline->_splines[0]->_length : 0;
  // One lap of steps at most: a runner that is never behind the plane (off
  // to the side of an open spline, say) keeps the last parameter.
  if (!(step > 0) || !std::isfinite(length)) return u;
  const float most = std::ceil(length / step) + 1;
  ePoint3 p = _spline->getPoint(u);
  for (float k = 0; k < most; ++k) {
    const ePoint3 t = _spline->getTangent(u).normalized();
    if (dot(runner - p, t) <= 0) break;
    // p goes by reference into advanceByDistance and is the point for the next plane test.
    u = std::fmod(_spline->advanceByDistance(u, step, p, 0.1f), 1.0f);
  }
  _projection[i] = u;
  return u;
}

// Example: the player at 1.5, a rival walker at 1.4 with a projection of 0.6 gives trunc(1.4) +
// 0.6 = 1.6. That rival is ahead, so the place is 2.
int32_t eBonusBieg::place() {
  const float h = _parameter + float(getLoopCount());
  if (h > kPlaceFrozen) return _place;
  int32_t ahead = 0;
  for (int32_t i = 0; i < kRunners; ++i) {
    // A runner the level lacks is not in the race.
    if (!_walkers[i] || !_runners[i]) continue;
    const float progress = std::trunc(_walkers[i]->_parameter + float(_walkers[i]->getLoopCount())) + projectRunner(i);
    if (progress > h) ++ahead;
  }
  _place = 1 + ahead;
  return _place;
}

void eBonusBieg::update(eAnimate& player) {
  // The base update runs first so the loop count and parameter read below are this tick's.
  eBaseballBieg::update(player);
  if (_texts[LapNumber]) _texts[LapNumber]->setText(eString::format("%i", int(getLoopCount() + 1)));
  // The clock counts in the player's ticks, and only between "start" and "stop".
  if (_running) _runTime += player._lastStep;
  if (_texts[Time]) _texts[Time]->setText(clockText(_runTime));
  // The place is recomputed in every update, running or not.
  const int32_t now = place();
  if (_texts[PlaceNumber]) _texts[PlaceNumber]->setText(eString::format("%i", int(now)));
  // Sent in every update once the loop count reaches numRunLoops; with the default of 1, from the
  // end of the first lap on.
  if (float(getLoopCount()) >= _numRunLoops) sendEvent(this, "runFinished");
}

// The best time and the runner links stay; the HUD is hidden until the next "start".
void eBonusBieg::restart() {
  eBaseballBieg::restart();
  for (float& u : _projection) u = 0;
  _running = false;
  showHud(false);
  _runTime = 0;
  _place = 1;
}
