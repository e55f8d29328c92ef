#pragma once
// Resolves a node path written in a script, relative to an actor. The node-path
// grammar: ".", "/" (the scene root), "..", "../", "..*" (the nearest ancestor
// of the required class), "*/" (a depth-first search below), names with
// wildcards separated by "/". Groups whose names begin with "#" are looked
// through. One linker serves one request; a failure ("Failed to link: ") is
// reported by the report mode (reportMode: fatal, warning, silent); its
// dispatcher takes "-bonrl", "-lnrl", "-snrl".
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class eNode;

class NodeRefLinker : public eObject {
  E_DECLARE_CLASS(NodeRefLinker);

 public:
  enum ReportMode : int32_t {
    REPORT_FATAL = 0,   // "-bonrl", the default
    REPORT_WARN = 1,    // "-lnrl": a framed warning, linking goes on
    REPORT_SILENT = 2,  // "-snrl"
  };
  static int32_t reportMode;

  // The three options above; every other message is not handled.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The node the path names from start (the actor), or null after the report
  // "Failed to link: ...". A null required class accepts any node.
  eNode* link(eNode* sceneRoot, eNode* start, const eString& name, const eString& path,
              const eTypeInfo* requiredClass);
  eNode* resolve(eNode* node, const eString& path);

  eNode* _actor = nullptr;  // the start of the request, not counted
  eString _path;
  eString _name;
  const eTypeInfo* _class = nullptr;

 private:
  bool isRequired(eNode* node) const;
  // Reports a failure by the mode; context may be null.
  void report(const char* reason, const eString* context);
};
