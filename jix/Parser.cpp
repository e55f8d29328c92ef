// The compiler's object, its error reporting, the file level ("persistent",
// "actor", "extends", the default gadgets and "me") and the compile entry.
#include "jix/Parser.h"

#include <iostream>

#include "core/PPTokenizer.h"
#include "core/Token.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"
#include "jix/Anim.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "jix/PropertyCompleter.h"
#include "jix/ScriptError.h"
#include "jix/Timer.h"
#include "platform/ascii.h"
#include "scene/Cache.h"

namespace ejix_parser {

E_DEFINE_CLASS(AbstractGadget, "AbstractGadget", 0x07EA0101, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(BaseState, "BaseState", 0x07EA0100, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(StateInfo, "StateInfo", 0x07EA0102, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(Parser, "Parser", 0x07EA0200, &eObject::typeInfo, zeroFilled, noHandler)

namespace {

// The script files being compiled, outermost first, by a name that every
// spelling of one file shares, so that a script extending itself, directly
// or through others, is caught instead of recursing without end.
TArray<eString>& compilesInProgress() {
  // A function-local static, so the list exists at first use and one list serves every nested
  // compile.
  static TArray<eString> files;
  return files;
}

// Turns backslashes into slashes, lowers ASCII letters, collapses repeated slashes and strips a
// leading "./". For example, "./Scripts//Door.def" becomes "scripts/door.def".
eString fileKey(const eString& path) {
  eString key;
  for (int32_t i = 0; i < path.length(); ++i) {
    const char c = path[i] == '\\' ? '/' : lowerAscii(path[i]);
    if (c == '/' && key.length() > 0 && key[key.length() - 1] == '/') continue;
    key += c;
  }
  while (key.startsWith("./")) key = key.right(key.length() - 2);
  return key;
}

// Holds a file on the list for as long as it is being compiled; a fatal error
// that the fuzz targets turn into an exception takes it off as well.
struct CompileInProgress {
  // A path beginning with "?" is never listed, so it takes no part in the self-extension check.
  explicit CompileInProgress(const char* path) : listed(path[0] != '?') {
    if (listed) compilesInProgress().append(fileKey(eString(path)));
  }
  ~CompileInProgress() {
    // Compiles nest and each inner guard is destroyed first, so the last entry is always this
    // file's.
    if (listed) compilesInProgress().pop();
  }
  bool listed;
};

// Gives every typed property of the tree the assignment it restores when its
// state is left.
void linkRestores(State* state) {
  // The search starts at the owner, so a property is linked to the nearest enclosing assignment of
  // the same slot and name, never to itself. It gets null when there is none.
  for (Property* p : state->_properties) p->_restore = Parser::findOuterProperty(p, state->_owner);
  for (State* child : state->_children) linkRestores(child);
}

}  // namespace

BaseState::BaseState(State* state) : _state(state) {}

void CollectStates::visit(State* state) { _parser->addBaseState(state); }

Parser::Parser() = default;

Parser::~Parser() = default;

eRef<Token> Parser::next(bool skipEol) { return _tokenizer->next(skipEol); }

void Parser::unget(const eRef<Token>& token) { _tokenizer->ungetToken(token); }

void Parser::expect(const char* text) {
  eRef<Token> t = next();
  // The expected text is consumed either way; a mismatch is a compile error, which never returns.
  if (!t->is(text)) error(eString(text) + " expected; found ", t);
}

bool Parser::accept(const char* text) {
  eRef<Token> t = next();
  if (t->is(text)) return true;
  // Unlike expect, a mismatch is pushed back so the caller can try another form.
  unget(t);
  return false;
}

void Parser::error(const char* message, const Token* token) {
  // The tokenizer's context goes to both standard error and standard output, and output is flushed
  // before the fatal error.
  _tokenizer->dump(std::cerr);
  _tokenizer->dump(std::cout);
  std::cout.flush();
  scriptFatal("Parser", 422, "ParserError: %s\n%s", message, token ? token->toString().c_str() : "no token");
}

void Parser::notImplemented(const char* message) { scriptFatal("Parser", 439, "NOT IMPLEMENTED: %s", message); }

StateInfo* Parser::findStateInfo(const State* state) const {
  const auto found = _stateInfoIndex.find(state);
  return found == _stateInfoIndex.end() ? nullptr : _stateInfos[found->second].info.get();
}

StateInfo* Parser::getStateInfo(State* state) {
  if (StateInfo* info = findStateInfo(state)) return info;
  // The index stores the entry count before the slot is added, which is exactly the new entry's
  // position. The entry is then constructed in place in that slot.
  _stateInfoIndex.emplace(state, _stateInfos.count);
  StateInfoEntry* e = _stateInfos.addSlot();
  new (e) StateInfoEntry{state, new StateInfo};
  return e->info;
}

void Parser::addBaseState(State* state) {
  BaseState* base = new BaseState(state);
  _baseStates.append(base);
  // try_emplace keeps the first record for a state. A state collected twice stays mapped to its
  // first BaseState, although both records are appended.
  _baseStateOf.try_emplace(state, base);
}

BaseState* Parser::findBaseState(State* state) const {
  const auto found = _baseStateOf.find(state);
  return found == _baseStateOf.end() ? nullptr : found->second;
}

State* Parser::findChild(State* parent, const eString& name) {
  const int32_t i = _children[parent].find(
      parent->_children, [](const State* child) -> const eString& { return child->_name; }, name.c_str());
  return i < 0 ? nullptr : parent->_children[i].get();
}

int32_t Parser::abstractGadgetCount(const State* state) const {
  const StateInfo* info = findStateInfo(state);
  return info ? info->_abstractGadgets.count : 0;
}

const eTypeInfo* Parser::abstractGadgetClass(const State* state, int32_t index) const {
  // Called only with an index below abstractGadgetCount(state). A nonzero count already implies
  // that the state's info exists.
  return findStateInfo(state)->_abstractGadgets[index]->_class;
}

NodeRef* Parser::findNodeRef(const eString& name, State* state) {
  auto nameOf = [](const NodeRef* ref) -> const eString& { return ref->_name; };
  // Searches each enclosing state outward, and at each one its extends chain. An inner or
  // inherited declaration therefore hides an outer one of the same name.
  for (State* e = state; e; e = e->_owner)
    for (State* t = e; t; t = t->_extends) {
      const int32_t i = _nodeRefs[t].find(t->_nodeRefs, nameOf, name.c_str());
      if (i >= 0) return t->_nodeRefs[i];
    }
  return nullptr;
}

Property* Parser::findOuterProperty(const Property* property, State* enclosing) {
  for (State* s = enclosing; s; s = s->_owner)
    if (Property* p = s->findProperty(property->_slot, property->_name)) return p;
  return nullptr;
}

// Compiles in two passes over the same tokens. The first pass builds the namespace, new or
// inherited. The second runs over the reset tokens and parses the bodies again into that same
// namespace.
eRef<Namespace> Parser::parse(Tokenizer* tokenizer) {
  _tokenizer = tokenizer;
  _bodyDepth = 0;
  eRef<Namespace> script = parseFile(nullptr);
  // A file without an actor leaves script null, which is reported at the next token.
  if (!script) error("empty file.", next());
  tokenizer->reset();
  script->_sourceName = tokenizer->getFileName();
  _bodyDepth = 0;
  parseFile(script);
  // The counters started by createActor (3 gadgets, 1 node) or by inherit (the parent's counts)
  // become the script's slot counts only after the second pass.
  script->_gadgetSlots = _gadgetCount;
  script->_nodeRefSlots = _nodeRefCount;
  return script;
}

eRef<Namespace> Parser::parseFile(Namespace* given) {
  eRef<Namespace> script = given;
  _pass = given ? 2 : 1;
  bool persistent = false;
  while (_tokenizer->hasMoreTokens()) {
    eRef<Token> t = next();
    if (t->isEof()) break;
    if (t->is("persistent")) {
      if (persistent) error("<persistent> modifier already used.", t);
      // The flag is not reset after an actor, so it carries over to any later actor in the same
      // file.
      persistent = true;
      continue;
    }
    if (!t->is("actor")) error("unknown token at top level", t);
    eRef<Token> name = next();
    if (!name->isIdent()) error("Must be identifier after keyword <actor>: ", name);
    eRef<Token> extends = next();
    eString parent;
    if (extends->is("extends"))
      parent = parseExtends();
    else
      unget(extends);
    // Only pass 1 creates or inherits the namespace and sets its name and flag. Pass 2 still reads
    // any extends path, so the tokens stay in step.
    if (_pass == 1) {
      script = parent.isEmpty() ? createActor() : inherit(parent, extends);
      script->_name = name->getText();
      script->_persistent = persistent;
    }
    _namespace = script;
    parseStateBody(script);
  }
  // A nonzero depth at the end of the file means a body was left open. Depth 1 is an open actor;
  // more means a state is open inside one.
  if (_bodyDepth != 0)
    error(_tokenizer->getFileName() + (_bodyDepth == 1 ? ": open actor" : ": open state and actor"), nullptr);
  return script;
}

// Dotted names join with backslashes, so "base.door" becomes "base\door". A single name goes in
// the directory of the file being compiled. For example, "extends base" in
// "scripts/level/door.def" gives "scripts/level/base".
eString Parser::parseExtends() {
  eString path;
  for (;;) {
    eRef<Token> part = next();
    if (!part->isIdent()) error("Must be identifier after keyword <extends>: ", part);
    path += part->getText();
    if (!accept(".")) break;
    path += "\\";
  }
  if (path.findChar('\\') >= 0) return path;
  // A single name lies beside the file that names it.
  const eString file = _tokenizer->getFileName();
  // A file name beginning with "?" gets no directory.
  if (file.startsWith("?")) return path;
  int32_t cut = 0;
  for (int32_t i = 0; i < file.length(); ++i)
    if (file[i] == '/' || file[i] == '\\') cut = i + 1;
  return file.left(cut) + path;
}

eRef<Namespace> Parser::inherit(const eString& path, const Token* at) {
  const eString file = path + ".def";
  const TArray<eString>& compiling = compilesInProgress();
  const eString key = fileKey(file);
  for (const eString& f : compiling)
    if (f == key) error("script extends itself: ", at);
  if (compiling.count >= kMaxExtendsDepth) error("scripts extend one another too deep: ", at);
  eRef<eRefCounter> cached = Cache::getPrivate(file, compileScript);
  eRef<Namespace> parent = eKindCast<Namespace>(cached.get());
  eRef<Namespace> script = parent;
  // A parent with misc.single true is used as it is, with no copy and no _super. Otherwise the
  // clone becomes the new script, and _super keeps the parent.
  if (!parent->getBool("misc.single", false)) {
    eCloner cloner(1);
    script = cloner.cloneAs(parent.get());
    script->_super = parent;
  }
  // Every state of the result, inherited ones included, is recorded as a base state.
  CollectStates collect(this);
  script->accept(&collect);
  // The counters continue from the parent's counts, so new declarations take slots after the
  // inherited ones, which keep their numbers.
  _gadgetCount = parent->_gadgetSlots;
  _nodeRefCount = parent->_nodeRefSlots;
  return script;
}

eRef<Namespace> Parser::createActor() {
  eRef<Namespace> script = new Namespace;
  script->_depth = 0;
  // The collision gadget's class belongs to a later subsystem: it is found by
  // its registered name.
  const eTypeInfo* defaults[] = {&Anim::typeInfo, &Timer::typeInfo, eTypeInfo::findByName("eActorCollision")};
  const char* names[] = {"anim", "timer", "eActorCollision"};
  // Gadget slots 0 to 2 are anim, timer and eActorCollision. When no class of that last name is
  // registered, its type is null, which CreateGadgetsFromNamespace reports as fatal.
  for (int32_t i = 0; i < 3; ++i) {
    GadgetDecl* decl = script->_gadgets.addSlot();
    new (decl) GadgetDecl{eString(names[i]), defaults[i], nullptr, i};
  }
  _gadgetCount = 3;
  // Node slot 0 is "me": an Actor at path ".", which resolves to the actor itself.
  script->_nodeRefs.append(new NodeRef(eString("me"), &Actor::typeInfo, 0));
  script->_masks.append(eString("."));
  _nodeRefCount = 1;
  return script;
}

eRef<Namespace> compileScriptSource(const char* path, const PPBudget& budget) {
  // Keeps this file on the compile list until the function returns, so scripts it extends can
  // detect a cycle back to it.
  CompileInProgress listed(path);
  PPTokenizer tokenizer(path);
  tokenizer.setBudget(budget);
  eRef<Namespace> script;
  {
    Parser parser;
    script = parser.parse(&tokenizer);
  }
  // Every state gets its gadgets' declared defaults, then what it restores.
  PropertyCompleter completer;
  script->accept(&completer);
  // Restores are linked after completion, so the default properties the completer adds can also be
  // found as outer assignments.
  linkRestores(script);
  return script;
}

}  // namespace ejix_parser
