#pragma once
// The credits scene's gadget (eCredits) and its row slot eCreditsText
// (unregistered). Begin hangs an environment "UntitledEnvironment" at the front
// of the scene's first overlay (fatal through the gadget's error without one)
// with a dark blue, half-transparent backdrop (a plane "eAskYesNoBackground" of
// half size 640 x 480, vertices (0, 0, 0.2, 0.5), no collision box, at (0, 100)
// scaled -1) and a pool of 15 row slots ("CreditsTransform" holding the field
// "Credits", capacity 50), then translates the fixed list of 84 rows
// (buildRows: captions, names and empty spacers; a missing key is the language
// table's fatal; an empty key is a spacer). Scripts cannot change the list:
// "addText"/"addBigText" are accepted and ignored. "start" enables the
// environment, has the overlay draw it alone (the HUD's boxes go; a restart
// gives them back) and sends "enableBackToHubInMenu" to theApplication, so
// while the credits run the application offers the way back to the hub in its
// menu. Each
// update fades the backdrop in, raising its node alpha 0.005 a tick up to 0.25
// (under the environment the lighting is on: the vertex colour is the emission,
// the node alpha the only alpha), scrolls rows up the screen 1.5 a tick until
// below y -50, and starts the next row in the first free slot once more than 25
// ticks have passed (the final spacer never starts). When the last row shown
// has left the screen (no slot active after the list) the actor hears
// "finished". Times are in ticks of 1/30 s; positions in the 640 x 480 overlay,
// y growing downward. eCredits::rolling counts the credits that run (started,
// neither finished, restarted, ended nor destroyed): the game flow lets
// nothing restart a level under them. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eEnvironment;
class eGroup;
class eMaterial;
class eTextField;
class eTransform;
class eTriMesh;

// One row slot: a transform "CreditsTransform" under the credits'
// environment, holding the text field "Credits".
class eCreditsText : public eRefCounter {
 public:
  static constexpr int32_t kCapacity = 50;  // glyphs of a row

  // Appends the slot's transform to group, with an empty, disabled field at size 0.5.
  explicit eCreditsText(eGroup* group);
  ~eCreditsText() override;

  // Starts a row just below the screen, centred on x 320 and shrunk to 550
  // units; a big row (size 0.6) is white, any other light grey.
  void show(const eWString& text, float size);
  // One step up by 1.5 units a tick; off the top (y below -50) the slot empties.
  void moveUp(float dt);
  // Inactive with an empty text.
  void clear();

  eRef<eTransform> _transform;
  eRef<eTextField> _field;
  bool _active = false;
  ePoint3 _position{0, 0, 0};
  eWString _text;
  float _size = 0.5f;
};

class eCredits : public Gadget {
  E_DECLARE_CLASS(eCredits);

 public:
  static constexpr int32_t kSlotCount = 15;
  static constexpr int32_t kRowCount = 84;
  static constexpr float kBigSize = 0.6f;
  static constexpr float kSmallSize = 0.5f;
  // Ticks a row waits after the previous one started, at least.
  static constexpr float kRowInterval = 25;
  // Dark enough that the white rows read over a bright live scene.
  static constexpr float kMaxBackdropAlpha = 0.7f;
  static constexpr float kBackdropFade = 0.005f;  // alpha a tick

  // "start"; "addText" and "addBigText" are accepted and change nothing.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Credits of the running levels that have started and not yet finished.
  static int32_t rolling() { return _Rolling; }

  eCredits();
  ~eCredits() override;

  // Builds the backdrop and the slots under the current scene's first
  // overlay (fatal without one) and translates the rows (fatal for a
  // missing text key). A second begin first removes what the first built.
  void begin(Actor* actor, State* state) override;
  // Scrolls the rows, fades the backdrop in, and tells the actor when done.
  void update(eAnimate& player) override;
  // No longer rolling.
  void end(Actor* actor, State* state) override;
  // Stopped, at the first row, the slots empty and nothing drawn until
  // "start"; the overlay draws all its children again.
  void restart() override;

  void start();
  // One row of the key's translation (big or small); an empty key is an
  // empty spacer row.
  void addBigText(const eString& key);
  void addText(const eString& key);
  // The fixed list of rows, in order.
  void buildRows();
  // One update of dt ticks while the credits run.
  void step(float dt);

  eRef<eTransform> _transform;
  eRef<eMaterial> _backdropMaterial;
  eRef<eTriMesh> _backdrop;
  eRef<eEnvironment> _environment;
  TArray<eRef<eCreditsText>> _slots;
  TArray<eWString> _rows;
  TArray<float> _rowSizes;
  int32_t _nextRow = 0;
  bool _started = false;
  float _rowTimer = 0;
  float _backdropAlpha = 0;

 private:
  void addRow(const eString& key, float size);
  // _started, counted in _Rolling.
  void setStarted(bool started);

  static int32_t _Rolling;
};
