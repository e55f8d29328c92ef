/*
 * Registers the ribbon-mark gadgets and their modifier class so that scripts and archives using
 * their vocabulary still load. The dispatcher enumerates the properties, blend constants and three
 * messages, and answers those messages as handled without doing anything. setAlternatePos only
 * stores the two end points, and installRibbonHooks routes the effects seam's setRibbonEnds to it.
 */
#include "particle/Marks.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/hero/EffectsSeam.h"

E_DEFINE_CLASS(eMarks, "eMarks", 0x3B3E6951, &Gadget::typeInfo, plain, eMarks::dispatcher)
E_DEFINE_CLASS(eIceCubeMarks, "eIceCubeMarks", 0x3B3E6952, &eMarks::typeInfo, plain, eIceCubeMarks::dispatcher)
E_DEFINE_CLASS(eMarkModifier, "eMarkModifier", 0x00301021, &eModifier::typeInfo, zeroFilled, noHandler)

namespace {
constexpr const char* kMarksMessages[] = {"reset", "makeInvisible", "makeVisible"};
// Read and stored by the script system under the gadget's name.
constexpr const char* kMarksTableKeys[] = {"bone1Name", "bone2Name", "numSegments", "textureName"};
}  // namespace

int32_t eMarks::dispatcher(eObject* object, eMsg* message) {
  using T = eMarks;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The bone, segment and texture keys get no field of their own; each is enumerated as an
    // eString2 property.
    for (const char* key : kMarksTableKeys) e->enumStringProperty(key, &eString2::typeInfo, true);
    e->enumIntField("blendMode", eField<&T::_blendMode>(), MATERIAL_OPAQUE);
    e->enumFloatField("fadeOutFactor", eField<&T::_fadeOutFactor>(), 0.1f);
    e->enumFloatField("innerAlpha", eField<&T::_innerAlpha>(), 1);
    e->enumFloatField("outerAlpha", eField<&T::_outerAlpha>(), 1);
    e->enumFloatField("scaleOutFactor", eField<&T::_scaleOutFactor>(), 0);
    e->enumFloatField("timeToStart", eField<&T::_timeToStart>(), 0);
    e->enumFloatField("totalTime", eField<&T::_totalTime>(), 0);
    e->enumBoolField("useAlternatePos", eField<&T::_useAlternatePos>(), false);
    e->enumIntConst("MATERIAL_BLEND", MATERIAL_BLEND);
    e->enumIntConst("MATERIAL_OPAQUE", MATERIAL_OPAQUE);
    e->enumIntConst("MATERIAL_ADDITIVE", MATERIAL_ADDITIVE);
    for (const char* name : kMarksMessages) e->enumMessage(name, nullptr);
    // Enumeration falls through to noHandler so the handlers after this one add their vocabulary
    // too.
    return noHandler(object, message);
  }
  // Nothing is drawn, so there is nothing to reset, hide or show.
  if (object)
    for (const char* name : kMarksMessages)
      if (message->is(name)) return 1;
  // Any other message, or any message with a null object, goes on unhandled.
  return noHandler(object, message);
}

void eMarks::setAlternatePos(ePoint3 first, ePoint3 second) {
  _alternatePos1 = first;
  _alternatePos2 = second;
}

int32_t eIceCubeMarks::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message))
    e->enumFloatField("samplingPeriod", eField<&eIceCubeMarks::_samplingPeriod>(), 10);
  // Enumeration and every other message then run through the eMarks dispatcher, so
  // "samplingPeriod" comes first in the vocabulary.
  return eMarks::dispatcher(object, message);
}

void installRibbonHooks() {
  // Movement code keeps the gadget it found by class; another gadget is left
  // alone rather than written as a ribbon.
  theEffectsHooks.setRibbonEnds = [](Gadget* marks, const ePoint3& a, const ePoint3& b) {
    // The kind cast also accepts eIceCubeMarks, since it derives from eMarks.
    if (eMarks* ribbon = eKindCast<eMarks>(marks)) ribbon->setAlternatePos(a, b);
  };
}
