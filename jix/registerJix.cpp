// Registration of the script system's classes, in class-table order.
#include "jix/EventSys.h"

void registerJixClasses() {
  const eTypeInfo* const classes[] = {
      &eActionTable::typeInfo,
      &eEventSys::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}
