#include "hud/DemoPlayer.h"

#include <iostream>

#include "app/GameServices.h"
#include "app/Pad.h"
#include "audio/MusicManager.h"
#include "core/lang/EnumMsg.h"
#include "hud/AviPlayer.h"
#include "hud/FadeSpriteHooks.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eDemoPlayer, "eDemoPlayer", 0x3d3b21e9, &Gadget::typeInfo, plain, eDemoPlayer::dispatcher)

int32_t eDemoPlayer::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("play", nullptr);
    e->enumEvent("finished", nullptr);
    e->enumStatus("isCapableToPlayDemo", nullptr);
    return noHandler(object, message);
  }
  eDemoPlayer* player = static_cast<eDemoPlayer*>(object);
  if (!player || !message->is("play")) return noHandler(object, message);
  player->playDemo();
  return 1;
}

bool eDemoPlayer::status(const eString& name, eObject* argument) {
  if (name.equalsText("isCapableToPlayDemo")) return false;
  return Gadget::status(name, argument);
}

void eDemoPlayer::playDemo() {
  theMusicManager()->mute();
  std::cout << "playDemo" << std::endl;
  // The game's full-screen fade would cover the movie.
  if (theFadeSpriteHooks.setHidden) theFadeSpriteHooks.setHidden(true);
  // A movie that cannot be opened simply ends at once.
  aviOpen(kMovie);
  aviPlay(0);
  aviClose();
  if (theFadeSpriteHooks.setHidden) theFadeSpriteHooks.setHidden(false);
  // The press that skipped the movie must not open the menu too. Either
  // skip button counts: the keyboard's Esc drives button 8 alone.
  if ((isPadButtonDown(8) || isPadButtonDown(9)) && theGameFlowHooks.ignoreMenuKey) theGameFlowHooks.ignoreMenuKey();
  theMusicManager()->turnOn();
  if (_owner) {
    eMsg finished{eString("finished")};
    send(_owner, &finished);
  }
}
