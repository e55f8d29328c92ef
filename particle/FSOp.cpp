/*
 * Runs the full-screen operations. eFSOp's dispatcher takes "setColor" and the "alpha" FloatValue
 * messages. When usesPostDraw allows it, begin and end register and unregister the gadget in the
 * current application's post-draw list, and restart ties the alpha blend to the current scene's
 * clock. eFSSprite instead installs fsSpriteHook as the screen overlay, which draws the static
 * sprite's coloured quad. theFSSprite and theFSMB hand out the pooled static gadgets, and
 * resetFullScreenState returns both to their made state.
 */
#include "particle/FSOp.h"

#include <GL/gl.h>

#include <iostream>

#include "app/GlutShell.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/OptionText.h"
#include "jix/StaticPool.h"
#include "render/DrawContext.h"
#include "render/ScreenRect.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eFSOp, "eFSOp", 0xFF777789, &Gadget::typeInfo, abstract, eFSOp::dispatcher)
E_DEFINE_CLASS(eFSSprite, "eFSSprite", 0xFF777790, &eFSOp::typeInfo, plain, eFSSprite::dispatcher)
E_DEFINE_CLASS(eFSMB, "eFSMB", 0xFF777791, &eFSOp::typeInfo, plain, eFSOp::dispatcher)

bool noFullScreenSprite = false;

eFSOp::~eFSOp() {
  // Unregisters only from the application that is still the current one.
  if (_application && _application == theApplication) _application->removePostDrawCallback(this);
}

int32_t eFSOp::dispatcher(eObject* object, eMsg* message) {
  eFSOp* op = static_cast<eFSOp*>(object);
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumMessage("setColor", &eFloatTriple::typeInfo);
  if (op && message->is("setColor")) {
    const eRefMsg* m = eKindCast<eRefMsg>(message);
    if (const eFloatTriple* colour = m ? eKindCast<eFloatTriple>(m->_arg.get()) : nullptr)
      op->_color = colour->getPoint();
    // Not handled: the colour also reaches the state's other receivers.
    return noHandler(object, message);
  }
  // Every other message first drops a clock whose scene has died, before a FloatValue message can
  // start a blend on it.
  if (op) op->dropDeadClock();
  if (FloatValue::dispatch<&eFSOp::_alpha>(object, "alpha", message, 0) == 1) return 1;
  return noHandler(object, message);
}

void eFSOp::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!usesPostDraw()) return;
  eApplication* application = theApplication;
  if (!application) return;
  // A second begin in the same application only logs, so the callback is never in the list twice.
  if (_application == application) {
    std::clog << "eFSOp::begin() PostDrawCallback already registered." << std::endl;
    return;
  }
  application->addPostDrawCallback(this);
  _application = application;
}

void eFSOp::end(Actor* actor, State* state) {
  if (usesPostDraw()) {
    if (eApplication* application = theApplication) {
      if (_application == application)
        application->removePostDrawCallback(this);
      else if (!_application)
        std::clog << "eFSOp::end() PostDrawCallback already unregistered." << std::endl;
      else
        std::clog << "eFSOp::end() PostDrawCallback registered in other application." << std::endl;
    }
    // Cleared in every case, so the next begin registers again.
    _application = nullptr;
  }
  Gadget::end(actor, state);
}

void eFSOp::restart() {
  eScene* scene = eScene::getCurrent();
  _alpha.setClock(scene);
  _clockScene = scene;
  // Remembers that a clock was set, so dropDeadClock can tell a scene that died (link now null)
  // from having had no clock at all.
  _clocked = scene != nullptr;
  _alpha.set(0);
}

void eFSOp::dropDeadClock() {
  // There is nothing to drop without a clock, or while its scene lives.
  if (!_clocked || _clockScene) return;
  _alpha.setClock(nullptr);
  _clocked = false;
}

float eFSOp::alpha() {
  dropDeadClock();
  return _alpha.value();
}

eFSSprite::eFSSprite() : _material(new eMaterial(nullptr)) {
  _name = eString("fsSprite");
  _material->_flags = eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1);
}

int32_t eFSSprite::dispatcher(eObject* object, eMsg* message) {
  if (const eString* option = optionText(message)) {
    // The option is answered 1 and goes no further.
    if (option->equalsText("-nofss")) {
      noFullScreenSprite = true;
      return 1;
    }
  }
  return eFSOp::dispatcher(object, message);
}

void eFSSprite::begin(Actor* actor, State* state) {
  eFSOp::begin(actor, state);
  setScreenOverlay(fsSpriteHook);
}

void eFSSprite::end(Actor* actor, State* state) {
  setScreenOverlay(nullptr);
  eFSOp::end(actor, state);
}

void eFSSprite::postDraw(eDrawContext* context) {
  if (noFullScreenSprite || _hidden) return;
  const float a = alpha();
  // The '\\' key count selects the debug graph page modulo 13; on page 1 an alpha of 0.5 plots 35.
  if (getDebugKeyCount('\\') % 13 == 1) {
    profilerProbes[3] = a * 50 + 10;
    profilerSeries[3].name = "alpha * 50.f + 10.f";
  }
  glDepthFunc(GL_ALWAYS);
  // At alpha 0 or below, only the depth function is set and restored.
  if (a > 0) {
    context->beginOrtho2D(0, 1, 0, 1);
    context->setMaterial(_material, 0);
    drawColoredScreenQuad(0, 0, 1, 1, _color.x, _color.y, _color.z, a);
    context->endOrtho2D();
  }
  glDepthFunc(GL_LEQUAL);
}

eFSMB::eFSMB() { _name = eString("fsmb"); }

void eFSMB::begin(Actor* actor, State* state) {
  eFSOp::begin(actor, state);
  _alpha.set(0);
}

eFSSprite* theFSSprite() { return staticInstance<eFSSprite>(); }

eFSMB* theFSMB() { return staticInstance<eFSMB>(); }

void fsSpriteHook() {
  if (theApplication && theApplication->_drawContext) theFSSprite()->postDraw(theApplication->_drawContext);
}

void resetFullScreenState() {
  noFullScreenSprite = false;
  setScreenOverlay(nullptr);
  // The same fields are reset on both static gadgets; _hidden exists only on the sprite.
  for (eFSOp* op : {static_cast<eFSOp*>(theFSSprite()), static_cast<eFSOp*>(theFSMB())}) {
    op->_owner = nullptr;
    op->_color = ePoint3(1, 1, 1);
    op->_alpha = FloatValue();
    op->_clockScene = nullptr;
    op->_clocked = false;
  }
  theFSSprite()->_hidden = false;
}
