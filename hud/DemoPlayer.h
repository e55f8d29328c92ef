#pragma once
// The script gadget that plays the demo movie: on "play" it mutes the music,
// plays "misc/movies/demo640x480Mpeg4.avi" blocking, turns the music on again
// and sends "finished" to its actor. The game's full-screen fade is hidden
// while the movie plays. A pad button 9 still held after the
// movie must not open the menu as well.
//
// eDemoPlayer ("play": music muted and the full-screen fade hidden
// (theFadeSpriteHooks.setHidden), the movie "misc/movies/demo640x480Mpeg4.avi"
// with no fade, theGameFlowHooks.ignoreMenuKey while pad button 9 is held,
// music on, "finished" to the actor; "isCapableToPlayDemo" false).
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
