/*
 * Batches unlit, fully opaque meshes that sit in world space so they draw under one transform with
 * few material switches. At load, eCreateWSGroups moves such meshes of plain groups and
 * environments into "#ws" eWSGroup children, and setupWSGroups adds two eWSGroupCtrl nodes. Each
 * frame the "#ws" groups only register themselves while the tree is drawn, unless debug key 'R' is
 * on. The pass-1 controller then culls their meshes into two lists by each mesh's pass flag, sorts
 * both and draws the first; the pass-2 controller draws the second. The static arrays are shared
 * state that this order empties again each frame.
 */
#include "scene/WSGroup.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/error.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "scene/DebugKeys.h"
#include "scene/GeoSet.h"
#include "scene/LateKind.h"
#include "scene/LevelHooks.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eWSGroup, "eWSGroup", 0x00000754, &eGroup::typeInfo, plain, eGroup::dispatcher)
E_DEFINE_CLASS(eWSGroupCtrl, "eWSGroupCtrl", 0x00007546, &eNode::typeInfo, plain, eNode::dispatcher)

int32_t wsGroupCount = 0;

namespace {

// One candidate of a frame list: the mesh and its wsSortKey, computed once when the mesh is added
// so the sort never reads materials.
struct WSEntry {
  eTriMesh* mesh;
  int32_t key;
};

// Fixed arrays: a frame allocates nothing.
eWSGroup* s_groups[WS_MAX_GROUPS];
// Groups registered since the last collection; collectWSMeshes resets this to 0.
int32_t s_groupCount = 0;
// Index 0 holds meshes flagged NF_PASS1 and index 1 all others; drawWSMeshes empties each list
// after drawing it.
WSEntry s_lists[2][WS_MAX_MESHES];
int32_t s_listCounts[2] = {0, 0};

// Alpha counts as 1 when it is within 1/256 of it.
constexpr float kAlphaTolerance = 1.0f / 256;

// The texture name of map i, or 0 without a texture or bitmap; only the low 13 bits of the GL name
// are kept so the fields of wsSortKey stay apart.
int32_t textureName(const eMaterial* m, int32_t i) {
  const eTexture* t = m->_maps[i];
  if (!t || !t->_bitmap) return 0;
  return int32_t(t->_bitmap->_glName & 0x1FFF);
}

// A mesh batches only if it is opaque within kAlphaTolerance, has no alpha controller and its
// material has a state that is not lit.
bool isWorldSpaceMesh(eNode* node) {
  eTriMesh* mesh = eKindCast<eTriMesh>(node);
  if (!mesh || std::fabs(mesh->_alpha - 1.0f) > kAlphaTolerance || mesh->_alphaCtrl) return false;
  const eMaterial* m = mesh->getMaterial();
  return m && m->_state && !m->_state->_lit;
}

// Exact type match: a subclass, eWSGroup included, does not count as the given type.
bool isExactly(const eNode* node, const eTypeInfo* type) { return type && node->getTypeInfo() == type; }

// Draws stage s of one mesh's set; with a modifier, stage 0 applies it and later stages reuse the
// result.
void drawMeshPass(eDrawContext& context, eGeoSet* set, int32_t s) {
  if (!set) return;  // a mesh without a set has nothing to draw
  if (!set->_modifier) {
    drawGeoSetPass(context, set, s);
    return;
  }
  // Modified sets have no display lists.
  if (s == 0) set->applyModifier(context);
  if (set->isEnvMapped(s)) set->computeEnvMapTexCoords(context, s);
  set->drawArrays(s, false);
}

}  // namespace

eWSGroup::eWSGroup() { _flags |= NF_PASS1; }

eObject* eWSGroup::clone(eCloner&) { return nullptr; }

void eWSGroup::innerDraw(eDrawContext& context) {
  // The frustum class is kept for collectWSMeshes, which tests the children only after the whole
  // tree is drawn.
  _frameClass = context._frustumClass;
  if (isDebugKeyOn('R'))
    eGroup::innerDraw(context);
  else
    registerWSGroup(this);
}

void eWSGroup::updatePassMask() {
  int32_t bits = 0;
  for (eRef<eNode>& child : _children) bits |= int32_t(child->getFlags() & NF_PASS_MASK);
  _childPassBits = bits;
}

// Not NF_UPDATED: the controller needs no per-tick update; its pass bit decides which list it
// draws.
eWSGroupCtrl::eWSGroupCtrl(uint32_t passBits) {
  _flags |= passBits;
  _flags &= ~NF_UPDATED;
}

void eWSGroupCtrl::innerDraw(eDrawContext& context) {
  // Pass 1 must collect first: collection fills both lists, so the pass-2 controller draws what
  // pass 1 gathered in the same frame.
  if (_flags & NF_PASS1) {
    collectWSMeshes(context);
    drawWSMeshes(context, 1);
  } else {
    drawWSMeshes(context, 2);
  }
}

// Always intersecting, so the controller is not culled by its own bound.
int32_t eWSGroupCtrl::frustumTest(eDrawContext&) { return VF_ISECT; }

// Non-groups and scenes pass through. Only groups of exactly eGroup or the environment type, with
// alpha exactly 1 and no alpha controller, batch; other groups, the new "#ws" groups among them,
// are not entered.
int32_t eCreateWSGroups::action(eNode* node) {
  eGroup* group = eKindCast<eGroup>(node);
  if (!group || eKindCast<eScene>(node)) return TR_CONTINUE;
  const eTypeInfo* environment = kEnvironmentKind.type();
  const bool isEnvironment = isExactly(group, environment);
  if (group->_alphaCtrl || group->_alpha != 1.0f || !(isExactly(group, &eGroup::typeInfo) || isEnvironment))
    return TR_SKIP_CHILDREN;
  // Fog and omni lights are per environment: its meshes must stay inside it.
  if (isEnvironment && !eKindCast<eScene>(group->getParent()) &&
      ((group->getFlags() & 0x1000) || (theLevelHooks.hasOmniLight && theLevelHooks.hasOmniLight(group))))
    return TR_SKIP_CHILDREN;
  // At most one batch per group, made only once a qualifying child is found.
  eRef<eWSGroup> batch;
  // i advances only past children that stay: detaching shifts the next child into slot i.
  for (int32_t i = 0; i < group->childCount();) {
    // The reference keeps the child alive between detach and attach.
    eRef<eNode> child = group->childAt(i);
    if (!isWorldSpaceMesh(child)) {
      ++i;
      continue;
    }
    if (!batch) {
      batch = new eWSGroup;
      batch->setName(eString("#ws"));
    }
    child->detachFromParent();
    batch->attachChild(child, -1);
    ++meshesMoved;
  }
  // The batch is appended after the scan, so it is never taken for a candidate itself.
  if (batch) {
    group->attachChild(batch, -1);
    ++groupsMade;
  }
  return TR_CONTINUE;
}

void createWSGroups(eNode* root) {
  eCreateWSGroups create;
  root->traverse(&create);
  // The count setupWSGroups reads.
  wsGroupCount = create.groupsMade;
}

void setupWSGroups() {
  // No batches, no controllers: world-space drawing stays off.
  if (wsGroupCount == 0) return;
  eScene* scene = eScene::getCurrent();
  // Controllers go under "global_env" when it exists, otherwise directly under the scene.
  eGroup* parent = eKindCast<eGroup>(findNodeByNameAndType(scene, eString("global_env"), kEnvironmentKind.type()));
  if (!parent) parent = scene;
  eRef<eWSGroupCtrl> first = new eWSGroupCtrl(NF_PASS1);
  eRef<eWSGroupCtrl> second = new eWSGroupCtrl(NF_PASS2);
  eNode* shadows = parent->findChild(eString("$ShadowManager"));
  // The pass-1 controller is inserted at the shadow manager's index, ahead of it, or appended
  // without one; the pass-2 controller becomes the first child.
  parent->attachChild(first, shadows ? parent->indexOfChild(shadows) : -1);
  parent->attachChild(second, 0);
}

void registerWSGroup(eWSGroup* group) {
  if (s_groupCount >= WS_MAX_GROUPS) errorAt("WSGroup", 204)("WSGroup buffer overrun.");
  s_groups[s_groupCount++] = group;
}

// Packs the material into an ascending key: bits 0–1 transparency mode, bit 2 alpha test, the
// 13-bit names at bits 4–16 (second map, or the only map) and 17–29 (first of two or more), bit 30
// set unless the surface is water, so water sorts first. Example: mode 1, alpha test, one map
// named 5, no water: 1 | 4 | 80 | 1<<30 = 1073741909. A null material gives 0.
int32_t wsSortKey(const eMaterial* m) {
  if (!m) return 0;
  const int32_t k = m->getMapCount();
  int32_t key = m->getTransparencyMode() & 3;
  if (m->_flags & eMaterial::ALPHA_TEST) key |= 4;
  if (k >= 2) {
    key |= textureName(m, 1) << 4;
    key |= textureName(m, 0) << 17;
  } else if (k == 1) {
    key |= textureName(m, 0) << 4;
  }
  if (!(m->_surface.pp & PP_WATER)) key |= 1 << 30;
  return key;
}

void addWSMesh(eTriMesh* mesh) {
  // Hidden meshes are skipped unless debug key 'O' is on.
  if ((mesh->getFlags() & eTriMesh::NF_HIDDEN) && !isDebugKeyOn('O')) return;
  // The mesh's own pass flag picks the list, not the group's.
  const bool first = mesh->getFlags() & NF_PASS1;
  int32_t& count = s_listCounts[first ? 0 : 1];
  if (count >= WS_MAX_MESHES) {
    if (first) errorAt("WSGroup", 267)("WS mesh buffer DP1 overrun.");
    errorAt("WSGroup", 273)("WS mesh buffer DP2 overrun.");
  }
  s_lists[first ? 0 : 1][count++] = WSEntry{mesh, wsSortKey(mesh->getMaterial())};
}

void collectWSMeshes(eDrawContext& context) {
  for (int32_t g = 0; g < s_groupCount; ++g) {
    eWSGroup* group = s_groups[g];
    const bool inside = group->_frameClass == VF_INSIDE;
    const int32_t saved = context._frustumClass;
    for (int32_t i = 0; i < group->childCount(); ++i) {
      eNode* child = group->childAt(i);
      // A group read from a file may hold other nodes: only meshes batch.
      eTriMesh* mesh = eKindCast<eTriMesh>(child);
      if (!mesh || !child->hasFlag(NF_VISIBLE | NF_ENABLED)) continue;
      if (inside) {
        addWSMesh(mesh);
        continue;
      }
      // In a partly visible group each child is tested: the sphere's class decides outside or
      // inside, and only a straddling sphere gets the box test, with the context's class narrowed
      // to it.
      const int32_t sphere = context.classifySphere(child->getBoundSphere()) & 0xC0;
      if (sphere == VF_OUTSIDE) continue;
      if (sphere == VF_INSIDE) {
        addWSMesh(mesh);
        continue;
      }
      context._frustumClass = sphere;
      if (context.classifyBox(mesh->getBox())) addWSMesh(mesh);
    }
    // Restores the class changed by this group's box tests.
    context._frustumClass = saved;
  }
  for (int32_t l = 0; l < 2; ++l)
    std::sort(s_lists[l], s_lists[l] + s_listCounts[l], [](const WSEntry& a, const WSEntry& b) {
      // Equal keys fall back to the mesh address, which keeps the comparison a strict order.
      return a.key != b.key ? a.key < b.key : a.mesh < b.mesh;
    });
  // Groups register anew each frame; the lists stay until drawWSMeshes empties them.
  s_groupCount = 0;
}

// Uses the set's display list for stage s when one exists and the stage is not environment-mapped;
// environment-mapped stages recompute their texture coordinates each draw.
void drawGeoSetPass(eDrawContext& context, eGeoSet* set, int32_t s) {
  const bool envMapped = set->isEnvMapped(s);
  if (!envMapped && set->hasListFor(s)) {
    glCallList(set->_listBase + s);
    return;
  }
  if (envMapped) set->computeEnvMapTexCoords(context, s);
  set->drawArrays(s, false);
}

void drawWSMeshes(eDrawContext& context, int32_t list) {
  // List 1 reads array 0, any other value array 1.
  WSEntry* entries = s_lists[list == 1 ? 0 : 1];
  int32_t& count = s_listCounts[list == 1 ? 0 : 1];
  if (context._wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  // The meshes are in world space: the scene root's matrix is loaded once.
  context.setTransform(eScene::getCurrent());
  context.loadTransform();
  for (int32_t i = 0; i < count;) {
    eTriMesh* mesh = entries[i].mesh;
    eMaterial* m = mesh->getMaterial();
    const int32_t k = m ? m->getMapCount() : 0;
    // Materials with at most one map are set per mesh.
    if (k <= 1) {
      context.setMaterial(m, 0);
      drawMeshPass(context, mesh->getGeoSet(), 0);
      ++i;
      continue;
    }
    // A multi-map material is drawn over a run of adjacent entries that share it: each map stage
    // is set once for the whole run. Example: three adjacent meshes with a two-map material take 2
    // material switches instead of 6.
    int32_t run = 1;
    while (i + run < count && entries[i + run].mesh->getMaterial() == m) ++run;
    for (int32_t s = 0; s < k; ++s) {
      context.setMaterial(m, s);
      for (int32_t j = i; j < i + run; ++j) drawMeshPass(context, entries[j].mesh->getGeoSet(), s);
    }
    i += run;
  }
  // Emptied for the next frame's collection.
  count = 0;
  if (context._wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

int32_t wsRegisteredGroupCount() { return s_groupCount; }
int32_t wsListCount(int32_t list) { return s_listCounts[list == 1 ? 0 : 1]; }
