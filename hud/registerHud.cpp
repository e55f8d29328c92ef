// Registration of the HUD and presentation classes, in class-table order; the
// font brings the built-in default font's image to the program entry, the
// overlay and the power bars fill their seams; the full-screen fade's seam,
// which the visual effects fill, is recorded here.
#include "app/GameServices.h"
#include "core/lang/TypeInfo.h"
#include "hud/AskYesNo.h"
#include "hud/BuiltInFont.h"
#include "hud/CinemaMode.h"
#include "hud/Credits.h"
#include "hud/DemoPlayer.h"
#include "hud/FadeSpriteHooks.h"
#include "hud/Font.h"
#include "hud/LetterWriter.h"
#include "hud/LevelChanger.h"
#include "hud/Ortho2D.h"
#include "hud/PowerBar.h"
#include "hud/ScreenCounter.h"
#include "hud/Speaking.h"
#include "hud/TextWriter.h"
#include "hud/TextWriterFields2.h"
#include "hud/TimerGadget.h"
#include "hud/UI.h"

void registerHudClasses() {
  Object::registerTypeInfo(&eAskYesNo::typeInfo);
  Object::registerTypeInfo(&eCinemaMode::typeInfo);
  Object::registerTypeInfo(&eCredits::typeInfo);
  Object::registerTypeInfo(&eDemoPlayer::typeInfo);
  Object::registerTypeInfo(&eFont::typeInfo);
  Object::registerTypeInfo(&eLevelChanger::typeInfo);
  Object::registerTypeInfo(&eOrtho2D::typeInfo);
  Object::registerTypeInfo(&ePowerBar::typeInfo);
  Object::registerTypeInfo(&ePowerBarIconModyfier::typeInfo);
  Object::registerTypeInfo(&ePowerBarModyfier::typeInfo);
  Object::registerTypeInfo(&eScreenCounter::typeInfo);
  Object::registerTypeInfo(&eShowPosition::typeInfo);
  Object::registerTypeInfo(&eSpeaking::typeInfo);
  Object::registerTypeInfo(&eTextWriter::typeInfo);
  Object::registerTypeInfo(&eTextWriterEx::typeInfo);
  Object::registerTypeInfo(&eTextWriterFields2::typeInfo);
  Object::registerTypeInfo(&eTimerGadget::typeInfo);
  Object::registerTypeInfo(&eUI::typeInfo);
  thePresentationHooks.defaultFontImage = builtInFontImage;
  thePresentationHooks.findFirstOrtho2D = findFirstOrtho2D;
  thePresentationHooks.getEnergyBarValue = powerBarValue;
  registerFadeSpriteHooks();
}
