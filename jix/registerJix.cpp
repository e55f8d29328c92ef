// Registration of the script system's classes, in class-table order, and
// the hooks it fills.
#include "jix/EventSys.h"
#include "jix/Gadget.h"
#include "jix/ScriptHooks.h"
#include "jix/mbr.h"

void registerJixClasses() {
  const eTypeInfo* const classes[] = {
      &eActionTable::typeInfo,
      &eEventSys::typeInfo,
      &Gadget::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
  installScriptHooks();
  mbr::registerScriptHooks();
}
