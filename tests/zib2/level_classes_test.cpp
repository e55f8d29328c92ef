// The class tool run over the game's media: the form of its list, every row
// the levels create today, and rows known not to be created yet.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/lang/ClassTable.h"

namespace {

// Every row the game's levels create today, in the table's order: none of
// them may stop being created.
const char* const kCreatedToday[] = {
    "eFloat", "eFloatMsg", "eGeoArray<eABB>", "eGeoArray<ePhyVertex>", "eGeoArray<ePoint2>", "eGeoArray<ePoint3>",
    "eGeoArray<ePoint4>", "eGeoArray<uint>", "eGeoArray<ushort>", "eIntMsg", "eMsg", "eRefCounter", "eRefMsg",
    "e3fXArray", "eAmbientLight", "eBillboard", "eCylNode", "eGeoEdge", "eGeometry", "eGeoSet", "eGroup", "eModifier",
    "eMultiTransform", "eNode", "ePivot", "ePrimitive", "eProxy", "eScene", "eSphNode", "eTransform", "eTriMesh",
    "eWSGroup", "eWSGroupCtrl", "eXRefManager", "eXRefProxy", "eXRefTarget", "eAnimState", "eBezierSplineNode",
    "eBlockIndexCtrl", "eCtrl<ePoint3>", "eCtrl<eQuat>", "eCtrl<eSRP>", "eCtrl<float>", "eExtraPosMultiCtrl",
    "eExtraRotCtrl", "eExtraRotMultiCtrl", "eGiraffeNeck", "eLeafCtrl<eFloatKey>", "eLeafCtrl<ePoint3Key>",
    "eLeafCtrl<eRotationKey>", "eLookAtCtrl", "eMorpherMod", "eMorpherTarget", "eMultiBlockIndexCtrl",
    "eMultiCtrl<eFloatCtrl>", "eMultiCtrl<ePoint3Ctrl>", "eMultiCtrl<eRotationCtrl>", "eMultiCtrl<eSRPCtrl>",
    "ePathConstrainCtrl", "ePhyTriMesh", "eSpline3D", "eSRPCombineCtrl", "eTrack", "eXYZEulerRotation",
    "eXYZPoint3Ctrl", "eBitmap", "eBitmapEvaluator", "eDirectionalLight", "eEnvironment", "eFogEnv", "eGLInfo",
    "eHiperUnknownAlphaRotateTexEvaluator", "eHiperUnknownHybridTexEvaluator", "eHiperUnknownTexEvaluator",
    "eImageMoverAlphaGradientEvaluator", "eImageMoverEvaluator", "eLight", "eMaterial", "eMaterialState",
    "eMotionBlurCombiner", "eObserver", "eOmniLight", "eShadowCaster", "eShadowCtrl", "eShadowManager",
    "eShadowVolume", "eSineImageEvaluator", "eTexImageDeformer", "eTexTransform", "eTexture", "eWaterTexGen",
    "eLookAtMeZib", "ePadGadget", "ePadGadgetSim", "ePadLookAtCtrl", "ePadRot", "eVibrate", "AbstractGadget", "Actor",
    "ActorClassWhen", "ActorInstanceWhen", "AfterInstruction", "AndInstruction", "Anim", "AnimDumper",
    "BaseMsgInstruction", "BaseState", "BaseStatusInstruction", "BcastInstruction", "BlockInstruction",
    "BoolInstruction", "eActionTable",
    "eEventSys", "eFloatPair", "eFloatTriple", "EmptyVoidInstruction", "eString2", "Float", "Gadget",
    "GadgetClassWhen", "GadgetInstanceWhen", "GadgetRef", "IfElseInstruction", "IfInstruction", "Key", "Log",
    "McastClassInstruction", "McastInstanceInstruction", "MeWhen", "MsgInstruction", "Namespace", "NodeRef",
    "NodeRefSendInstruction", "NotInstruction", "OwnerUpdateInstruction", "Property", "Rnd", "SendInstruction",
    "SessionFloat", "ShiftInstruction", "State", "StateInfo", "StaticMsgInstruction", "StaticStatusInstruction",
    "StatusInstruction", "StringProperty", "StringSection", "SuperInstruction", "Timer", "VoidInstruction", "When",
    "WorldWhen", "eActorCollision", "eALBox", "eALZoneSensor", "eBoxZone", "eCollision", "eCollisionCylinder",
    "eCollisionMesh", "eCollisionMgr", "eCollisionPrimitive", "eCollisionSphere", "eCylinderShape", "eCylinderZone",
    "eGroundTest", "eHShape", "eSCylinder", "eSetCollisionFlags", "eSphereZone", "eTouchSensor", "eTurnCollisionOff",
    "eZone", "eListener", "eMusicManager", "eSnd", "eSndEmiter", "eSndEmiterAmb", "eSndEmiterBox", "eSndEmiterDir",
    "eSndEmiterOmni", "eSoundCtrl", "eSpeechSoundCallback", "eStaticSnd", "eTranslationTable",
    "eTranslationTableItem", "eAskYesNo", "eCinemaMode", "eCredits", "eDemoPlayer", "eFont", "eLevelChanger",
    "eOrtho2D", "ePowerBar", "ePowerBarIconModyfier", "ePowerBarModyfier", "eScreenCounter", "eShowPosition",
    "eSpeaking", "eTextWriter", "eTextWriterEx", "eTextWriterFields2", "eTimerGadget", "eUI", "eMenu", "eZib2Gamelet",
    "AxisListEntryRequest", "eBasePhysics", "eEarWalkPhysics", "eEdgePhysics", "eExactRotCtrl", "eExtraAlbox",
    "eFlyingHelmetPhysics", "eHistory", "eIcePhysics", "eJumpPhysics", "ePhysics", "ePushableObject", "ePushPhysics",
    "eSnowboardJumpPhysics", "eSnowboardOrientation", "eSnowboardPhysics", "eSnowboardRampPhysics", "eSpeedUpPhysics",
    "eSpringPhysics2", "eSpringTrunk2", "eStrafeJumpPhysics", "eStrafePhysics", "eStrafeTarget", "eSwampRidePhysics",
    "eWalkingPhysics", "eWaterPhysics", "eWhaleManager", "eWhalePhysics", "SimpleWalk", "eBinoculars", "eCamera",
    "eCameraCtrl", "eCameraDeflector", "eCameraFOVCtrl", "eCameraShaker", "eCameraZonePacket", "eDoubleCameraTarget",
    "eFollowCameraCtrl", "eGameCamera", "eGT2ndTarget", "eMotorboatCameraCtrl", "eMotorboatCameraCtrl4",
    "eOctopussy2ndTarget", "ePathCamCtrl", "eSecondCameraTarget", "eSnowCameraCtrl", "eSplineHintFollowCameraCtrl",
    "eActivate", "eAddFX", "eAddNode", "eAddPowerUp", "eAttackSphere", "eBonusShooting", "eCloneChild",
    "eCylinderIsectGadget", "eEggsFactory", "eEggsNotStatic", "eEggTarget", "eEnemyKiller", "eEnergy", "eFlyingEgg",
    "eFlyingObjectCtrl", "eFlyingTarget", "eFocMill471Deflector", "eFreeRotate", "eGloveBullet", "eGloveTarget",
    "eGotoNavi", "eGoUpAndDown", "eGravity", "eGroupMsgForward", "eHeroParams", "eHeroParent", "eKalmar",
    "eLightBlinker", "eLookAtAndFollow", "eMoveTo", "eMultiLookAt", "eMultiLookAtTarget", "eMultiTargetThrower",
    "eObjectChain", "eObjectLinker", "eObjectThrower", "ePadSeqeunce", "eParentListener", "ePersistentFloatRef",
    "ePhysicsParamBlock", "ePlayerStart", "ePowerUp", "ePowerUpManager", "eSetRotation", "eSimpleCR",
    "eSphereIsectGadget", "eTargetGenerator", "eTraceGadget", "eWaterBullet", "eWaterTarget", "eWhaleRingManager",
    "eZib3L01BoxZoneCameraInstaller", "eZibKiller", "eAStar", "eBeeAttack", "eBoids", "eButterfly", "eDirAttack",
    "eDirectionCtrl", "eEmptyCtrl", "eEnemyMapUpgrader", "eEnumNavi", "eFloatCtrlObject", "eFloatObject", "eFlock",
    "eFlockAway", "eFlockEx", "eFlyWalkWPF", "eFollowWPF", "eGroupCtrl", "eGroupManager", "eHitForceCtrl",
    "eKasztanCtrl", "eNaviCtrl", "eNaviPoint", "eNearestNavi", "eNeckCtrl", "eNPCMap", "eNPCPath", "eNPCSegmentArc",
    "eNPCSegmentLine", "ePathCtrl", "ePathFinder", "ePlaszczka", "eRndMapNavi", "eRndNavi", "eSplineBase",
    "eSplineFly", "eSplineSwim", "eSplineWalk", "eStrafeCtrl", "eSzczeki", "eTargeting", "eTeleportCtrl", "eWalk",
    "eWalkWPF", "e3fCtrl", "eAnimNotyfier", "eAskXRefAboutFrame", "eBubbleFlakes", "eCaustic", "eCollisionCtrl",
    "eColorCtrl", "eDepthless", "eDisableGeo", "eElectricity", "eElectricityModyfier", "eFootPrints",
    "eForrestFlakes", "eFSMB", "eFSOp", "eFSSprite", "eGlobalCtrl", "eIceCubeMarks", "eLavaFlakes", "eLinearCtrl",
    "eLineEmiter", "eLisajoux", "eMarks", "eOMB", "eOscilationCtrl", "eParticleCtrl", "eParticleEmiter",
    "eParticleManager", "eParticleSet", "ePlaneEmiter", "ePlanktonFlakes", "ePointEmiter", "ePosCtrl", "eRain",
    "eRainSoundCallback", "eRealTimeClock", "eRotCtrl", "eSkyManager", "eSnow", "eSphereEmiter", "eTorpedoMode",
    "eVisibilityCtrl", "eWaterCircles", "eBaseball", "eBaseballBieg", "eBombaExplodujaca", "eBonusBieg", "eBullet",
    "eDzwig", "eDzwigSoundCallback", "eGravitation", "eKolec", "eLinkToObject", "eMotorowki", "eReadySteadyGo",
    "eRollCtrl", "eSpider", "eSwitelikZib",
};

struct ToolRun {
  int status = -1;
  std::vector<std::string> lines;
};

ToolRun runTool() {
  ToolRun run;
  // Without the leak check: the software GL driver is unloaded before it runs,
  // and what the driver keeps can then no longer be told from the engine's
  // (the program's runs check the game's own memory).
  FILE* out = popen("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " LEVELCLASSES " " ZIB2_MEDIA, "r");
  if (!out) return run;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  run.status = pclose(out);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

TEST(LevelClassesRun, ListsTheTableRowsNoLevelCreates) {
  const ToolRun run = runTool();
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
  ASSERT_FALSE(run.lines.empty());

  // Every line but the last names a row with its id, in the table's order.
  const std::string prefix = "not created: ";
  std::set<std::string> notCreated;
  int32_t previous = -1;
  for (size_t i = 0; i + 1 < run.lines.size(); ++i) {
    const std::string& line = run.lines[i];
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const size_t space = line.rfind(' ');
    const std::string name = line.substr(prefix.size(), space - prefix.size());
    const eClassRow* row = findClassRow(name.c_str());
    ASSERT_NE(row, nullptr) << line;
    char id[16];
    std::snprintf(id, sizeof id, "0x%08X", row->id);
    EXPECT_EQ(line.substr(space + 1), id) << line;
    const int32_t index = int32_t(row - kClassTable);
    EXPECT_GT(index, previous) << "out of the table's order: " << line;
    previous = index;
    notCreated.insert(name);
  }
  ASSERT_EQ(notCreated.size(), run.lines.size() - 1);
  const std::string total = "created in play: " + std::to_string(kClassTableSize - int32_t(notCreated.size())) +
                            " of " + std::to_string(kClassTableSize);
  EXPECT_EQ(run.lines.back(), total);
  EXPECT_GE(kClassTableSize - int32_t(notCreated.size()), 405);
  for (const char* made : kCreatedToday) {
    EXPECT_NE(findClassRow(made), nullptr) << made << " has no row";
    EXPECT_EQ(notCreated.count(made), 0u) << made << " is no longer created";
  }

  // Made for every level: the application and its menu node, the user
  // interface's overlay, HUD and font, the hero's walking physics, messages;
  // abstract ones by the classes under them.
  for (const char* made : {"eZib2Gamelet", "eMenu", "eOrtho2D", "eUI", "eFont", "eWalkingPhysics", "Actor", "eMsg",
                           "Gadget", "ePhysics"})
    EXPECT_EQ(notCreated.count(made), 0u) << made << " is listed";
  // The HUD's and the game flow's rows are all made: the snowfield's story
  // brings the writers, the talking head, the question, the timer, the
  // counter, the meter and the movie, and the snow race's runner the
  // position read-out and the two-line writer beside it.
  for (const eClassRow& row : kClassTable) {
    if (row.subsystem == 9 || row.subsystem == 10) {
      EXPECT_EQ(notCreated.count(row.name), 0u) << row.name;
    }
  }
  // The snow level's hero makes its prints, ribbon marks, step emitter,
  // speed-up run and helmet flight, the race's runner its trail, the
  // field's clock its hands' gadget, its flake keeper the curves that fly
  // the flake and its bell the sound keys of its ring.
  for (const char* made : {"eFootPrints", "eMarks", "eIceCubeMarks", "eSndEmiterOmni", "eSpeedUpPhysics", "eOMB",
                           "eRealTimeClock", "eLisajoux", "eFlyingHelmetPhysics", "eSoundCtrl"})
    EXPECT_EQ(notCreated.count(made), 0u) << made << " is listed";
  // The orchard's west side makes the lower rows its files use: its
  // glade's lights and fog, moving textures, shape nodes and batches, the
  // morph, lantern, cart and flag controllers, the keeper's look, pad,
  // vibration and collision gadgets and its scripts' instructions, the
  // zones and the touch sensor.
  for (const char* made :
       {"eGeoArray<ePhyVertex>", "eAmbientLight", "eCylNode", "eGeoEdge", "eMultiTransform", "eSphNode", "eWSGroup",
        "eWSGroupCtrl", "eBlockIndexCtrl", "eCtrl<float>", "eExtraRotCtrl", "eGiraffeNeck", "eLeafCtrl<eFloatKey>",
        "eLookAtCtrl", "eLookAtMeZib", "eMorpherMod", "eMorpherTarget", "eMultiBlockIndexCtrl",
        "eMultiCtrl<eFloatCtrl>", "eMultiCtrl<ePoint3Ctrl>", "eMultiCtrl<eRotationCtrl>", "ePadLookAtCtrl", "ePadRot",
        "ePathConstrainCtrl", "ePhyTriMesh", "eXYZEulerRotation", "eXYZPoint3Ctrl", "eFogEnv", "eGLInfo",
        "eHiperUnknownAlphaRotateTexEvaluator", "eHiperUnknownHybridTexEvaluator", "eHiperUnknownTexEvaluator",
        "eImageMoverAlphaGradientEvaluator", "eImageMoverEvaluator", "eMotionBlurCombiner", "eOmniLight",
        "eSineImageEvaluator", "eTexImageDeformer", "eTexTransform", "ePadGadgetSim", "eVibrate", "AbstractGadget",
        "ActorInstanceWhen", "AfterInstruction", "BcastInstruction", "EmptyVoidInstruction", "McastClassInstruction",
        "McastInstanceInstruction", "OwnerUpdateInstruction", "SendInstruction", "SessionFloat",
        "StaticMsgInstruction", "StaticStatusInstruction", "SuperInstruction", "eCollision", "eCollisionCylinder",
        "eCollisionMesh", "eCollisionPrimitive", "eCollisionSphere", "eCylinderZone", "eSCylinder",
        "eSetCollisionFlags", "eSphereZone", "eTouchSensor", "eTurnCollisionOff", "eFloatPair", "eFloatTriple"})
    EXPECT_EQ(notCreated.count(made), 0u) << made << " is listed";
  // The forest's glue makes the target generator, the child copier, the
  // activator, the volume sensors, the group forwarder, the hero's walk
  // order, the effect attachment, the hero's parameter gadgets, a later
  // start, the glen's zone installer and the mill's guard; its particles'
  // corners are a three-float array.
  for (const char* made : {"eTargetGenerator", "eCloneChild", "eActivate", "eSphereIsectGadget",
                           "eCylinderIsectGadget", "eGroupMsgForward", "eGotoNavi", "eAddFX", "eHeroParams",
                           "ePhysicsParamBlock", "ePlayerStart", "eZib3L01BoxZoneCameraInstaller", "eFocMill471Deflector",
                           "eGeoArray<ePoint3>"})
    EXPECT_EQ(notCreated.count(made), 0u) << made << " is listed";
  // The forest's clearing makes the barrel the badger pushes, the forest's
  // motes and the campfire's sparks.
  for (const char* made : {"eSimpleCR", "eForrestFlakes", "eLavaFlakes"})
    EXPECT_EQ(notCreated.count(made), 0u) << made << " is listed";
  // The lake's water: the rain and its sound's callback, the bubbles and
  // plankton under water, the ripples, the float and the raft; its
  // platform's kite, whose camera follows a spline hint; the hero's
  // binoculars and the flier.
  for (const char* made : {"eRain", "eRainSoundCallback", "eBubbleFlakes", "ePlanktonFlakes", "eWaterCircles",
                           "eFloatObject", "eFloatCtrlObject", "eSplineHintFollowCameraCtrl", "eBinoculars",
                           "SimpleWalk"})
    EXPECT_EQ(notCreated.count(made), 0u) << made << " is listed";
  // Not made by any level: no class is registered under the interfaces or
  // the name without a class; nothing is of exactly the root, the
  // controllers' base or the enum query's base; the language table is made
  // at start-up, before any level; nothing sends the typed messages of a
  // bool, a box, a rotation, a string or a range (the range's fields are
  // never set or read), nor the traverse message; the debug shapes and the
  // state and message dumpers serve debugging alone; only archives of compiled
  // code make the empty condition, the owner instruction and the send to an
  // instance, while the game compiles its scripts from text; nothing holds
  // the oriented-box or sphere shape; and the compiler, the property
  // completer and the node-reference linker, made by every level's load,
  // live for one call on the stack, which the count does not see.
  for (const char* never :
       {"eInterface", "eSerializable", "eStrangeController", "eObject", "eCtrlBase", "eEnumMsg", "eLang", "eBoolMsg",
        "eBoxMsg", "eQuatMsg", "eStringMsg", "eRangeMsg", "eTraverseMsg", "eTrashShape", "eTrashBox", "eTrashCylinder",
        "eTrashLine", "eTrashOBox", "eTrashSphere", "eTrashText3D", "StateDumper", "MsgDumper",
        "EmptyBoolInstruction", "OwnerInstruction", "SendInstanceInstruction", "eOBoxShape", "eSphereShape",
        "Parser", "PropertyCompleter", "NodeRefLinker"})
    EXPECT_EQ(notCreated.count(never), 1u) << never << " is not listed";
  // The arena makes the rows of its ring: the gate's map upgrader, the
  // reed's rocking bone and its crown, the crane game with its arm hums and
  // the bee's life; and of its ball game: the sweeping bar, the pumped
  // runners and the ball's floor probe.
  for (const char* made : {"eEnemyMapUpgrader", "eKolec", "eAddPowerUp", "eDzwig", "eDzwigSoundCallback", "eEnergy",
                           "eBaseball", "eBaseballBieg", "eTraceGadget"})
    EXPECT_EQ(notCreated.count(made), 0u) << made << " is listed";
}

}  // namespace
