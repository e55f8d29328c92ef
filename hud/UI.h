#pragma once
// The in-game HUD (eUI): the gadget of the user-interface actor, which hangs
// under the 2D overlay (it fatally needs a parent group, the overlay). It
// renames its actor "UserInterfaceGadget" (gadgets of other actors find it by
// that name) and builds nine items (eUIItem, unregistered: energy, speed-up,
// glove, medals, boomerangs, crystals, treasure, stars, clock; the treasure's
// transform is named "Cristal" like the crystals'), small transforms with icons
// and counter texts that slide onto the screen when a value changes and slide
// away after a time-out. Icons come from "misc/<name>.ar" (no leading
// separator: the file layer and mkpack refuse absolute names; a root that is no
// bitmap is fatal); "-uiserialize" (uiSerialize) reads
// "menu/interfejs3/<name>.tga" instead, quantises it (compileIcon) and writes
// the archive through the media path, so into the save folder. Items slide by
// their pivot along their direction with cosine easing (a slide time of 0 ends
// a slide at once), stay their time-out unless pinned, are disabled as they
// arrive out (a counter's text reaches past the pivot, onto the screen) and
// park the update after, freeing their counter slot. Counters stack in four
// slots in the order they ask (y 320, 260, 200, 140). Counter texts have no
// leading zeros and stop at 9999 (0 below 0); boomerangs from 99 show U+221E at
// size 1.0, y -22. The medal counter counts towards a new value in steps of
// ten, 10 per step at 1.5 steps a tick, and ends on the target. The energy item
// carries the hero's energy bar and can be lent to another bar. Update mode is
// on from begin until the script's "endUpdateMode". Pad button 7 held (and
// "enableUI") claims and shows six items every tick. Messages before begin or
// after end find no items and change numbers only. Times are in ticks of 1/30
// s. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eBitmap;
class eGroup;
class eMaterial;
class eTextField;
class eTransform;
class ePowerBar;

// "-uiserialize": icons are compiled from their TGA pictures and written as
// the archives the game reads.
extern bool uiSerialize;

// One HUD item. Slides along its direction by the distance of its pivot
// from the origin, which puts it just outside the screen edge it goes to,
// with the cosine easing of a quarter turn.
class eUIItem : public eRefCounter {
 public:
  eUIItem();
  // Takes the transform, and what hangs under it, out of the overlay.
  ~eUIItem() override;

  // Icon layer from "misc/<name>.ar"; compiled from the TGA picture first
  // with compileFromTga. Alpha-tested layers are unfiltered and opaque,
  // the others blended.
  void loadIcon(const char* name, int32_t layer, bool alphaTested, bool compileFromTga);
  // What "-uiserialize" makes of a picture before it writes the archive:
  // quantised to PAL8_RGBA8 unless it is "lpAlphaRef" (the console hears of it).
  static void compileIcon(eBitmap* picture, const char* name);
  // One plane of half-size w x h per icon layer under the transform, which
  // goes under group.
  void buildGeometry(eGroup* group, int32_t w, int32_t h);
  // A shown item stays longer; any other turns towards the screen from
  // where it stands.
  void show();
  void slideOut();
  // Once per tick, dt in ticks.
  void update(float dt);

  eRef<eTransform> _transform;
  eRef<eMaterial> _icons[2];
  int32_t _iconCount = 1;
  int32_t _iconHalfWidth = 0, _iconHalfHeight = 0;
  ePoint3 _home{100, 100, 0};     // where it stands fully in
  ePoint3 _direction{0, -1, 0};   // where it slides out to
  ePoint3 _offset{0, 0, 0};       // from home, now
  float _slideAngle = 90;         // degrees: 0 in place, 90 fully out
  float _slideTime = 0;           // ticks of a full slide
  float _timeOut = 0;             // ticks it stays once arrived
  float _remaining = 0;           // ticks left while shown
  bool _slidingIn = false, _slidingOut = false, _shown = false;
  bool _parkPending = true;  // out at 90 degrees (disabled): parks at the next update
  bool _pinned = false;      // shown without counting down
  bool* _slot = nullptr;     // the eUI's counter slot the item holds
};

class eUI : public Gadget {
  E_DECLARE_CLASS(eUI);

 public:
  // The item indices.
  enum : int32_t {
    kEnergy = 0,
    kSpeedUp = 1,
    kGlove = 2,
    kMedals = 3,
    kBumerangs = 4,
    kCristals = 5,
    kSkarbs = 6,
    kStars = 7,
    kClock = 8,
    kItemCount = 9
  };
  static constexpr int32_t kSlotCount = 4;
  // The medal and boomerang counters hold four glyphs: larger counts show
  // as this.
  static constexpr int32_t kLargestCount = 9999;

  // The HUD messages and "parseOption" "-uiserialize"; declares all but the
  // two update-mode messages on "enum".
  static int32_t dispatcher(eObject* object, eMsg* message);

  eUI();
  ~eUI() override;

  // Renames the actor and builds the items under the actor's parent (the
  // overlay); update mode is on until the script ends it.
  void begin(Actor* actor, State* state) override;
  // The items leave the overlay.
  void end(Actor* actor, State* state) override;
  // The medal count, the items, and the show-all button (pad button 7).
  void update(eAnimate& player) override;
  // Slots free, the items out and disabled (the glove stays where it is).
  void restart() override;
  virtual float getUpdateRate() { return 30; }
  virtual const char* getFamilyName() { return "eUI"; }

  // Between begin and end; messages before or after find no items.
  bool built() const { return _items.count == kItemCount; }
  void showItem(int32_t i) {
    if (built()) _items[i]->show();
  }
  // The first free counter slot for item i, unless it holds one; with none
  // free it keeps its home.
  void claimSlot(int32_t i);
  // n without leading zeros, limited to 0..9999.
  static void setCounterText(int32_t n, eTextField* field);
  void setMedals(int32_t n);
  void setBumerangs(int32_t n);
  // The crystal, star and treasure counters.
  void setCounter(int32_t item, eTextField* field, int32_t n);
  void setEnergy(float value);
  void hideUI();

  // What power bars call.
  void attachEnergyBar(ePowerBar* bar);
  // The hero's energy bar hides and the energy item stays on screen for the
  // bar that borrows its place.
  void borrowEnergySlot();
  void returnEnergySlot();

  TArray<eRef<eUIItem>> _items;
  eRef<eTextField> _medalsText, _bumerangsText, _cristalsText, _skarbsText, _starsText;
  bool _updateMode = false;  // counter messages change the numbers only
  bool _slotFree[kSlotCount] = {true, true, true, true};
  float _slotY[kSlotCount] = {320, 260, 200, 140};
  bool _enabled = true;  // gates the show-all button only
  ePowerBar* _energyBar = nullptr;  // not counted: the bar forgets itself as it ends
  float _medalsShown = -1;          // -1 before the first value
  float _medalsTarget = 0;
  bool _counting = false;
  float _countAccumulator = 0;  // fractional count steps
  float _energy = 0;
};
