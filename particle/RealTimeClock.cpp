#include "particle/RealTimeClock.h"

#include <cmath>

#include "anim/Animate.h"
#include "core/error.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "platform/localclock.h"

E_DEFINE_CLASS(eRealTimeClock, "eRealTimeClock", 0x3A2CB899, &Gadget::typeInfo, plain, eRealTimeClock::dispatcher)

namespace {

struct HandBone {
  const char* name;
  eRef<eTransform> eRealTimeClock::*field;
  const char* missing;  // the fatal text; %s is the actor's name
};

// In binding order: the plain hands are checked before the mirrored ones.
const HandBone kHandBones[] = {
    {"+Sekundy", &eRealTimeClock::_secondHand,
     "Brak kosci do wskazowki secundy. Kosc musi sie nazywac +Sekundy: Actor: %s \n"},
    {"+Minuty", &eRealTimeClock::_minuteHand,
     "Brak kosci do wskazowki minuts. Kosc musi sie nazywac +Minuty: Actor: %s \n"},
    {"+Godziny", &eRealTimeClock::_hourHand,
     "Brak kosci do wskazowki godzin. Kosc musi sie nazywac +Godziny: Actor: %s \n"},
    {"+SekundyLustro", &eRealTimeClock::_secondMirror,
     "Brak kosci do wskazowki sekundyLustro. Kosc musi sie nazywac +SekundyLustro: Actor: %s \n"},
    {"+MinutyLustro", &eRealTimeClock::_minuteMirror,
     "Brak kosci do wskazowki minutyLustro. Kosc musi sie nazywac +MinutyLustro: Actor: %s \n"},
    {"+GodzinyLustro", &eRealTimeClock::_hourMirror,
     "Brak kosci do wskazowki godzinLustro. Kosc musi sie nazywac +GodzinyLustro: Actor: %s \n"},
};

// The plain hand at rest x q, its twin at rest x conjugate(q): the twin
// turns by the opposite angle from the plain hand's rest.
void turnHands(eTransform* plain, eTransform* mirror, const eQuat& rest, double degrees) {
  const eQuat q = eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfDegrees(float(degrees))}.toQuat();
  plain->_local.rotation.setProduct(rest, q);
  plain->markBoundDirty();
  mirror->_local.rotation.setProduct(rest, q.conjugate());
  mirror->markBoundDirty();
}

// The hand angles in whole degrees for a time in ticks of 1/30 s. In double:
// the time runs on without bound after midnight, and the binary-angle
// conversion keeps the low 16 bits of any size (not a number gives 0).
struct HandAngles {
  double second, minute, hour;
};
HandAngles handAngles(double ticks) {
  const double total = std::trunc(ticks / 30);
  const double minutes = std::trunc(total / 60);
  return {std::fmod(total, 60) * 6, std::trunc(std::fmod(total, 3600) / 60) * 6, std::trunc(minutes / 2)};
}

}  // namespace

int32_t eRealTimeClock::dispatcher(eObject* object, eMsg* message) { return noHandler(object, message); }

void eRealTimeClock::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  for (const HandBone& bone : kHandBones) {
    // A node of that name that is no transform has no rotation to turn.
    eTransform* hand = eKindCast<eTransform>(actor->findNodeByName(eString(bone.name)));
    if (!hand) E_FATAL(bone.missing, actor->getName().c_str());
    this->*bone.field = hand;
  }
  _secondRest = _secondHand->_world.rotation;
  _minuteRest = _minuteHand->_world.rotation;
  _hourRest = _hourHand->_world.rotation;
}

void eRealTimeClock::restart() {
  const eTimeOfDay now = getLocalTimeOfDay();
  _time = (now.hour * 3600 + now.minute * 60 + now.second) * 30.0;
}

void eRealTimeClock::update(eAnimate& player) {
  _time += player._lastStep;
  const HandAngles a = handAngles(_time);
  turnHands(_secondHand, _secondMirror, _secondRest, a.second);
  turnHands(_minuteHand, _minuteMirror, _minuteRest, a.minute);
  turnHands(_hourHand, _hourMirror, _hourRest, a.hour);
}
