#include "jix/ScriptLibrary.h"

#include "jix/Key.h"
#include "jix/Log.h"
#include "jix/Rnd.h"
#include "jix/StaticPool.h"

void linkScriptLibrary() {
  StaticPool::add(staticInstance<Log>());
  StaticPool::add(staticInstance<Key>());
  StaticPool::add(staticInstance<Rnd>());
}
