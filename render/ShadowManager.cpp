/*
 * The manager is reached through currentShadowManager, which its constructor sets and its
 * destructor clears, while unplacedManager keeps a manager made by registration referenced until
 * placed() or the last unregister lets it go; each draw runs the begin marker, every listed
 * caster's volume in list order, then the end marker.
 */
#include "render/ShadowManager.h"

#include "core/lang/Msg.h"
#include "render/ShadowCaster.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eShadowManager, "eShadowManager", 0x54AD0307, &eNode::typeInfo, plain, eShadowManager::dispatcher)

eShadowManager* currentShadowManager = nullptr;
bool shadowsDisabled = false;

namespace {

// Holds a manager that registration made until the set-up puts it into the
// scene (or its last caster leaves first).
eRef<eShadowManager> unplacedManager;

}  // namespace

int32_t eShadowManager::dispatcher(eObject* object, eMsg* message) {
  if (message->is("parseOption")) {
    const eString* option = refMsgString(message);
    if (option && option->equalsText("-nosv")) {
      shadowsDisabled = true;
      return 1;
    }
  }
  return eNode::dispatcher(object, message);
}

eShadowManager::eShadowManager() {
  _name = eString("$ShadowManager");
  _flags |= NF_PASS1 | NF_NO_VFC;
  currentShadowManager = this;
}

eShadowManager::~eShadowManager() {
  if (currentShadowManager == this) currentShadowManager = nullptr;
}

int32_t eShadowManager::frustumTest(eDrawContext&) { return VF_INSIDE; }

void eShadowManager::innerDraw(eDrawContext& ctx) {
  if (shadowsDisabled || _casters.count == 0 || !_begin || !_end) return;
  // The begin marker goes first because it puts the light into eye space for the volumes, and the
  // end marker darkens only after every volume has counted.
  _begin->innerDraw(ctx);
  for (int32_t i = 0; i < _casters.count; ++i) _casters[i]->drawShadow(ctx);
  _end->innerDraw(ctx);
}

void registerShadowCaster(eShadowCaster* caster) {
  // The constructor makes the new manager current, so the append below lands in its list.
  if (!currentShadowManager) unplacedManager = new eShadowManager;
  currentShadowManager->_casters.append(caster);
}

void unregisterShadowCaster(eShadowCaster* caster) {
  eShadowManager* manager = currentShadowManager;
  if (!manager) return;
  TArray<eRef<eShadowCaster>>& casters = manager->_casters;
  for (int32_t i = 0; i < casters.count; ++i)
    if (casters[i].get() == caster) {
      casters.remove(i);
      break;
    }
  // A manager already placed stays in the scene with an empty list, and its innerDraw then returns
  // at once.
  if (casters.count == 0 && unplacedManager.get() == manager) unplacedManager = nullptr;
}

void setupLevelShadows() {
  if (currentShadowManager) currentShadowManager->setupHierarchy();
}

void eShadowManager::placed() {
  if (unplacedManager.get() == this) unplacedManager = nullptr;
}

void resetShadowManager() {
  unplacedManager = nullptr;
  currentShadowManager = nullptr;
  shadowsDisabled = false;
}
