/*
 * Runs a credits roll over the current scene's 2D overlay. begin builds an environment with a
 * fading backdrop plane, a fixed pool of text slots and the translated row list, and start makes
 * the overlay draw that environment alone. Each update, through step, fades the backdrop in, lifts
 * every active slot and hands the next row to the first free slot. When the list is spent and
 * every slot has scrolled off, the owner is sent "finished". The static _Rolling counts started
 * instances, and setStarted, which every shown start and stop path calls, keeps it matched to
 * _started.
 */
#include "hud/Credits.h"

#include <iterator>

#include "anim/Animate.h"
#include "app/Application.h"
#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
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

E_DEFINE_CLASS(eCredits, "eCredits", 0x3b601778, &Gadget::typeInfo, plain, eCredits::dispatcher)

namespace {

// Rows start just below the screen and are done once above y -50.
constexpr float kStartY = 500;
constexpr float kGoneY = -50;
constexpr float kRiseSpeed = 1.5f;  // units a tick
constexpr float kMaxRowWidth = 550;
// Any value below this marks the list done (the timer is pushed far below it).
constexpr float kListDone = -100000;
// After the last row step sets the timer to kListDone; adding one a tick, it stays below -1000 for
// about 99000 ticks, so the end check keeps running until the slots empty.
constexpr float kListDoneBelow = -1000;

// A role of the credits: its caption key and how many people follow it.
// Each person's key is "pr_" and the caption's role, numbered from 1 when
// the role has several.
struct CreditsRole {
  const char* caption;
  int32_t people;
};

// Seven roles and eight people: 7 captions, 8 names and 7 spacers give 22 rows.
constexpr CreditsRole kEditionRoles[] = {
    {"cr_programmer", 1},      {"cr_executive_producer", 1}, {"cr_producer", 1}, {"cr_marketing_director", 1},
    {"cr_pr_and_marketing", 1}, {"cr_marketing_art", 1},      {"cr_qa", 2},
};

// Nine roles and 15 people give 33 rows; with the 29 header, thank-you and spacer rows that makes
// the 84 of kRowCount.
constexpr CreditsRole kOriginalRoles[] = {
    {"cr_lead_programmer", 1},
    {"cr_programmers", 2},
    {"cr_tools_programmer", 1},
    {"cr_game_designer", 1},
    {"cr_concept_art_and_character_designer", 1},
    {"cr_level_designers", 4},
    {"cr_character_modeling_and_animation", 2},
    {"cr_lead_2d_artist", 1},
    {"cr_sound_and_music", 2},
};

}  // namespace

// -------------------------------------------------------------------------

eCreditsText::eCreditsText(eGroup* group) {
  _transform = new eTransform(eString("CreditsTransform"), nullptr);
  _transform->attachTo(group, -1);
  _field = new eTextField(kCapacity);
  _field->setName(eString("Credits"));
  _field->setSize(eCredits::kSmallSize);
  _field->setText(eString(""));
  // Kept disabled until show, so an idle slot draws nothing.
  _field->_flags &= ~NF_ENABLED;
  _field->attachTo(_transform, -1);
}

eCreditsText::~eCreditsText() = default;

void eCreditsText::show(const eWString& text, float size) {
  _active = true;
  _text = text;
  // fitText only lowers s: at size 0.6 a text 1000 wide at scale 1 would take 600 > 550, so s
  // becomes 0.55 and x becomes (550 - 550 + 90) / 2 = 45; its y is not used.
  float s = size;
  float x = 0, y = 0;
  eTextField* field = _field;
  // Without a font the field draws nothing; the row still takes its time.
  if (const eFont* font = field->getFont()) eFont::fitText(font, text, s, x, y, kMaxRowWidth);
  _size = s;
  // Starts at y 500, below the 480-high overlay, so the row enters from beneath.
  _position = ePoint3(x, kStartY, 0);
  field->_flags |= NF_ENABLED;
  field->setPosition(0, 0);
  field->setSize(s);
  field->setWideText(text);
  // The exact comparison holds because sizes arrive from _rowSizes, which stores these same
  // constants.
  if (size == eCredits::kBigSize)
    field->setColor(1, 1, 1, 1, -1);
  else
    field->setColor(0.9f, 0.9f, 0.9f, 0.9f, -1);
  // The field sits at (0, 0) inside the transform, so the transform's position is the row's.
  _transform->_local.position = _position;
  _transform->markBoundDirty();
}

void eCreditsText::moveUp(float dt) {
  // At dt 1 a row needs 550 / 1.5, about 367 ticks, to get from 500 to above -50.
  _position.y -= kRiseSpeed * dt;
  if (_position.y < kGoneY) {
    // An emptied slot returns before moving the transform; show places it again when the slot is
    // reused.
    clear();
    return;
  }
  _transform->_local.position = _position;
  _transform->markBoundDirty();
}

void eCreditsText::clear() {
  _active = false;
  _text = eWString();
  _field->setText(eString(""));
}

// -------------------------------------------------------------------------

int32_t eCredits::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("start", nullptr);
    e->enumMessage("addText", &eString2::typeInfo);
    e->enumMessage("addBigText", &eString2::typeInfo);
    e->enumEvent("finished", nullptr);
    return noHandler(object, message);
  }
  eCredits* credits = static_cast<eCredits*>(object);
  if (!credits) return noHandler(object, message);
  if (message->is("start")) {
    credits->start();
  } else if (message->is("addText") || message->is("addBigText")) {
    // The list is fixed: scripts cannot add rows.
  } else {
    return noHandler(object, message);
  }
  // Handled, including the ignored add messages.
  return 1;
}

// Shared by every eCredits and changed only through setStarted.
int32_t eCredits::_Rolling = 0;

eCredits::eCredits() = default;
// A running instance destroyed without end still leaves the count.
eCredits::~eCredits() { setStarted(false); }

void eCredits::setStarted(bool started) {
  // Only a real change moves the count, so starting twice or stopping a stopped roll leaves it
  // balanced.
  if (started != _started) _Rolling += started ? 1 : -1;
  _started = started;
}

void eCredits::end(Actor* actor, State* state) {
  setStarted(false);
  Gadget::end(actor, state);
}

void eCredits::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eGroup* overlay = findFirstOrtho2D(eScene::getCurrent());
  if (!overlay) error("No 2D overlay in the scene for the credits of actor %s.", actor->getName().c_str());
  // Begun again: what the last begin built goes, or it would pile up
  // under the overlay, drawn by nothing and removed by nobody.
  if (_environment) _environment->detachFromParent();
  _rows.clear();
  _rowSizes.clear();
  _environment = new eEnvironment(eString("UntitledEnvironment"), nullptr);
  // Index 0 puts the credits at the front of the overlay's children.
  _environment->attachTo(overlay, 0);

  // White: the backdrop's colour is its vertices'.
  _backdropMaterial = makeWhitePlaneMaterial();

  _transform = new eTransform(eString("CreditsBackdrop"), nullptr);
  _transform->_local.position = ePoint3(0, 100, 0);
  _transform->_local.scale = -1;
  _backdrop = makeColouredPlane(_transform, _backdropMaterial, 640, 480, ePoint4(0, 0, 0.2f, 0.5f));
  // Invisible at first; step raises it from _backdropAlpha.
  _backdrop->setAlpha(0);
  _transform->attachTo(_environment, 0);

  // Drops the previous pool; the old slots hung under the environment detached above.
  _slots.clear();
  for (int32_t i = 0; i < kSlotCount; ++i) _slots.append(new eCreditsText(_environment));
  // Rows were cleared above, so each begin yields exactly the 84 rows.
  buildRows();
}

void eCredits::restart() {
  setStarted(false);
  _rowTimer = 0;
  _nextRow = 0;
  for (const eRef<eCreditsText>& slot : _slots) slot->clear();
  if (_environment) {
    // Clearing both flags keeps the environment undrawn until start enables it again.
    _environment->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED);
    // Gives the overlay back its other children only while it still draws this environment alone;
    // a setting made by anything else stays untouched.
    if (eOrtho2D* overlay = eKindCast<eOrtho2D>(_environment->getParent()); overlay && overlay->_alone.get() == _environment.get())
      overlay->_alone = nullptr;
  }
}

void eCredits::start() {
  // Each start fades the backdrop in from zero again.
  _backdropAlpha = 0;
  setStarted(true);
  if (_environment) {
    _environment->_flags |= NF_ENABLED;
    // The HUD's boxes go while the credits roll: the overlay draws them alone.
    if (eOrtho2D* overlay = eKindCast<eOrtho2D>(_environment->getParent())) overlay->_alone = _environment.get();
  }
  if (theApplication) {
    eMsg offer{eString("enableBackToHubInMenu")};
    send(theApplication, &offer);
  }
}

void eCredits::update(eAnimate& player) {
  // _lastStep is the ticks since the last update; nothing moves until start.
  if (_started) step(player._lastStep);
}

void eCredits::step(float dt) {
  _rowTimer += dt;
  // The alpha applied is last tick's value, so the first tick shows 0; at 0.005 a tick the 0.7
  // ceiling is reached after 140 ticks.
  if (_backdrop) _backdrop->setAlpha(_backdropAlpha);
  _backdropAlpha += kBackdropFade * dt;
  if (_backdropAlpha > kMaxBackdropAlpha) _backdropAlpha = kMaxBackdropAlpha;

  for (const eRef<eCreditsText>& slot : _slots)
    if (slot->_active) slot->moveUp(dt);

  // Strictly greater: at dt 1 a new row starts every 26 ticks, 39 units apart, so about 14 rows
  // are on screen at once within the 15 slots. With every slot busy the row waits and the timer
  // keeps growing.
  if (_rowTimer > kRowInterval) {
    for (const eRef<eCreditsText>& slot : _slots) {
      if (slot->_active) continue;
      slot->show(_rows[_nextRow], _rowSizes[_nextRow]);
      ++_nextRow;
      // The last row is an empty spacer and never shown.
      if (_nextRow >= _rows.count - 1) {
        _nextRow = 0;
        _rowTimer = kListDone;
      } else {
        _rowTimer = 0;
      }
      break;
    }
  }

  // Reached only after the list is done; while any slot still scrolls this returns and is tried
  // again next tick.
  if (_rowTimer < kListDoneBelow) {
    for (const eRef<eCreditsText>& slot : _slots)
      if (slot->_active) return;
    if (_owner) {
      eMsg finished{eString("finished")};
      send(_owner, &finished);
    }
    // Stopping ends the updates, so "finished" goes out once.
    setStarted(false);
  }
}

void eCredits::addRow(const eString& key, float size) {
  // An empty key skips the language lookup; rows and sizes stay matched index for index.
  _rows.append(key.isEmpty() ? eWString() : theLang.convert(key));
  _rowSizes.append(size);
}

void eCredits::addBigText(const eString& key) { addRow(key, kBigSize); }
void eCredits::addText(const eString& key) { addRow(key, kSmallSize); }

void eCredits::buildRows() {
  const auto spacers = [this](int32_t n) {
    for (int32_t i = 0; i < n; ++i) addText(eString(""));
  };
  const auto roles = [this](const CreditsRole* role, const CreditsRole* end) {
    for (; role != end; ++role) {
      addBigText(eString(role->caption));
      // Skips the caption's three-letter "cr_" prefix: "cr_qa" gives "pr_qa", and with two people
      // "pr_qa1" and "pr_qa2".
      const eString person = eString("pr_") + (role->caption + 3);
      if (role->people == 1) {
        addText(person);
      } else {
        for (int32_t i = 1; i <= role->people; ++i) addText(person + eString::format("%i", i).c_str());
      }
      // Each role ends with a spacer row.
      addText(eString(""));
    }
  };

  addBigText(eString("cr_digital_credits"));
  spacers(1);
  addBigText(eString("cr_digital_company"));
  addBigText(eString("cr_digital_web"));
  spacers(3);
  roles(std::begin(kEditionRoles), std::end(kEditionRoles));

  addBigText(eString("cr_thank_you_caption1"));
  addBigText(eString("cr_thank_you_caption2"));
  // Keys cr_thank_you_text1 to cr_thank_you_text7.
  for (int32_t i = 1; i <= 7; ++i) addText(eString::format("cr_thank_you_text%i", i));
  spacers(7);

  addBigText(eString("cr_original_credits"));
  spacers(1);
  addBigText(eString("cr_original_company"));
  spacers(3);
  roles(std::begin(kOriginalRoles), std::end(kOriginalRoles));
}
