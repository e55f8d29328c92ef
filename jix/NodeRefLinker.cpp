#include "jix/NodeRefLinker.h"

#include <cstdio>
#include <iostream>

#include "core/lang/Msg.h"
#include "jix/Actor.h"
#include "jix/OptionText.h"
#include "jix/ScriptError.h"
#include "jix/Wildcard.h"
#include "render/SceneDump.h"
#include "scene/Group.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(NodeRefLinker, "NodeRefLinker", 0x07EA0022, &eObject::typeInfo, zeroFilled,
               NodeRefLinker::dispatcher)

int32_t NodeRefLinker::reportMode = NodeRefLinker::REPORT_FATAL;

int32_t NodeRefLinker::dispatcher(eObject* object, eMsg* message) {
  if (message->is("parseOption")) {
    const eString* text = optionText(message);
    // A "parseOption" without a text argument, or with an unknown option, answers -1.
    if (!text) return -1;
    static const struct {
      const char* option;
      int32_t mode;
    } kOptions[] = {{"-bonrl", REPORT_FATAL}, {"-lnrl", REPORT_WARN}, {"-snrl", REPORT_SILENT}};
    for (const auto& o : kOptions) {
      if (text->equalsText(o.option)) {
        reportMode = o.mode;
        return 1;
      }
    }
    return -1;
  }
  return noHandler(object, message);
}

bool NodeRefLinker::isRequired(eNode* node) const { return !_class || node->isKindOf(_class); }

eNode* NodeRefLinker::link(eNode* sceneRoot, eNode* start, const eString& name, const eString& path,
                           const eTypeInfo* requiredClass) {
  _actor = start;
  _path = path;
  _name = name;
  _class = requiredClass;
  eNode* from = start;
  eString text = path;
  // A leading "/" starts from sceneRoot with the slash cut off. For example, "/level/door"
  // searches "level/door" from the root. "/" alone returns the root itself, with no class check.
  if (path.startsWith("/")) {
    from = sceneRoot;
    text = path.mid(1, path.length() - 1);
    if (text.isEmpty()) return sceneRoot;
  }
  eNode* found = resolve(from, text);
  // Any null result is reported here with the default reason, "node not found", even after resolve
  // has reported a reason of its own.
  if (!found) report(nullptr, nullptr);
  return found;
}

eNode* NodeRefLinker::resolve(eNode* node, const eString& path) {
  eNode* t = node;
  eString p = path;
  // "." names the start node itself, without a class check.
  if (p.equalsText(".")) return t;
  for (;;) {
    // ".." and "../" alone both name the parent, which must be of the required class.
    if (p.equalsText("..") || p.equalsText("../")) {
      eNode* parent = t->_parent;
      if (!parent) {
        report("no parent found", nullptr);
        return nullptr;
      }
      if (!isRequired(parent)) {
        const eString reason = eString("node is not a ") + _class->name;
        report(reason.c_str(), &p);
        return nullptr;
      }
      return parent;
    }
    // "..*" climbs past ancestors of other classes to the nearest one of the required class. With
    // no required class this is simply the parent.
    if (p.equalsText("..*")) {
      for (eNode* a = t->_parent; a; a = a->_parent)
        if (isRequired(a)) return a;
      report("no parent found", nullptr);
      return nullptr;
    }
    // Each leading "../" moves up one level, and the loop reconsiders the rest. For example,
    // "../../door" climbs twice, then looks for "door" among the grandparent's children.
    if (p.startsWith("../")) {
      p = p.mid(3, p.length() - 3);
      if (!t->_parent) {
        report("no parent found", &p);
        return nullptr;
      }
      t = t->_parent;
      if (p.equalsText(".")) return t;
      continue;
    }
    // Malformed paths are fatal whatever the report mode.
    if (p.startsWith("/")) {
      // The mode is raised for the rest of the program, not only for this request.
      reportMode = REPORT_FATAL;
      report("confused with \"/\"", &p);
    }
    if (p.startsWith("*/*/")) {
      reportMode = REPORT_FATAL;
      report("confused with '*/*/'", &p);
    }
    if (p.startsWith("*/")) {
      if (eNode* found = resolve(t, p.mid(2, p.length() - 2))) return found;
      if (eGroup* g = eKindCast<eGroup>(t))
        for (int32_t i = 0; i < g->childCount(); ++i)
          if (eNode* found = resolve(g->childAt(i), p)) return found;
      return nullptr;
    }
    // A name, or a group's name followed by "/" and the rest.
    const int32_t slash = p.findChar('/');
    // Splits at the first "/". For example, "a/b/c" gives the name "a" and the rest "b/c". A name
    // without a slash gives an empty rest.
    const eString name = slash < 0 ? p : p.left(slash);
    const eString rest = slash < 0 ? eString() : p.mid(slash + 1, p.length() - slash - 1);
    eGroup* g = eKindCast<eGroup>(t);
    // A name step from a node that is not a group finds nothing and reports nothing of its own.
    if (!g) return nullptr;
    for (int32_t i = 0; i < g->childCount(); ++i) {
      eNode* c = g->childAt(i);
      // The final name must match the required class. An inner name only has to be a group, since
      // the search goes on below it.
      const bool ofClass = slash < 0 ? isRequired(c) : c->isKindOf(&eGroup::typeInfo);
      if (ofClass && matchWildcard(c->_name.c_str(), name.c_str())) {
        if (slash < 0) return c;
        // A matching inner group whose rest fails does not end the search; later children are
        // still tried.
        if (eNode* found = resolve(c, rest)) return found;
      }
      // A group whose name begins with "#" is searched with the whole unsplit path, so its
      // children resolve as if they sat at this level.
      if (c->_name.startsWith("#") && c->isKindOf(&eGroup::typeInfo))
        if (eNode* found = resolve(c, p)) return found;
    }
    return nullptr;
  }
}

void NodeRefLinker::report(const char* reason, const eString* context) {
  // Silent mode returns before the message is even built.
  if (reportMode == REPORT_SILENT) return;
  const Actor* actor = eKindCast<Actor>(_actor);
  eString text = "Failed to link: ";
  // With no required class, the message names eNode.
  text += _class ? _class->name : "eNode";
  text += " ";
  text += _name;
  text += "(\"";
  text += _path;
  text += "\").\n\nreason: ";
  text += reason ? reason : "node not found";
  text += ".\n\nactor:  ";
  if (_actor) text += _actor->getPath();
  text += "\nscript: ";
  // The script name is added only when the start node is an Actor.
  if (actor) text += actor->_scriptName;
  if (context) {
    text += "\nlinker context: <";
    text += *context;
    text += ">.";
  }
  if (reportMode == REPORT_FATAL) {
    // The scene as it stood, for finding what the path missed.
    if (eScene* scene = eScene::getCurrent()) dumpScene(scene, std::clog);
    scriptFatal("NodeRef", 282, "%s", text.c_str());
  }
  // In warning mode the message is framed by dashed lines on standard output and flushed, and the
  // caller carries on with a null result.
  std::printf(" ------------------------------------------------\nWARNING: %s\n ------------------------------------------------\n",
              text.c_str());
  std::fflush(stdout);
}
