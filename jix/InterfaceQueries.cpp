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
    if (!query._match) continue;
    for (const AnswerRecord::Item& item : group.items) offer(query, item);
  }
}

}  // namespace

InterfaceQueries::GadgetIndex& InterfaceQueries::indexNames(const State* state) {
  GadgetIndex& index = _gadgetIndex[state];
  for (; index.named < state->_gadgets.count; ++index.named)
    index.byName[state->_gadgets[index.named].name.c_str()].push_back(index.named);
  return index;
}

InterfaceQueries::GadgetIndex& InterfaceQueries::indexGroups(const State* state) {
  GadgetIndex& index = indexNames(state);
  for (; index.sorted < state->_gadgets.count; ++index.sorted) {
    const eTypeInfo* type = state->_gadgets[index.sorted].type;
    if (!type) continue;
    for (const AnswerRecord::Group& group : _answers.ofClass(type).groups)
      if (group.named) {
        index.grouped.push_back(index.sorted);
        break;
      }
  }
  return index;
}

bool InterfaceQueries::declaresGadget(const State* state, const eString& name) {
  return indexNames(state).byName.count(name.c_str()) != 0;
}

template <class Visit>
bool InterfaceQueries::walkScope(State* state, bool withAbstract, Visit visit) const {
  for (State* e = state; e; e = e->_owner) {
    for (State* t = e; t; t = t->_extends)
      for (const GadgetDecl& decl : t->_gadgets)
        if (decl.type && visit(decl.name.c_str(), decl.type, decl.slot)) return true;
    if (!withAbstract) continue;
    const int32_t n = abstractGadgetCount(e);
    for (int32_t i = 0; i < n; ++i)
      if (const eTypeInfo* type = abstractGadgetClass(e, i))
        if (visit("", type, -1)) return true;
  }
  return false;
}

PropertyTypeEnum InterfaceQueries::findConst(eString& name, const eTypeInfo* gadgetClass) {
  ConstEnumMsg query(name, gadgetClass);
  gadgetClass->dispatcher(nullptr, &query);
  if (query._type != PT_NONE) name = query._text;
  return query._type;
}

bool InterfaceQueries::isPropEnumerated(PropertyDesc& desc, const char* fullKey, const char* section, const char* key,
                                        State* state) {
  desc.isString = false;
  PropEnumMsg query(desc, fullKey, section, key);
  return walkScope(state, true, [&](const char* name, const eTypeInfo* type, int32_t slot) {
    query._match = std::strcmp(section, name) == 0;
    desc.slot = slot;
    desc.gadgetClass = type;
    type->dispatcher(nullptr, &query);
    return query._found;
  });
}

void InterfaceQueries::findGadgetByEvent(const eTypeInfo*& gadgetClass, int32_t& slot, const char* gadgetName,
                                         const char* eventName, State* state) {
  EventEnumMsg query(gadgetName, eventName);
  walkScope(state, true, [&](const char* name, const eTypeInfo* type, int32_t offered) {
    const eTypeInfo* known = query._resultClass;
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
  const int32_t before = desc.matches.count;
  StatusEnumMsg query(desc, text, name, kind);
  // The visible gadgets in walkScope's order, but only those that can answer
  // under the prefix: the one of that instance name, and those whose class
  // has groups under names of their own.
  static const std::vector<int32_t> kNone;
  for (State* e = state; e; e = e->_owner)
    for (State* t = e; t; t = t->_extends) {
      const GadgetIndex& index = indexGroups(t);
      const auto found = index.byName.find(text);
      const std::vector<int32_t>& own = found == index.byName.end() ? kNone : found->second;
      size_t a = 0, b = 0;
      while (a < own.size() || b < index.grouped.size()) {
        int32_t i;
        if (b == index.grouped.size() || (a < own.size() && own[a] < index.grouped[b])) {
          i = own[a++];
        } else {
          i = index.grouped[b++];
          if (a < own.size() && own[a] == i) ++a;
        }
        const GadgetDecl& decl = t->_gadgets[i];
        if (!decl.type) continue;
        query._match = std::strcmp(text, decl.name.c_str()) == 0;
        query._slot = decl.slot;
        replay(query, _answers.ofClass(decl.type));
      }
    }
  // Then the program-wide gadgets, each asked as itself.
  for (int32_t i = 0; i < StaticPool::count(); ++i) {
    query._staticGadget = StaticPool::at(i);
    query._match = query._staticGadget->_name.equalsText(text);
    query._isStatic = true;
    query._slot = StatusMatch::kStaticSlot;
    replay(query, _answers.ofStatic(i));
  }
  if (desc.matches.count > before) return;
  const eString message = eString(kind == EIT_STATUS ? "status " : "msg ") + text + "." + name +
                          " not exported by any gadget.";
  error(message.c_str(), prefix);
}

void InterfaceQueries::enumShifts(StatusDesc& desc, State* state) {
  ShiftEnumMsg query(desc);
  walkScope(state, false, [&](const char*, const eTypeInfo* type, int32_t slot) {
    query._slot = slot;
    type->dispatcher(nullptr, &query);
    return false;
  });
}

int32_t InterfaceQueries::findGadgetByName(const char* name, const eTypeInfo* required, State* state) {
  FindGadgetEnumMsg query(name, required);
  walkScope(state, false, [&](const char* instance, const eTypeInfo* type, int32_t slot) {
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
  for (const AnswerRecord::Group& group : _answers.ofClass(nodeClass).groups)
    for (const AnswerRecord::Item& item : group.items) offer(query, item);
  if (desc.matches.count > before) return;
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
  scriptFatal("Parser", 422, "ParserError: %s\n%s", message, token ? token->toString().c_str() : "no token");
}

}  // namespace ejix_parser
