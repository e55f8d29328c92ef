/*
 * Lets a carrier actor take a child actor (by default the game flow's hero) through the child's
 * eParentListener. begin resolves the link bone, the child, its listener, the track map, the
 * carrier's Anim and the exit navi point, and registers the gadget with the scene's commit list.
 * The dispatcher turns script messages into listener calls or int messages to the child.
 * applyProperties, on each state entry, pushes the mapped child track with the carrier Anim's
 * blend settings. commit, restart and update carry a ride over a checkpoint restart in that order:
 * commit records the ride, restart moves the carrier and arms a flag, and update sends
 * "startRide".
 */
#include "game/hero/Carrier.h"

#include <cmath>

#include "anim/Animate.h"
#include "anim/Track.h"
#include "app/GameServices.h"
#include "collision/Zone.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/hero/ParentListener.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "jix/Anim.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eHeroParent, "eHeroParent", 0x00002CDE, &Gadget::typeInfo, plain, eHeroParent::dispatcher)

namespace {

struct DeathTypeName {
  const char* name;
  int32_t type;
};
// The table maps setDieType names to the int sent as "death_type". Any name not listed falls back
// to 1 with a warning.
constexpr DeathTypeName kDeathTypes[] = {{"DEATH_NORMAL", 1},    {"DEATH_HURT_GROUND", 2}, {"DEATH_LAVA", 3},
                                         {"DEATH_WATER", 4},     {"DEATH_PRECIPICE", 5},   {"DEATH_SNOWBOARD", 7}};

// The message is held by an eRef for the duration of the send.
void sendInt(Gadget* from, eNode* to, const char* name, int32_t value) {
  const eRef<eMsg> m = new eIntMsg(eString(name), value);
  from->send(to, m);
}

}  // namespace

// Only a track index inside [0, trackCount) is marked, so a state with no track (for example -1)
// cannot write outside the required array.
void MarkRequiredTracks::visit(State* state) {
  const int32_t t = state->_animTrack;
  if (t >= 0 && t < _trackCount) _required[t] = 1;
}

// The enum branch lists the script-visible fields with their defaults, the messages, one status
// and one event. Other messages return 1 when handled here and go to noHandler otherwise.
int32_t eHeroParent::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    using P = eHeroParent;
    e->enumStringField("linkBone", eField<&P::_linkBone>(), "+zib");
    e->enumStringField("childName", eField<&P::_childName>(), "hero");
    e->enumBoolField("checkPowerUps", eField<&P::_checkPowerUps>(), true);
    e->enumBoolField("playAnims", eField<&P::_playAnims>(), true);
    e->enumBoolField("checkRanges", eField<&P::_checkRanges>(), true);
    e->enumBoolField("warnIfNoAnims", eField<&P::_warnIfNoAnims>(), true);
    e->enumBoolField("lnkInterpEnabled", eField<&P::_lnkInterpEnabled>(), false);
    e->enumBoolField("isHeroInvisibleForEnemies", eField<&P::_isHeroInvisibleForEnemies>(), false);
    e->enumBoolField("enableNoCollide", eField<&P::_enableNoCollide>(), false);
    for (const char* m : {"linkToMe", "detachFromMe", "kill", "throwBoomerang", "acquireTarget", "unacquireTarget",
                          "enableInNavi", "enableOutNavi", "disableNavi", "reactivateZone"})
      e->enumMessage(m, nullptr);
    e->enumMessage("decreaseEnergy", &eFloat::typeInfo);
    e->enumMessage("setHeroImmortal", &eFloat::typeInfo);
    e->enumMessage("setDieType", &eString2::typeInfo);
    e->enumStatus("pressOToUse", nullptr);
    e->enumEvent("startRide", nullptr);
    return noHandler(object, message);
  }
  eHeroParent* p = static_cast<eHeroParent*>(object);
  if (!p) return noHandler(object, message);
  eParentListener* l = p->childListener();
  // Seen, but left for the carrier's other gadgets as well.
  if (message->is("waitForOOn")) {
    // Only a sender that is an eZone is remembered. A "waitForOOn" from anything else keeps the
    // previous waiting zone.
    if (eZone* zone = eKindCast<eZone>(message->_sender)) p->_waitingZone = zone;
    return noHandler(object, message);
  }
  if (message->is("linkToMe")) {
    p->linkToMe();
    return 1;
  }
  if (message->is("detachFromMe")) {
    p->detachFromMe();
    return 1;
  }
  if (message->is("reactivateZone")) {
    p->reactivateZone();
    return 1;
  }
  // All table entries are scanned. A null or unknown name leaves 0, which is turned into 1 after
  // the warning. For example, "DEATH_LAVA" gives 3.
  if (message->is("setDieType")) {
    const eString* name = refMsgString(message);
    p->_deathType = 0;
    for (const DeathTypeName& d : kDeathTypes)
      if (name && name->equalsText(d.name)) p->_deathType = d.type;
    if (!p->_deathType) {
      p->warning("unknown death type");
      p->_deathType = 1;
    }
    return 1;
  }
  // The rest speak to the child; a carrier without one ignores them.
  if (!l) {
    // These still return 1, so they count as handled even though nothing happens.
    for (const char* m : {"decreaseEnergy", "kill", "throwBoomerang", "acquireTarget", "unacquireTarget", "enableInNavi",
                          "enableOutNavi", "disableNavi", "setHeroImmortal"})
      if (message->is(m)) return 1;
    return noHandler(object, message);
  }
  Actor* child = p->_child.get();
  if (message->is("decreaseEnergy")) {
    const float* amount = refMsgFloat(message);
    // "death_type" is sent before "decrease_energy". The float is truncated, so 12.7 becomes 12,
    // and a missing argument sends 0.
    sendInt(p, child, "death_type", p->_deathType);
    sendInt(p, child, "decrease_energy", truncateToInt(amount ? *amount : 0));
    return 1;
  }
  if (message->is("kill")) {
    // A kill is acted on only while the child's listener names this carrier's owner as its parent.
    // Otherwise it is swallowed.
    if (l->_parent.get() != p->_owner) return 1;
    sendInt(p, child, "death_type", p->_deathType);
    l->raise("getKilled");
    return 1;
  }
  for (const char* event : {"throwBoomerang", "acquireTarget", "unacquireTarget"})
    if (message->is(event)) {
      l->raise(event);
      return 1;
    }
  if (message->is("enableInNavi") || message->is("enableOutNavi")) {
    // With enableNoCollide the owner is passed along with the jump, otherwise null. enableInNavi
    // targets the link bone's current world position, and enableOutNavi does nothing unless begin
    // found an exit point.
    Actor* node = p->_enableNoCollide ? p->_owner : nullptr;
    if (message->is("enableInNavi"))
      l->jumpToParentNavi(p->_linkBoneNode->getWorld().position, node);
    else if (p->_hasOutNavi)
      l->jumpToParentNavi(p->_outNaviPoint, node);
    return 1;
  }
  if (message->is("disableNavi")) {
    l->_jumpToNavi = false;
    l->_naviNode = nullptr;
    return 1;
  }
  if (message->is("setHeroImmortal")) {
    const float* duration = refMsgFloat(message);
    // A child without an ePowerUpManager is left unchanged. A missing argument passes a duration
    // of 0.
    if (auto* m = static_cast<ePowerUpManager*>(child->findGadget(&ePowerUpManager::typeInfo)))
      m->setImmortal(duration ? *duration : 0);
    return 1;
  }
  return noHandler(object, message);
}

bool eHeroParent::status(const eString& name, eObject* argument) {
  if (name.equalsText("pressOToUse")) {
    const eParentListener* l = childListener();
    // True only while a child listener exists and both its use and steering flags are set.
    return l && l->_pressOtoUseEnabled && l->_steeringEnabled;
  }
  return Gadget::status(name, argument);
}

void eHeroParent::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // An empty linkBone makes the actor itself the link node.
  if (_linkBone.length()) {
    _linkBoneNode = eKindCast<eTransform>(actor->findNodeByName(_linkBone));
    if (!_linkBoneNode) error("no bone named '%s' found.", _linkBone.c_str());
  } else {
    _linkBoneNode = actor;
  }
  if (_childName.equalsText("hero")) {
    // With no getHero hook or no hero, the child stays null without an error, and every
    // child-directed message is then ignored.
    _child = eKindCast<Actor>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  } else {
    eScene* scene = eScene::getCurrent();
    _child = scene ? eKindCast<Actor>(scene->findNodeByName(_childName)) : nullptr;
    if (!_child) error("no node named '%s' found in scene.", _childName.c_str());
  }
  // Both are reset so that a begin without a child leaves no listener or map from an earlier run.
  _childListener = nullptr;
  _trackMap.clear();
  if (Actor* child = _child.get()) {
    _childListener = static_cast<eParentListener*>(child->findGadget(&eParentListener::typeInfo));
    if (!_childListener) error("no parentListener in child : '%s'.", child->getName().c_str());
    if (_playAnims) buildTrackMap(actor, state);
  }
  _parentAnim = static_cast<Anim*>(actor->findGadget(&Anim::typeInfo));
  if (!_parentAnim) error("no Anim in parent.");
  _rideAtCommit = false;
  // end removes this registration again, so begin and end must come in pairs.
  if (eScene* scene = eScene::getCurrent()) scene->addCommitable(this);
  _hasOutNavi = false;
  // The first eNaviPoint found in the carrier gives the exit position, and its world position is
  // captured once, here.
  if (eNode* point = actor->findNodeByType(&eNaviPoint::typeInfo)) {
    _outNaviPoint = static_cast<eNaviPoint*>(point)->getWorld().position;
    _hasOutNavi = true;
  }
  _waitingZone = nullptr;
  _deathType = 1;
}

// Each carrier track maps to the index of the child's track with the same name, or -1 if there is
// none. For example, carrier tracks [idle, run] against a child with run at index 4 give [-1, 4].
// Only tracks that the states actually use produce warnings.
void eHeroParent::buildTrackMap(Actor* actor, State* state) {
  const eTrackList& mine = actor->_tracks;
  const eTrackList& theirs = _child.get()->_tracks;
  _trackMap.setCount(mine.count);
  TArray<uint8_t> required;
  required.setCount(mine.count);
  for (int32_t i = 0; i < mine.count; ++i) required[i] = 0;
  MarkRequiredTracks mark(required, mine.count);
  state->accept(&mark);
  for (int32_t i = 0; i < mine.count; ++i) {
    const eTrack* track = mine[i].get();
    const int32_t c = theirs.indexOf(track->_name.c_str());
    if (required[i]) {
      if (c >= 0) {
        const eTrack* other = theirs[c].get();
        const float p = track->_interval[1] - track->_interval[0];
        const float q = other->_interval[1] - other->_interval[0];
        // The range lengths are compared exactly as floats, so any difference at all warns when
        // checkRanges is on.
        if (_checkRanges && p != q)
          warning("Inconsistent anim range in anim \"%s\". p:[%5.2f]c:[%5.2f] ", track->_name.c_str(), p, q);
        if (track->LT != other->LT) warning("Inconsistent loop type in anim \"%s\".", track->_name.c_str());
      } else if (_warnIfNoAnims) {
        warning("no animation %s in actor %s.", track->_name.c_str(), _child.get()->getName().c_str());
      }
    }
    _trackMap[i] = c;
  }
}

void eHeroParent::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  if (eScene* scene = eScene::getCurrent()) scene->removeCommitable(this);
}

void eHeroParent::applyProperties(State* state) {
  eParentListener* l = childListener();
  if (!_playAnims || !l || !_parentAnim) return;
  const int32_t t = state->_animTrack;
  // A track the map does not cover is mirrored as one the child lacks.
  if (t < 0 || t >= _trackMap.count) return;
  const int32_t c = _trackMap[t];
  if (c < 0) return;
  const Anim& a = *_parentAnim;
  // The four Anim values are passed in this order. setPendingAnim depends on that order.
  const float play[4] = {a._blendTime, a._latency, a._blendEaseFrom, a._blendEaseTo};
  l->setPendingAnim(c, play);
}

void eHeroParent::linkToMe() {
  eParentListener* l = childListener();
  if (!l) return;
  // A link made after a restart's pending startRide never interpolates. Other links follow
  // lnkInterpEnabled.
  l->_linkInterp = _startRidePending ? false : _lnkInterpEnabled;
  l->_parent = _owner;
  l->_linkBoneNode = _linkBoneNode;
  l->_checkPowerUps = _checkPowerUps;
  // Without an exit point, any pending navi jump on the listener is cancelled before linking.
  if (!_hasOutNavi) {
    l->_jumpToNavi = false;
    l->_naviNode = nullptr;
  }
  l->link();
  if (_isHeroInvisibleForEnemies) {
    const eRef<eMsg> m = new eMsg(eString("beginInvisibleForEnemyMode"));
    send(_child.get(), m);
  }
}

void eHeroParent::detachFromMe() {
  eParentListener* l = childListener();
  if (!l) return;
  // Invisibility ends and the waiting zone is notified before the listener unlinks.
  if (_isHeroInvisibleForEnemies) {
    const eRef<eMsg> m = new eMsg(eString("endInvisibleForEnemyMode"));
    send(_child.get(), m);
  }
  reactivateZone();
  l->unlink();
}

void eHeroParent::reactivateZone() {
  eZone* zone = _waitingZone.get();
  if (!zone) return;
  // The link is cleared before sending, so a second call sends nothing. Each wait is answered at
  // most once.
  _waitingZone = nullptr;
  const eRef<eMsg> m = new eMsg(eString("emptyInsideInfo"));
  send(zone, m);
}

void eHeroParent::update(eAnimate&) {
  // This is a one-shot: the flag armed by restart produces a single "startRide" to the owner on
  // the next update.
  if (!_startRidePending) return;
  _startRidePending = false;
  const eRef<eMsg> m = new eMsg(eString("startRide"));
  send(_owner, m);
}

void eHeroParent::commit() {
  const eParentListener* l = childListener();
  // True only while the child is linked and its parent is this carrier's owner.
  _rideAtCommit = l && l->_linked && l->_parent.get() == _owner;
}

void eHeroParent::restart() {
  _deathType = 1;
  _waitingZone = nullptr;
  // The pending flag follows the commit even when no hero is found below. In that case the carrier
  // still raises startRide but is not moved.
  _startRidePending = _rideAtCommit;
  if (!_rideAtCommit) return;
  Actor* hero = eKindCast<Actor>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!hero) return;
  // The carrier waits where the hero restarts, and links it again there.
  _owner->setLocal(hero->getInitialSRP());
  _owner->markBoundDirty();
  // _world is overwritten with the new local transform right away instead of being left to a later
  // transform update.
  _owner->_world = _owner->getLocal();
}
