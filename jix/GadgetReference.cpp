/*
 * Builds an HTML reference page of the gadget and scene-node classes from type records, then saves
 * it. Records that derive from Gadget or eNode are sorted, gadget classes are listed as links,
 * both hierarchies are drawn as indented trees, and each kept class gets one section. A section
 * asks the class's dispatcher, with no object, to enumerate its declarations into a
 * DumpEnumMsgHTML, which files them into seven categories and writes each category in two passes:
 * the class's own entries, then those its parent also answers. writeGadgetReference renders the
 * page into memory, writes it out and prints the resulting path.
 */
#include "jix/GadgetReference.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/io/Directories.h"
#include "core/io/FileUtil.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/String.h"
#include "core/lang/TypeInfo.h"
#include "jix/Gadget.h"
#include "platform/writepaths.h"
#include "scene/Node.h"

namespace {

constexpr const char* kRule = "<P><HR ALIGN=\"LEFT\" WIDTH=\"100%\" SIZE=1></P>";
// Must equal the number of Category values, since _lists and the heading loop are both sized by
// it.
constexpr int32_t kCategories = 7;

// Indexes both _lists and kEnumItemCategoryNames; this order is the order categories appear within
// each section.
enum Category : int32_t {
  C_PROPERTIES = 0,
  C_STRING_PROPERTIES = 1,
  C_EVENTS = 2,
  C_MESSAGES = 3,
  C_NAMES = 4,
  C_STATUS = 5,
  C_CONSTANTS = 6,
};

struct Entry {
  eString name, description, comment;
};

}  // namespace

// Specialized outside the anonymous namespace because a template must be specialized in the
// namespace of its primary template, and TArray<Entry> holds the category lists.
template <>
struct eRelocatable<Entry> : std::true_type {};

namespace {

eString argumentName(const eTypeInfo* argument) { return argument ? eString(argument->name) : eString(); }

// Collects a class's declarations (its own, then its ancestors') by category,
// and writes them as the class's part of the page.
class DumpEnumMsgHTML : public eEnumMsg {
 public:
  explicit DumpEnumMsgHTML(std::ostream& os) : _os(os) {}

  void enumName(const char* name) override { add(C_NAMES, name, eString()); }
  void enumStatus(const char* name, const eTypeInfo* argument) override {
    add(C_STATUS, name, argumentName(argument));
  }
  void enumMessage(const char* name, const eTypeInfo* argument) override {
    add(C_MESSAGES, name, argumentName(argument));
  }
  void enumEvent(const char* name, const eTypeInfo* argument) override { add(C_EVENTS, name, argumentName(argument)); }
  // The comment reads "static" for a property not kept per instance; per-instance ones get an
  // empty comment and so print no parentheses.
  void enumStringProperty(const char* name, const eTypeInfo*, bool perInstance) override {
    add(C_STRING_PROPERTIES, name, eString(perInstance ? "" : "static"));
  }
  void enumBoolField(const char* name, eBoolField, bool value) override { enumBoolProp(name, value); }
  void enumFloatField(const char* name, eFloatField, float value) override { enumFloatProp(name, value); }
  void enumIntField(const char* name, eIntField, int32_t value) override { enumIntProp(name, value); }
  void enumStringField(const char* name, eStringField, const char* value) override { enumStringProp(name, value); }
  void enumBoolProp(const char* name, bool value) override {
    add(C_PROPERTIES, name, eString(value ? "default: true" : "default: false"));
  }
  void enumFloatProp(const char* name, float value) override {
    add(C_PROPERTIES, name, eString::format("default: %6.2f", double(value)));
  }
  void enumIntProp(const char* name, int32_t value) override {
    add(C_PROPERTIES, name, eString::format("default: %i", value));
  }
  void enumStringProp(const char* name, const char* value) override {
    add(C_PROPERTIES, name, eString(value ? value : ""));
  }
  void enumFloatConst(const char* name, float value) override {
    add(C_CONSTANTS, name, eString::format("value: %6.2f", double(value)));
  }
  void enumIntConst(const char* name, int32_t value) override {
    add(C_CONSTANTS, name, eString::format("value: %i", value));
  }

  // Searches every category, so a name counts as inherited even when the parent files it under a
  // different category.
  bool contains(const eString& name) const {
    for (const TArray<Entry>& list : _lists)
      for (const Entry& entry : list)
        if (entry.name == name) return true;
    return false;
  }

  // Empty categories get no heading; each heading opens a list that writeCategory may close and
  // reopen around its sub-heading.
  void writeCategories(const eTypeInfo* type) {
    for (int32_t i = 0; i < kCategories; ++i) {
      if (_lists[i].count == 0) continue;
      _os << "<P><B>" << kEnumItemCategoryNames[i] << "</B></P>\n";
      _os << "<UL>\n";
      writeCategory(type, i, false);
      writeCategory(type, i, true);
      _os << "</UL>\n";
    }
  }

 private:
  void add(int32_t category, const char* name, const eString& comment) {
    _lists[category].append(Entry{eString(name), eString("not documented"), comment});
  }

  // One pass over a category: the class's own entries, or those its parent
  // class declares too.
  void writeCategory(const eTypeInfo* type, int32_t category, bool inheritedPass) {
    // The parent's declarations are collected afresh on every pass. Gadget itself never splits its
    // entries, so all of them go to the own pass, and a parent without a dispatcher likewise
    // leaves everything in the own pass.
    const eTypeInfo* parent = type->parent;
    DumpEnumMsgHTML parentItems(_os);
    const bool hasParentItems = type != &Gadget::typeInfo && parent && parent->dispatcher;
    if (hasParentItems) parent->dispatcher(nullptr, &parentItems);
    bool first = true;
    for (const Entry& entry : _lists[category]) {
      // Example: B derives from A and A answers message "hit"; in B's section the own pass skips
      // "hit" and the inherited pass writes it, linked to A's anchor.
      const bool inherited = hasParentItems && parentItems.contains(entry.name);
      if (inherited != inheritedPass) continue;
      // Only the first entry of a pass closes and reopens the list, so the inherited heading sits
      // between; a pass with no entries writes nothing at all.
      if (first) {
        _os << "</UL>\n";
        if (inheritedPass) _os << "<P><B><I>Inherited from " << parent->name << "</I></B></P>\n";
        _os << "<UL>\n";
        first = false;
      }
      _os << "<LI>\n<FONT SIZE=2><B>";
      if (inherited)
        _os << "<A HREF=\"#" << parent->name << "\">" << entry.name.c_str() << "</A>";
      else
        _os << entry.name.c_str();
      _os << "</B> - <I>";
      if (!entry.comment.isEmpty()) _os << " (" << entry.comment.c_str() << ") ";
      _os << entry.description.c_str() << "</I></FONT></LI> \n";
    }
  }

  TArray<Entry> _lists[kCategories];
  std::ostream& _os;
};

bool isGadgetClass(const eTypeInfo* type) { return type->isKindOf(&Gadget::typeInfo); }

void linkItem(std::ostream& os, const eTypeInfo* type, int32_t depth) {
  os << "<LI>\n";
  // Four non-breaking spaces per level: depth 2 indents by eight.
  for (int32_t i = 0; i < 4 * depth; ++i) os << "&nbsp;";
  os << "</FONT> <A HREF=\"#" << type->name << "\"><FONT SIZE=2>" << type->name << "</FONT></A><FONT SIZE=2>\n";
  os << "</LI> \n";
}

// Gadget itself stays out of its tree: its subclasses head it.
void tree(std::ostream& os, const std::vector<const eTypeInfo*>& list, const eTypeInfo* type, int32_t depth) {
  // Depth rises only below a written class, so Gadget's direct subclasses sit at depth 0. Any
  // other root, such as eNode, is written even when it is absent from the list; only children
  // found in the list are followed.
  if (type != &Gadget::typeInfo) linkItem(os, type, depth++);
  for (const eTypeInfo* child : list)
    if (child->parent == type) tree(os, list, child, depth);
}

// Root first: "<A ...>Gadget</A>::<A ...>Base</A>::<A ...>Class</A>".
std::string ancestry(const eTypeInfo* type) {
  std::string line;
  // Walks up the parents, prepending each link, and stops after Gadget or eNode or when the chain
  // ends. Example: C under B under Gadget gives "C", then "B::C", then "Gadget::B::C".
  for (const eTypeInfo* t = type; t; t = t->parent) {
    const std::string link = std::string("<A HREF=\"#") + t->name + "\">" + t->name + "</A>";
    line = line.empty() ? link : link + "::" + line;
    if (t == &Gadget::typeInfo || t == &eNode::typeInfo) break;
  }
  return line;
}

void section(std::ostream& os, const eTypeInfo* type) {
  os << kRule << "\n";
  os << "</FONT><B><FONT SIZE=4><P><A NAME=\"" << type->name << "\"></A>" << type->name << "</B></P>\n";
  os << " <FONT SIZE=2><P>" << ancestry(type) << "</P></FONT SIZE>\n";
  DumpEnumMsgHTML items(os);
  if (type->dispatcher) type->dispatcher(nullptr, &items);
  items.writeCategories(type);
  os << "<P></FONT><A HREF=\"#start\"><FONT SIZE=2>[Powrot]</FONT></A/P>\n";
}

}  // namespace

void dumpGadgetReference(std::ostream& os, const TArray<const eTypeInfo*>& records) {
  os << "<HTML>\n<HEAD>\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\n"
        "<META NAME=\"Generator\" CONTENT=\"ZIB 2 engine\">\n"
        "</HEAD>\n<BODY LINK=\"#0000ff\">\n"
        "<P><A NAME=\"start\"></A></P>\n"
        "<FONT SIZE=2><P>Opis naszych gadgetow</P>\n"
        "<A HREF=\"#hierarchical\"> wersja hierarchiczna </A><UL>\n";

  std::vector<const eTypeInfo*> list;
  for (const eTypeInfo* type : records)
    if (isGadgetClass(type) || type->isKindOf(&eNode::typeInfo)) list.push_back(type);
  // Gadget classes precede all others, and each group is ordered by strcmp on the name, so "Zed"
  // sorts before "alpha".
  std::sort(list.begin(), list.end(), [](const eTypeInfo* a, const eTypeInfo* b) {
    if (isGadgetClass(a) != isGadgetClass(b)) return isGadgetClass(a);
    return std::strcmp(a->name, b->name) < 0;
  });

  os << kRule << "\n";
  for (const eTypeInfo* type : list)
    if (isGadgetClass(type)) linkItem(os, type, 0);
  os << kRule << "\n";
  os << "<P><A NAME=\"hierarchical\">wersja hierarchiczna</A></P>\n";
  tree(os, list, &Gadget::typeInfo, 0);
  os << kRule << "\n";
  tree(os, list, &eNode::typeInfo, 0);
  os << "</UL>\n";

  for (const eTypeInfo* type : list) section(os, type);
  os << "</HTML>\n";
}

void dumpGadgetReference(std::ostream& os) {
  // Without a registry the list is empty: the page keeps its frame and an eNode root link but has
  // no sections.
  static const TArray<const eTypeInfo*> none;
  dumpGadgetReference(os, theTypeRegistry ? *theTypeRegistry : none);
}

std::string writeGadgetReference() {
  // The whole page is rendered before writeFile, which takes its size as int32_t; the printed and
  // returned path is what writeTarget reports for the save folder.
  static const char kName[] = "dare.htm";
  std::ostringstream page;
  dumpGadgetReference(page);
  const std::string text = page.str();
  writeFile(kName, text.data(), int32_t(text.size()));
  const std::string path = writeTarget(getSaveDir().c_str(), kName, false);
  std::printf("gadget reference: %s\n", path.c_str());
  return path;
}
