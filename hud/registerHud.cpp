// Registration of the HUD and presentation classes; the font brings the
// built-in default font's image to the program entry.
#include "app/GameServices.h"
#include "core/lang/TypeInfo.h"
#include "hud/BuiltInFont.h"
#include "hud/Font.h"

void registerHudClasses() {
  Object::registerTypeInfo(&eFont::typeInfo);
  thePresentationHooks.defaultFontImage = builtInFontImage;
}
