// The sample door compiled: its dump for an actor bound to it, a script that
// extends it, and the door at work in a small scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "anim/Track.h"
#include "compiler_fixtures.h"
#include "core/lang/Msg.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/verify.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "tests/support/search_folders.h"

namespace {

// A counter, a hero reference, misc and animation properties, three states
// with enter and update code, when-clauses, a delay and sends.
const char* const kDoor =
    "actor Door {\n"
    "  gadget Float counter\n"
    "  node Actor hero (\"/*/hero\")\n"
    "  prop misc.sound = \"creak\"\n"
    "  prop anim.loopType = SINGLE\n"
    "  prop anim.blendTime = 5\n"
    "  default state Closed {\n"
    "    when me.open() shift Opening\n"
    "  }\n"
    "  state Opening (\"open\") {\n"
    "    enter counter.inc\n"
    "    when anim.finished() shift Open\n"
    "  }\n"
    "  state Open [\"door\"] (\"opened\") {\n"
    "    prop anim.loopType = REPEAT\n"
    "    enter { send hero.doorOpened after (30) send \"bell\".ring() }\n"
    "    update if (counter.gt(2) & !timer.elapsed(10)) log.print(\"many\")\n"
    "  }\n"
    "}\n";

// The dump for an actor bound to the script, with what depends on the
// process left out: field tokens (numbered as the process first meets them)
// and the numbers of the path-send references.
std::string dumped(Namespace* script) {
  // A fresh actor bound to the script, so the dump has gadget instances to name.
  eRef<Actor> actor = new Actor(eString("door1"), nullptr);
  actor->bindScript(script);
  std::ostringstream os;
  script->dump(actor, os, 0);
  // Field tokens such as "[ao: 17]" become "[ao]".
  const std::string text = std::regex_replace(os.str(), std::regex("\\[ao: [0-9-]+\\]"), "[ao]");
  // A number after '#' followed by '[' or '.' becomes "n" and keeps that character, e.g. "#12["
  // gives "#n[" and "#7." gives "#n.".
  return std::regex_replace(text, std::regex("#[0-9]+([\\[.])"), "#n$1");
}

TEST(CompiledDoorTest, TheSampleDoorsDump) {
  // The dump lists four gadgets: anim, timer and eActorCollision come ahead of the declared
  // counter. SINGLE prints as 0 and REPEAT as 1, the implicit node me comes before hero, and the
  // update code prints under "loop".
  EXPECT_EQ(dumped(compileText(kDoor)),
            "state Door  /* no owner */\n"
            "anim: \"\"_\"\"\n"
            "{\n"
            "    /* 4 gadgets */\n"
            "    #1: [Anim]: anim\n"
            "    #2: [Timer]: timer\n"
            "    #3: [eActorCollision]: eActorCollision\n"
            "    #4: [Float]: counter\n"
            "    /* 1 sections */\n"
            "    misc  /* 1 string properties */\n"
            "        prop sound = creak\n"
            "    /* 9 properties */\n"
            "    prop [Anim]anim[ao].loopType = 0\n"
            "    prop [Anim]anim[ao].blendTime =   5.00\n"
            "    prop [Anim]anim[ao].sendFinishedInLooping = 0\n"
            "    prop [Anim]anim[ao].useRandomFrame = 0\n"
            "    prop [Anim]anim[ao].startFrame =   0.00\n"
            "    prop [Anim]anim[ao].blendEaseTo =   0.00\n"
            "    prop [Anim]anim[ao].blendEaseFrom =   0.00\n"
            "    prop [Anim]anim[ao].allowLatencyTrackingSingle = 0\n"
            "    prop [Anim]anim[ao].allowLatencyTrackingRepeat = 0\n"
            "    /* 2 noderefs */\n"
            "    node me[\".\"] = <not linked>\n"
            "    node hero[\"/*/hero\"] = <not linked>\n"
            "    /* 3 children */\n"
            "    default state Closed  /* owner state: Door */\n"
            "    anim: \"\"_\"\"\n"
            "    {\n"
            "        /* 1 whens */\n"
            "        when me.open\n"
            "        {\n"
            "        shift Opening\n"
            "        }\n"
            "    }\n"
            "    state Opening  /* owner state: Door */\n"
            "    anim: \"\"_\"open\"\n"
            "    {\n"
            "        /* 1 whens */\n"
            "        when anim.finished\n"
            "        {\n"
            "        shift Open\n"
            "        }\n"
            "        enter\n"
            "        {\n"
            "        counter.inc()\n"
            "        }\n"
            "    }\n"
            "    state Open  /* owner state: Door */\n"
            "    anim: \"door\"_\"opened\"\n"
            "    {\n"
            "        /* 1 properties */\n"
            "        prop [Anim]anim[ao].loopType = 1\n"
            "        /* 2 noderefs */\n"
            "        node #n[\"/*/bell\"] = <not linked>\n"
            "        node #n[\"/*/bell\"] = <not linked>\n"
            "        enter\n"
            "        {\n"
            "            send hero.doorOpened\n"
            "            after 30.00 send #n.ring\n"
            "        }\n"
            "        loop\n"
            "        {\n"
            "        if ( counter.gt( eFloat ) & !timer.elapsed( eFloat ) ) log.print( eString2 )\n"
            "        }\n"
            "    }\n"
            "}\n");
}

TEST(CompiledDoorTest, AnXRefActorKeepsOnlyItsCollisionGadget) {
  // With misc.xref set, the compiled gadgets shrink to eActorCollision at slot 0, and binding
  // gives the actor just that one gadget.
  eRef<Namespace> s = compileText("actor A { prop misc.xref = 1 }");
  ASSERT_EQ(s->_gadgets.count, 1);
  EXPECT_STREQ(s->_gadgets[0].type->name, "eActorCollision");
  EXPECT_EQ(s->_gadgets[0].slot, 0);
  eRef<Actor> actor = new Actor(eString("a"), nullptr);
  actor->bindScript(s);
  ASSERT_EQ(actor->_gadgets.count, 1);
  EXPECT_STREQ(actor->gadgetAt(0)->getTypeInfo()->name, "eActorCollision");
}

TEST(CompiledDoorTest, ASlowDoorExtendsTheDoor) {
  SearchFolders folders;
  // Besides the root, save/ and media/ are entered; the scripts are written under media/scripts.
  ASSERT_TRUE(folders.enter("compiled-door", "save/", "media/"));
  std::filesystem::create_directories(folders.root() + "media/scripts");
  std::ofstream(folders.root() + "media/scripts/door.def") << kDoor;
  std::ofstream(folders.root() + "media/scripts/slow.def")
      << "actor SlowDoor extends door {\n"
         "  state Opening { enter { super counter.inc } }\n"
         "}\n";
  // Loads slow.def through the shared cache with compileScript as the loader; SlowDoor extends
  // door, which the cache must then find as door.def.
  eRef<Namespace> slow = eKindCast<Namespace>(Cache::getShared(eString("scripts/slow.def"), compileScript).get());
  ASSERT_TRUE(slow);
  // The dump is taken before the cache and folders are released, and only the text is used after.
  const std::string text = dumped(slow);
  Cache::clear();
  folders.leave();
  // The parent's state is now SlowDoor's, whose enter code reaches the
  // parent's through "super".
  EXPECT_NE(text.find("    state Opening  /* owner state: SlowDoor */\n"), std::string::npos);
  // Closed has no enter code, so the first enter at this indent is Opening's.
  const std::string enter = text.substr(text.find("        enter\n"));
  // The cut ends at the state's closing brace; the +1 keeps the newline before it.
  EXPECT_EQ(enter.substr(0, enter.find("\n    }\n") + 1),
            "        enter\n"
            "        {\n"
            "            super\n"
            " {counter.inc() }\n"
            "\n"
            "            counter.inc()\n"
            "        }\n");
}

// The door bound to an actor with its tracks, in a scene with the hero and
// the bell: "open" starts the opening track, whose end opens the door.
TEST(CompiledDoorTest, OpeningTheDoorInASmallScene) {
  // The scene that was current is restored at the end, after the inner scope has released the test
  // scene.
  eScene* previous = eScene::getCurrent();
  {
    eRef<eScene> scene = new eScene;
    new Actor(eString("hero"), scene);
    new Actor(eString("bell"), scene);
    Actor* door = new Actor(eString("door1"), scene);
    door->addTrack(new eTrack(eString("closed"), 0, 10, LT_REPEAT));
    // The Opening state plays "open", a 10-frame single track; its end is the finished event that
    // shifts to Open.
    door->addTrack(new eTrack(eString("open"), 0, 10, LT_SINGLE));
    door->addTrack(new eTrack(eString("door_opened"), 0, 20, LT_REPEAT));
    door->bindScript(compileText(kDoor));
    door->begin();
    door->reset(nullptr);
    EXPECT_TRUE(door->isInState("Closed"));
    float time = 0;
    // Each frame updates the scene by 1 and moves time on by 1.
    auto tick = [&](int frames) {
      for (int i = 0; i < frames; ++i) scene->update(1, time += 1);
    };
    tick(3);
    EXPECT_TRUE(door->isInState("Closed"));
    eRef<eMsg> open = new eMsg(eString("open"));
    // The message goes to the door directly; its when me.open() clause shifts to Opening.
    door->handleMessage(open);
    EXPECT_TRUE(door->isInState("Opening"));
    // After 5 frames the 10-frame track has not ended; after 10 more it has, and the door is Open.
    tick(5);
    EXPECT_TRUE(door->isInState("Opening"));
    tick(10);
    EXPECT_TRUE(door->isInState("Open"));
    // The door is ended and detached before the scene is released.
    door->end();
    scene->detachChild(door);
  }
  eScene::setCurrent(previous);
}

// The door's "send hero.doorOpened" checked after a level load: the hero's
// script must take the message, here through a when-clause on the world
// (the bell takes its "ring" the same way).
void verifyDoorWithHero(const char* heroScript) {
  // Binds hero, bell and door, begins them, verifies every script in the scene, then ends them in
  // reverse order.
  eScene* previous = eScene::getCurrent();
  {
    eRef<eScene> scene = new eScene;
    Actor* hero = new Actor(eString("hero"), scene);
    Actor* bell = new Actor(eString("bell"), scene);
    Actor* door = new Actor(eString("door1"), scene);
    hero->bindScript(compileText(heroScript));
    bell->bindScript(compileText("actor Bell { default state Still { when world.ring() shift Ringing } state Ringing { } }"));
    door->bindScript(compileText(kDoor));
    for (Actor* a : {hero, bell, door}) a->begin();
    verifyScripts(scene);
    for (Actor* a : {door, bell, hero}) a->end();
  }
  eScene::setCurrent(previous);
}

// This hero takes doorOpened through its world clause, so verification passes.
TEST(CompiledDoorTest, TheDoorsSendToTheHeroIsVerified) {
  verifyDoorWithHero(
      "actor Hero {\n"
      "  default state Idle { when world.doorOpened() shift Glad }\n"
      "  state Glad { }\n"
      "}\n");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        verifyDoorWithHero("actor Hero { default state Idle { } }\n");
      },
      ::testing::ExitedWithCode(1),
      "WARNING: target not found for message hero\\.doorOpened\\(\\)(.|\n)*verifier: there are 1 warning\\(s\\)\\.");
}

}  // namespace
