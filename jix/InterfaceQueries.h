#pragma once
// The script compiler's questions about the gadgets a state can see: which one
// exports a prop entry, answers a status or message, raises an event, takes
// shift parameters or goes by a name; which constants a class names and which
// messages a node class takes. Each question walks the visible gadgets that can
// answer it and asks their classes through "enum" (jix/QueryMessages.h): the
// answers, and which answer wins, are those of asking every visible gadget.
//
// The compiler (Parser) holds one and supplies what only it knows by overriding
// InterfaceQueries::abstractGadgetCount, abstractGadgetClass and error: the
// abstract gadgets it noted per state (the base: none), and how a compile error
// at a token is reported (the base: fatal "ParserError: %s\n%s" without the
// tokenizer's context).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/lang/String.h"
#include "jix/AnswerRecords.h"
#include "jix/QueryMessages.h"

class State;
class Token;

namespace ejix_parser {

class InterfaceQueries {
 public:
  virtual ~InterfaceQueries() = default;

  // PT_NONE when the class names no such constant; else PT_FLOAT or PT_INT,
  // and name is replaced by the value's text.
  PropertyTypeEnum findConst(eString& name, const eTypeInfo* gadgetClass);
  // Whether a gadget visible from state (abstract ones included) exports the
  // prop entry fullKey ("section.key"); the first one fills desc.
  bool isPropEnumerated(PropertyDesc& desc, const char* fullKey, const char* section, const char* key, State* state);
  // The class and slot of the gadget gadgetName that raises the event (slot
  // -1 for a match under a declared name); null and -1 when none does. A
  // farther gadget replaces a nearer one only when its class derives from
  // the nearer one's.
  void findGadgetByEvent(const eTypeInfo*& gadgetClass, int32_t& slot, const char* gadgetName, const char* eventName,
                         State* state);
  // Appends every visible gadget, nearest first, then every gadget of the
  // static pool (asked as an instance), that exports the status or message
  // under prefix. An empty prefix is fatal; no match is a compile
  // error at the prefix token.
  void findGadgetsByStatusOrMsg(StatusDesc& desc, const Token* prefix, const char* name, State* state,
                                EnumItemType kind);
  // Appends every shift parameter class of the visible gadgets.
  void enumShifts(StatusDesc& desc, State* state);
  // The slot of the gadget of that instance or declared name whose class is
  // required or derives from it; the outermost wins; -1 when none.
  int32_t findGadgetByName(const char* name, const eTypeInfo* required, State* state);
  // Appends the argument classes with which the node class takes the
  // message. An actor takes any message with none or one argument of the
  // fallback classes; another class without it is a compile error at the
  // message token.
  void enumNodeMsgParams(StatusDesc& desc, const Token* message, const eTypeInfo* nodeClass);

 protected:
  // Whether the state's own list declares a gadget of that instance name.
  bool declaresGadget(const State* state, const eString& name);
  // Drops what was indexed of the state's gadget list: entries were removed.
  void forgetGadgets(const State* state) { _gadgetIndex.erase(state); }

  // The abstract gadgets noted for a state: none here.
  virtual int32_t abstractGadgetCount(const State*) const { return 0; }
  virtual const eTypeInfo* abstractGadgetClass(const State*, int32_t) const { return nullptr; }
  // A compile error at a token (null: none); never returns. Here the fatal
  // "ParserError: <message>\n<token>" ("no token" without one).
  [[noreturn]] virtual void error(const char* message, const Token* token);

 private:
  // One state's gadget declarations as the questions look them up. A
  // question asks only the gadgets that can answer it, not every gadget in
  // sight (scripts declare thousands): those answering under a name (their
  // instance name, or a group name their class declares), those whose class
  // reads a whole dotted key, and those taking shift parameters; each list
  // in list order. The lists only grow while a script compiles; each index
  // is brought up to its list's end when used.
  struct GadgetIndex {
    std::unordered_set<std::string> names;  // instance names
    int32_t named = 0;                      // entries entered into names
    std::unordered_map<std::string, std::vector<int32_t>> byName;
    std::unordered_map<std::string, std::vector<int32_t>> byWholeKey;
    std::vector<int32_t> shifting;
    int32_t classified = 0;  // entries entered into the three lists
  };
  GadgetIndex& indexNames(const State* state);
  GadgetIndex& indexClasses(const State* state);

  // Offers the gadgets visible from state that pick chooses to visit
  // (instance name, class, slot): per state outward to the root, those of
  // its own declarations, of its inherited chain, then (withAbstract) every
  // abstract gadget with an empty name and slot -1. pick gives each state's
  // index up to two of its lists, merged. visit answers true to stop the walk.
  template <class Pick, class Visit>
  bool walkScope(State* state, bool withAbstract, Pick pick, Visit visit);

  AnswerRecords _answers;
  std::unordered_map<const State*, GadgetIndex> _gadgetIndex;
};

}  // namespace ejix_parser
