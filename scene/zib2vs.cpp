/*
 * createVS collects named nodes in one traversal, then finish wires up visibility switching. Nodes
 * named "VS-..." are the parts to show or hide; box zones named "SW:", "ZS:" or "MF:" list parts
 * in the rest of their name, separated by ';'. finish wraps actors and non-geoproxy proxies in
 * dummy groups, splits each switch zone into two stacked zones, and adds enable and disable
 * actions to zone enter and leave tables through theZoneHooks. Those box and action hooks are
 * called without checks, so they must be installed before finish meets any zone.
 */
#include "scene/zib2vs.h"

#include <iostream>
#include <vector>

#include "core/error.h"
#include "jix/Action.h"
#include "scene/Group.h"
#include "scene/LateKind.h"
#include "scene/Proxy.h"
#include "scene/ZoneHooks.h"

namespace {

// Shared event names for every enable and disable action.
const eString kEnable("enable");
const eString kDisable("disable");

}  // namespace

void createVS(eNode* scene) {
  std::cout << "createVS..." << std::endl;
  eZib2VS vs;
  scene->traverse(&vs);
  vs.finish();
}

int32_t eZib2VS::action(eNode* node) {
  // Parts are taken before any zone prefix is tried, and the walk goes on into them.
  if (node->getName().startsWith("VS-")) {
    _vsNodes.append(node);
    return TR_CONTINUE;
  }
  const struct {
    const char* prefix;
    TArray<eRef<eNode>>* list;
  } kinds[] = {{"SW:", &_switches}, {"ZS:", &_startZones}, {"MF:", &_mfZones}};
  for (const auto& k : kinds) {
    eNode* zone = matchZone(node, k.prefix);
    if (!zone) continue;
    k.list->append(zone);
    // The first matching prefix wins; when the zone is a group's child, the group's children are
    // skipped so the zone is not met again.
    return zone == node ? TR_CONTINUE : TR_SKIP_CHILDREN;
  }
  return TR_CONTINUE;
}

eNode* eZib2VS::matchZone(eNode* node, const char* prefix) {
  if (!node->getName().startsWith(prefix)) return nullptr;
  if (isBoxZone(node)) return node;
  eGroup* group = eKindCast<eGroup>(node);
  // A group matches only through exactly one child that is a box zone.
  if (!group || group->childCount() != 1 || !isBoxZone(group->childAt(0))) return nullptr;
  eNode* zone = group->childAt(0);
  // The zone takes the group's name and the group is renamed so it no longer starts with the
  // prefix: "SW:a" becomes a zone "SW:a" under "xform of SW:a".
  zone->setName(group->getName());
  group->setName("xform of " + group->getName());
  return zone;
}

void eZib2VS::finish() {
  // Without parts or start zones nothing is changed; missing switches are only reported.
  if (_vsNodes.count == 0) {
    std::cout << "no vzones..." << std::endl;
    return;
  }
  if (_startZones.count == 0) {
    std::cout << "no startZones..." << std::endl;
    return;
  }
  if (_switches.count == 0) std::cout << "no switches..." << std::endl;
  // Parts are wrapped first, so addSwitchActions finds their wrappers as parents.
  for (eNode* part : _vsNodes) wrapNode(part);
  for (eNode* sw : _switches) processSwitch(sw);
  for (eNode* zone : _startZones) processStartZone(zone);
  for (eNode* zone : _mfZones) processMFZone(zone);
}

bool eZib2VS::needsWrapper(const eNode* part) {
  if (kActorKind.test(part)) return true;
  // Actors and proxies of any category but geoproxy need a wrapper.
  return part->isKindOf(&eProxy::typeInfo) && static_cast<const eProxy*>(part)->_category != eProxy::GEOPROXY;
}

void eZib2VS::wrapNode(eNode* part) {
  eGroup* parent = part->getParent();
  // A part without a parent stays unwrapped.
  if (!needsWrapper(part) || !parent) return;
  eGroup* wrapper = new eGroup("#vs_dummy_group of " + part->getName(), nullptr);
  // The wrapper goes in at the part's index and the part then moves under it.
  parent->attachChild(wrapper, parent->indexOfChild(part));
  wrapper->attachChild(part, -1);
}

void eZib2VS::splitSwitchBox(const eBox3& box, eBox3& first, eBox3& second) {
  // With y from 0 to 300, h is 150 and c is 150: the halves span -5 to 145 and 155 to 305. With y
  // from 0 to 40, h rises to 100 and c is 20: -85 to 15 and 25 to 125. A 10-unit gap always
  // separates them.
  float h = (box.max.y - box.min.y) / 2;
  if (h < 100) h = 100;
  const float c = (box.min.y + box.max.y) / 2;
  first = {{box.min.x, c - h - 5, box.min.z}, {box.max.x, c - 5, box.max.z}};
  second = {{box.min.x, c + 5, box.min.z}, {box.max.x, c + h + 5, box.max.z}};
}

void eZib2VS::processSwitch(eNode* sw) {
  // The list and the parent hold one reference each.
  if (sw->refCount() > 2) std::cout << "WARNING: " << sw->getName().c_str() << ": sw->getRefCount()>2 " << std::endl;
  eBox3 first, second;
  // The switch keeps the lower half and the partner gets the upper one.
  splitSwitchBox(theZoneHooks.getBox(sw), first, second);
  eRef<eNode> partner = theZoneHooks.newPartnerZone(sw, second);
  theZoneHooks.setBox(sw, first);
  sw->_color = 0x0000FFFF;       // yellow
  partner->_color = 0x00FFFF00;  // cyan
  // The list is read from the switch's name before the renames, since parsing starts after its
  // three-character prefix.
  parseSwitchList(sw, partner, sw);
  partner->setName("D" + sw->getName());
  sw->setName("E" + sw->getName());
  // The partner goes last into the switch's parent; a parentless switch leaves it unattached.
  if (eGroup* parent = sw->getParent()) parent->attachChild(partner, -1);
}

// With no second zone, entering shows the listed parts and hides every other one.
void eZib2VS::processStartZone(eNode* zone) { parseSwitchList(zone, nullptr, zone); }

// The same zone for both: entering enables the listed parts and leaving disables them.
void eZib2VS::processMFZone(eNode* zone) { parseSwitchList(zone, zone, zone); }

void eZib2VS::parseSwitchList(eNode* first, eNode* second, eNode* listOwner) {
  std::vector<bool> listed(size_t(_vsNodes.count), false);
  const eString& list = listOwner->getName();
  int32_t pos = 3;
  do {
    // For "SW:a; -b", the first item is "a", then the ';' and spaces are skipped and "-b" is read
    // as an inverse entry for "b".
    int32_t end = list.findChar(';', pos);
    if (end < 0) end = list.length();
    eString item(list.c_str() + pos, end - pos);
    pos = end;
    if (pos < list.length()) {
      ++pos;
      while (pos < list.length() && (list[pos] == ' ' || list[pos] == '\t')) ++pos;
    }
    // "*" lists every part.
    if (item.equalsText("*")) {
      for (int32_t i = 0; i < _vsNodes.count; ++i) {
        listed[size_t(i)] = true;
        addSwitchActions(first, second, _vsNodes[i], false);
      }
      continue;
    }
    const bool inverse = item.startsWith("-");
    if (inverse) item = eString(item.c_str() + 1);
    // findVZone does not return for an unknown name, so i is always a valid index.
    const int32_t i = findVZone(item, listOwner);
    listed[size_t(i)] = true;
    addSwitchActions(first, second, _vsNodes[i], inverse);
  } while (pos < list.length());
  // Entering a start zone hides every part it does not list.
  if (!second) {
    for (int32_t i = 0; i < _vsNodes.count; ++i)
      if (!listed[size_t(i)]) addSwitchActions(nullptr, first, _vsNodes[i], false);
  }
}

int32_t eZib2VS::findVZone(const eString& item, eNode* listOwner) const {
  // An exact match on "VS-" plus the item is required.
  const eString name = "VS-" + item;
  for (int32_t i = 0; i < _vsNodes.count; ++i)
    if (_vsNodes[i]->getName() == name) return i;
  E_FATAL("'%s' not found [switch: %s]", item.c_str(), listOwner->getName().c_str());
}

void eZib2VS::addSwitchActions(eNode* first, eNode* second, eNode* target, bool inverse) {
  // A wrapped part is switched through its wrapper group.
  if (needsWrapper(target) && target->getParent()) target = target->getParent();
  const eAction enable(target, kEnable, nullptr, 0, false);
  const eAction disable(target, kDisable, nullptr, 0, false);
  if (first == second) {
    theZoneHooks.addEnterAction(first, enable);
    theZoneHooks.addLeaveAction(first, disable);
    return;
  }
  // Entering the lower zone shows and entering the upper one hides; inverse swaps them. A null
  // zone gets no action, as with unlisted parts of a start zone.
  eNode* shows = inverse ? second : first;
  eNode* hides = inverse ? first : second;
  if (shows) theZoneHooks.addEnterAction(shows, enable);
  if (hides) theZoneHooks.addEnterAction(hides, disable);
}
