#pragma once
// What "enum" handlers declare of statuses and messages, recorded once per
// compile: each status and message call of a script asks every visible
// gadget class and every static gadget (the key gadget alone names 96
// statuses), and replaying a record lets the query pass over the groups
// declared under other names. A record also says which whole dotted keys
// the class reads as text and whether it takes shift parameters, so that
// the other questions can pass over the gadgets that cannot answer them.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "jix/QueryMessages.h"

class Gadget;

namespace ejix_parser {

struct AnswerRecord {
  struct Item {
    EnumItemType kind;
    std::string name;
    const eTypeInfo* argClass;
  };
  // The items up to the next name; the first group goes by the asked
  // gadget's own name (named false).
  struct Group {
    bool named;
    std::string name;
    std::vector<Item> items;
  };
  std::vector<Group> groups;
  std::vector<std::string> wholeKeys;  // string properties not per instance
  bool shifts = false;
};

class AnswerRecords {
 public:
  // What the class's handler declares when asked without an instance.
  const AnswerRecord& ofClass(const eTypeInfo* type);
  // What the static pool's gadget in slot declares, asked as itself. The
  // pool is read again when it is no longer the one read before.
  const AnswerRecord& ofStatic(int32_t slot);

 private:
  bool poolCurrent() const;

  std::unordered_map<const eTypeInfo*, AnswerRecord> _classes;
  std::vector<Gadget*> _poolGadgets;
  std::vector<AnswerRecord> _pool;
};

}  // namespace ejix_parser
