/*
 * Tests the eTransform and ePivot scene nodes. update combines a parent SRP with the node's local
 * one into _world, raises NF_WORLD_CHANGED for a single tick and carries the bound sphere into the
 * parent's frame. An SRP controller, run from an eAnimate player or from the pivot's own tracks,
 * writes the local transform, and reset recomputes the world without counting it as a move. The
 * pivot tests drive the node through sendMsg text messages that switch mode flags, play tracks,
 * pause, restart and copy transforms, and they check commit, cloning and archive loads at several
 * versions. The helpers at and turnedAboutZ build the SRPs that every test compares.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "anim/AnimState.h"
#include "anim/Track.h"
#include "collision/ALBox.h"
#include "core/lang/Cloner.h"
#include "scene/Geometry.h"
#include "scene/Pivot.h"
#include "scene_support.h"

namespace {

// Builds an identity SRP that is only moved to (x, y, z). Rotation and scale keep their identity
// values, so whole SRPs built this way compare equal with EXPECT_EQ.
eSRP at(float x, float y, float z) {
  eSRP t = eSRP::identity();
  t.position = ePoint3(x, y, z);
  return t;
}

eSRP turnedAboutZ(float degrees) {
  // Gives the half angle in radians, degrees * pi / 180 / 2. For 90 degrees this is pi/4, which
  // gives the quaternion (0, 0, 0.7071, 0.7071), a quarter turn about z with the cosine in the
  // last argument.
  const float half = degrees * 3.14159265f / 360;
  eSRP t = eSRP::identity();
  t.rotation = eQuat(0, 0, std::sin(half), std::cos(half));
  return t;
}

// The flag follows a change of world, not the call to update: it is set on the first tick, dropped
// when the same parent and local come again, and set again by a local edit.
TEST(TransformTest, WorldChangedBitLastsOneTick) {
  eRef<eTransform> t = new eTransform;
  const eSRP parent = at(1, 0, 0);
  t->update(nullptr, 1, 0, &parent, false);
  EXPECT_TRUE(t->hasFlag(NF_WORLD_CHANGED));
  EXPECT_EQ(t->_world.position, ePoint3(1, 0, 0));
  t->update(nullptr, 1, 1, &parent, false);
  EXPECT_FALSE(t->hasFlag(NF_WORLD_CHANGED));
  // The world becomes parent (1, 0, 0) plus local (0, 2, 0), which is (1, 2, 0), and _prevWorld
  // keeps the world of the tick before.
  t->_local.position = ePoint3(0, 2, 0);
  t->update(nullptr, 1, 2, &parent, false);
  EXPECT_TRUE(t->hasFlag(NF_WORLD_CHANGED));
  EXPECT_EQ(t->_world.position, ePoint3(1, 2, 0));
  EXPECT_EQ(t->_prevWorld.position, ePoint3(1, 0, 0));
  t->update(nullptr, 1, 3, &parent, false);
  EXPECT_FALSE(t->hasFlag(NF_WORLD_CHANGED));
}

// outer's world is position (1, 0, 0) with scale 2. inner's local (0, 5, 0) is scaled to (0, 10,
// 0) and then moved by (1, 0, 0), which gives (1, 10, 0), and inner inherits the scale 2.
TEST(TransformTest, ChildrenGetTheTransformsWorld) {
  eRef<eTransform> outer = new eTransform(eString("outer"), nullptr);
  eTransform* inner = new eTransform(eString("inner"), outer);
  outer->_local = at(1, 0, 0);
  outer->_local.scale = 2;
  inner->_local = at(0, 5, 0);
  const eSRP root = eSRP::identity();
  outer->update(nullptr, 1, 0, &root, false);
  EXPECT_EQ(inner->_world.position, ePoint3(1, 10, 0));
  EXPECT_EQ(inner->_world.scale, 2);
}

// The child sphere centred at (1, 0, 0) with radius 1 goes through the local scale of -2 and the
// move of 10: its centre is 10 + (-2)(1) = 8, and its radius is |-2| * 1 = 2, because the radius
// takes the size of the scale, not its sign.
TEST(TransformTest, BoundSphereIsInTheParentsFrame) {
  eRef<eTransform> t = new eTransform;
  t->_local = at(10, 0, 0);
  t->_local.scale = -2;
  (new eNode(eString("n"), t))->setBoundSphere(eSphere{{1, 0, 0}, 1});
  const eSphere& s = t->getBoundSphere();
  EXPECT_EQ(s.centre, ePoint3(8, 0, 0));
  EXPECT_EQ(s.radius, 2);
}

TEST(TransformTest, ControllerDrivesTheLocalTransform) {
  eRef<eTransform> t = new eTransform;
  eRef<MovingCtrl> ctrl = new MovingCtrl;
  t->setSRPCtrl(ctrl);
  eAnimate player;
  player.startTrackId(0, 0);
  // With the player advanced by 3, the controller puts the local position at (3, 0, 0) during
  // update.
  player.advance(3);
  const eSRP root = eSRP::identity();
  t->update(&player, 1, 0, &root, false);
  EXPECT_EQ(t->_local.position, ePoint3(3, 0, 0));
  // The local transform is cleared first, so the world that reset produces can only come from
  // evaluating the controller again. Because _prevWorld is set equal to _world, the reset does not
  // count as a move.
  t->_local = eSRP::identity();
  t->reset(&player);
  EXPECT_EQ(t->_world.position, ePoint3(3, 0, 0));
  EXPECT_EQ(t->_prevWorld, t->_world);
}


// The bound of a transform its controller moves, and of the group over it,
// goes with it: in an update and in a reset, each after the bound was read
// where the transform stood.
TEST(TransformTest, AControllerMovesTheBoundWithTheTransform) {
  eRef<eGroup> group = new eGroup(eString("group"), nullptr);
  eTransform* t = new eTransform(eString("moved"), group);
  (new eNode(eString("n"), t))->setBoundSphere(eSphere{{0, 1, 0}, 2});
  t->setSRPCtrl(new MovingCtrl);
  eAnimate player;
  player.startTrackId(0, 0);
  const eSRP root = eSRP::identity();
  // The bound is read before anything moves, so the group has already cached a sphere. The later
  // checks show that the move refreshes the cache.
  ASSERT_EQ(group->getBoundSphere().centre, ePoint3(0, 1, 0));
  player.advance(3);
  // After 3 steps along x the centre (0, 1, 0) becomes (3, 1, 0). The radius stays 2 because the
  // scale is still 1.
  t->update(&player, 1, 3, &root, false);
  EXPECT_EQ(t->getBoundSphere().centre, ePoint3(3, 1, 0));
  EXPECT_EQ(group->getBoundSphere().centre, ePoint3(3, 1, 0));
  EXPECT_EQ(group->getBoundSphere().radius, 2);
  // Four more steps make 7 in all, and reset has to move both bounds to (7, 1, 0) just as update
  // did.
  player.advance(4);
  t->reset(&player);
  EXPECT_EQ(t->getBoundSphere().centre, ePoint3(7, 1, 0));
  EXPECT_EQ(group->getBoundSphere().centre, ePoint3(7, 1, 0));
}
// The meshes under a moving transform hear that their world moved (their
// collision boxes refit on it); under a transform that stays, they do not.
TEST(TransformTest, AMoveTellsTheMeshesBelowThatTheirWorldChanged) {
  eRef<eTransform> t = new eTransform(eString("moved"), nullptr);
  eGeometry* mesh = new eGeometry(eString("mesh"), t, nullptr);
  t->setSRPCtrl(new MovingCtrl);
  eAnimate player;
  player.startTrackId(0, 0);
  const eSRP root = eSRP::identity();
  t->update(&player, 1, 0, &root, false);
  mesh->_flags &= ~NF_WORLD_CHANGED;  // a new mesh starts as moved
  // This is the same tick with the same player, so the controller gives the same local transform
  // and the world does not change.
  t->update(&player, 1, 0, &root, false);
  EXPECT_FALSE(mesh->_flags & NF_WORLD_CHANGED) << "standing still";
  player.advance(3);
  t->update(&player, 1, 3, &root, false);
  EXPECT_TRUE(mesh->_flags & NF_WORLD_CHANGED) << "moved by its controller";
}

TEST(TransformTest, ArchiveKeepsTransformsAndQuickSkipsStructure) {
  eRef<eTransform> t = new eTransform(eString("t"), nullptr);
  new eGroup(eString("child"), t);
  t->_local = turnedAboutZ(90);
  t->_world = at(4, 5, 6);
  // On load, _prevWorld is set from the saved world. A full save also keeps the child group.
  eRef<eTransform> back = loadArchive<eTransform>(saved(t, 137));
  EXPECT_EQ(back->_local, t->_local);
  EXPECT_EQ(back->_world, t->_world);
  EXPECT_EQ(back->_prevWorld, t->_world);
  EXPECT_EQ(back->childCount(), 1);

  // A quick record holds the two transforms only: 32 bytes each.
  eArchive ar;
  // The second argument asks for the quick record, so only the transforms are written and the
  // child group is left out.
  ar.beginSave(137, true);
  t->serialize(ar);
  ar.SaveClose();
  EXPECT_EQ(ar.length(), 12 + 64);
}

// A pivot with three tracks whose controller moves it along x.
eRef<ePivot> pivotWithTracks(int n) {
  eRef<ePivot> p = new ePivot(eString("p"), nullptr);
  // Track i covers the times 10i to 10i + 10 and repeats. For example, track 2 runs from 20 to 30.
  for (int i = 0; i < n; ++i) p->_tracks.append(new eTrack(eString::format("t%i", i), float(10 * i), float(10 * i + 10), LT_REPEAT));
  return p;
}

TEST(PivotTest, ConstructorsSetTheModeBits) {
  eRef<ePivot> p = new ePivot;
  // A default pivot carries the default node flags together with its mode bits, and it starts
  // paused.
  EXPECT_EQ(p->_flags, uint32_t(NF_DEFAULT) | 0x71000u);
  EXPECT_TRUE(p->_paused);
}

TEST(PivotTest, ControllerAsChangeMovesAlongTheRotatedAxis) {
  eRef<eTransform> parent = new eTransform(eString("parent"), nullptr);
  parent->_local = turnedAboutZ(90);
  ePivot* p = new ePivot(eString("p"), parent);
  p->_local = turnedAboutZ(90);
  p->setSRPCtrl(new MovingCtrl);  // one unit along x per step
  // The pivot starts its own track, so its controller runs even though update receives no player.
  p->startTrackId(0, 0);
  const eSRP root = eSRP::identity();
  // Two updates leave the pivot two units along its rotated x. The parent's quarter turn then
  // takes (0, -2, 0) to (-2, 0, 0) in the world.
  parent->update(nullptr, 1, 0, &root, false);
  parent->update(nullptr, 1, 1, &root, false);
  // The change is applied first, in the pivot's own rotated frame: its local
  // x axis points along the parent's y.
  EXPECT_NEAR(p->_local.position.x, 0, 1e-5);
  EXPECT_NEAR(p->_local.position.y, -2, 1e-5);
  const ePoint3 w = p->_world.position;
  EXPECT_NEAR(w.x, -2, 1e-5) << "and the rotated parent turns it once more";
  EXPECT_NEAR(w.y, 0, 1e-5);
}

// A controller whose change over the whole player differs from its change
// over the newest state.
class TwoChangeCtrl : public eCtrl<eSRP> {
 public:
  // evaluate returns identity, so only the delta overload that the pivot calls moves it.
  eSRP evaluate(float) const override { return eSRP::identity(); }
  using eCtrl<eSRP>::evaluate;
  // The two overloads give different moves, so the local position shows which one the pivot used:
  // (1, 0, 0) for the newest state and (0, 1, 0) for the whole player.
  eSRP evaluateDelta(const eAnimState*) const override { return at(1, 0, 0); }
  eSRP evaluateDelta(const eAnimate*) const override { return at(0, 1, 0); }
};

// With blending the change comes from the whole player (every playing
// state); without it from the newest state alone.
TEST(PivotTest, ControllerBlendPicksTheChangeOfThePlayer) {
  const struct {
    bool blend;
    ePoint3 moved;
  } cases[] = {{true, {0, 1, 0}}, {false, {1, 0, 0}}};
  for (const auto& c : cases) {
    eRef<ePivot> p = new ePivot(eString("p"), nullptr);
    sendMsg(p, c.blend ? "setCtrlBlendEnabled" : "setCtrlBlendDisabled");
    p->setSRPCtrl(new TwoChangeCtrl);
    p->startTrackId(0, 0);
    const eSRP root = eSRP::identity();
    p->update(nullptr, 1, 0, &root, false);
    EXPECT_EQ(p->_local.position, c.moved) << c.blend;
  }
}

TEST(PivotTest, WithoutSRPInheritanceTheWorldIsTheLocal) {
  eRef<ePivot> p = new ePivot;
  // With inheritance off, update ignores the parent SRP (5, 0, 0), but the last argument still
  // marks the bound dirty. The dirty flag is cleared first so that the check shows update set it
  // again.
  p->_flags &= ~NF_SRP_INHERITANCE;
  p->_local = at(1, 2, 3);
  p->_flags &= ~NF_BOUND_DIRTY;
  const eSRP moving = at(5, 0, 0);
  p->update(nullptr, 1, 0, &moving, true);
  EXPECT_EQ(p->_world, p->_local);
  EXPECT_TRUE(p->hasFlag(NF_BOUND_DIRTY)) << "the parent moved";
}

TEST(PivotTest, PlayMessagePicksTheTruncatedTrack) {
  eRef<ePivot> p = pivotWithTracks(3);
  // 2.7 is truncated to track 2 of the three tracks (0 to 2), and playing clears _paused.
  EXPECT_EQ(sendMsg(p, objectMsg("play", new eFloat(2.7f))), 1);
  ASSERT_NE(p->newestState(), nullptr);
  EXPECT_EQ(p->newestState()->aID, 2);
  EXPECT_FALSE(p->_paused);

  std::ostringstream log;
  // cout is redirected into log so the out-of-range message can be compared. Track 3 does not
  // exist, so track 2 keeps playing and the reply is still 1.
  std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
  EXPECT_EQ(sendMsg(p, objectMsg("play", new eFloat(3))), 1);
  std::cout.rdbuf(saved);
  EXPECT_EQ(log.str(), "p trackID 3 out of range.\n");
  EXPECT_EQ(p->newestState()->aID, 2);

  // A play message without a number starts track 0.
  EXPECT_EQ(sendMsg(p, "play"), 1);
  EXPECT_EQ(p->newestState()->aID, 0);
  EXPECT_EQ(sendMsg(p, "pause"), 1);
  EXPECT_TRUE(p->_paused);
  EXPECT_EQ(sendMsg(p, "resume"), 1);
  EXPECT_FALSE(p->_paused);

  // A frozen pivot still answers 1 to play, but it ignores the track number and keeps track 0.
  p->freeze();
  EXPECT_EQ(sendMsg(p, objectMsg("play", new eFloat(1))), 1);
  EXPECT_EQ(p->newestState()->aID, 0);
}

// "play" without a number plays track 0, which a player without tracks
// does not have: nothing plays, nothing is logged, the player stays paused.
TEST(PivotTest, PlayWithoutANumberOnAPivotWithoutTracksDoesNothing) {
  eRef<ePivot> p = pivotWithTracks(0);
  std::ostringstream log;
  std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
  EXPECT_EQ(sendMsg(p, "play"), 1);
  std::cout.rdbuf(saved);
  EXPECT_EQ(log.str(), "");
  EXPECT_EQ(p->newestState(), nullptr);
  EXPECT_TRUE(p->_paused);
}

TEST(PivotTest, SwitchMessages) {
  eRef<ePivot> p = new ePivot;
  const struct {
    const char* message;
    uint32_t bit;
    bool set;
  } cases[] = {
      {"disableAnimInheritance", NF_ANIM_INHERITANCE, false}, {"enableAnimInheritance", NF_ANIM_INHERITANCE, true},
      {"disableSRPInheritance", NF_SRP_INHERITANCE, false},   {"enableSRPInheritance", NF_SRP_INHERITANCE, true},
      {"setCtrlBlendDisabled", NF_CTRL_BLEND, false},         {"setCtrlBlendEnabled", NF_CTRL_BLEND, true},
      {"disableRelativeCtrl", NF_CTRL_APPLIED, false},        {"enableRelativeCtrl", NF_CTRL_APPLIED, true},
  };
  // The disable and enable messages come in pairs, so each check sees its bit change from the
  // state the previous message left. Note that the relative-controller messages switch
  // NF_CTRL_APPLIED.
  for (const auto& c : cases) {
    EXPECT_EQ(sendMsg(p, c.message), 1) << c.message;
    EXPECT_EQ(p->hasFlag(c.bit), c.set) << c.message;
  }
  // setScl writes its float argument into the local scale.
  EXPECT_EQ(sendMsg(p, objectMsg("setScl", new eFloat(3))), 1);
  EXPECT_EQ(p->_local.scale, 3);
}

TEST(PivotTest, SetPosAndSetRotCopyTheWorldAndAnswerUnhandled) {
  eRef<eTransform> a = new eTransform(eString("a"), nullptr);
  a->_local = at(1, 0, 0);
  eTransform* source = new eTransform(eString("source"), a);
  source->_local = turnedAboutZ(90);
  source->_local.position = ePoint3(0, 3, 0);
  const eSRP root = eSRP::identity();
  // source's world is at a's (1, 0, 0) plus its own (0, 3, 0), which is (1, 3, 0), because a has
  // no rotation. source keeps its quarter turn.
  a->update(nullptr, 1, 0, &root, false);

  eRef<eGroup> b = new eGroup;
  ePivot* p = new ePivot(eString("p"), b);
  // The reply is -1, yet the pivot still takes source's world position as its local position.
  EXPECT_EQ(sendMsg(p, objectMsg("setPos", source)), -1);
  EXPECT_EQ(p->_local.position, ePoint3(1, 3, 0));
  EXPECT_EQ(sendMsg(p, objectMsg("setRot", source)), -1);
  EXPECT_EQ(p->_local.rotation, source->_world.rotation);
}

TEST(PivotTest, RestartReturnsToTheInitialTransformUnlessFrozen) {
  eRef<ePivot> p = pivotWithTracks(1);
  eGroup* child = new eGroup(eString("c"), p);
  p->setInitialSRP(at(1, 1, 1));
  p->_local = at(5, 5, 5);
  child->_flags &= ~NF_ENABLED;
  // restart puts both local and world back to the initial SRP (1, 1, 1) and enables the disabled
  // child again.
  EXPECT_EQ(sendMsg(p, "restart"), 1);
  EXPECT_EQ(p->_local, at(1, 1, 1));
  EXPECT_EQ(p->_world, at(1, 1, 1));
  EXPECT_TRUE(child->hasFlag(NF_ENABLED));

  p->_local = at(5, 5, 5);
  child->_flags &= ~NF_ENABLED;
  // Once frozen, restart still answers 1, but the local transform and the child stay as they are.
  // begin clears the freeze.
  p->freeze();
  EXPECT_EQ(sendMsg(p, "restart"), 1);
  EXPECT_EQ(p->_local, at(5, 5, 5));
  EXPECT_FALSE(child->hasFlag(NF_ENABLED)) << "the subtree is left alone too";
  p->begin();
  EXPECT_FALSE(p->isFrozen());
}

TEST(PivotTest, CommitFreezesAPivotAwayFromItsStart) {
  eRef<ePivot> p = pivotWithTracks(2);
  p->_autoPlay = false;
  // With auto-play off, playing track 1 moves the pivot away from its start, so commit freezes it.
  p->play(1, 0, 0);
  p->commit();
  EXPECT_TRUE(p->isFrozen());
  eRef<ePivot> q = pivotWithTracks(2);
  q->play(1, 0, 0);  // auto-play: never away from the start
  q->commit();
  EXPECT_FALSE(q->isFrozen());
}

TEST(PivotTest, ReloadedPivotStartsFromTheSavedLocal) {
  eRef<ePivot> p = pivotWithTracks(2);
  p->_local = at(7, 8, 9);
  // The initial SRP is set to identity, but the loaded pivot takes the saved local (7, 8, 9) as
  // its initial SRP. Its objects, both tracks and the playing state (track 1 at time 5) survive
  // the load, and its flags gain NF_INIT_ENABLED.
  p->setInitialSRP(eSRP::identity());
  p->addObject(new eFloat(4));
  p->play(1, 0, 5);
  eRef<ePivot> back = loadArchive<ePivot>(saved(p, 137));
  EXPECT_EQ(back->getInitialSRP(), at(7, 8, 9));
  ASSERT_EQ(back->objectCount(), 1);
  EXPECT_EQ(static_cast<eFloat*>(back->objectAt(0))->_value, 4);
  EXPECT_EQ(back->_tracks.count, 2);
  ASSERT_NE(back->newestState(), nullptr);
  EXPECT_EQ(back->newestState()->aID, 1);
  EXPECT_EQ(back->newestState()->time, 5);
  EXPECT_EQ(back->_flags, p->_flags | NF_INIT_ENABLED);
}

TEST(PivotTest, OldArchivesCarryTheModesInBytes) {
  const struct {
    int32_t version;
    uint32_t modes;
  } cases[] = {{121, NF_CTRL_AS_CHANGE}, {121, NF_SRP_INHERITANCE | NF_CTRL_APPLIED}, {120, 0}, {122, NF_CTRL_BLEND}};
  for (const auto& c : cases) {
    eRef<ePivot> p = new ePivot;
    // Only the mode bits are replaced, so the check covers exactly what each archive version
    // stores for them.
    p->_flags = (p->_flags & ~ePivot::kModeFlags) | c.modes;
    eRef<ePivot> back = loadArchive<ePivot>(saved(p, c.version));
    EXPECT_EQ(back->_flags & ePivot::kModeFlags, c.modes) << c.version;
  }
}

TEST(PivotTest, CloneSharesTracksAndStartsPlaying) {
  for (int n : {1, 2}) {
    eRef<ePivot> p = pivotWithTracks(n);
    p->_autoPlay = false;
    p->setSRPCtrl(new MovingCtrl);
    eCloner cloner(1);
    // Both the tracks and the controller are shared by pointer, not duplicated. The clone also
    // starts a playing state even though auto-play is off.
    eRef<ePivot> copy = static_cast<ePivot*>(cloner.clone(p));
    EXPECT_EQ(copy->_tracks[0].get(), p->_tracks[0].get());
    EXPECT_EQ(copy->_ctrl.get(), p->_ctrl.get()) << "controllers shared";
    ASSERT_NE(copy->newestState(), nullptr);
    // Fewer than two tracks: a free clock (loop type 2); else track 0 plays.
    EXPECT_EQ(copy->newestState()->LT, n < 2 ? LT_QUARTZ : LT_REPEAT);
    EXPECT_TRUE(copy->_paused) << "paused flag copied";
    EXPECT_FALSE(copy->_autoPlay);
  }
}

}  // namespace
