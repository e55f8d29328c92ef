// Statements and conditions: blocks, shifts, "owner" and "super", sends,
// branches, delays and gadget calls.
#include <iostream>

#include "core/TextNumber.h"
#include "core/Token.h"
#include "core/Tokenizer.h"
#include "jix/Actor.h"
#include "jix/ControlInstructions.h"
#include "jix/GadgetInstructions.h"
#include "jix/Namespace.h"
#include "jix/Parser.h"
#include "jix/SendInstructions.h"
#include "jix/ShiftInstruction.h"

namespace ejix_parser {

namespace {

// Names the node references of sends to a path, across every compile.
int32_t s_pathSendCount = 0;

struct Nesting {
  explicit Nesting(int32_t& depth) : depth(++depth) {}
  ~Nesting() { --depth; }
  int32_t& depth;
};

}  // namespace

// Dispatches on the statement's first token; any other token is given back and read as a message
// call "gadget.name(...)". The depth test comes before Nesting, so with kMaxCodeDepth 64 a
// statement found while _codeDepth is already 64 fails. Nesting undoes its increment on every
// return path.
eRef<VoidInstruction> Parser::parseStatement(State* state) {
  eRef<Token> t = next();
  if (_codeDepth >= kMaxCodeDepth) error("code nested deeper than 64: ", t);
  Nesting nesting(_codeDepth);
  if (t->is("{")) return parseBlock(state);
  if (t->is("shift")) return parseShift(state);
  // These keywords are whole statements and read no further tokens, so pass 1 just skips them;
  // their checks need the base state and inherited code, which pass 2 has.
  if (t->is("owner")) return _pass == 2 ? parseOwner(state, t) : nullptr;
  if (t->is("super")) return _pass == 2 ? parseSuper(state, t) : nullptr;
  if (t->is("send")) return parseSend(state);
  if (t->is("mcast")) return parseMcast(state);
  if (t->is("bcast")) return parseBcast(state);
  if (t->is("if")) return parseIf(state);
  if (t->is("after")) return parseAfter(state);
  unget(t);
  return parseMsgCall(state);
}

// Reads statements up to "}". An empty block becomes an EmptyVoidInstruction, and a single
// statement is returned without a wrapper. Larger blocks have their capacity trimmed to their
// count.
eRef<VoidInstruction> Parser::parseBlock(State* state) {
  eRef<BlockInstruction> block = new BlockInstruction;
  while (!accept("}")) block->append(parseStatement(state));
  if (block->_statements.count == 0) return new EmptyVoidInstruction;
  if (block->_statements.count == 1) return block->_statements[0];
  block->_statements.setCapacity(block->_statements.count);
  return block.get();
}

eRef<VoidInstruction> Parser::parseIf(State* state) {
  expect("(");
  eRef<BoolInstruction> condition = parseCondition(state);
  expect(")");
  eRef<VoidInstruction> body = parseStatement(state);
  // The body's own parseStatement has already taken any else that follows a nested if, so an else
  // binds to the nearest if.
  if (!accept("else")) return new IfInstruction(condition, body);
  eRef<VoidInstruction> elseBody = parseStatement(state);
  return new IfElseInstruction(condition, body, elseBody);
}

eRef<VoidInstruction> Parser::parseAfter(State* state) {
  expect("(");
  eRef<Token> d = next();
  // The text is converted before the token kind is checked, but the value is used only for a
  // number token; !(delay > 0) also rejects zero and NaN.
  const double delay = textToDouble(d->getText().c_str());
  if (!d->isNumber() || !(delay > 0)) error("positive float expected", d);
  expect(")");
  eRef<VoidInstruction> statement = parseStatement(state);
  return new AfterInstruction(float(delay), statement);
}

eRef<VoidInstruction> Parser::parseShift(State* state) {
  eRef<Token> first = next();
  TArray<eString> names(4);
  names.append(first->getText());
  eString path = first->getText();
  // Each "::" arrives as two ":" tokens. For example "a::b" gives names {a, b} and path "a::b".
  while (accept(":")) {
    expect(":");
    eRef<Token> name = next();
    names.append(name->getText());
    path += "::" + name->getText();
  }
  // Pass 1 cannot resolve targets that are declared later, but it still consumes the optional
  // bracket argument so the token stream stays in step; the scratch request is thrown away.
  if (_pass == 1) {
    ShiftRequest scratch;
    parseShiftParam(scratch, state);
    return nullptr;
  }
  State* target = nullptr;
  State* scope = nullptr;
  if (names.count == 1) {
    // The nearest state out from here that has such a child.
    for (State* s = state; s && !target; s = s->_owner) {
      target = findChild(s, names[0]);
      scope = s;
    }
  } else {
    // From the root; the scope is the deepest state on the way that holds
    // the state being compiled.
    State* current = state;
    while (current->_owner) current = current->_owner;
    // Before each step down, scope moves to current if the compiled state lies within it. For
    // example, with path X::Y compiled in R::X::Z, scope is R, then X, and target is R::X::Y.
    for (const eString& name : names) {
      if (state->isWithin(current)) scope = current;
      current = findChild(current, name);
      // A missing name leaves current null, so target is null and the error below reports the
      // whole written path.
      if (!current) break;
    }
    target = current;
  }
  if (!target) error("state " + path + " cannot be found.", first);
  eRef<ShiftInstruction> shift = new ShiftInstruction(target, scope);
  parseShiftParam(shift->_request, state);
  return shift.get();
}

void Parser::parseShiftParam(ShiftRequest& request, State* state) {
  eRef<Token> open = next();
  unget(open);
  // The argument is optional: peeking keeps the token for the caller unless it is "[".
  if (!open->is("[")) return;
  StatusDesc desc;
  enumShifts(desc, state);
  if (desc.matches.count == 0) error("<shift> not exported by any gadget.", open);
  Gadget* staticGadget = nullptr;
  // Exactly one parameter per shift: no growth room.
  request.params.setCapacity(request.params.count + 1);
  ShiftParam* param = request.params.addSlot();
  // The new slot is constructed in place before parseParams writes its slot and value.
  new (param) ShiftParam;
  parseParams(staticGadget, param->slot, param->value, open, eString("shift"), desc, state, "[", "]");
}

eRef<VoidInstruction> Parser::parseOwner(State* state, const Token* keyword) {
  // Only update code (_codeContext 1) may hand control to the owner, and the root has no owner.
  if (_codeContext == 0) error("owner in enter block.", keyword);
  if (_codeContext == 2) error("owner in leave block.", keyword);
  if (_codeContext == -1) notImplemented("owner in when block.");
  if (!state->_owner) error("owner in root update.", keyword);
  return new OwnerUpdateInstruction(state);
}

eRef<VoidInstruction> Parser::parseSuper(State* state, const Token* keyword) {
  if (_codeContext == -1) notImplemented("super in when block.");
  if (!findBaseState(state)) error("no super actor.", keyword);
  // The block's own code is stored once read: this is still the parent's.
  VoidInstruction* inherited = _codeContext == 0 ? state->_enter : _codeContext == 1 ? state->_update : state->_leave;
  // When the inherited state has no such block, "super" compiles to nothing.
  if (!inherited) return new EmptyVoidInstruction;
  return new SuperInstruction(inherited);
}

eRef<VoidInstruction> Parser::parseSend(State* state) {
  eRef<Token> target = next();
  expect(".");
  eRef<Token> message = next();
  if (!message->isIdent()) error("must be identifier for msg name: ", message);
  // A node-reference target takes an argument chosen among the messages its class declares. A
  // string target is a path and takes only "()".
  if (!target->isString()) {
    NodeRef* ref = findNodeRef(target->getText(), state);
    if (!ref) error("noderef " + target->getText() + " not found.", target);
    StatusDesc desc;
    enumNodeMsgParams(desc, message, ref->_class);
    Gadget* staticGadget = nullptr;
    int32_t slot = -1;
    eRef<eRefCounter> argument;
    parseParams(staticGadget, slot, argument, target, message->getText(), desc, state, "(", ")");
    return new NodeRefSendInstruction(ref, message->getText(), argument);
  }
  expect("(");
  expect(")");
  // Each pass makes its own reference; the second pass's is the one kept.
  eRef<NodeRef> ref = new NodeRef("#" + eString(s_pathSendCount++), &Actor::typeInfo, _nodeRefCount++);
  state->_nodeRefs.append(ref);
  _namespace->_masks.append("/*/" + target->getText());
  return new NodeRefSendInstruction(ref, message->getText(), nullptr);
}

eRef<VoidInstruction> Parser::parseMcast(State* state) {
  (void)state;
  eRef<Token> target = next();
  expect(".");
  eRef<Token> message = next();
  expect("(");
  expect(")");
  // The whole statement is read before the notice and the checks. The notice goes to standard
  // output and does not stop the compile.
  deprecated("mcast", target);
  if (!message->isIdent()) error("must be identifier for mcast", message);
  if (target->isIdent()) return new McastClassInstruction(target->getText(), message->getText());
  if (target->isString()) return new McastInstanceInstruction(target->getText(), message->getText());
  // error never returns, so nothing follows.
  error("must be identifier or string for mcast target", target);
}

eRef<VoidInstruction> Parser::parseBcast(State* state) {
  (void)state;
  eRef<Token> message = next();
  expect("(");
  expect(")");
  deprecated("bcast", message);
  if (!message->isIdent()) error("must be identifier for bcast msg name", message);
  return new BcastInstruction(message->getText());
}

void Parser::deprecated(const char* keyword, const Token* token) {
  std::cout << " *** INFO: " << keyword << " is deprecated: " << token->toString() << std::endl;
}

eRef<VoidInstruction> Parser::parseMsgCall(State* state) {
  eRef<Token> gadget = next();
  if (!gadget->isIdent()) error("Must be identifier: ", gadget);
  expect(".");
  eRef<Token> first = next();
  if (!first->isIdent()) error("Must be identifier: ", first);
  eString name = first->getText();
  // Message names may be dotted. For example "anim.play.loop" gives gadget "anim" and name
  // "play.loop".
  while (accept(".")) {
    eRef<Token> part = next();
    if (!part->isIdent()) error("Must be identifier: ", part);
    name += "." + part->getText();
  }
  const GadgetCall call = parseGadgetCall(gadget, name, state, EIT_MESSAGE);
  if (call.isStatic) return new StaticMsgInstruction(call.staticGadget, name, call.argument);
  return new MsgInstruction(call.slot, name, call.argument);
}

eRef<BoolInstruction> Parser::parseCondition(State* state) {
  eRef<BoolInstruction> result;
  AndInstruction* chain = nullptr;  // result, once a second term came
  for (;;) {
    eRef<Token> t = next();
    if (result) {
      if (!t->is("&")) error(eString("'") + "&" + "'" + " expected.", t);
      t = next();
      if (t->is("&")) t = next();
    } else if (t->is("&")) {
      error("unexpected AND op", t);
    }
    const bool negated = t->is("!");
    if (!negated) unget(t);
    eRef<BoolInstruction> term = parseStatusCall(state);
    if (negated) term = new NotInstruction(term);
    if (!result)
      result = term;
    else if (chain)
      chain->append(term);
    else
      result = chain = new AndInstruction(result, term);
    // Only ")" ends a condition; any other token must start the next "&".
    eRef<Token> after = next();
    unget(after);
    if (after->is(")")) return result;
  }
}

eRef<BoolInstruction> Parser::parseStatusCall(State* state) {
  eRef<Token> gadget = next();
  expect(".");
  eRef<Token> status = next();
  const eString& name = status->getText();
  const GadgetCall call = parseGadgetCall(gadget, name, state, EIT_STATUS);
  if (call.isStatic) return new StaticStatusInstruction(call.staticGadget, name, call.argument);
  return new StatusInstruction(call.slot, name, call.argument);
}

Parser::GadgetCall Parser::parseGadgetCall(const Token* gadget, const eString& name, State* state,
                                           EnumItemType kind) {
  StatusDesc desc;
  findGadgetsByStatusOrMsg(desc, gadget, name.c_str(), state, kind);
  GadgetCall call;
  parseParams(call.staticGadget, call.slot, call.argument, gadget, name, desc, state, "(", ")");
  // parseParams set desc.isStatic from the chosen match, so it is copied after the call.
  call.isStatic = desc.isStatic;
  return call;
}

}  // namespace ejix_parser
