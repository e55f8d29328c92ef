#pragma once
// The script gadget that plays the demo movie (eDemoPlayer;
// "isCapableToPlayDemo" false): on "play" it mutes the music, hides the game's
// full-screen fade (theFadeSpriteHooks.setHidden) while the movie plays, plays
// "misc/movies/demo640x480Mpeg4.avi" blocking with no fade, turns the music on
// again and sends "finished" to its actor. A skip button (pad button 8 or 9)
// still held after the movie must not open the menu as well:
// theGameFlowHooks.ignoreMenuKey while it is held.
#include <cstdint>

#include "jix/Gadget.h"

class eDemoPlayer : public Gadget {
  E_DECLARE_CLASS(eDemoPlayer);

 public:
  static constexpr const char* kMovie = "misc/movies/demo640x480Mpeg4.avi";

  // "play", the status "isCapableToPlayDemo" (always false) and the event "finished".
  static int32_t dispatcher(eObject* object, eMsg* message);

  bool status(const eString& name, eObject* argument) override;
  void playDemo();
};
