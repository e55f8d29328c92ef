#pragma once
// World-space batching: unlit static meshes that sit in world space under plain
// groups are gathered into "#ws" groups after loading (createWSGroups,
// eCreateWSGroups; setupWSGroups). While the tree is drawn those groups only
// register; two controllers (eWSGroupCtrl), one per draw pass, cull, sort
// (wsSortKey) and draw the registered meshes in runs of equal textures: the
// pass-1 controller collects, sorts and draws list 1, the pass-2 controller
// draws list 2. The frame lists are fixed arrays in WSGroup.cpp (128 groups,
// 2048 meshes per list, fatal when full).
#include <cstdint>

#include "scene/Group.h"
#include "scene/TraverseAction.h"

class eDrawContext;
class eGeoSet;
class eMaterial;
class eTriMesh;

class eWSGroup : public eGroup {
  E_DECLARE_CLASS(eWSGroup);

 public:
  eWSGroup();

  // World-space groups are made at load time only and cannot be copied.
  eObject* clone(eCloner& cloner) override;
  void innerDraw(eDrawContext& context) override;
  // Keeps the children's pass bits aside; the group itself stays in pass 1.
  void updatePassMask() override;

  int32_t _frameClass = 0;     // frustum class when last drawn
  int32_t _childPassBits = 0;  // OR of the children's pass bits
};

class eWSGroupCtrl : public eNode {
  E_DECLARE_CLASS(eWSGroupCtrl);

 public:
  explicit eWSGroupCtrl(uint32_t passBits = NF_PASS1);

  // Pass 1 collects and draws the first list, other passes the second.
  void innerDraw(eDrawContext& context) override;
  int32_t frustumTest(eDrawContext& context) override;
};

constexpr int32_t WS_MAX_GROUPS = 128;
constexpr int32_t WS_MAX_MESHES = 2048;

// Groups made by the last createWSGroups; 0 turns world-space drawing off.
extern int32_t wsGroupCount;

void createWSGroups(eNode* root);
void setupWSGroups();
void registerWSGroup(eWSGroup* group);
void addWSMesh(eTriMesh* mesh);
void collectWSMeshes(eDrawContext& context);
// list 1: draw pass 1, list 2: every other pass.
void drawWSMeshes(eDrawContext& context, int32_t list);
void drawGeoSetPass(eDrawContext& context, eGeoSet* set, int32_t s);

// The batch order of a mesh with this material: water last, then the texture
// names, alpha test and transparency mode.
int32_t wsSortKey(const eMaterial* material);
// Registered groups and list entries waiting for the next collection or draw.
int32_t wsRegisteredGroupCount();
int32_t wsListCount(int32_t list);

// The load-time walk: moves the qualifying meshes of every plain group or
// environment in world space into a new "#ws" child of that group.
class eCreateWSGroups : public eTraverseAction {
 public:
  int32_t action(eNode* node) override;

  int32_t groupsMade = 0;
  int32_t meshesMoved = 0;
};
