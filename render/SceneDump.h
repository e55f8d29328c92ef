#pragma once
// The scene dump (dumpScene, eSceneDumper, an eIndentStream): a node tree as
// readable text (".esd" files) for looking into level data, with options from
// 'v', 'A', 'g'. A header, node statistics by flag mask, one line per node with
// its notable attributes indented by depth, the lights of environments and the
// environments of lights, fog, the action lists of trigger zones and touch
// sensors (through theLevelHooks), and a summary of the node classes met. The
// strict failure of NodeRefLinker::link dumps the current scene to std::clog
// before its fatal error.
#include <cstdint>
#include <iosfwd>

#include "core/io/IndentStream.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class eActionTable;
class eLight;
class eNode;
struct eTypeInfo;

class eSceneDumper : public eIndentStream {
 public:
  // Reads the debug keys 'v' (pass disabled subtrees), 'A' (skip hidden
  // nodes) and 'g' (local transforms) once.
  eSceneDumper(std::ostream& os, eNode* root);

  void dumpAll();
  // One statistics line: nodes whose flags hold all of mask against the rest.
  void countNodes(eNode* root, uint32_t mask, const char* label);
  // The environments of the dumped tree whose light list holds the light.
  void dumpEnvsByLight(eLight* light);

 private:
  struct Kind {
    const eTypeInfo* type;
    int32_t count;
  };
  void header();
  void rule();
  void dumpNode(eNode* node);
  void attributes(eNode* node);
  void subLists(eNode* node);
  void children(eNode* node);
  void actionList(const char* name, const eActionTable* table);
  void countKind(const eTypeInfo* type);
  void summary();

  TArray<Kind> _kinds;
  bool _skipHidden;
  bool _passDisabled;
  bool _lightingConnections = true;
  bool _dumpTransformations;
  bool _dumpActions = true;
  eNode* _root;
};

// Writes the whole dump of root to os; the stream stays open.
void dumpScene(eNode* root, std::ostream& os);
