// The text form of a state tree, for the actor whose gadgets it names.
#include <ostream>

#include "jix/State.h"

namespace {

void line(std::ostream& os, int32_t indent, const eString& text) {
  os << eString(' ', indent) << text << std::endl;
}

eString counted(int32_t n, const char* what) { return eString::format("/* %i %s */", n, what); }

// Absent code prints nothing, not even its label. The braces go at indent and the body at
// codeIndent.
void dumpCode(Actor* actor, std::ostream& os, int32_t indent, const char* label, VoidInstruction* code,
              int32_t codeIndent) {
  if (!code) return;
  line(os, indent, label);
  line(os, indent, "{");
  code->dump(actor, os, codeIndent);
  line(os, indent, "}");
}

}  // namespace

// The layout is a header naming the owner, then the anim line, then a braced body at indent + 4.
// The body holds gadgets, sections, properties, whens, node references, the enter/loop/leave code,
// and finally each child dumped recursively one level deeper.
void State::dump(Actor* actor, std::ostream& os, int32_t indent) {
  const int32_t inner = indent + 4;
  line(os, indent,
       eString(_default ? "default " : "") + "state " + _name + "  /* " +
           (_owner ? "owner state: " + _owner->_name : eString("no owner")) + " */");
  // Prefix and name are quoted separately around an underscore: prefix "run" and name "fast" give
  // anim: "run"_"fast".
  line(os, indent, "anim: \"" + _animPrefix + "\"_\"" + _animName + "\"");
  line(os, indent, "{");
  // The block appears only when this state declares gadgets itself. Its count covers only those,
  // yet the listing below also prints each inherited state's declarations, numbering each state's
  // list from #1.
  if (_gadgets.count > 0) {
    line(os, inner, counted(_gadgets.count, "gadgets"));
    for (const State* s = this; s; s = s->_extends) {
      if (s != this) line(os, inner, " -- inherited from " + s->_name);
      for (int32_t i = 0; i < s->_gadgets.count; ++i) {
        const GadgetDecl& decl = s->_gadgets[i];
        line(os, inner, eString::format("#%i: [%s]: ", i + 1, decl.type ? decl.type->name : "<null>") + decl.name);
      }
    }
  }
  if (_sections.count > 0) {
    line(os, inner, counted(_sections.count, "sections"));
    for (StringSection* section : _sections) {
      line(os, inner, section->_name + "  " + counted(section->_items.count, "string properties"));
      // String properties sit four spaces deeper than their section line.
      for (StringProperty* item : section->_items) line(os, inner + 4, "prop " + item->_name + " = " + item->_text);
    }
  }
  if (_properties.count > 0) {
    line(os, inner, counted(_properties.count, "properties"));
    for (Property* property : _properties) line(os, inner, "prop " + property->toString(actor));
  }
  if (_whens.count > 0) {
    line(os, inner, counted(_whens.count, "whens"));
    for (When* when : _whens) when->dump(actor, os, inner);
  }
  if (_nodeRefs.count > 0) {
    line(os, inner, counted(_nodeRefs.count, "noderefs"));
    for (NodeRef* ref : _nodeRefs) ref->dump(actor, os, inner);
  }
  dumpCode(actor, os, inner, "enter", _enter, inner);
  dumpCode(actor, os, inner, "loop", _update, inner);
  dumpCode(actor, os, inner, "leave", _leave, indent + 8);
  if (_children.count > 0) {
    line(os, inner, counted(_children.count, "children"));
    for (State* child : _children) child->dump(actor, os, inner);
  }
  line(os, indent, "}");
}
