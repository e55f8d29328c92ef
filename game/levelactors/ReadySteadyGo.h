#pragma once
// The start countdown of a race (eReadySteadyGo): on "start" three translated
// words (ready, steady, go) appear 25 ticks apart at the centre of the overlay,
// each growing (scale 0.2 t) and fading out over 30 ticks (alpha 1.2 - t / 25),
// and spoken in the current language
// ("voices_<language>/firefly/{ready,steady,go}.wav") on the scene's ambient
// emitter (a weak link). The actor hears "go" once the third word has faded
// below alpha 0.8, and the countdown ends when it has faded out (alpha 0). Its
// three 15-glyph fields hang first under the scene's first overlay (eOrtho2D);
// a scene without one shows nothing and warns once at begin, but the voices and
// "go" still run. No statuses. The archive record is the gadget's. Main thread
// only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"

class eNode;
class eSample;
class eTextField;

class eReadySteadyGo : public Gadget {
  E_DECLARE_CLASS(eReadySteadyGo);

 public:
  static constexpr int32_t kWords = 3;

  // "start", the event "go", the three tag properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eReadySteadyGo();
  ~eReadySteadyGo() override;

  // Makes the three fields (empty, disabled), finds the emitter and the
  // voices of the current language, translates the tags.
  void begin(Actor* actor, State* state) override;
  // Takes the fields off the overlay.
  void end(Actor* actor, State* state) override;
  // One countdown step while running.
  void update(eAnimate& player) override;
  // Stopped, the fields no longer drawn.
  void restart() override;
  // Kept: the fields drawn again only while the countdown runs.
  void keepOverRestart() override;

  void start();
  bool running() const { return _running; }
  float clock() const { return _clock; }
  eTextField* field(int32_t i) const { return _fields[i].get(); }

  // Script properties.
  eString _readyTag{"misc_ready"};
  eString _steadyTag{"misc_steady"};
  eString _goTag{"misc_go"};

 private:
  void step(int32_t word, float t);

  eRef<eTextField> _fields[kWords];  // null without an overlay
  bool _running = false;
  bool _goSent = false;
  float _clock = 0;
  // The emitter is the scene's: the countdown must not keep it.
  eWeakLink<eNode> _emitter;
  bool _voicePlayed[kWords] = {};
  eWString _texts[kWords];
  eSample* _voices[kWords] = {};  // the sample registry's
};
