#pragma once
// What level assembly (proxies, world-space batching, external scenes) needs
// of later subsystems. Each hook stays null until its subsystem installs it
// when it registers. Without the actor loader a proxy of an actor category
// yields nothing and stays an unloaded proxy, as a proxy whose file yields no
// object does.
//
// theLevelHooks is the table; docs/ARCHITECTURE.md lists the seams.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class eActionTable;
class eGroup;
class eModifier;
class eNode;

struct ePoint3;
struct ePoint4;
struct eSRP;
template <class T>
class eCtrl;

struct eNamedActionTable {
  const char* name;
  eActionTable* table;
};

struct eLevelHooks {
  // Script system: loads an actor description file (a scene-cache loader).
  eRef<eRefCounter> (*loadActor)(const char* fileName) = nullptr;
  // Script system: loads the actor's script unless it already has a compiled one.
  void (*loadScriptIfMissing)(eNode* actor) = nullptr;
  // Script system: empties the actor's script name.
  void (*clearScriptName)(eNode* actor) = nullptr;

  // Collision: appends the action tables of a trigger zone (enter, leave) or
  // of a touch sensor (its four tables); other nodes add nothing.
  void (*collectActionTables)(eNode* node, TArray<eActionTable*>& tables) = nullptr;
  // Collision, for the scene dump: the same tables with their list names
  // ("enter", "leave"; "touch", "untouch", "tovik_stepped_onto",
  // "tovik_stepped_out"), and whether the node is a trigger zone with the
  // class name of the actors it reacts to.
  void (*collectNamedActionTables)(eNode* node, TArray<eNamedActionTable>& tables) = nullptr;
  bool (*zoneActorClass)(eNode* node, eString& className) = nullptr;

  // Audio: lets every sound-key controller of the emitter fetch its samples.
  void (*fetchEmitterSamples)(eNode* emitter) = nullptr;

  // Rendering: whether any light of the environment's light list is an omni
  // light, and how many lights the list holds.
  bool (*hasOmniLight)(eNode* environment) = nullptr;
  int32_t (*lightCount)(eNode* environment) = nullptr;
  // Rendering: a new environment (its default name), a new directional light
  // under parent, appending a light to an environment's light list, and
  // copying the fog record of one environment onto another.
  eGroup* (*newEnvironment)() = nullptr;
  eNode* (*newDirectionalLight)(const eString& name, eGroup* parent, const ePoint3& direction,
                                const ePoint4& diffuse, const ePoint4& ambient) = nullptr;
  void (*addLight)(eNode* environment, eNode* light) = nullptr;
  void (*copyFog)(eNode* from, eNode* to) = nullptr;
  // Rendering: clears a directional light's aim-node reference and hands it back.
  eRef<eNode> (*takeLightAim)(eNode* light) = nullptr;

  // Animation: the first controller of a blending controller, null for any
  // other controller.
  eCtrl<eSRP>* (*firstOfMultiSRPCtrl)(eCtrl<eSRP>* ctrl) = nullptr;
  eCtrl<float>* (*firstOfMultiFloatCtrl)(eCtrl<float>* ctrl) = nullptr;
  // Animation: the bone count of a skinning modifier, -1 for other modifiers.
  int32_t (*skinBoneCount)(eModifier* modifier) = nullptr;
};

extern eLevelHooks theLevelHooks;
