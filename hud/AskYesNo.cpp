/*
 * Builds and runs a two-answer prompt on the scene's 2D overlay. begin creates the whole node
 * tree: a root, an environment, a band plane, a bar plane and three text fields, with the root
 * scaled to zero. The "showQuestion" message lays the box out and restarts the pop-up timer.
 * update then grows the scale and alpha, moves the selection from stick, arrow keys or pad, and,
 * once the box is open, turns an accept or cancel press into a "yes" or "no" event for the owner.
 * _laidOut marks a showing box: update does nothing without it, and hide, restart and
 * keepOverRestart work by clearing it and the nodes' enabled flags.
 */
#include "hud/AskYesNo.h"

#include <algorithm>

#include "app/Pad.h"
#include "app/PadGadget.h"
#include "audio/Emitter.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "hud/ColouredPlane.h"
#include "hud/Font.h"
#include "hud/Ortho2D.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eAskYesNo, "eAskYesNo", 0x38339aa6, &Gadget::typeInfo, plain, eAskYesNo::dispatcher)

namespace {

constexpr int32_t kTextCapacity = 60;
// Pad buttons: confirm, cancel, and the two that move like the stick.
constexpr int32_t kAcceptButton = 0, kCancelButton = 3, kUpButton = 10, kDownButton = 13;
// Keyboard scan codes.
constexpr int32_t kEnterKey = 0x1C, kUpKey = 0xC8, kDownKey = 0xD0;
// How far the selection input must be pushed to move.
constexpr float kPushed = 0.85f;

const ePoint4 kBandColour{0, 0, 0.2f, 0.5f};
// The band's own alpha: dark enough that light text on it reads over snow.
constexpr float kBandAlpha = 0.85f;
const ePoint4 kBarColour{0.2f, 0.4f, 0.9f, 0.5f};
constexpr float kBandHalfWidth = 320, kBandHalfHeight = 60, kBarHalfHeight = 16;
// The bar is wider than the wider answer by a fifth on each side.
constexpr float kBarWidening = 0.6f;
// Band and bar stand here until the first layout places them.
const ePoint3 kPlaneStart{0, 100, 0};

// A warm light colour: the question stands apart from the answers and reads
// on the dark band.
const ePoint4 kQuestionColour{1, 0.85f, 0.45f, 1};
const ePoint4 kSelectedColour{1, 1, 1, 1};
const ePoint4 kOtherColour{0.7f, 0.7f, 0.7f, 0.9f};

// A key counts as held when its byte in the keyboard state array is nonzero.
bool keyHeld(int32_t scanCode) { return getKeyboardState()[scanCode] != 0; }

// A detached transform for one of the planes, mirrored as the box's planes are.
eTransform* planeTransform() {
  eTransform* transform = new eTransform(eString(), nullptr);
  transform->_local.position = kPlaneStart;
  transform->_local.scale = -1;
  transform->markBoundDirty();
  return transform;
}

// Both the live and the initial enabled bit are cleared.
void disable(eNode* node) { node->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED); }

}  // namespace

eAskYesNo::eAskYesNo() = default;

eAskYesNo::~eAskYesNo() {
  // Detaching the root takes the box off the overlay, since the overlay holds the tree.
  if (_root) _root->detachFromParent();
}

int32_t eAskYesNo::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumEvent("yes", nullptr);
    e->enumEvent("no", nullptr);
    e->enumStringField("question", eField<&eAskYesNo::_question>(), "are_you_sure");
    e->enumStringField("answer1", eField<&eAskYesNo::_answer1>(), "menu_yes");
    e->enumStringField("answer2", eField<&eAskYesNo::_answer2>(), "menu_no");
    e->enumBoolField("enableCancelButton", eField<&eAskYesNo::_enableCancelButton>(), true);
    e->enumIntField("defaultAnswer", eField<&eAskYesNo::_defaultAnswer>(), ANSWER1);
    e->enumIntConst("ANSWER1", ANSWER1);
    e->enumIntConst("ANSWER2", ANSWER2);
    e->enumMessage("showQuestion", nullptr);
    e->enumMessage("hideQuestion", nullptr);
    return noHandler(object, message);
  }
  eAskYesNo* box = static_cast<eAskYesNo*>(object);
  // Before begin has built the tree, _root is null and every message goes to the default handler.
  if (!box || !box->_root) return noHandler(object, message);
  if (message->is("showQuestion")) {
    box->_environment->setAlpha(0);
    box->_root->_local.scale = 0;
    box->_root->markBoundDirty();
    box->layout();
    // Both held flags start true and are refreshed only after the answer checks. As a result, the
    // first open tick can never answer, and a pad button already down must be released and pressed
    // again.
    box->_acceptHeld = box->_cancelHeld = true;
    box->_popTime = 0;
  } else if (message->is("hideQuestion")) {
    box->hide();
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eAskYesNo::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  eGroup* overlay = eKindCast<eGroup>(scene ? findNode(scene, &eOrtho2D::typeInfo) : nullptr);
  if (!overlay) error("No 2D overlay in the scene for the question of %s.", _name.c_str());
  const eString* tags[] = {&_question, &_answer1, &_answer2};
  // Translations are taken once here. Changing a tag afterwards only matters after the next begin.
  for (int32_t i = 0; i < 3; ++i) _translations[i] = theLang.convert(*tags[i]);

  // Begun again without an end: the old box leaves the overlay, and the new
  // one has no place yet.
  if (_root) _root->detachFromParent();
  _laidOut = false;
  for (eRef<eTextField>& text : _texts) text = new eTextField(kTextCapacity);
  _root = new eTransform(eString(), nullptr);
  _root->_local.position = ePoint3(kCentreX, kCentreY, 0);
  _environment = new eEnvironment;
  _environment->attachTo(_root, -1);
  _root->attachTo(overlay, -1);
  _material = makeWhitePlaneMaterial();

  _background = planeTransform();
  _backgroundPlane = makeColouredPlane(_background, _material, kBandHalfWidth, kBandHalfHeight, kBandColour);
  _backgroundPlane->setAlpha(kBandAlpha);
  _background->attachTo(_environment, 0);

  eFont* font = _texts[0]->getFont();
  float wider = 0;
  for (int32_t i = 1; i <= 2; ++i) {
    float size = kAnswerSize, x = 0, y = 0;
    // Each answer is fitted to kMaxWidth before it is measured, so the bar matches the shrunk
    // text. For example, a wider answer of 200 gives a half-width of 120, so the bar is 240 wide.
    eFont::fitText(font, _translations[i], size, x, y, kMaxWidth);
    wider = std::max(wider, font->getTextWidth(_translations[i].c_str(), size));
  }
  _highlight = planeTransform();
  _highlightPlane = makeColouredPlane(_highlight, _material, kBarWidening * wider, kBarHalfHeight, kBarColour);
  _highlightPlane->setAlpha(0.5f);
  _highlight->attachTo(_environment, -1);

  for (int32_t i = 0; i < 3; ++i) {
    eTextField* text = _texts[i];
    text->setName(eString("eAskYesNoTF"));
    // These positions and sizes are only provisional; placeText replaces them on the first layout.
    text->setPosition(0, 20 * float(i));
    text->setSize(0.35f);
    text->attachTo(_environment, -1);
  }

  _moveSound = eAudio::getSample("mnu_move.wav");
  _enterSound = eAudio::getSample("mnu_entr.wav");
  _emitter = eKindCast<eSndEmiter>(getSceneAmbientSoundEmitter(scene));
  // A zero scale keeps the box invisible until "showQuestion".
  _root->_local.scale = 0;
  _root->markBoundDirty();
}

// Each state entry starts from the declared default, while restart sets answer 1.
void eAskYesNo::applyProperties(State*) { _selection = _defaultAnswer; }

void eAskYesNo::placeText(int32_t i, float size, float down, float& y, float& fitted) {
  float x = 0;
  // fitted starts at the wanted size and comes back from fitText possibly smaller. The same y is
  // passed from call to call in layout.
  fitted = size;
  eTextField* text = _texts[i];
  eFont::fitText(text->getFont(), _translations[i], fitted, x, y, kMaxWidth);
  // Positions from fitText are made relative to the box centre, because the root already sits at
  // (kCentreX, kCentreY).
  text->setPosition(x - kCentreX, y - kCentreY + down);
  text->setSize(fitted);
  // Text 0 is the question. Answer i is shown as selected when _selection equals i − 1.
  const ePoint4& c = i == 0 ? kQuestionColour : _selection == i - 1 ? kSelectedColour : kOtherColour;
  text->setColor(c.x, c.y, c.z, c.w, -1);
  text->setWideText(_translations[i]);
  text->_flags |= NF_ENABLED;
}

void eAskYesNo::layout() {
  float y = 0, size = 0;
  // The question does not depend on the selection, so it is placed only on the first layout after
  // a hide.
  if (!_laidOut) placeText(0, kQuestionSize, 0, y, size);
  placeText(1, kAnswerSize, kLineDistance, y, size);
  placeText(2, kAnswerSize, 2 * kLineDistance, y, size);
  // The band under all three lines, the bar on the selected answer's glyphs.
  _background->_local.position = ePoint3(0, 1.5f * kLineDistance + y - kCentreY, 0);
  // Example: selection 1, y 200 and fitted size 0.45 give 70 + 200 + 10.8 − 224 = 56.8.
  _highlight->_local.position = ePoint3(0, float(_selection + 1) * kLineDistance + y + 24 * size - kCentreY, 0);
  for (eTransform* plane : {_background.get(), _highlight.get()}) {
    plane->markBoundDirty();
    plane->_flags |= NF_ENABLED;
  }
  _laidOut = true;
}

void eAskYesNo::update(eAnimate& player) {
  if (!_laidOut) return;
  const float dt = player._lastStep;
  // The scale is taken before the timer advances, so the first shown tick is at scale 0. For
  // example, popTime 6 gives 0.4.
  const float opened = _popTime / kPopTicks;
  _root->_local.scale = opened;
  _root->markBoundDirty();
  _environment->setAlpha(opened);
  _popTime = std::min(_popTime + dt, kPopTicks);

  // The stick value plus ±1 for each held key or button. For example, a stick at 0.5 with the up
  // arrow gives 1.5, which passes kPushed.
  float v = getPadLeftY();
  if (keyHeld(kUpKey)) v += 1;
  if (keyHeld(kDownKey)) v -= 1;
  if (isPadButtonDown(kUpButton)) v += 1;
  if (isPadButtonDown(kDownButton)) v -= 1;
  const int32_t before = _selection;
  // Up moves only from answer 2 and down only from answer 1, so holding a direction changes the
  // selection once.
  if (v > kPushed && _selection > 0) --_selection;
  if (v < -kPushed && _selection == 0) ++_selection;
  if (_selection != before) {
    layout();
    play(_moveSound);
  }

  // The timer stops at kPopTicks, so answers are read from the tick when popTime reaches 15
  // onward.
  if (_popTime <= kOpenTicks) return;
  const bool accept = isPadButtonDown(kAcceptButton) || keyHeld(kEnterKey);
  const bool cancel = isPadButtonDown(kCancelButton) && _enableCancelButton;
  // An answer needs a press not held at the last open tick. The held flag follows the pad button
  // only.
  if (accept && !_acceptHeld) {
    play(_enterSound);
    // The hero must not take this press as its own.
    clearReleaseLatches(kPadCross);
    answer(_selection == 0 ? "yes" : "no");
  }
  // The cancel button also needs a fresh press, and it answers "no" whatever the selection.
  if (cancel && !_cancelHeld) {
    answer("no");
    clearReleaseLatches(kPadTri);
  }
  _acceptHeld = isPadButtonDown(kAcceptButton);
  _cancelHeld = isPadButtonDown(kCancelButton);
}

void eAskYesNo::answer(const char* event) {
  eRef<eMsg> message = new eMsg(eString(event));
  // The event goes to the owner first, then hide turns the box off.
  send(_owner, message);
  hide();
}

void eAskYesNo::play(eSample* sample) {
  if (_emitter) _emitter->play(sample, 1, 1, 0);
}

void eAskYesNo::hide() {
  // Before begin there is no tree to turn off.
  if (!_root) return;
  disable(_background);
  disable(_highlight);
  for (eTextField* text : _texts) text->_flags &= ~NF_ENABLED;
  // The root keeps its scale; with _laidOut cleared, update stops until the next "showQuestion".
  _laidOut = false;
}

void eAskYesNo::keepOverRestart() {
  if (!_root) return;
  // The scene's restart enabled the texts again and disabled the band.
  if (_laidOut) {
    _laidOut = false;
    layout();
  } else {
    hide();
  }
}

void eAskYesNo::restart() {
  _laidOut = false;
  // Setting this flag means a pad accept still held from before the restart must be released
  // before it can answer.
  _acceptHeld = true;
  if (_root) {
    // The texts are emptied here, and the band and bar are turned off.
    for (eTextField* text : _texts) text->setText(eString());
    disable(_background);
    disable(_highlight);
  }
  // The selection goes back to answer 1 here, and applyProperties sets the default answer on the
  // next state entry.
  _selection = 0;
}
