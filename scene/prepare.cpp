/*
 * Walks subtrees with traversal actions to prepare and rework geometry. forEachMesh runs a lambda
 * on every eTriMesh. Texture upload and display-list building instead use eTraverseAction2
 * subclasses that call the base action before their own work. prepareForDrawing runs the steps in
 * a fixed order: vertex colours first, then textures, then display lists.
 */
#include "scene/prepare.h"

#include <iostream>

#include "core/math/Point.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/Group.h"
#include "scene/LateKind.h"
#include "scene/LevelHooks.h"
#include "scene/TraverseAction2.h"
#include "scene/TriMesh.h"

namespace {

// Runs fn on every triangle mesh of the subtree.
template <class Fn>
void forEachMesh(eNode* root, Fn fn) {
  struct Action : eTraverseAction {
    // Holds a reference to forEachMesh's own copy, which outlives the traverse.
    Fn& fn;
    explicit Action(Fn& fn) : fn(fn) {}
    int32_t action(eNode* node) override {
      if (eTriMesh* mesh = eKindCast<eTriMesh>(node)) fn(mesh);
      return TR_CONTINUE;
    }
  } action(fn);
  root->traverse(&action);
}

void fillColors(eGeoSet* set, const ePoint4& colour) {
  // Overwrites entries 0 to count-1 between beginEdit and endEdit.
  set->beginEdit(eGeoSet::HAS_COLORS);
  for (int32_t i = 0; i < set->_colors->count; ++i) set->_colors->data[i] = colour;
  set->endEdit();
}

}  // namespace

void prepareForDrawing(eNode* root) {
  convertOverallColorToPerVertexColor(root, ePoint4{1, 1, 1, 1}, false);
  uploadTextures(root);
  dlistScene(root);
}

void convertOverallColorToPerVertexColor(eNode* root, const ePoint4&, bool) {
  forEachMesh(root, [](eTriMesh* mesh) {
    eGeoSet* set = mesh->getGeoSet();
    // No geoset, the no-material-colour flag or existing colours leaves the mesh alone, so a
    // second call changes nothing.
    if (!set || (mesh->getFlags() & eTriMesh::NF_NO_MATERIAL_COLOR) || set->_colors) return;
    const eMaterial* m = mesh->getMaterial();
    ePoint4 colour;
    if (m && m->_state) {
      // The colour the mesh draws with: the state's emission (colour material).
      colour = m->_state->_emissive;
    } else {
      const uint32_t c = mesh->_color;
      // The low byte is red, then green, then blue; 0x0000FFFF gives red 1, green 1, blue 0, that
      // is yellow, with alpha always 1.
      colour = ePoint4{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, 1};
    }
    fillColors(set, colour);
  });
}

void uploadTextures(eNode* root) {
  struct Action : eTraverseAction2 {
    int32_t action(eNode* node) override {
      // The base action runs before the upload at every node.
      eTraverseAction2::action(node);
      eGeometry* geometry = eKindCast<eGeometry>(node);
      // Only geometries with a material upload maps.
      if (geometry && geometry->getMaterial()) geometry->getMaterial()->uploadMaps();
      return TR_CONTINUE;
    }
  } action;
  root->traverse(&action);
}

void dlistScene(eNode* root) {
  struct Action : eTraverseAction2 {
    int32_t action(eNode* node) override {
      eTraverseAction2::action(node);
      // Every geometry builds its lists, with or without a material.
      if (eGeometry* geometry = eKindCast<eGeometry>(node)) geometry->buildDisplayLists();
      return TR_CONTINUE;
    }
  } action;
  root->traverse(&action);
}

void stripify(eGroup* root) {
  forEachMesh(root, [](eTriMesh* mesh) { mesh->stripify(); });
}

void destripify(eNode* root) {
  forEachMesh(root, [](eTriMesh* mesh) {
    eGeoSet* set = mesh->getGeoSet();
    if (!set) return;
    // The edit is opened with no flags, and meshes without a geoset are skipped.
    set->beginEdit(0);
    set->destripify();
    set->endEdit();
  });
}

void deindexGeometry(eNode* root) {
  forEachMesh(root, [](eTriMesh* mesh) { mesh->deindex(); });
}

void setupLightEnableOnGeoSets(eNode* root) {
  forEachMesh(root, [](eTriMesh* mesh) {
    if (!mesh->getGeoSet()) return;
    bool lit = false;
    // Starts at the mesh itself and stops at the nearest environment; with none above, the mesh
    // stays unlit.
    for (eNode* n = mesh; n; n = n->getParent()) {
      if (!kEnvironmentKind.test(n)) continue;
      // Lit only when the hook is set and reports more than zero lights.
      lit = theLevelHooks.lightCount && theLevelHooks.lightCount(n) > 0;
      break;
    }
    mesh->getGeoSet()->setLit(lit);
  });
}

void setConstantVertexColors(eNode* root, const ePoint4& colour) {
  // The colour is captured by reference; meshes without a geoset are skipped.
  forEachMesh(root, [&colour](eTriMesh* mesh) {
    if (mesh->getGeoSet()) fillColors(mesh->getGeoSet(), colour);
  });
}

void setWhiteVertexColors(eNode* root) { setConstantVertexColors(root, ePoint4{1, 1, 1, 1}); }

void removeCompositeMaterialMaps(eNode* root, int32_t n) {
  std::cout << " removeCompositeMaterialMaps: " << root->getName() << " to " << n << " maps" << std::endl;
  forEachMesh(root, [n](eTriMesh* mesh) {
    eMaterial* m = mesh->getMaterial();
    if (!m) return;
    // Maps are cut before the texture-coordinate sets are compared, so the sets follow the new
    // count. With n 1, three maps and three sets, both end at one; with n 2, one map and two sets,
    // the sets drop to one.
    if (m->getMapCount() > n) m->truncateMaps(n);
    eGeoSet* set = mesh->getGeoSet();
    if (set && m->getMapCount() < set->_texSetCount) set->truncateTexCoordSets(m->getMapCount());
  });
}
