#include "jix/ScriptLibrary.h"

#include <initializer_list>

#include "jix/Key.h"
#include "jix/Log.h"
#include "jix/Rnd.h"
#include "jix/StaticPool.h"

// The program's entry runs the start-up again where a test binary already
// did: the gadgets already pooled keep their slots.
void linkScriptLibrary() {
  for (Gadget* gadget : {static_cast<Gadget*>(staticInstance<Log>()), static_cast<Gadget*>(staticInstance<Key>()),
                         static_cast<Gadget*>(staticInstance<Rnd>())})
    if (StaticPool::indexOf(gadget) < 0) StaticPool::add(gadget);
}
