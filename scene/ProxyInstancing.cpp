/*
 * Merges, within each group of a scene, the loaded proxies that name the same file into one
 * eMultiTransform instance list. The first proxy's object is moved under it, and every proxy then
 * becomes an instance with its local matrix and a colour. The colour is read by tracing vertically
 * around the proxy's world position and interpolating the vertex colours of the hit triangle.
 */
#include "scene/ProxyInstancing.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "collision/ALBox.h"
#include "core/math/MathText.h"
#include "core/math/Matrix4.h"
#include "scene/InstancingData.h"
#include "scene/LateKind.h"
#include "scene/LevelPrep.h"
#include "scene/MultiTransform.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/SceneHooks.h"
#include "scene/TriMesh.h"

uint32_t triangleColour(eNode* node, int32_t t, const ePoint3& p) {
  const eTriMesh* mesh = eKindCast<eTriMesh>(node);
  const eGeoSet* set = mesh ? mesh->getGeoSet() : nullptr;
  if (!set || !set->_colors) return 0xFFFFFF;
  // Bit 30 of t is a flag, not part of the index. The remaining bits give the first of three
  // consecutive corner entries, and the flag swaps the second and third corners.
  const int32_t first = t & ~0x40000000;
  int32_t corner[3] = {first, first + 1, first + 2};
  if (t & 0x40000000) std::swap(corner[1], corner[2]);
  const eTransform* parent = node->getParentTransform();
  // Vertex positions are taken through the parent's world matrix, or used as they are when the
  // node has no parent transform.
  const eMatrix4 world = parent ? parent->getWorld().getMatrix() : eMatrix4::identityMatrix();
  ePoint3 at[3];
  ePoint4 colour[3];
  for (int32_t i = 0; i < 3; ++i) {
    // Without an index array, the corner numbers are vertex numbers.
    const int32_t v = set->_indices ? set->_indices->data[corner[i]] : corner[i];
    const ePoint4& q = set->positions()->data[v];
    at[i] = world.transformPoint({q.x, q.y, q.z});
    colour[i] = set->_colors->data[v];
  }
  // The three corner colours are blended at p by barycentric weights, and the result goes through
  // instanceShade.
  return instanceShade(barycentricColour(p, at[0], at[1], at[2], colour[0], colour[1], colour[2]));
}

uint32_t ConvertProxyToPX_OCC::sampleGroundColour(const ePoint3& p, eNode* proxy) {
  // The query box is moved to p before the trace uses it.
  _queryBox->setCentre(p);
  eGroundHit ground, ceiling;
  // The trace runs from 500 below p to 500 above it. Without the hook, both hits keep their
  // initial state.
  if (theLevelPrepHooks.traceVertical)
    theLevelPrepHooks.traceVertical(_queryBox, {p.x, p.y, p.z - 500}, {p.x, p.y, p.z + 500}, p.z + 100, ground,
                                    ceiling);
  if (ground.mesh && ground.triangle >= 0) return triangleColour(ground.mesh, ground.triangle, ground.point);
  // The ceiling is used only when the ground gave no mesh and triangle.
  if (ceiling.mesh && ceiling.triangle >= 0) return triangleColour(ceiling.mesh, ceiling.triangle, ceiling.point);
  std::clog << proxy->getPath().c_str() << ": no ground at " << p << std::endl;
  return 0xFFFFFF;
}

int32_t ConvertProxyToPX_OCC::action(eNode* node) {
  eGroup* group = eKindCast<eGroup>(node);
  if (!group) return TR_CONTINUE;
  auto isMatch = [this](eNode* child) {
    return child->isKindOf(&eProxy::typeInfo) && static_cast<eProxy*>(child)->_fileName.equalsText(_fileName);
  };
  int32_t count = 0, firstIndex = -1;
  for (int32_t i = 0; i < group->childCount(); ++i) {
    eNode* child = group->childAt(i);
    if (!isMatch(child)) continue;
    // A proxy with other references is still merged, only with a warning. The newline before the
    // first warning is printed once per converter.
    if (child->refCount() > 1) {
      if (!_newlinePrinted) std::printf("\n");
      _newlinePrinted = true;
      std::printf("WARNING: %s: %s: _refCount = %i.\n", _fileName, child->getName().c_str(), child->refCount());
    }
    // One unresolved proxy keeps the whole group as it is.
    if (!static_cast<eProxy*>(child)->isLoaded()) return TR_CONTINUE;
    if (firstIndex < 0) firstIndex = i;
    ++count;
  }
  // Groups with no matching proxy are left untouched.
  if (count == 0) return TR_CONTINUE;

  _converted += count;
  eProxy* first = static_cast<eProxy*>(group->childAt(firstIndex));
  eMultiTransform* mx = new eMultiTransform;
  // The trailing number counts merged groups across the whole traversal, starting at 1; for a file
  // "a.ar", the first is "MX-a.ar/1".
  mx->setName(eString::format("MX-%s/%i", _fileName, ++_groupCount));
  mx->setInstanceCount(count);
  // Inserted at the first proxy's index, so the proxies shift one place later, and the loop below
  // skips mx because it is not a proxy.
  group->attachChild(mx, firstIndex);
  // The first proxy's object is the one copy drawn for every instance.
  while (first->childCount() > 0) mx->attachChild(first->childAt(0), -1);

  int32_t c = 0;
  // i only advances past non-matching children, because detaching a proxy slides the next child
  // into slot i.
  for (int32_t i = 0; i < group->childCount();) {
    eNode* child = group->childAt(i);
    if (!isMatch(child)) {
      ++i;
      continue;
    }
    eProxy* proxy = static_cast<eProxy*>(child);
    // The local matrix is enough because mx sits in the same group as the proxies; the colour
    // sample uses the world position.
    mx->setInstanceMatrix(c, proxy->getLocal().getMatrix());
    mx->setInstanceColor(c, sampleGroundColour(proxy->getWorld().position, proxy));
    ++c;
    if (theSceneHooks.unrefPhysiqueBones) theSceneHooks.unrefPhysiqueBones(proxy);
    group->detachChild(proxy);
  }
  // Called once, after every instance's matrix and colour are set.
  mx->prepare();
  return TR_CONTINUE;
}

void convertProxyToPX_OCC(eGroup* group, eALBox* queryBox, const char* fileName) {
  ConvertProxyToPX_OCC converter(fileName, queryBox);
  group->traverse(&converter);
}

void convertProxiesToMX(eNode* scene) {
  TArray<eString> names;
  // Each listed name gets ".ar" appended before it is matched against proxy file names.
  loadInstancingNames(names);
  eGroup* root = eKindCast<eGroup>(scene);
  if (!root) return;
  // The query box needs an owner in the scene to enter its collision manager.
  eObject* made = kActorKind.type() ? kActorKind.type()->factory() : nullptr;
  eRef<eNode> owner = made ? eKindCast<eNode>(made) : new ePivot;
  owner->setName(eString("ALBoxOwner"));
  // The box spans 10 units each way in X and Y and 500 in Z.
  eRef<eALBox> box = new eALBox(owner, {{-10, -10, -500}, {10, 10, 500}});
  owner->setALBox(box);
  std::cout << "convertProxiesToMX / px_occ: [";
  root->attachChild(owner, -1);
  for (const eString& name : names) {
    std::cout << ".";
    convertProxyToPX_OCC(root, box, (name + ".ar").c_str());
  }
  std::cout << "]" << std::endl;
  // The owner leaves the scene only after every file has been converted.
  root->detachChild(owner);
}
