#pragma once
// The yes/no box of level scripts (eAskYesNo): a translated question and two
// answers centred on the overlay (under the scene's first overlay; a scene
// without one is the gadget's fatal error) over a dark translucent band, with a
// blue bar behind the selected answer. It is a root at (320, 224) whose scale
// pops it up over 15 ticks on "showQuestion", an eEnvironment whose alpha fades
// it, the band and the bar (makeColouredPlane on makeWhitePlaneMaterial, both
// for the credits' backdrop too) and three 60-glyph fields fitted to 550 units;
// lit by its environment, band and bar take their colour from the vertices and
// their alpha from the node alphas. The stick, the arrow keys or pad buttons 10
// and 13 move the selection ("mnu_move.wav"); once open (after 14 ticks) pad
// button 0 or Enter answers "yes" or "no" to the actor with "mnu_entr.wav" and
// clears the cross latch, pad button 3 (when allowed) "no" and clears the tri
// latch (clearReleaseLatches); only pad buttons already held when the box
// appears (at "showQuestion") must be let go first. The sounds play on the
// scene's ambient emitter (getSceneAmbientSoundEmitter; none: silent). Times
// are in ticks of 1/30 s. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eEnvironment;
class eGroup;
class eMaterial;
class eSample;
class eSndEmiter;
class eTextField;
class eTransform;
class eTriMesh;

class eAskYesNo : public Gadget {
  E_DECLARE_CLASS(eAskYesNo);

 public:
  enum Answer : int32_t { ANSWER1 = 0, ANSWER2 = 1 };
  // Ticks until the box is fully up; answers count after kOpenTicks.
  static constexpr float kPopTicks = 15;
  static constexpr float kOpenTicks = 14;
  // The lines' distance and the widest a line may be.
  static constexpr float kLineDistance = 35;
  static constexpr float kMaxWidth = 550;
  static constexpr float kQuestionSize = 0.5f, kAnswerSize = 0.45f;
  // The box's centre on the overlay.
  static constexpr float kCentreX = 320, kCentreY = 224;

  // "showQuestion", "hideQuestion" and the declarations.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eAskYesNo();
  ~eAskYesNo() override;

  // Builds the box, closed, under the scene's first overlay; translates the
  // texts (a missing tag is fatal) and loads the sounds.
  void begin(Actor* actor, State* state) override;
  // The selection back to the default answer whenever a state is entered.
  void applyProperties(State* state) override;
  // The pop-up, the selection and the answers, while shown.
  void update(eAnimate& player) override;
  void restart() override;
  // An open question shows again whole, box and all; an answered one not at all.
  void keepOverRestart() override;

  // Places the answers (and the question, the first time after a hide) with
  // the selection's colours, the band and the bar.
  void layout();
  // Band, bar and texts off; the root keeps its scale.
  void hide();

  bool _enableCancelButton = true;
  // The question, answer 1 and answer 2: their fields, language tags and texts.
  eRef<eTextField> _texts[3];
  eString _question{"are_you_sure"}, _answer1{"menu_yes"}, _answer2{"menu_no"};
  eWString _translations[3];
  int32_t _defaultAnswer = ANSWER1;
  bool _laidOut = false;  // shown: the question is placed
  eRef<eTransform> _background;
  eRef<eMaterial> _material;
  eRef<eTransform> _highlight;
  int32_t _selection = 0;  // 0 answer 1, 1 answer 2
  // The scene's ambient emitter; null without one.
  eRef<eSndEmiter> _emitter;
  eRef<eSample> _moveSound, _enterSound;
  // Pad buttons 0 and 3 as held at the last open tick.
  bool _acceptHeld = false, _cancelHeld = false;
  // At the overlay's (320, 224); its scale pops the box up.
  eRef<eTransform> _root;
  // Under the root; its alpha fades the box in.
  eRef<eEnvironment> _environment;
  float _popTime = 0;  // ticks since shown, up to kPopTicks
  eRef<eTriMesh> _backgroundPlane, _highlightPlane;

 private:
  // Text i fitted to the box's width from the size, placed down units below
  // its fitted y, in its colour; y and fitted give back the fitting.
  void placeText(int32_t i, float size, float down, float& y, float& fitted);
  // The event to the owner, then the box hides.
  void answer(const char* event);
  // On the ambient emitter at volume 1, pitch 1; nothing without one.
  void play(eSample* sample);
};
