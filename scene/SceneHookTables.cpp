// The hooks that the scene graph declares, each with the class whose
// subsystem installs it when it registers (the seam table of the architecture
// notes). registerSceneClasses records them for the seam check.
#include "core/lang/Hooks.h"
#include "scene/GeoSet.h"
#include "scene/LevelHooks.h"
#include "scene/LevelPrep.h"
#include "scene/NpcMapHooks.h"
#include "scene/SceneHooks.h"
#include "scene/ZoneHooks.h"

namespace {

// These are the seven slots of eSceneHooks plus two hooks held by eGeoSet itself, both owned by
// eCollisionMesh; a new slot in eSceneHooks needs a line here to be recorded.
const eHookInfo kSceneHooks[] = {
    E_HOOK(theSceneHooks.acceptActorScript, "Actor"),
    E_HOOK(theSceneHooks.sendToStateGadgets, "State"),
    E_HOOK(theSceneHooks.reloadActorScript, "Actor"),
    E_HOOK(theSceneHooks.reapplyMaterial, "eGeometry"),
    E_HOOK(theSceneHooks.removeSoundKeys, "eSndEmiter"),
    E_HOOK(theSceneHooks.newAmbientSoundEmitter, "eSndEmiterAmb"),
    E_HOOK(theSceneHooks.unrefPhysiqueBones, "ePhyTriMesh"),
    E_HOOK(eGeoSet::buildABBTreeHook, "eCollisionMesh"),
    E_HOOK(eGeoSet::boxTreeSetHook, "eCollisionMesh"),
};

// Owner names are written as class names, with template arguments in full, such as
// eMultiCtrl<eSRPCtrl>.
const eHookInfo kLevelHooks[] = {
    E_HOOK(theLevelHooks.loadActor, "Actor"),
    E_HOOK(theLevelHooks.loadScriptIfMissing, "Actor"),
    E_HOOK(theLevelHooks.clearScriptName, "Actor"),
    E_HOOK(theLevelHooks.collectActionTables, "eZone"),
    E_HOOK(theLevelHooks.collectNamedActionTables, "eZone"),
    E_HOOK(theLevelHooks.zoneActorClass, "eZone"),
    E_HOOK(theLevelHooks.fetchEmitterSamples, "eSndEmiter"),
    E_HOOK(theLevelHooks.hasOmniLight, "eOmniLight"),
    E_HOOK(theLevelHooks.lightCount, "eEnvironment"),
    E_HOOK(theLevelHooks.newEnvironment, "eEnvironment"),
    E_HOOK(theLevelHooks.newDirectionalLight, "eDirectionalLight"),
    E_HOOK(theLevelHooks.addLight, "eEnvironment"),
    E_HOOK(theLevelHooks.copyFog, "eFogEnv"),
    E_HOOK(theLevelHooks.takeLightAim, "eDirectionalLight"),
    E_HOOK(theLevelHooks.firstOfMultiSRPCtrl, "eMultiCtrl<eSRPCtrl>"),
    E_HOOK(theLevelHooks.firstOfMultiFloatCtrl, "eMultiCtrl<eFloatCtrl>"),
    E_HOOK(theLevelHooks.skinBoneCount, "ePhyTriMesh"),
};

// Level-preparation hooks; TexCoords.cpp reaches texture transforms and their scale controllers
// only through the three eTexTransform entries and the eLeafCtrl pair here.
const eHookInfo kLevelPrepHooks[] = {
    E_HOOK(theLevelPrepHooks.hasCompiledScript, "Actor"),
    E_HOOK(theLevelPrepHooks.regenerateNPCMaps, "eNPCMap"),
    E_HOOK(theLevelPrepHooks.traceVertical, "eCollisionMesh"),
    E_HOOK(theLevelPrepHooks.combinedRotationKeyCount, "eSRPCombineCtrl"),
    E_HOOK(theLevelPrepHooks.removeCombinedRotationKey, "eSRPCombineCtrl"),
    E_HOOK(theLevelPrepHooks.texTransformOf, "eTexTransform"),
    E_HOOK(theLevelPrepHooks.hasMovingUOffset, "eLeafCtrl<eFloatKey>"),
    E_HOOK(theLevelPrepHooks.mirrorUOffset, "eLeafCtrl<eFloatKey>"),
    E_HOOK(theLevelPrepHooks.texScaleCtrl, "eTexTransform"),
    E_HOOK(theLevelPrepHooks.dropTexScaleCtrls, "eTexTransform"),
};

// The cell lookups of the NPC map, all three owned by eNPCMap.
const eHookInfo kNpcMapHooks[] = {
    E_HOOK(theNpcMapHooks.worldToCell, "eNPCMap"),
    E_HOOK(theNpcMapHooks.getCell, "eNPCMap"),
    E_HOOK(theNpcMapHooks.cellToWorld, "eNPCMap"),
};

// Box-zone operations, all owned by eBoxZone.
const eHookInfo kZoneHooks[] = {
    E_HOOK(theZoneHooks.isBoxZone, "eBoxZone"),
    E_HOOK(theZoneHooks.getBox, "eBoxZone"),
    E_HOOK(theZoneHooks.setBox, "eBoxZone"),
    E_HOOK(theZoneHooks.newPartnerZone, "eBoxZone"),
    E_HOOK(theZoneHooks.addEnterAction, "eBoxZone"),
    E_HOOK(theZoneHooks.addLeaveAction, "eBoxZone"),
};

}  // namespace

// Each table is recorded whole, with one call per table, so a new table must also be added here.
void registerSceneHooks() {
  registerHooks(kSceneHooks);
  registerHooks(kLevelHooks);
  registerHooks(kLevelPrepHooks);
  registerHooks(kZoneHooks);
  registerHooks(kNpcMapHooks);
}
