/*
 * Keeps one navigation order for the hero. The dispatcher records or clears the issuer, target and
 * run flag, and begin and restart drop any order. notifyReached clears the order before it reports
 * to the issuer.
 */
#include "game/gadgets/GotoNavi.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eGotoNavi, "eGotoNavi", 0x0002DFE4, &Gadget::typeInfo, plain, eGotoNavi::dispatcher)

int32_t eGotoNavi::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("goto", &eTransform::typeInfo);
    e->enumMessage("run", &eTransform::typeInfo);
    e->enumMessage("breakGoto", nullptr);
    return noHandler(object, message);
  }
  eGotoNavi* navi = static_cast<eGotoNavi*>(object);
  if (!navi) return noHandler(object, message);
  if (message->is("goto") || message->is("run")) {
    // A sender that is no eNode leaves the issuer null, so that order finishes with no report;
    // "goto" also clears any earlier run flag.
    navi->_issuer = eKindCast<eNode>(message->_sender);
    navi->_target = eKindCast<eTransform>(refMsgObject(message));
    navi->_run = message->is("run");
    return 1;
  }
  if (message->is("breakGoto")) {
    navi->_issuer = nullptr;
    // _run is left as it was, which is harmless because a null target reads as idle.
    navi->_target = nullptr;
    return 1;
  }
  return noHandler(object, message);
}

void eGotoNavi::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _issuer = nullptr;
  // Unlike restart, begin keeps _run; the next order sets it anyway.
  _target = nullptr;
}

void eGotoNavi::restart() {
  _issuer = nullptr;
  _target = nullptr;
  _run = false;
}

void eGotoNavi::notifyReached() {
  // The order ends before the report, so that an order the issuer gives
  // while it handles the report stands.
  const eWeakLink<eNode> issuer = _issuer;
  _issuer = nullptr;
  _target = nullptr;
  if (issuer) {
    // Held while it is handled: a handler may keep the message.
    const eRef<eMsg> reached = new eMsg(eString("heroNaviReached"));
    send(issuer, reached);
  }
}

eHeroNavigator* findHeroNavigator(Actor* hero) {
  // A hero without an eGotoNavi gives null, since the cast of a null pointer stays null.
  return static_cast<eGotoNavi*>(hero->findGadget(&eGotoNavi::typeInfo));
}
