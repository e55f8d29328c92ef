// Registration of the core library's classes, in class-table order. Classes
// of the core that other files add take their places in this list.
#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/GeoArray.h"
#include "core/lang/Msg.h"
#include "core/lang/Object.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"

void registerCoreClasses() {
  const eTypeInfo* const classes[] = {
      &eBoolMsg::typeInfo,
      &eBoxMsg::typeInfo,
      &eFloat::typeInfo,
      &eFloatMsg::typeInfo,
      &eGeoArray<eABB>::typeInfo,
      &eGeoArray<ePhyVertex>::typeInfo,
      &eGeoArray<ePoint2>::typeInfo,
      &eGeoArray<ePoint3>::typeInfo,
      &eGeoArray<ePoint4>::typeInfo,
      &eGeoArray<uint32_t>::typeInfo,
      &eGeoArray<uint16_t>::typeInfo,
      &eInterface::typeInfo,
      &eIntMsg::typeInfo,
      &eLang::typeInfo,
      &eMsg::typeInfo,
      &eObject::typeInfo,
      &eObjectMsg::typeInfo,
      &ePoint3Msg::typeInfo,
      &eQuatMsg::typeInfo,
      &eRangeMsg::typeInfo,
      &eRefCounter::typeInfo,
      &eRefMsg::typeInfo,
      &eSerializable::typeInfo,
      &eStringMsg::typeInfo,
      // Classes of the script system's rows that the core itself needs.
      &eEnumMsg::typeInfo,
      &eFloatPair::typeInfo,
      &eFloatTriple::typeInfo,
      &eString2::typeInfo,
      // The first row of the scene graph's table: the position and normal
      // array class lives with the other geometry arrays.
      &e3fXArray::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}
