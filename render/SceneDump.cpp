/*
 * Writes a node tree as indented text: a header, flag-mask statistics, one line per node with its
 * notable attributes, sub-lists for lights, fog and action tables, then a tally of node classes.
 * dumpAll fixes that order. dumpNode recurses through children(), which calls dumpNode again for
 * each child or xref root, and countKind fills _kinds for summary along the way. The options come
 * from debug keys read once at construction, so they hold for the whole dump. The helpers in the
 * anonymous namespace each format one piece of a node line.
 */
#include "render/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <ostream>

#include "anim/MorpherMod.h"
#include "anim/PhyTriMesh.h"
#include "core/math/AxisAngle.h"
#include "core/math/MathText.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "render/FogEnv.h"
#include "render/Light.h"
#include "scene/DebugKeys.h"
#include "scene/GeoSet.h"
#include "scene/LevelHooks.h"
#include "scene/MultiTransform.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"
#include "scene/TriMesh.h"
#include "scene/XRef.h"

namespace {

template <class T>
T* as(eObject* object) {
  // Kind check that accepts null: a null object or one of another class yields null, so callers
  // can chain tests without separate null checks.
  return object && object->isKindOf(&T::typeInfo) ? static_cast<T*>(object) : nullptr;
}

using endl_t = eIndentStream& (*)(eIndentStream&);
// Unqualified endl in this file resolves to this alias, so "<< endl" uses eIndentStream's own line
// end rather than std::endl.
const endl_t endl = eIndentStream::endl;

// A node counts as drawn when it has either of the first two passes; pass 3 alone does not count.
constexpr uint32_t kDrawnPasses = NF_PASS1 | NF_PASS2;
// Bounding-sphere radii above this are reported as infBS.
constexpr float kInfiniteRadius = 100000;
// A trimesh flag: kept out of multi-transform batching.
constexpr uint32_t kNoMultiTransform = 0x40000;

class CountNodes : public eTraverseAction {
 public:
  explicit CountNodes(uint32_t mask) : _mask(mask) {}
  int32_t action(eNode* node) override {
    // With a mask of 0 every node passes, which is how the "total" line counts every node.
    if ((node->getFlags() & _mask) == _mask) {
      ++accepted;
      return TR_CONTINUE;
    }
    // A rejected group's subtree is never visited, so its descendants appear in neither count: a
    // group lacking NF_PASS1 with three children adds 1 to the "D1" rejected count, not 4.
    ++rejected;
    // Skipping children ends the parent's walk at a leaf: only groups skip.
    return node->isKindOf(&eGroup::typeInfo) ? TR_SKIP_CHILDREN : TR_CONTINUE;
  }
  int32_t accepted = 0, rejected = 0;

 private:
  uint32_t _mask;
};

class FindEnvsByLight : public eTraverseAction {
 public:
  explicit FindEnvsByLight(eLight* light) : _light(light) {}
  int32_t action(eNode* node) override {
    if (eEnvironment* env = as<eEnvironment>(node))
      for (int32_t i = 0; i < env->_lights.count; ++i)
        if (env->_lights[i].get() == _light) {
          // The break keeps each environment listed once, even when the light occurs several times
          // in its list.
          found.append(env);
          break;
        }
    return TR_CONTINUE;
  }
  TArray<eEnvironment*> found;

 private:
  eLight* _light;
};

// The light's path seen from the environment: "." for itself, the names
// below the environment joined by "/", else the full path.
eString relativePath(eEnvironment* env, eNode* light) {
  if (light == env) return eString(".");
  eString path = light->getName();
  // Example: for a light at env/g/L the loop builds "L", then "g/L", and returns that on reaching
  // env; if env is not an ancestor the loop runs out and the full path is used.
  for (eGroup* g = light->getParent(); g; g = g->getParent()) {
    if (g == env) return path;
    path = g->getName() + "/" + path;
  }
  return light->getPath();
}

void writeModifier(eIndentStream& out, eModifier* modifier) {
  // A skin adds its bone count and any chained modifier, and a morpher adds its target count, e.g.
  // "(12) over eMorpherMod(3)" after the skin's type name.
  out << ", mod:" << modifier->getTypeInfo()->name;
  if (ePhyTriMesh* skin = as<ePhyTriMesh>(modifier)) {
    out << "(" << skin->_bones.count << ")";
    if (eModifier* chained = skin->_chained) {
      out << " over ";
      if (eMorpherMod* morph = as<eMorpherMod>(chained))
        out << "eMorpherMod(" << morph->_targets.count << ")";
      else
        out << chained->getTypeInfo()->name;
    }
  } else if (eMorpherMod* morph = as<eMorpherMod>(modifier)) {
    out << "(" << morph->_targets.count << ")";
  }
}

void writeTransform(eIndentStream& out, eTransform* x, bool withLocal) {
  const eSRP& local = x->getLocal();
  // A zero scale and the presence of an SRP controller are flagged whatever withLocal is.
  if (local.scale == 0) out << ", degenerated";
  if (eCtrl<eSRP>* ctrl = x->getSRPCtrl()) out << (ctrl->isAnimated() ? ", xformAnimated" : ", xformCtrl");
  // With withLocal (debug key 'g'), each local component that differs from identity is printed,
  // with the rotation as axis and angle.
  if (!withLocal) return;
  if (local.scale != 1) out << ", scl = " << local.scale;
  const eQuat& r = local.rotation;
  if (r.x != 0 || r.y != 0 || r.z != 0 || r.w != 1) {
    eAxisAngle aa;
    aa.fromQuat(r);
    out << ", rot = " << aa;
  }
  if (local.position != ePoint3(0, 0, 0)) out << ", trn = " << local.position;
}

void writeLightTarget(eIndentStream& out, eDirectionalLight* light) {
  eNode* target = light->_target;
  if (!target) return;
  out << ", target: \"";
  eGroup* parent = light->getParent();
  // A target sharing the light's parent prints by name, one under the grandparent as "../name",
  // and anything else by its full path.
  if (target->getParent() == parent)
    out << target->getName();
  else if (parent && target->getParent() == parent->getParent())
    out << "../" << target->getName();
  else
    out << target->getPath();
  out << "\"";
}

void writeActor(eIndentStream& out, Actor* actor) {
  eString name = actor->_scriptName;
  // An inline script shows its first line only.
  if (name.c_str()[0] == '?') {
    const char* text = name.c_str();
    // strcspn gives the length up to the first CR or LF, so "?a\nb" keeps "?a".
    name = eString(text, int32_t(std::strcspn(text, "\r\n")));
  }
  out << ", script: \"" << name << "\"";
  if (actor->_script)
    if (const char* mesh = actor->_script->getString("misc.mesh", nullptr)) out << ", misc.mesh: \"" << mesh << "\"";
}

}  // namespace

// Debug keys are sampled only here; toggling them mid-dump has no effect.
eSceneDumper::eSceneDumper(std::ostream& os, eNode* root)
    : eIndentStream(os),
      _skipHidden(isDebugKeyOn('A')),
      _passDisabled(isDebugKeyOn('v')),
      _dumpTransformations(isDebugKeyOn('g')),
      _root(root) {}

void eSceneDumper::rule() {
  *this << endl
        << "// ----------------------------------------------------------------------------- // " << endl
        << endl;
}

void eSceneDumper::dumpAll() {
  header();
  countNodes(_root, 0, "total");
  *this << endl;
  // Each line counts the nodes that carry all bits of its mask; the single-letter lines test one
  // flag each.
  countNodes(_root, NF_UPDATED | NF_ENABLED, "update");
  countNodes(_root, NF_PASS1 | NF_ENABLED | NF_VISIBLE, "pass1");
  countNodes(_root, NF_PASS2 | NF_ENABLED | NF_VISIBLE, "pass2");
  *this << endl;
  countNodes(_root, NF_PASS3 | NF_ENABLED | NF_VISIBLE, "pass3");
  countNodes(_root, NF_PASS1, "D1");
  countNodes(_root, NF_PASS2, "D2");
  countNodes(_root, NF_PASS3, "D3");
  countNodes(_root, NF_UPDATED, "U");
  countNodes(_root, NF_VISIBLE, "V");
  countNodes(_root, NF_ENABLED, "E");
  rule();
  // A null root still gets the header, zero counts and an empty summary.
  if (_root) dumpNode(_root);
  summary();
}

void eSceneDumper::header() {
  *this << ".esd." << endl << endl;
  char created[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If localtime_r fails, the buffer stays as initialised and the time is left out; %e pads
  // single-digit days with a space.
  if (localtime_r(&now, &local)) std::strftime(created, sizeof created, "%a %b %e %H:%M:%S %Y", &local);
  *this << "created: " << created << endl;
  *this << "options:";
  if (_passDisabled) *this << " passDisabled";
  if (_skipHidden) *this << " skipHidden";
  if (_lightingConnections) *this << " lightingConnections";
  if (_dumpActions) *this << " dumpActions";
  if (_dumpTransformations) *this << " dumpTransformations";
  *this << endl;
  // The source and description block appear only when the root is an eScene.
  if (eScene* scene = as<eScene>(_root)) {
    *this << "source:  \"" << scene->_source << "\"" << endl << endl << "/*" << endl;
    indent(4);
    // Each run of line feeds is one line end; carriage returns go.
    bool lineOpen = false, inBreak = false;
    for (const char* c = scene->_description.c_str(); *c; ++c) {
      if (*c == '\r') continue;
      if (*c == '\n') {
        if (!inBreak) *this << endl;
        inBreak = true;
        lineOpen = false;
      } else {
        *this << *c;
        inBreak = false;
        lineOpen = true;
      }
    }
    // Trace: "a\r\n\r\nb" prints "a", one line end, then "b"; text left without a trailing line
    // feed is closed here.
    if (lineOpen) *this << endl;
    indent(-4);
    *this << "*/" << endl;
  }
  rule();
}

void eSceneDumper::countNodes(eNode* root, uint32_t mask, const char* label) {
  CountNodes count(mask);
  // Each call uses a fresh counter, so the lines are independent.
  if (root) root->traverse(&count);
  *this << std::setw(7) << label << ": " << std::setw(4) << count.accepted << " accepted, " << std::setw(4)
        << count.rejected << " rejected, " << std::setw(4) << count.accepted + count.rejected << " total." << endl;
}

void eSceneDumper::dumpEnvsByLight(eLight* light) {
  FindEnvsByLight find(light);
  if (_root) _root->traverse(&find);
  indent(8);
  for (int32_t k = 0; k < find.found.count; ++k) {
    eEnvironment* env = find.found[k];
    *this << "[" << k + 1 << "]  ";
    // A light directly under the environment shows that environment as "../name" instead of its
    // full path.
    if (light->getParent() == env)
      *this << "../" << env->getName();
    else
      *this << env->getPath();
    *this << endl;
  }
  indent(-8);
}

void eSceneDumper::countKind(const eTypeInfo* type) {
  // A linear search keeps the kinds in first-seen order, which summary's stable sort preserves
  // among equal counts.
  for (int32_t i = 0; i < _kinds.count; ++i)
    if (_kinds[i].type == type) {
      ++_kinds[i].count;
      return;
    }
  _kinds.append(Kind{type, 1});
}

void eSceneDumper::dumpNode(eNode* node) {
  const uint32_t flags = node->getFlags();
  const bool shown = (flags & NF_ENABLED) && (flags & NF_VISIBLE) && (flags & kDrawnPasses);
  // Nodes skipped under debug key 'A' are neither tallied in _kinds nor descended into.
  if (_skipHidden && !shown) return;
  countKind(node->getTypeInfo());
  *this << node->getTypeInfo()->name << " \"" << node->getName() << "\"";
  attributes(node);
  *this << endl;
  // Sub-lists go on lines of their own after the node line and before its children.
  subLists(node);
  // Disabled subtrees are dumped only under debug key 'v'; otherwise a disabled group prints "{ }"
  // in their place and other node kinds print nothing more.
  if ((flags & NF_ENABLED) || _passDisabled)
    children(node);
  else if (node->isKindOf(&eGroup::typeInfo))
    *this << "{ }" << endl;
}

void eSceneDumper::attributes(eNode* node) {
  const uint32_t flags = node->getFlags();
  if (node->_alphaCtrl) *this << ", visTrack";
  if (node->_albox) *this << ", alBox";
  const float radius = node->getBoundSphere().radius;
  // Inherited VFC takes precedence over the radius tests; negative and NaN radii show as invBS.
  if (flags & NF_NO_VFC)
    *this << ", inhVFC";
  else if (radius > kInfiniteRadius)
    *this << ", infBS";
  else if (radius < 0 || std::isnan(radius))
    *this << ", invBS";
  // The usual reference count of 1 is left out.
  if (node->refCount() != 1) *this << ", rc = " << node->refCount();
  // The pass bits start at bit 28, and pass 1 alone prints nothing; for example 0 gives ", D0", 3
  // gives ", D12" and 5 gives ", D1H".
  const uint32_t passes = (flags & NF_PASS_MASK) >> 28;
  if (passes != 1) {
    *this << ", D";
    if (passes == 0) *this << "0";
    if (passes & 1) *this << "1";
    if (passes & 2) *this << "2";
    if (passes & 4) *this << "H";
  }
  if (node->isKindOf(&eGeometry::typeInfo) && (flags & NF_MATERIAL_LOCKED)) *this << ", manualDPM";
  if (node->_alpha != 1) *this << ", alpha = " << node->_alpha;
  if (eTransform* x = as<eTransform>(node)) writeTransform(*this, x, _dumpTransformations);
  if (eXRefProxy* xref = as<eXRefProxy>(node))
    *this << ", target: \"" << (xref->getTarget() ? xref->getTarget()->_fileName : eString()) << "\"";
  if (eProxy* proxy = as<eProxy>(node)) *this << ", target: \"" << proxy->_fileName << "\"";
  if (eMultiTransform* multi = as<eMultiTransform>(node)) *this << ", " << multi->_instances.count << " matrices";
  if (eTriMesh* mesh = as<eTriMesh>(node)) {
    if (eGeoSet* set = mesh->getGeoSet())
      if (set->_modifier) writeModifier(*this, set->_modifier);
    if (flags & kNoMultiTransform) *this << ", noMX";
  }
  if (eGroup* group = as<eGroup>(node))
    if (group->childCount() > 1) *this << ", " << group->childCount() << " children";
  if (flags & NF_UPDATED) *this << ", updatable";
  if (!(flags & NF_ENABLED)) *this << ", disabled";
  if (!(flags & NF_VISIBLE)) *this << ", invisible";
  if (eEnvironment* env = as<eEnvironment>(node))
    if (flags & eEnvironment::NF_HAS_FOG) *this << (env->_fog ? ", fogEnv" : ", fogOff");
  if (eDirectionalLight* light = as<eDirectionalLight>(node)) writeLightTarget(*this, light);
  if (ePivot* pivot = as<ePivot>(node)) {
    const int32_t tracks = pivot->_tracks.count;
    // One track is the norm and is left out; zero prints "no tracks".
    if (tracks != 1) {
      *this << ", ";
      if (tracks == 0)
        *this << "no";
      else
        *this << tracks;
      *this << " tracks";
    }
    if (!(flags & NF_SRP_INHERITANCE)) *this << " !srpInheritance";
  }
  if (Actor* actor = as<Actor>(node)) writeActor(*this, actor);
}

void eSceneDumper::subLists(eNode* node) {
  if (eEnvironment* env = as<eEnvironment>(node)) {
    // Lights are numbered from 1, each with its path relative to the environment.
    if (_lightingConnections) {
      indent(8);
      for (int32_t i = 0; i < env->_lights.count; ++i) {
        eLight* light = env->_lights[i];
        *this << "[" << i + 1 << "]" << light->getTypeInfo()->name << "  \"" << relativePath(env, light) << "\""
              << endl;
      }
      indent(-8);
    }
    // Fog details need both the flag and a fog object.
    if ((node->getFlags() & eEnvironment::NF_HAS_FOG) && env->_fog) {
      const eFogEnv& fog = *env->_fog;
      indent(8);
      *this << "eFogEnv: start = " << fog._start << ", end = " << fog._end << ", color = " << fog._colour;
      if (fog._maximum != 1) *this << "max = " << fog._maximum;
      *this << endl;
      indent(-8);
    }
  }
  if (eLight* light = as<eLight>(node))
    if (_lightingConnections) dumpEnvsByLight(light);
  if (!_dumpActions) return;
  eString actorClass;
  // Each hook is null-checked, so a level that sets neither gets no action output.
  if (theLevelHooks.zoneActorClass && theLevelHooks.zoneActorClass(node, actorClass))
    *this << "actor class: '" << actorClass << "'" << endl;
  if (theLevelHooks.collectNamedActionTables) {
    TArray<eNamedActionTable> tables;
    theLevelHooks.collectNamedActionTables(node, tables);
    for (int32_t i = 0; i < tables.count; ++i) actionList(tables[i].name, tables[i].table);
  }
}

void eSceneDumper::actionList(const char* name, const eActionTable* table) {
  // Null or empty tables print nothing, not even their heading.
  if (!table || table->_actions.count == 0) return;
  *this << "[" << name << "]" << endl;
  indent(8);
  for (int32_t i = 0; i < table->_actions.count; ++i) {
    const eAction& action = table->_actions[i];
    eString target;
    // Node targets print as paths, other objects as class name and address, and null targets by
    // their stored name.
    if (eNode* node = as<eNode>(action._target))
      target = node->getPath();
    else if (action._target)
      target = eString::format("[%s] at 0x%08llX", action._target->getTypeInfo()->name,
                               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(action._target.get())));
    else
      target = action._targetName;
    *this << "(" << i + 1 << "): " << std::setw(20) << action._message << " to " << std::setw(20) << target;
    // A zero delay is left out.
    if (action._delay != 0) *this << " delay(" << action._delay << ")";
    *this << endl;
  }
  indent(-8);
}

void eSceneDumper::children(eNode* node) {
  if (eGroup* group = as<eGroup>(node)) {
    // Braces appear only for more than one child, so a chain of single children reads as indented
    // lines without braces.
    const bool braces = group->childCount() > 1;
    if (braces) *this << "{" << endl;
    indent(4);
    for (int32_t i = 0; i < group->childCount(); ++i) dumpNode(group->childAt(i));
    indent(-4);
    if (braces) *this << "}" << endl;
  } else if (eXRefManager* manager = as<eXRefManager>(node)) {
    *this << "{" << endl;
    indent(4);
    for (int32_t i = 0; i < manager->_targets.count; ++i)
      if (eNode* root = manager->_targets[i]->_root) dumpNode(root);
    indent(-4);
    *this << "}" << endl;
  }
}

void eSceneDumper::summary() {
  // Descending count; stable, so ties keep first-seen order.
  std::stable_sort(_kinds.begin(), _kinds.end(), [](const Kind& a, const Kind& b) { return a.count > b.count; });
  int32_t total = 0;
  // The total is the number of nodes dumped, which is fewer than the "total" line when skipHidden
  // is on.
  for (int32_t i = 0; i < _kinds.count; ++i) total += _kinds[i].count;
  rule();
  *this << total << " nodes, " << _kinds.count << " kinds" << endl << endl;
  for (int32_t i = 0; i < _kinds.count; ++i)
    *this << std::setw(20) << _kinds[i].type->name << " - " << _kinds[i].count << endl;
  rule();
  *this << "/* 3V! */" << endl;
}

void dumpScene(eNode* root, std::ostream& os) {
  // The dumper lives only for this call, so _kinds starts empty each time.
  eSceneDumper dumper(os, root);
  dumper.dumpAll();
}
