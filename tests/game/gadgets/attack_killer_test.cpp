// The hero's attack state and the enemies' killers: the hit window, the
// start report to touched enemies (through the real hero query), hurting by
// touch, attacks from each side, the forwarded statuses and the failures.
#include <gtest/gtest.h>

#include <string>

#include "app/PadGadget.h"
#include "collision/HullShapes.h"
#include "collision/TovikIA.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/AttackSphere.h"
#include "game/gadgets/TraceGadget.h"
#include "game/hero/ParentListener.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/attack_fixture.h"
#include "tests/support/death_output.h"

namespace {

// Adds two helpers to the attack fixture: stepping the hero's killer directly, without the scene's
// update, and asking an enemy's eZibKiller for a named status.
class AttackKillerTest : public AttackTest {
 protected:
  // The killer's frames of dt.
  void attackFrames(int32_t n, float dt) {
    // Every update in the loop reads the same step length, so n calls advance the killer's attack
    // clock by n x dt, as the window test checks against its running total.
    player._lastStep = dt;
    for (int32_t i = 0; i < n; ++i) killer->update(player);
  }
  bool zibStatus(Actor* enemy, const char* name, eObject* argument = nullptr) {
    // Statuses that take no argument get the null default; the link query passes the script name
    // as an eString2.
    return gadgetOf<eZibKiller>(enemy)->status(eString(name), argument);
  }
};

TEST_F(AttackKillerTest, TheHitWindowHoldsBothEndsAndANegativeEndIsTheWholeState) {
  makeAttackHero();
  EXPECT_FALSE(killer->isAnyAttack());
  // The Window state's props set the killer's type and frames on entry, so the three checks below
  // read values the script wrote.
  enter("toWindow");
  EXPECT_EQ(eEnemyKiller::LEG, killer->_attackType);
  EXPECT_EQ(5, killer->_startFrame);
  EXPECT_EQ(10, killer->_endFrame);
  struct Case {
    int32_t frames;  // of half a frame each, added up
    bool inside;
  } cases[] = {{9, false}, {1, true}, {10, true}, {1, false}};
  float time = 0;
  for (const Case& c : cases) {
    attackFrames(c.frames, 0.5f);
    time += 0.5f * float(c.frames);
    // Exact float equality holds here because sums of 0.5 are exact in binary.
    EXPECT_EQ(time, killer->_attackTime);
    EXPECT_EQ(c.inside, killer->isInAttackWindow()) << "at " << time;
  }
  // Another attack state declares no window: "endFrame" takes its default.
  enter("toPunch");
  EXPECT_EQ(0, killer->_attackTime) << "entering restarts the clock";
  EXPECT_EQ(-1, killer->_endFrame);
  // With the end at -1 the window stays open however long the state lasts, here a thousand time
  // units after entry.
  attackFrames(1, 1000);
  EXPECT_TRUE(killer->isInAttackWindow());
}

TEST_F(AttackKillerTest, TheHeroQueryListsTouchedEnemiesAndTheStartReportReachesFlaggedOnes) {
  makeAttackHero();
  // A hull for the hero's query, as the movement modes give it.
  eHShape* hull = new eHShape;
  hull->beginEdit();
  hull->setBottom(10, 0);
  hull->setSection(0, 20, 20);
  hull->setSection(1, 20, 40);
  hull->setSection(2, 0, 20);
  hull->endEdit();
  // The hull is a child of the hero, and the query attached to the hero below uses it.
  hero->attachChild(hull, -1);
  const std::string body = "  gadget eCollisionSphere body\n  prop body.r = 30\n";
  PowerUpListener* wolf = makeEnemy("wolf", ePoint3(0, -20, 50), body);
  PowerUpListener* bear = makeEnemy("bear", ePoint3(20, 0, 50), body);
  PowerUpListener* bush = makeListener("bush", "?actor Bush {\n" + body + "  default state Idle { }\n}\n");
  bush->_local.position = bush->_world.position = ePoint3(-20, 0, 50);
  bear->_noCollide = 255;  // no collision at all
  // One enemy that dies before the report.
  eRef<PowerUpListener> doomed = new PowerUpListener(eString("doomed"), scene);
  doomed->_local.position = doomed->_world.position = ePoint3(0, 20, 50);
  {
    // The compiled script reference lives only for binding and begin; the actor keeps what it
    // needs after the scope ends.
    eRef<eRefCounter> compiled = compileScript(("?actor Enemy {\n  gadget eZibKiller hero\n" + body +
                                                "  default state Idle { }\n}\n").c_str());
    doomed->bindScript(eKindCast<Namespace>(compiled.get()));
    doomed->begin();
  }
  ASSERT_NE(nullptr, wolf->_collision) << "a collision gadget gives the actor its collision";
  // Only an actor with an eZibKiller carries the flag, so the bush, with just a collision sphere,
  // has none.
  EXPECT_TRUE(wolf->getFlags() & kActiveKillerFlag);
  EXPECT_FALSE(bush->getFlags() & kActiveKillerFlag);

  eRef<eALBox> box = new eALBox;
  // The overlap list is filled by hand in a fixed order, so the expected touched list below keeps
  // that order minus the skipped actor.
  for (eNode* n : std::initializer_list<eNode*>{wolf, bear, bush, doomed.get()}) box->_overlaps.append(n);
  eTovikIA query;
  query.attach(hero);
  query._findAll = 1;
  query.setPosition(0, 0, 0);
  query.beginQuery();
  query.iterateColliders(box);
  query.endQuery();
  box->_overlaps.clear();
  std::vector<Actor*> touched;
  for (const eWeakLink<Actor>& a : killer->_touched) touched.push_back(a.get());
  // The bush stays in the list although it has no killer flag: the flag only decides who hears the
  // start report later.
  EXPECT_EQ((std::vector<Actor*>{wolf, bush, doomed.get()}), touched) << "the actor without collision is skipped";

  doomed->end();
  scene->detachChild(doomed);
  doomed = nullptr;
  // Ending, detaching and dropping the last reference leave the weak link in the list but make it
  // read null.
  EXPECT_EQ(nullptr, killer->_touched[2].get());

  forget();
  wolf->heard.clear();
  enter("toBlock");
  // One frame in Block advances the clock but sends no start report and counts as no attack.
  attackFrames(1, 1);
  EXPECT_EQ("", wolf->joined()) << "a block starts no attack";
  EXPECT_FALSE(killer->isAnyAttack());
  enter("toTail");
  attackFrames(2, 1);
  // Two frames pass yet the report arrives once, and only the flagged wolf hears it; the bush is
  // unflagged and the bear was never listed.
  EXPECT_EQ("hero_starts_attack startingAnyAttack startingTailAttack", wolf->joined()) << "once per entry";
  EXPECT_EQ("", bear->joined());
  EXPECT_EQ("", bush->joined());
  EXPECT_EQ(2, killer->_attackTime);

  // The next query starts a new list and lets the old storage go.
  query.beginQuery();
  query.endQuery();
  // A new query empties the list and frees its storage, so capacity falls to zero.
  EXPECT_EQ(0u, killer->_touched.capacity());
  for (int32_t i = 0; i < 4; ++i) killer->addTouchedObject(wolf);
  // The same actor may be added repeatedly; the first append on the empty list grows capacity to
  // 35, so all four appends of the wolf fit.
  EXPECT_EQ(35u, killer->_touched.capacity()) << "3 x (0 + 1) + 32";
}

TEST_F(AttackKillerTest, TouchHurtsOnlyAnUnarmedHero) {
  makeAttackHero();
  struct Case {
    const char* label;
    const char* enter;  // the hero's state
    std::string props;  // the enemy's
    bool hurts;
  } cases[] = {
      {"an idle hero", "toIdle", "", true},
      {"a blocking hero", "toBlock", "", false},
      {"an attacking hero", "toPunch", "", false},
      {"an enemy that cannot hurt", "toIdle", "  prop hero.canHurt = off\n", false},
  };
  // A counter gives each case's enemy a distinct name.
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PowerUpListener* enemy =
        makeEnemy(("e" + std::to_string(n++)).c_str(), ePoint3(0, -50, 0),
                  c.props + "  prop hero.energyDecrease = 2.9\n  prop hero.hurtType = Hurt_SPLASH\n");
    enter(c.enter);
    // Cleared before each touch so the splashHurt status below reflects only this case's hurt.
    killer->_lastHurtType = 0;
    manager->_energy = 100;
    forget();
    // Touch always answers -1, whether it hurt or not.
    EXPECT_EQ(-1, touch(enemy, hero)) << "passed on";
    EXPECT_EQ(c.hurts ? "death_type decrease_energy_position decrease_energy hurt" : "",
              hero->joined({"death_type", "decrease_energy_position", "decrease_energy", "hurt"}));
    // The 2.9 energy decrease is truncated to 2, so a hurt takes 100 to 98.
    EXPECT_EQ(c.hurts ? 98 : 100, manager->_energy) << "2.9 truncated";
    EXPECT_EQ(c.hurts ? "hit" : "", enemy->joined({"hit"}));
    // The enemy's Hurt_SPLASH type is what makes splashHurt true; fallBackHurt stays false in
    // every case.
    EXPECT_EQ(c.hurts, killer->status(eString("splashHurt"), nullptr));
    EXPECT_FALSE(killer->status(eString("fallBackHurt"), nullptr));
    enemy->heard.clear();
  }
  // Only a hero's touch hurts; a node that is no actor is passed over too.
  enter("toIdle");
  PowerUpListener* enemy = makeEnemy("rat", ePoint3());
  PowerUpListener* other = makeListener("other", "?actor Other { default state Idle { } }");
  // A bare node, not an actor, checks that a touch from it is passed over without a hit.
  const eRef<eNode> plain = new eNode(eString("plain"), nullptr);
  forget();
  EXPECT_EQ(-1, touch(enemy, other));
  EXPECT_EQ(-1, touch(enemy, plain));
  EXPECT_EQ("", enemy->joined({"hit"}));
  EXPECT_EQ(100, manager->_energy);
  EXPECT_EQ(-1, touch(enemy, hero));
  // The rat declares no energyDecrease, so its touch takes the declared default of 1 and reports
  // fallBackHurt.
  EXPECT_EQ(99, manager->_energy) << "the declared default takes 1";
  EXPECT_TRUE(killer->status(eString("fallBackHurt"), nullptr));
}

TEST_F(AttackKillerTest, AttacksCountFromTheFrontOrByTheirKind) {
  makeAttackHero();
  // The hero faces -y.
  const ePoint3 front(0, -100, 0), back(0, 100, 0), beside(100, 0, 0);
  struct Case {
    const char* label;
    int32_t type;
    ePoint3 at;
    bool skipSideCheck;
    const char* events;
  } cases[] = {
      {"a punch in front", eEnemyKiller::PUNCH, front, false, "anyAttack punchAttack"},
      {"a punch from behind", eEnemyKiller::PUNCH, back, false, ""},
      {"a roll beside", eEnemyKiller::ROLL, beside, false, ""},
      {"a tail from behind", eEnemyKiller::TAIL, back, false, "anyAttack tailAttack"},
      {"a jump from behind", eEnemyKiller::JUMP, back, false, "anyAttack jumpAttack"},
      {"a leg from behind, sides skipped", eEnemyKiller::LEG, back, true, "anyAttack legAttack"},
      {"an infinity roll in front", eEnemyKiller::INFINITY_ROLL, front, false, "anyAttack infinityRollAttack"},
      {"a block in front", eEnemyKiller::BLOCK, front, false, "anyAttack"},
      {"an unknown type in front", 9, front, false, "anyAttack"},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PowerUpListener* enemy = makeEnemy(("e" + std::to_string(n++)).c_str(), c.at,
                                       c.skipSideCheck ? "  prop hero.skipSideCheck = on\n" : "");
    // Reset per case so the landed check reads only this case's outcome.
    killer->_attackLanded = false;
    enemy->heard.clear();
    // The attack message is always answered with 1, even when no event follows.
    EXPECT_EQ(1, tellInt(enemy, "attacked_by_tovik", c.type));
    EXPECT_EQ(c.events, enemy->joined({"anyAttack", "punchAttack", "tailAttack", "legAttack", "jumpAttack",
                                       "rollAttack", "infinityRollAttack"}));
    // The killer notes a landed attack exactly when the enemy heard some event.
    EXPECT_EQ(*c.events != 0, killer->_attackLanded);
  }
  // The hero turned half a turn has the one behind it in front.
  hero->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), 32768}.toQuat();
  PowerUpListener* enemy = makeEnemy("late", back);
  tellInt(enemy, "attacked_by_tovik", eEnemyKiller::PUNCH);
  // The same punch that failed from behind now lands, because the side check uses the hero's world
  // rotation.
  EXPECT_EQ("anyAttack punchAttack", enemy->joined({"anyAttack", "punchAttack"}));
  // Starting events: the typed one only for the attack types.
  enemy->heard.clear();
  EXPECT_EQ(1, tellInt(enemy, "hero_starts_attack", eEnemyKiller::BLOCK));
  EXPECT_EQ(1, tellInt(enemy, "hero_starts_attack", eEnemyKiller::ROLL));
  // A block start sends only the generic starting event; a roll start adds startingRollAttack
  // after it.
  EXPECT_EQ("hero_starts_attack startingAnyAttack hero_starts_attack startingAnyAttack startingRollAttack",
            enemy->joined());
}

TEST_F(AttackKillerTest, AnEnemyAsksTheHeroAndBreaksItsAttack) {
  // The pad gadget is what the isSteeringEnabled status reads.
  makeAttackHero("  gadget ePadGadget pad\n");
  PowerUpListener* enemy = makeEnemy("wasp", ePoint3());
  enter("toTail");
  EXPECT_TRUE(zibStatus(enemy, "isTailAttacking"));
  EXPECT_TRUE(zibStatus(enemy, "isAnyAttack"));
  EXPECT_FALSE(zibStatus(enemy, "isPunching"));
  enter("toBlock");
  EXPECT_FALSE(zibStatus(enemy, "isAnyAttack"));
  EXPECT_TRUE(zibStatus(enemy, "isSteeringEnabled"));
  gadgetOf<ePadGadget>(hero)->_steeringDisabled = true;
  EXPECT_FALSE(zibStatus(enemy, "isSteeringEnabled"));
  manager->_immortal = manager->_invisibleForEnemies = true;
  // Zero energy is what makes isDead answer true.
  manager->_energy = 0;
  for (const char* name : {"isImmortal", "isDead", "isInvisibleForEnemies"}) EXPECT_TRUE(zibStatus(enemy, name)) << name;
  const eRef<eString2> boat = new eString2(eString("Boat"));
  // Without an eParentListener on the hero both link statuses answer false, even with a script
  // name given.
  EXPECT_FALSE(zibStatus(enemy, "isLinked")) << "no carrier listener";
  EXPECT_FALSE(zibStatus(enemy, "isLinkedTo", boat));

  forget();
  EXPECT_EQ(1, tell(enemy, "breakZibAttack"));
  // The enemy's breakZibAttack reaches the hero as both break_attack and breakAttack.
  EXPECT_EQ("break_attack breakAttack", hero->joined({"break_attack", "breakAttack"}));

  // An enemy that began without a hero answers false and hurts nobody.
  theTestHero = nullptr;
  PowerUpListener* lone = makeEnemy("lone", ePoint3());
  theTestHero = hero;
  EXPECT_FALSE(zibStatus(lone, "isImmortal"));
  EXPECT_FALSE(zibStatus(lone, "isLinked"));
  EXPECT_FALSE(zibStatus(lone, "isLinkedTo", boat));
  enter("toIdle");
  touch(lone, hero);
  EXPECT_EQ("", lone->joined({"hit"}));
  // The flag lives from begin to end.
  lone->end();
  EXPECT_FALSE(lone->getFlags() & kActiveKillerFlag);
  lone->begin();
}

TEST_F(AttackKillerTest, TheLinkStatusesReadTheHerosCarrier) {
  makeAttackHero("  gadget eParentListener link\n");
  PowerUpListener* enemy = makeEnemy("eel", ePoint3());
  PowerUpListener* boat = makeListener("boat", "?actor Boat { default state Idle { } }");
  const eRef<eString2> boatScript = new eString2(eString("Boat"));
  const eRef<eString2> raftScript = new eString2(eString("Raft"));
  EXPECT_FALSE(zibStatus(enemy, "isLinked"));
  // Setting the listener's parent directly links the hero to the boat without any scene movement.
  gadgetOf<eParentListener>(hero)->_parent = boat;
  EXPECT_TRUE(zibStatus(enemy, "isLinked"));
  EXPECT_TRUE(zibStatus(enemy, "isLinkedTo", boatScript));
  // isLinkedTo compares the carrier's script name with the argument: Boat matches, Raft does not.
  EXPECT_FALSE(zibStatus(enemy, "isLinkedTo", raftScript));
}

using AttackKillerDeathTest = AttackTest;

// Each block prepares for death, then builds one setup that must end the process with the given
// message.
TEST_F(AttackKillerDeathTest, MissingPartsAreFatal) {
  // A killer whose actor has no ePowerUpManager is fatal when the actor is built.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeListener("hero", "?actor Hero { gadget eEnemyKiller killer default state Idle { } }");
      },
      escaped("No ePowerUpManager in actor 'hero'. Referenced from eEnemyKiller."));
  // makeHero gives a hero without an eEnemyKiller, so the enemy's eZibKiller fails when it looks
  // for one.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero();
        makeEnemy("bee", ePoint3());
      },
      escaped("no eEnemyKiller in hero. Referenced from eZibKiller in actor 'bee'"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeAttackHero("  state s { gadget eAttackSphere fist }\n");
      },
      escaped("Gadget eAttackSphere without bone in state : s"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeAttackHero("  gadget eAttackSphere fist\n  prop fist.bone = \"hand\"\n");
      },
      escaped("no bone named : 'hand'."));
  // The missing startPoint bone is only found when the actor is reset, not when it is built.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeListener("turret", "?actor Turret {\n  gadget eTraceGadget eye\n  prop eye.startPoint = \"nose\"\n"
                               "  default state Idle { }\n}\n")
            ->reset(nullptr);
      },
      escaped("Cannot find bone nose in actor turret"));
}

// Sets the hero's attack kind directly instead of entering states, to cover every value from NONE
// to BLOCK.
TEST_F(AttackKillerTest, EachAttackKindStatusAnswersForItsOwnKindOnly) {
  makeAttackHero("  gadget ePadGadget pad\n");
  PowerUpListener* enemy = makeEnemy("wasp", ePoint3());
  const char* const statuses[] = {"isPunching",      "isTailAttacking", "isLegAttacking",
                                  "isJumpAttacking", "isRollAttacking", "isInfinityRollAttacking"};
  // The hero's attack kind: none, each kind in turn (1 to 6), and the block.
  for (int32_t kind = eEnemyKiller::NONE; kind <= eEnemyKiller::BLOCK; ++kind) {
    SCOPED_TRACE(kind);
    killer->_attackType = kind;
    // The loop relies on the status names being listed in the order of kinds 1 to 6, so status s
    // answers true only for kind s + 1.
    for (int32_t s = 0; s < 6; ++s) EXPECT_EQ(kind == s + 1, zibStatus(enemy, statuses[s])) << statuses[s];
    // NONE and BLOCK are the two kinds that count as no attack.
    const bool attacking = kind != eEnemyKiller::NONE && kind != eEnemyKiller::BLOCK;
    EXPECT_EQ(attacking, zibStatus(enemy, "isAnyAttack"));
  }
}

}  // namespace
