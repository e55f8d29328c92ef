// The body of the actor and of every state: sub-states with their modifiers
// and animation arguments, code blocks, gadget and node declarations, "prop"
// items and when-clauses.
#include "core/Token.h"
#include "core/Tokenizer.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "jix/Parser.h"

namespace ejix_parser {

// Parses one brace-delimited body, the actor's or a state's, dispatching on each leading keyword
// until the matching "}". _bodyDepth counts open bodies and is stored as the state's depth. When
// it falls back to 0 the outermost body has closed, so any further token except end of input is
// junk. "default" and "terminal" are prefixes that must be followed by "state"; any other token
// while one is pending is an error.
State* Parser::parseStateBody(State* state) {
  state->_depth = _bodyDepth++;
  expect("{");
  // defaultSeen lasts for the whole body, so one body holds at most one default sub-state. The
  // pending flags hold a modifier until the state it belongs to is parsed.
  bool defaultPending = false, defaultSeen = false, terminalPending = false;
  bool enterSeen = false, updateSeen = false, leaveSeen = false;
  while (_tokenizer->hasMoreTokens()) {
    eRef<Token> t = next();
    if (t->isEof()) break;
    if (t->is("state")) {
      // In pass 1, every child already in the list loses _default, leaving the state parsed next
      // as the only default.
      if (_pass == 1 && defaultPending)
        for (State* child : state->_children) child->_default = false;
      parseState(state, defaultPending, terminalPending);
      defaultPending = terminalPending = false;
    } else if (t->is("default")) {
      if (defaultPending) error("<default> modifier already present.", t);
      if (defaultSeen) error("<default> state already present.", t);
      defaultPending = defaultSeen = true;
    } else if (t->is("terminal")) {
      if (terminalPending) error("<termianal> modifier already present.", t);
      terminalPending = true;
    } else if (defaultPending) {
      error("<default> without state", t);
    } else if (terminalPending) {
      error("<terminal> without state", t);
    } else if (t->is("when")) {
      parseWhen(state);
    } else if (t->is("node")) {
      parseNode(state);
    } else if (t->is("enter")) {
      if (enterSeen) error("enter code already parsed.", t);
      enterSeen = true;
      // The number is the code context, 0 enter, 1 update, 2 leave, and each of the three blocks
      // may appear once per body.
      parseCode(state, 0, state->_enter);
    } else if (t->is("update")) {
      if (updateSeen) error("update code already parsed.", t);
      updateSeen = true;
      parseCode(state, 1, state->_update);
    } else if (t->is("leave")) {
      if (leaveSeen) error("leave code already parsed.", t);
      leaveSeen = true;
      parseCode(state, 2, state->_leave);
    } else if (t->is("prop")) {
      parseProp(state);
    } else if (t->is("gadget")) {
      parseGadget(state, false);
    } else if (t->is("abstract")) {
      eRef<Token> g = next();
      if (!g->is("gadget")) error(eString("<abstract> without ") + "gadget", g);
      parseGadget(state, true);
    } else if (t->is("}")) {
      if (--_bodyDepth == 0 && _tokenizer->hasMoreTokens()) {
        eRef<Token> junk = next();
        if (!junk->isEof()) error("junk at end of file: ", junk);
      }
      break;
    } else {
      error("unrecognized token: ", t);
    }
  }
  state->trimLists();
  return state;
}

// The statement is parsed in both passes so its tokens are consumed, but it is stored only in pass
// 2. _codeContext returns to -1 afterwards, so later code sees no context.
void Parser::parseCode(State* state, int32_t context, eRef<VoidInstruction>& slot) {
  _codeContext = context;
  // Read before it is stored: "super" inside reaches the code it replaces.
  eRef<VoidInstruction> code = parseStatement(state);
  if (_pass == 2) slot = code;
  _codeContext = -1;
}

// Parses "state name [prefix] (anim) { body }". In pass 1, a name already among the enclosing
// state's children is accepted only for an inherited state not yet redefined, which is then
// marked; otherwise a new child is added. In pass 2, findChild returns the state pass 1 made, and
// the modifiers set in pass 1 stay as they are.
State* Parser::parseState(State* enclosing, bool isDefault, bool isTerminal) {
  eRef<Token> name = next();
  if (!name->isIdent()) error("Must be identifier after <state>: ", name);
  // Each actor's active path has one entry per level.
  if (_bodyDepth >= State::kMaxDepth) error("states nested deeper than 16: ", name);
  State* state = findChild(enclosing, name->getText());
  if (_pass == 1) {
    if (state) {
      // Only an inherited state, and only once per file.
      BaseState* base = findBaseState(state);
      if (!base || base->_redefined) error("State already defined: ", name);
      base->_redefined = 1;
    } else {
      state = new State(name->getText(), nullptr);
      enclosing->addChild(state);
    }
    state->_default = isDefault;
    state->_terminal = isTerminal;
  }
  // Both arguments are optional, and they must come in this order: the bracket sets the animation
  // prefix, the parentheses the animation name.
  parseStateArg("[", "]", 1, state);
  parseStateArg("(", ")", 0, state);
  return parseStateBody(state);
}

// "auto" and an empty pair both mean the state's own name, so "state run ()" gives the name "run";
// a string gives itself. In the empty case the close token is pushed back so expect(close)
// consumes it. The result is stored only in pass 2.
void Parser::parseStateArg(const char* open, const char* close, int32_t which, State* state) {
  if (!accept(open)) return;
  eRef<Token> u = next();
  eString argument;
  if (u->is("auto")) {
    argument = state->_name;
  } else if (u->is(close)) {
    unget(u);
    argument = state->_name;
  } else if (u->isString()) {
    argument = u->getText();
  } else {
    error(eString("state arg must be either <") + "auto" + "> or string", u);
  }
  if (_pass == 2) (which == 1 ? state->_animPrefix : state->_animName) = argument;
  expect(close);
}

// All checking and slot numbering happen in pass 1; pass 2 only skips the same tokens. The
// optional name is read with next(false) and pushed back when it is not an identifier, so both
// passes consume alike.
void Parser::parseGadget(State* state, bool isAbstract) {
  eRef<Token> c = next();
  const eString& className = c->getText();
  if (_pass == 2) {
    // The instance name stands on the class's line; it was taken in pass 1.
    if (isAbstract) return;
    eRef<Token> n = next(false);
    if (!n->isIdent()) unget(n);
    return;
  }
  const eTypeInfo* type = eTypeInfo::findByName(className.c_str());
  if (!type) error("Class " + className + " is not registered.", c);
  if (!type->isKindOf(&Gadget::typeInfo)) error("Class " + className + " must be Gadget.", c);
  // An abstract gadget takes no name and no slot; it is only listed in the state info.
  if (isAbstract) {
    getStateInfo(state)->_abstractGadgets.append(new AbstractGadget(type));
    return;
  }
  eRef<Token> n = next(false);
  eString name;
  if (n->isIdent()) {
    name = n->getText();
  } else {
    unget(n);
    // Without a name the gadget is called after its class, so two unnamed gadgets of one class in
    // the same extends chain clash.
    name = eString(type->name);
  }
  // Enclosing states are not searched: a sub-state may reuse an outer name.
  for (State* t = state; t; t = t->_extends)
    if (declaresGadget(t, name)) error("Gadget name " + name + " already defined: ", c);
  // Slots are numbered across the whole actor in declaration order by _gadgetCount. The
  // declaration is built in place in the array's new element.
  GadgetDecl* decl = state->_gadgets.addSlot();
  new (decl) GadgetDecl{name, type, nullptr, _gadgetCount++};
}

// Parses "node Type name(\"mask\")". The tokens are read in both passes, but all checks and
// changes happen in pass 1. The names "me" and "world" are refused, and a name may be declared
// once per state info. If findNodeRef already knows the name, its class must match and only its
// mask is replaced. Otherwise a new slot comes from _nodeRefCount and its mask is appended,
// keeping _masks indexed by slot.
NodeRef* Parser::parseNode(State* state) {
  eRef<Token> type = next();
  if (!type->isIdent()) error("noderef type must be identifier", type);
  eRef<Token> name = next();
  if (!name->isIdent()) error("noderef name must be identifier", name);
  expect("(");
  eRef<Token> mask = next();
  if (!mask->isString()) error("noderef mask must be string", mask);
  expect(")");
  if (_pass == 2) return nullptr;
  const eString& text = name->getText();
  if (text.equalsText("me")) error("noderef me is reserved", name);
  if (text.equalsText("world")) error("noderef world is invalid", name);
  StateInfo* info = getStateInfo(state);
  if (!info->_nodeNames.insert(text.c_str()).second) error("noderef " + text + " already defined elsewhere: ", name);
  const eString& className = type->getText();
  const eTypeInfo* nodeClass = eTypeInfo::findByName(className.c_str());
  if (!nodeClass) error("Class " + className + " is not registered.", type);
  if (!nodeClass->isKindOf(&eNode::typeInfo)) error("Class " + className + " is not eNode or its child.", type);
  if (NodeRef* found = findNodeRef(text, state)) {
    // A new path for the whole actor; no new slot.
    if (found->_class != nodeClass) error("invalid noderef type", type);
    _namespace->_masks[found->_slot] = mask->getText();
    return found;
  }
  eRef<NodeRef> ref = new NodeRef(text, nodeClass, _nodeRefCount++);
  state->_nodeRefs.append(ref);
  _namespace->_masks.append(mask->getText());
  return ref;
}

// Parses "when sender.message() statement". The statement is parsed in both passes, but the clause
// is built only in pass 2. An identifier starting with A to Z names a script (e.g. "Door", not
// "door"). "me" and "world" are special, any other identifier is a gadget resolved through its
// event, and a string names an actor instance.
When* Parser::parseWhen(State* state) {
  eRef<Token> sender = next();
  eRef<Token> dot = next();
  eRef<Token> message;
  if (dot->is("."))
    message = next();
  else
    unget(dot);
  expect("(");
  expect(")");
  eRef<VoidInstruction> code = parseStatement(state);
  if (_pass == 1) return nullptr;
  const eString name = message ? message->getText() : eString();
  const eString& s = sender->getText();
  const bool isScript = sender->isIdent() && s[0] >= 'A' && s[0] <= 'Z';
  if (!message && (sender->isIdent() || sender->isString())) {
    // Every clause names its message; the script and actor forms say so as
    // the gadget form does.
    const char* form = isScript ? "when Script.message()" : sender->isString() ? "when \"actor\".message()"
                                                                               : "when gadget.event()";
    error(eString("syntax error: ") + '"' + form + "\" ", sender);
  }
  eRef<When> when;
  if (isScript) {
    when = new ActorClassWhen(s, name, code);
  } else if (sender->isIdent()) {
    if (s.equalsText("me")) {
      when = new MeWhen(name, code);
    } else if (s.equalsText("world")) {
      when = new WorldWhen(name, code);
    } else {
      const eTypeInfo* gadgetClass = nullptr;
      int32_t slot = -1;
      // A non-negative slot gives a GadgetInstanceWhen, a class without a slot gives a
      // GadgetClassWhen, and neither is an error.
      findGadgetByEvent(gadgetClass, slot, s.c_str(), name.c_str(), state);
      if (slot >= 0)
        when = new GadgetInstanceWhen(slot, name, code);
      else if (gadgetClass)
        when = new GadgetClassWhen(gadgetClass, name, code);
      else
        error("event " + s + "." + name + " not exported by any gadget.", sender);
    }
  } else if (sender->isString()) {
    when = new ActorInstanceWhen(s, name, code);
  } else {
    error("First param of when must be identifier or string.", sender);
  }
  // _whens is a multimap keyed by sameKey. Equal keys alone are not duplicates; only a clause that
  // is also sameAs an earlier one raises the error.
  StateInfo* info = getStateInfo(state);
  const size_t key = when->sameKey();
  for (auto [w, end] = info->_whens.equal_range(key); w != end; ++w)
    if (w->second->sameAs(when)) error("when already defined.", sender);
  info->_whens.emplace(key, when);
  // A clause of the parent script is replaced where it stood: the first the
  // same in the state's list.
  for (; info->_whensIndexed < state->_whens.count; ++info->_whensIndexed)
    info->_whenAt.emplace(state->_whens[info->_whensIndexed]->sameKey(), info->_whensIndexed);
  int32_t same = -1;
  for (auto [w, end] = info->_whenAt.equal_range(key); w != end; ++w)
    if ((same < 0 || w->second < same) && state->_whens[w->second]->sameAs(when)) same = w->second;
  if (same >= 0) {
    state->_whens[same] = when;
    return when;
  }
  state->_whens.append(when);
  return when;
}

}  // namespace ejix_parser
