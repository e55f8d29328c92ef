/*
 * Answers the parser's questions about which gadgets in scope declare a name, property, event,
 * status, message or shift. Each state gets a lazily grown index: indexNames and indexClasses
 * record how far into the state's gadget declarations they have got, so declarations added later
 * are entered on the next query. walkScope visits a state, the states it extends, then each owner
 * with its chain, merging two index lists chosen by a pick and handing each gadget to a visit that
 * may stop the walk. Status and message lookups replay recorded class answers instead of asking
 * dispatchers.
 */
#include "jix/InterfaceQueries.h"

#include <cstring>

#include "core/Token.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "jix/StaticPool.h"

namespace ejix_parser {

namespace {

// Any item that is not a status is offered as a message.
void offer(eEnumMsg& query, const AnswerRecord::Item& item) {
  if (item.kind == EIT_STATUS)
    query.enumStatus(item.name.c_str(), item.argClass);
  else
    query.enumMessage(item.name.c_str(), item.argClass);
}

// Offers the recorded declarations to the query as the handler would, except
// that a group under another name is passed over: nothing in it can match.
void replay(StatusEnumMsg& query, const AnswerRecord& record) {
  for (const AnswerRecord::Group& group : record.groups) {
    if (group.named) query.enumName(group.name.c_str());
    // _match is read after the group's name is offered, so one group's items can be skipped while
    // later groups still have their names offered.
    if (!query._match) continue;
    for (const AnswerRecord::Item& item : group.items) offer(query, item);
  }
}

}  // namespace

InterfaceQueries::GadgetIndex& InterfaceQueries::indexNames(const State* state) {
  GadgetIndex& index = _gadgetIndex[state];
  // named counts declarations already entered, so repeated calls add only new ones; declarations
  // without a class are named too.
  for (; index.named < state->_gadgets.count; ++index.named)
    index.names.insert(state->_gadgets[index.named].name.c_str());
  return index;
}

// Asks each class once per compile (its record), so the names alone are
// indexed while declarations are read.
InterfaceQueries::GadgetIndex& InterfaceQueries::indexClasses(const State* state) {
  GadgetIndex& index = indexNames(state);
  for (; index.classified < state->_gadgets.count; ++index.classified) {
    const int32_t i = index.classified;
    const GadgetDecl& decl = state->_gadgets[i];
    if (!decl.type) continue;
    // Entered once under each name, however often the class repeats it.
    const auto enter = [i](std::vector<int32_t>& list) {
      // Lists stay ascending and free of repeats because i only grows: a class naming group "door"
      // twice for gadget 3 enters 3 once.
      if (list.empty() || list.back() != i) list.push_back(i);
    };
    enter(index.byName[decl.name.c_str()]);
    const AnswerRecord& record = _answers.ofClass(decl.type);
    for (const AnswerRecord::Group& group : record.groups)
      if (group.named) enter(index.byName[group.name]);
    for (const std::string& key : record.wholeKeys) enter(index.byWholeKey[key]);
    if (record.shifts) index.shifting.push_back(i);
  }
  return index;
}

bool InterfaceQueries::declaresGadget(const State* state, const eString& name) {
  return indexNames(state).names.count(name.c_str()) != 0;
}

namespace {

// Shared empty list for absent keys; listed uses find, so a lookup never inserts into the index.
const std::vector<int32_t> kNone;
// The two lists of a state's index that a walk merges.
using Lists = std::pair<const std::vector<int32_t>&, const std::vector<int32_t>&>;

const std::vector<int32_t>& listed(const std::unordered_map<std::string, std::vector<int32_t>>& lists,
                                   const char* key) {
  const auto found = lists.find(key);
  return found == lists.end() ? kNone : found->second;
}

// The gadgets that answer under the name: it is their instance name or a
// group name of their class.
auto named(const char* name) {
  return [name](const auto& index) { return Lists(listed(index.byName, name), kNone); };
}

}  // namespace

template <class Pick, class Visit>
bool InterfaceQueries::walkScope(State* state, bool withAbstract, Pick pick, Visit visit) {
  // The state and the states it extends come first, then the same for each owner outward; a
  // level's abstract gadgets follow its chains.
  for (State* e = state; e; e = e->_owner) {
    for (State* t = e; t; t = t->_extends) {
      const auto [a, b] = pick(indexClasses(t));
      // Both lists ascend: merged, a gadget in both is offered once.
      size_t i = 0, j = 0;
      // Example: a={1,4}, b={2,4} yields 1 from a, 2 from b, then 4 from b with a's 4 skipped.
      while (i < a.size() || j < b.size()) {
        int32_t k;
        if (j == b.size() || (i < a.size() && a[i] < b[j])) {
          k = a[i++];
        } else {
          k = b[j++];
          if (i < a.size() && a[i] == k) ++i;
        }
        const GadgetDecl& decl = t->_gadgets[k];
        if (visit(decl.name.c_str(), decl.type, decl.slot)) return true;
      }
    }
    if (!withAbstract) continue;
    const int32_t n = abstractGadgetCount(e);
    // Abstract gadgets are visited with an empty name and slot -1; null classes are skipped.
    for (int32_t i = 0; i < n; ++i)
      if (const eTypeInfo* type = abstractGadgetClass(e, i))
        if (visit("", type, -1)) return true;
  }
  return false;
}

PropertyTypeEnum InterfaceQueries::findConst(eString& name, const eTypeInfo* gadgetClass) {
  ConstEnumMsg query(name, gadgetClass);
  gadgetClass->dispatcher(nullptr, &query);
  // name is overwritten only when a constant is found; otherwise it stays and PT_NONE is answered.
  if (query._type != PT_NONE) name = query._text;
  return query._type;
}

bool InterfaceQueries::isPropEnumerated(PropertyDesc& desc, const char* fullKey, const char* section, const char* key,
                                        State* state) {
  desc.isString = false;
  PropEnumMsg query(desc, fullKey, section, key);
  // An entry is found under the instance or a group name, or as a whole key.
  const auto pick = [&](const GadgetIndex& index) {
    return Lists(listed(index.byName, section), listed(index.byWholeKey, fullKey));
  };
  return walkScope(state, true, pick, [&](const char* name, const eTypeInfo* type, int32_t slot) {
    query._match = std::strcmp(section, name) == 0;
    // Slot and class go into desc before dispatch, so when the class reports found, desc already
    // describes that gadget and the walk stops.
    desc.slot = slot;
    desc.gadgetClass = type;
    type->dispatcher(nullptr, &query);
    return query._found;
  });
}

void InterfaceQueries::findGadgetByEvent(const eTypeInfo*& gadgetClass, int32_t& slot, const char* gadgetName,
                                         const char* eventName, State* state) {
  EventEnumMsg query(gadgetName, eventName);
  walkScope(state, true, named(gadgetName), [&](const char* name, const eTypeInfo* type, int32_t offered) {
    const eTypeInfo* known = query._resultClass;
    // Once a class is found, only strict subclasses of it are asked, so a more derived class can
    // take over; the walk never stops early.
    if (known && (type == known || !type->isKindOf(known))) return false;
    query._currentClass = type;
    query._currentSlot = offered;
    query._currentName = eString(name);
    query._named = false;
    type->dispatcher(nullptr, &query);
    return false;
  });
  gadgetClass = query._resultClass;
  slot = query._resultSlot;
}

void InterfaceQueries::findGadgetsByStatusOrMsg(StatusDesc& desc, const Token* prefix, const char* name, State* state,
                                                EnumItemType kind) {
  const char* text = prefix->getText().c_str();
  if (!*text) scriptFatal("Parser", 0, "if ( _prefix ==  )");
  // Counting first means only matches added by this call decide whether the error below is raised.
  const int32_t before = desc.matches.count;
  StatusEnumMsg query(desc, text, name, kind);
  walkScope(state, false, named(text), [&](const char* instance, const eTypeInfo* type, int32_t slot) {
    query._match = std::strcmp(text, instance) == 0;
    query._slot = slot;
    replay(query, _answers.ofClass(type));
    return false;
  });
  // Then the program-wide gadgets, each asked as itself.
  for (int32_t i = 0; i < StaticPool::count(); ++i) {
    query._staticGadget = StaticPool::at(i);
    query._match = query._staticGadget->_name.equalsText(text);
    query._isStatic = true;
    // Static gadgets match by their own name and carry kStaticSlot; _isStatic stays set from here
    // on.
    query._slot = StatusMatch::kStaticSlot;
    replay(query, _answers.ofStatic(i));
  }
  if (desc.matches.count > before) return;
  // Example: a status with prefix door and name open reports "status door.open not exported by any
  // gadget."
  const eString message = eString(kind == EIT_STATUS ? "status " : "msg ") + text + "." + name +
                          " not exported by any gadget.";
  error(message.c_str(), prefix);
}

void InterfaceQueries::enumShifts(StatusDesc& desc, State* state) {
  ShiftEnumMsg query(desc);
  const auto pick = [](const GadgetIndex& index) {
    return Lists(index.shifting, kNone);
  };
  // Only gadgets whose class record shifts are visited, and each is asked through its dispatcher
  // directly.
  walkScope(state, false, pick, [&](const char*, const eTypeInfo* type, int32_t slot) {
    query._slot = slot;
    type->dispatcher(nullptr, &query);
    return false;
  });
}

int32_t InterfaceQueries::findGadgetByName(const char* name, const eTypeInfo* required, State* state) {
  FindGadgetEnumMsg query(name, required);
  walkScope(state, false, named(name), [&](const char* instance, const eTypeInfo* type, int32_t slot) {
    query._slot = slot;
    query._class = type;
    query.test(instance);
    type->dispatcher(nullptr, &query);
    return false;
  });
  return query._result;
}

void InterfaceQueries::enumNodeMsgParams(StatusDesc& desc, const Token* message, const eTypeInfo* nodeClass) {
  const char* name = message->getText().c_str();
  const int32_t before = desc.matches.count;
  EnumNodeMsg query(desc, name);
  // Every item of every group is offered, whatever the group's name.
  for (const AnswerRecord::Group& group : _answers.ofClass(nodeClass).groups)
    for (const AnswerRecord::Item& item : group.items) offer(query, item);
  if (desc.matches.count > before) return;
  // With no match on Actor, five fallback matches are appended, one per argument class: none,
  // eNode, Gadget, eString2 and eFloat, each with kFallbackSlot.
  if (nodeClass == &Actor::typeInfo) {
    for (const eTypeInfo* argClass :
         {(const eTypeInfo*)nullptr, &eNode::typeInfo, &Gadget::typeInfo, &eString2::typeInfo, &eFloat::typeInfo})
      desc.matches.append(StatusMatch{nullptr, StatusMatch::kFallbackSlot, argClass, false});
    return;
  }
  const eString text = eString("msg ") + name + " not exported by " + nodeClass->name + ".";
  error(text.c_str(), message);
}

void InterfaceQueries::error(const char* message, const Token* token) {
  // A null token prints "no token" in place of its text.
  scriptFatal("Parser", 422, "ParserError: %s\n%s", message, token ? token->toString().c_str() : "no token");
}

}  // namespace ejix_parser
