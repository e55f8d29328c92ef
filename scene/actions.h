#pragma once
// The searches and node utilities built on traversal actions. Searches test
// the root first and return the first match in depth-first order, or null.
#include <cstdint>

#include "core/lang/String.h"

class eNode;
class eGroup;
struct eTypeInfo;

eNode* findNode(eNode* root, const eString& name);
eNode* findNode(eNode* root, const eTypeInfo* type);
// An empty prefix matches every name; a null type stands for eNode.
eNode* findNodeByNameStartsWith(eNode* root, const eString& prefix, const eTypeInfo* type);
// A null type matches no node.
eNode* findNodeByNameAndType(eNode* root, const eString& name, const eTypeInfo* type);
int32_t countNodes(eGroup* root);

// Every geometry of the subtree draws both faces of its triangles: its
// material (shared with whatever else uses it) gets the two-sided bit.
void makeMaterialsTwoSided(eNode* root);
// Every node of the subtree drawn in pass 1 is drawn in pass 2 instead; its
// pass-3 bit stays.
void convertDrawPass1ToDrawPass2(eNode* root);

void hideNodes(eNode* root);
void unhideNodes(eNode* root);
void hideAll(eGroup* root);
void showAll(eGroup* root);
int32_t setWSCDirty(eGroup* root);
// No collision and no collision box below root (and at root unless skipRoot);
// trigger zones keep theirs. The last flag is accepted and not consulted.
void turnCollisionOff(eGroup* root, bool skipRoot, bool = false);
void removeALBoxes(eGroup* root, bool skipRoot);
void turnCollisionOn(eGroup* root);
void propagateNoCollideFlags(eGroup* root, uint32_t flags);
void reloadScripts(eGroup* root);
void removeSoundKeys(eGroup* root);
// Detaches the first direct child of that name of every group.
void detachNode(eGroup* root, const eString& name);
// Refreshes every node's cached nearest ancestor transform.
void validateTriMeshes(eNode* root);
void validatePassMasks(eNode* root);
void dumpRefCounts(eGroup* root);
void dumpValidALBoxes(eNode* root);

// The node "&SceneAmbSndEmtr" under root, or a new ambient sound emitter of
// that name put first into the current scene; null without the audio classes.
eNode* getSceneAmbientSoundEmitter(eNode* root);
// A slash-separated path for messages; the scene root shows as "$".
eString getReadablePath(eNode* node);
