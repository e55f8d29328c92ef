#include "hud/TimerGadget.h"

#include <cmath>

#include "core/lang/EnumMsg.h"
#include "core/math/Helpers.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eTimerGadget, "eTimerGadget", 0x3b248df2, &eTextWriterFields2::typeInfo, plain, eTimerGadget::dispatcher)

namespace {

// initialTimeSec is multiplied by this, and formatTime divides by it.
constexpr float kTicksPerSecond = 30;
// The longest limit the "mm:ss" of the lines can show; a script's larger
// one is held to it (one beyond float range would make the time infinite).
constexpr float kLongestLimitSec = 3600;

}  // namespace

// "startTiming" takes the scene time as its start (0 without a scene), zeroes the elapsed time and
// clears recordBroken before passing the message on. Only the visibility messages and
// "checkRecord" answer 1 here.
int32_t eTimerGadget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("startTiming", nullptr);
    e->enumMessage("stopTiming", nullptr);
    e->enumMessage("setVisible", nullptr);
    e->enumMessage("setInvisible", nullptr);
    e->enumMessage("checkRecord", nullptr);
    e->enumEvent("limitHit", nullptr);
    e->enumStatus("recordBroken", nullptr);
    e->enumFloatField("initialTimeSec", eField<&eTimerGadget::_initialTimeSec>(), 0);
    e->enumBoolField("inverse", eField<&eTimerGadget::_inverse>(), false);
    e->enumBoolField("allowRecord", eField<&eTimerGadget::_allowRecord>(), false);
    return eTextWriterFields2::dispatcher(object, message);
  }
  eTimerGadget* timer = static_cast<eTimerGadget*>(object);
  if (!timer) return eTextWriterFields2::dispatcher(object, message);
  if (message->is("startTiming")) {
    timer->_recordBroken = false;
    timer->_timing = true;
    const eScene* scene = eScene::getCurrent();
    timer->_start = scene ? scene->_time : 0;
    timer->_elapsed = 0;
    return eTextWriterFields2::dispatcher(object, message);
  }
  if (message->is("stopTiming")) {
    timer->_timing = false;
    return eTextWriterFields2::dispatcher(object, message);
  }
  if (message->is("setVisible")) {
    timer->_visible = true;
  } else if (message->is("setInvisible")) {
    timer->_visible = false;
  } else if (message->is("checkRecord")) {
    timer->checkRecord();
  } else {
    return eTextWriterFields2::dispatcher(object, message);
  }
  return 1;
}

// Example with t = 3725: seconds = 124, minutes = 124 % 3600 / 60 = 2, seconds shown = 124 % 60 =
// 4, and fmod gives 5, so the hundredths are 500 / 30 = 16, for "02:04:16". Whole hours are
// dropped by % 3600.
eString eTimerGadget::formatTime(float t) {
  const int32_t seconds = int32_t(t / kTicksPerSecond);
  const int32_t hundredths = int32_t(std::fmod(t, kTicksPerSecond) * 100 / kTicksPerSecond);
  return eString::format("%02d:%02d:%02d", seconds % 3600 / 60, seconds % 60, hundredths);
}

void eTimerGadget::begin(Actor* actor, State* state) {
  eTextWriterFields2::begin(actor, state);
  // The clamp keeps the limit between 0 and 108000 ticks. A timer counting up also shows this
  // limit until timing starts and update replaces _time.
  _time = _limit = clamp(_initialTimeSec, 0, kLongestLimitSec) * kTicksPerSecond;
  _elapsed = 0;
  _visible = _timing = _hasRecord = false;
  _recordText = eString();
}

bool eTimerGadget::status(const eString& name, eObject* argument) {
  if (name.equalsText("recordBroken")) return _recordBroken;
  return eTextWriterFields2::status(name, argument);
}

// _elapsed is read from the scene clock each time rather than added up. Example of a countdown:
// with a limit of 1800 ticks and 1900 elapsed, _time would be -100; it is set to 0, timing stops,
// and "limitHit" goes to the owner once.
void eTimerGadget::update(eAnimate&) {
  const eScene* scene = eScene::getCurrent();
  if (_timing && scene && !scene->_paused) {
    _elapsed = scene->_time - _start;
    if (_inverse) {
      _time = _limit - _elapsed;
      if (_time < 0) {
        _time = 0;
        _timing = false;
        eRef<eMsg> event = new eMsg(eString("limitHit"));
        send(_owner, event);
      }
    } else {
      _time = _elapsed;
    }
  }
  if (!_fieldLines[0]) return;
  if (!_visible) {
    hideLines();
    return;
  }
  writeLine(0, _topMargin, _textSize, eWString(formatTime(_time)));
  showLine(0);
  if (_hasRecord) {
    writeLine(1, _topMargin + _lineSpacing, _textSize, eWString(_recordText));
    showLine(1);
  }
}

void eTimerGadget::restart() {
  _timing = false;
  _elapsed = 0;
  _time = _limit;
  _visible = false;
  hideLines();
}

void eTimerGadget::keepOverRestart() {
  // A countdown kept with its task goes on from where it stood, rather than
  // starting again: the fall costs the player the time it took.
  if (const eScene* scene = eScene::getCurrent()) _start = scene->_time - _elapsed;
}

// The first call takes the current time as the record without marking it broken. Later calls
// replace it only with a better time: lower when counting up, higher when counting down.
// recordBroken stays set until the next "startTiming".
void eTimerGadget::checkRecord() {
  if (!_hasRecord) {
    _hasRecord = true;
    _record = _time;
  } else if (_inverse ? _time > _record : _time < _record) {
    _record = _time;
    _recordBroken = true;
  }
  _recordText = eString::format("best : %s", formatTime(_record).c_str());
}
