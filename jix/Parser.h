#pragma once
// The script compiler: a recursive-descent parser over the preprocessor's
// tokens that reads one script source twice. The first pass makes the
// states, gadget and node declarations (and their slots) and the "misc"
// entries; the second finds them again and builds the typed properties,
// code, when-clauses and "super"/"owner" statements, which need what the
// first pass declared. Every error is fatal, at the token that caused it.
//
// Namespace ejix_parser: Parser (registered; an InterfaceQueries whose abstract
// gadgets are its StateInfo records and whose errors dump the tokenizer's
// context to standard error and output before the fatal "ParserError: %s\n%s"),
// BaseState, StateInfo, AbstractGadget (registered), CollectStates;
// compileScriptSource, installed as theScriptCompiler by registerJixClasses (a
// PPTokenizer over the source, both passes, then PropertyCompleter and the
// restore links). Parser.cpp: the object, errors, the file level ("persistent",
// "actor", "extends" through Cache::getPrivate with "misc.single", the default
// gadgets "anim", "timer" and "eActorCollision" (found by its registered name)
// and "me"), the list of files being compiled (a script that extends itself,
// through any spelling of its name, is a parser error; at most kMaxExtendsDepth
// deep). A compile looks names up through hashed indexes, so its time grows
// with the script's size: a state's children, node references and gadget
// declarations by name (NameIndex and the queries' GadgetIndex, brought up to
// each list's end as it grows; a call asks only the gadget of its prefix and
// those whose class answers under names of its own), the inherited states, and
// per state this file's node names, properties and when-clauses
// (When::sameKey). ParserState.cpp: state bodies (states nest at most
// State::kMaxDepth deep, a parser error beyond), ParserCode.cpp: statements and
// conditions (nesting bounded by kMaxCodeDepth), ParserProp.cpp: "prop" items
// and the xref rule (applied while the defaults are still first: a second item
// changes nothing), ParserParams.cpp: arguments (StatusDesc::paramTypesText;
// two numbers and the closing delimiter against a triple take a pair declared
// after it).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/PPTokenizer.h"
#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/InterfaceQueries.h"
#include "jix/StateAction.h"

class BoolInstruction;
class Gadget;
class Namespace;
class NodeRef;
class Property;
class State;
class Token;
class Tokenizer;
class VoidInstruction;
class When;
struct ShiftRequest;

namespace ejix_parser {

// Some gadget of a class in a state: declared "abstract", with neither an
// instance nor a slot; the queries see it as a candidate.
class AbstractGadget : public eRefCounter {
  E_DECLARE_CLASS(AbstractGadget);

 public:
  AbstractGadget() = default;
  explicit AbstractGadget(const eTypeInfo* gadgetClass) : _class(gadgetClass) {}

  const eTypeInfo* _class = nullptr;
};

// A state of the script the actor extends; redefined once this file
// declares it again.
class BaseState : public eRefCounter {
  E_DECLARE_CLASS(BaseState);

 public:
  BaseState() = default;
  explicit BaseState(State* state);

  eRef<State> _state;
  int32_t _redefined = 0;
};

// What this file declared in one state, so that nothing is declared twice,
// hashed: a script may declare thousands of each.
class StateInfo : public eRefCounter {
  E_DECLARE_CLASS(StateInfo);

 public:
  TArray<eRef<AbstractGadget>> _abstractGadgets;
  std::unordered_set<std::string> _propNames;  // "section.key"
  std::unordered_set<std::string> _nodeNames;
  // This file's clauses, and the positions of all the state's clauses
  // (inherited ones too), by When::sameKey.
  std::unordered_multimap<size_t, eRef<When>> _whens;
  std::unordered_multimap<size_t, int32_t> _whenAt;
  int32_t _whensIndexed = 0;  // entries of the state's list entered into _whenAt
};

// The first entry of each name in one of a state's lists. The lists only
// grow while a script compiles: the index is brought up to its list's end
// before each lookup.
struct NameIndex {
  template <class List, class NameOf>
  int32_t find(const List& list, NameOf nameOf, const char* name) {
    for (; indexed < list.count; ++indexed) first.try_emplace(nameOf(list[indexed]).c_str(), indexed);
    const auto found = first.find(name);
    return found == first.end() ? -1 : found->second;
  }

  std::unordered_map<std::string, int32_t> first;
  int32_t indexed = 0;
};

// The record a parser keeps of a state this file touched.
struct StateInfoEntry {
  eRef<State> state;
  eRef<StateInfo> info;
};

}  // namespace ejix_parser

template <>
struct eRelocatable<ejix_parser::StateInfoEntry> : std::true_type {};

namespace ejix_parser {

class Parser;

// Lists every state of a tree as an inherited one.
class CollectStates : public StateAction {
 public:
  explicit CollectStates(Parser* parser) : _parser(parser) {}
  void visit(State* state) override;

  Parser* _parser;
};

class Parser final : public eObject, public InterfaceQueries {
  E_DECLARE_CLASS(Parser);

 public:
  // Code nests at most this deep (blocks, branches, delays), so that the
  // parser and the code it builds stay well inside the stack.
  static constexpr int32_t kMaxCodeDepth = 64;
  // Scripts extend one another at most this deep.
  static constexpr int32_t kMaxExtendsDepth = 32;

  Parser();
  ~Parser() override;

  // Both passes over the tokenizer's text, then the actor's slot counts.
  eRef<Namespace> parse(Tokenizer* tokenizer);

  // Each compile error: the tokenizer's context on the standard error and
  // output streams, then fatal "ParserError: <message>\n<token>".
  [[noreturn]] void error(const char* message, const Token* token) override;
  [[noreturn]] void error(const eString& message, const Token* token) { error(message.c_str(), token); }
  // Fatal "NOT IMPLEMENTED: <message>".
  [[noreturn]] static void notImplemented(const char* message);

  StateInfo* getStateInfo(State* state);
  StateInfo* findStateInfo(const State* state) const;
  void addBaseState(State* state);
  BaseState* findBaseState(State* state) const;
  // The first child of parent of that name; null when none.
  State* findChild(State* parent, const eString& name);
  // The node reference of that name seen from state: the state and its
  // inherited chain, then the same for each enclosing state.
  NodeRef* findNodeRef(const eString& name, State* state);
  // The nearest assignment of the same gadget slot and name from enclosing
  // outwards; null when none.
  static Property* findOuterProperty(const Property* property, State* enclosing);

  TArray<eRef<BaseState>> _baseStates;


 protected:
  int32_t abstractGadgetCount(const State* state) const override;
  const eTypeInfo* abstractGadgetClass(const State* state, int32_t index) const override;

 private:
  // Tokens, end-of-line tokens skipped unless asked for.
  eRef<Token> next(bool skipEol = true);
  void unget(const eRef<Token>& token);
  // Reads one token and fails unless it is the keyword or symbol text.
  void expect(const char* text);
  // Reads the next token; gives it back unless it is the keyword or symbol.
  bool accept(const char* text);

  // The file level.
  // Pass 1 (null) makes the namespace, pass 2 reads the file into it again.
  eRef<Namespace> parseFile(Namespace* script);
  eString parseExtends();
  // The namespace of an actor extending the script at path: the parent's
  // copy, or the parent itself for a "misc.single" parent.
  eRef<Namespace> inherit(const eString& path, const Token* at);
  // A new actor's namespace with the default gadgets and "me".
  eRef<Namespace> createActor();

  // State bodies.
  State* parseStateBody(State* state);
  State* parseState(State* enclosing, bool isDefault, bool isTerminal);
  void parseStateArg(const char* open, const char* close, int32_t which, State* state);
  void parseGadget(State* state, bool isAbstract);
  NodeRef* parseNode(State* state);
  When* parseWhen(State* state);
  void parseCode(State* state, int32_t context, eRef<VoidInstruction>& slot);

  // Code.
  eRef<VoidInstruction> parseStatement(State* state);
  eRef<VoidInstruction> parseBlock(State* state);
  eRef<VoidInstruction> parseIf(State* state);
  eRef<VoidInstruction> parseAfter(State* state);
  eRef<VoidInstruction> parseShift(State* state);
  void parseShiftParam(ShiftRequest& request, State* state);
  eRef<VoidInstruction> parseOwner(State* state, const Token* keyword);
  eRef<VoidInstruction> parseSuper(State* state, const Token* keyword);
  eRef<VoidInstruction> parseSend(State* state);
  eRef<VoidInstruction> parseMcast(State* state);
  eRef<VoidInstruction> parseBcast(State* state);
  static void deprecated(const char* keyword, const Token* token);
  eRef<VoidInstruction> parseMsgCall(State* state);
  eRef<BoolInstruction> parseCondition(State* state);
  eRef<BoolInstruction> parseStatusCall(State* state);
  // The gadget a status or message call reaches, chosen by its argument
  // among those exporting the name.
  struct GadgetCall {
    Gadget* staticGadget = nullptr;
    int32_t slot = -1;
    eRef<eRefCounter> argument;
    bool isStatic = false;
  };
  GadgetCall parseGadgetCall(const Token* gadget, const eString& name, State* state, EnumItemType kind);

  // Properties.
  void parseProp(State* state);
  void setProperty(const Token* section, const eString& key, const Token* value, bool misc, State* state);
  // The property added to the state.
  Property* setTypedProperty(const PropertyDesc& desc, const eString& key, const Token* value, State* state);
  void applyXRefRule(const eString& key, const eString& value);

  // Arguments: chooses the first match that takes what is written.
  void parseParams(Gadget*& staticGadget, int32_t& slot, eRef<eRefCounter>& value, const Token* gadget,
                   const eString& name, StatusDesc& desc, State* state, const char* open, const char* close);
  // A number token, else "must be number: ".
  float readNumber();

  Tokenizer* _tokenizer = nullptr;
  int32_t _bodyDepth = 0;
  int32_t _pass = 0;
  TArray<StateInfoEntry> _stateInfos;
  // Where each state's record is in _stateInfos: scripts touch thousands.
  std::unordered_map<const State*, int32_t> _stateInfoIndex;
  std::unordered_map<const State*, BaseState*> _baseStateOf;
  std::unordered_map<const State*, NameIndex> _children;
  std::unordered_map<const State*, NameIndex> _nodeRefs;
  int32_t _codeContext = -1;  // 0 enter, 1 update, 2 leave, -1 other code
  int32_t _codeDepth = 0;
  int32_t _gadgetCount = 0;
  int32_t _nodeRefCount = 0;
  Namespace* _namespace = nullptr;
};

// Compiles the script source (a path, or "?" and inline text) into its
// namespace, with every state's default properties and restore links. The
// budget bounds the preprocessor's work on this file.
eRef<Namespace> compileScriptSource(const char* path, const PPBudget& budget = PPTokenizer::kBudget);

}  // namespace ejix_parser
