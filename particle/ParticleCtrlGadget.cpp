/*
 * Lets scripts play, restart, finish or start a particle emitter found by name in the owner's
 * tree. Each command carries the node name as a string; the dispatcher looks the emitter up
 * through findEmitter and applies the command. Every message, handled or not, is passed on.
 */
#include "particle/ParticleCtrlGadget.h"

#include <iostream>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "particle/ParticleEmiter.h"
#include "scene/Proxy.h"

E_DEFINE_CLASS(eParticleCtrl, "eParticleCtrl", 0xFACE3020, &Gadget::typeInfo, plain, eParticleCtrl::dispatcher)

namespace {

constexpr const char* kControls[] = {"play", "restartThenPlay", "finishEmit", "startEmit"};

}  // namespace

eParticleEmiter* eParticleCtrl::findEmitter(const char* command, const eString& name) {
  eNode* node = _owner ? _owner->findNodeByName(name) : nullptr;
  // A proxy is looked through to its first child.
  if (eProxy* proxy = eKindCast<eProxy>(node); proxy && proxy->childCount() > 0) node = proxy->childAt(0);
  eParticleEmiter* emitter = eKindCast<eParticleEmiter>(node);
  // A missing emitter is only logged to stdout, and the command is skipped.
  if (!emitter)
    std::cout << "<" << command << "> cannot found node " << name.c_str() << " from actor"
              << (_owner ? _owner->getName().c_str() : "") << std::endl;
  return emitter;
}

int32_t eParticleCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* control : kControls) e->enumMessage(control, &eString2::typeInfo);
    return noHandler(object, message);
  }
  eParticleCtrl* self = static_cast<eParticleCtrl*>(object);
  const eRefMsg* m = self ? eKindCast<eRefMsg>(message) : nullptr;
  const eString2* name = m ? eKindCast<eString2>(m->_arg.get()) : nullptr;
  // A message without a string argument, or with a null object, passes straight on.
  if (!name) return noHandler(object, message);
  for (const char* control : kControls) {
    if (!message->is(control)) continue;
    eParticleEmiter* emitter = self->findEmitter(control, name->_value);
    // The first matching command ends the loop whether or not its emitter was found.
    if (!emitter) break;
    if (message->is("play")) {
      emitter->setPaused(false);
    } else if (message->is("restartThenPlay")) {
      // Kills the particles before unpausing, so playback starts fresh.
      emitter->kill(false);
      emitter->setPaused(false);
    } else if (message->is("finishEmit")) {
      emitter->finishEmit();
    } else {
      emitter->startEmit();
    }
    break;
  }
  // Never handled: routing goes on.
  return noHandler(object, message);
}
