/*
 * Runs the ball-throwing power bar and its match scoreboard. "startBaseball" starts a pitch. From
 * then on each update moves the inherited fill toward |100 - sweep| and raises "enableBallThrow",
 * "fire" or "finishBar" as the sweep crosses its marks, and "getResult" grades where it stopped.
 * begin builds the frame and four text fields on the bar's parent, end detaches them, and restart
 * zeroes the scores and hides them.
 */
#include "game/levelactors/Baseball.h"

#include "anim/Animate.h"
#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "game/levelactors/ActorCalls.h"
#include "game/levelactors/Motorowki.h"
#include "hud/Font.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/Group.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(eBaseball, "eBaseball", 0x3C05B6E0, &ePowerBar::typeInfo, plain, eBaseball::dispatcher)

namespace {

constexpr int32_t kScoreGlyphs = 10;
constexpr float kScoreSize = 0.45f;
// Indices into _texts. begin's loop fills the first three in this order from fields[], so the two
// lists must stay aligned; Caption is built apart.
enum { HeroScore, Colon, GnomeScore, Caption };
// The word over the numbers, so that "05 : 00" reads as the ball game's score
// and not as a time nor as the bee's: the game's name, small, centred in the
// frame above them.
const char* const kCaptionTag = "arena_baseball";
constexpr int32_t kCaptionGlyphs = 20;
constexpr float kCaptionSize = 0.3f, kCaptionY = 12, kFrameX = 213, kFrameWidth = 180;
constexpr float kSweepStep = 5;  // a tick
// The sweep fills the bar again from 100 and ends past 200.
constexpr float kThrowFrom = 100, kSweepEnd = 200;
// The fill follows the target within a frame.
constexpr float kFollowRate = 1000;

}  // namespace

// An enumeration gets this class's vocabulary and then the bar's. Any other message not handled
// here also falls through to ePowerBar::dispatcher, whose return value is passed on.
int32_t eBaseball::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("startBaseball", nullptr);
    e->enumMessage("stopBaseball", nullptr);
    e->enumEvent("finishBar", nullptr);
    e->enumEvent("enableBallThrow", nullptr);
    e->enumEvent("fire", nullptr);
    e->enumFloatField("debugFrame", eField<&eBaseball::_debugFrame>(), -1);
    e->enumStatus("getResult", &eFloat::typeInfo);
    e->enumStatus("isZibScoreGE", &eFloat::typeInfo);
    e->enumStatus("isGnomeScoreGE", &eFloat::typeInfo);
    e->enumMessage("incZibScore", nullptr);
    e->enumMessage("incGnomScore", nullptr);
    return ePowerBar::dispatcher(object, message);
  }
  eBaseball* game = static_cast<eBaseball*>(object);
  if (!game) return ePowerBar::dispatcher(object, message);
  // A new pitch. The sweep restarts at 0, so the fill first shows 100 and drains. The fill's step
  // is raised so it keeps up with the target. The throw latch is cleared so "enableBallThrow" goes
  // out again this pitch.
  if (message->is("startBaseball")) {
    game->showScore(true);
    game->_active = true;
    game->_sweep = 0;
    game->_fill->_step = kFollowRate;
    game->_throwEnabled = false;
  } else if (message->is("stopBaseball")) {
    game->_active = false;
  } else if (message->is("incZibScore")) {
    // Pre-increment, so the field shows the new total: a third point shows "03".
    game->setScore(HeroScore, ++game->_heroScore);
  } else if (message->is("incGnomScore")) {
    game->setScore(GnomeScore, ++game->_gnomeScore);
  } else {
    return ePowerBar::dispatcher(object, message);
  }
  return 1;
}

eBaseball::eBaseball() = default;

eBaseball::~eBaseball() {
  for (eRef<eTextField>& text : _texts)
    if (text) text->detachFromParent();
}

void eBaseball::showScore(bool shown) {
  const auto show = [shown](eNode* node) {
    if (!node) return;
    if (shown)
      node->_flags |= NF_VISIBLE;
    else
      node->_flags &= ~NF_VISIBLE;
  };
  show(_frameNode.get());
  for (const eRef<eTextField>& text : _texts) show(text.get());
}

void eBaseball::setScore(int32_t i, int32_t score) {
  // Before begin and after end the slot is empty, so the score is counted but not shown.
  if (!_texts[i]) return;
  // "%.2i" pads to at least two digits: 7 becomes "07", 123 stays "123".
  _texts[i]->setText(eString::format("%.2i", int(score)));
  _texts[i]->_flags |= NF_ENABLED;
}

void eBaseball::begin(Actor* actor, State* state) {
  ePowerBar::begin(actor, state);
  _heroScore = _gnomeScore = 0;
  eTriMesh* frame = new eTriMesh;
  frame->setGeoSet(eMotorowki::makeQuad(180, 72, 213, 6));
  frame->setMaterial(overlayPictureMaterial(eString("misc//powerbars//ramka_srodkowa.tga")));
  frame->setALBox(nullptr);
  frame->setName(eString("RamkaSrodkowa"));
  frame->invalidateBox();
  frame->_flags |= NF_VISIBLE | NF_ENABLED;
  frame->attachTo(_parent, -1);
  _frameNode = frame;
  const struct {
    float x;
    const char* text;
  } fields[] = {{270, "00"}, {300, ":"}, {313, "00"}};
  for (int32_t i = 0; i < 3; ++i) {
    eTextField* text = new eTextField(kScoreGlyphs);
    _texts[i] = text;
    text->setName(eString("BasebalTextField"));
    text->setPosition(0, 32 * float(i));
    text->setSize(kScoreSize);
    text->attachTo(_parent, -1);
    text->setPosition(fields[i].x, 30);
    text->setText(eString(fields[i].text));
  }
  eTextField* caption = new eTextField(kCaptionGlyphs);
  _texts[Caption] = caption;
  caption->setName(eString("BasebalTextField"));
  caption->setSize(kCaptionSize);
  caption->attachTo(_parent, -1);
  // The caption is centred on the frame by its measured width. A word 60 wide starts at 213 + (180
  // - 60) / 2 = 273; with no font the width counts as 0 and it starts at 303.
  const eWString word = theLang.convert(eString(kCaptionTag));
  const eFont* font = caption->getFont();
  const float width = font ? font->getTextWidth(word.c_str(), kCaptionSize) : 0;
  caption->setPosition(kFrameX + (kFrameWidth - width) / 2, kCaptionY);
  caption->setWideText(word);
  // Out of sight until the game's first pitch.
  showScore(false);
}

void eBaseball::end(Actor* actor, State* state) {
  ePowerBar::end(actor, state);
  // Each slot is emptied after detaching, so the destructor and a later begin find nothing left
  // over.
  for (eRef<eTextField>& text : _texts) {
    if (text) text->detachFromParent();
    text = nullptr;
  }
  if (_frameNode) _frameNode->detachFromParent();
  _frameNode = nullptr;
}

int32_t eBaseball::result() const {
  // Only sweeps in (150, 200] score. For example, a sweep of 163 falls in (160, 170] and grades 2.
  if (_sweep <= 150 || _sweep > 200) return 0;
  // Each grade ends at a multiple of ten: (150, 160] is 1 ... (190, 200] is 5.
  for (int32_t grade = 1; grade <= 5; ++grade)
    if (_sweep <= 150 + 10 * float(grade)) return grade;
  return 0;
}

bool eBaseball::status(const eString& name, eObject* argument) {
  const eFloat* boxed = eKindCast<eFloat>(argument);
  // A missing or non-float argument compares as 0, so "getResult" with none asks whether the pitch
  // scored nothing.
  const float x = boxed ? boxed->_value : 0;
  if (name.equalsText("getResult")) return x == float(result());
  if (name.equalsText("isZibScoreGE")) return float(_heroScore) >= x;
  if (name.equalsText("isGnomeScoreGE")) return float(_gnomeScore) >= x;
  return ePowerBar::status(name, argument);
}

void eBaseball::update(eAnimate& player) {
  ePowerBar::update(player);
  if (!_active) return;
  // The bar shows the distance from kThrowFrom, taken before this tick's advance: sweep 0 shows
  // 100, 100 shows 0, 160 shows 60 and 200 shows 100 again.
  _fill->_target = _sweep <= kThrowFrom ? kThrowFrom - _sweep : _sweep - kThrowFrom;
  _sweep += kSweepStep * player._lastStep;
  if (_sweep >= kThrowFrom && !_throwEnabled) {
    _throwEnabled = true;
    sendEvent(this, "enableBallThrow");
  }
  // A debugFrame of -1 (the default) or 0 never fires. This stop and the finish below can both be
  // raised in the same tick.
  if (_debugFrame > 0 && _debugFrame <= _sweep) {
    _active = false;
    sendEvent(this, "fire");
  }
  if (_sweep > kSweepEnd) {
    _active = false;
    sendEvent(this, "finishBar");
  }
}

void eBaseball::restart() {
  ePowerBar::restart();
  _active = false;
  _sweep = 0;
  _fill->_target = 0;
  _heroScore = _gnomeScore = 0;
  // Only the two scores are rewritten; the colon and the caption keep their text.
  for (int32_t i : {HeroScore, GnomeScore})
    if (_texts[i]) _texts[i]->setText(eString("00"));
  showScore(false);
}
