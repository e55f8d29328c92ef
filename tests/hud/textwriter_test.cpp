// The text writer's shared lines, its icon messages, popTag, the tag check
// of its state at begin and the fatal set-ups.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/lang/EnumMsg.h"
#include "jix/CompileScript.h"
#include "tests/hud/declared_names.h"
#include "tests/hud/textwriter_fixture.h"
#include "tests/support/death_output.h"

namespace {

// The lines live in the shared textWriterLines, and textWriterCount counts live writers. The first
// begun writer builds kCount fields of kCapacity under one group added to the overlay. Later
// writers only raise the count, and the end of the last writer frees the lines and takes the group
// off the overlay.
TEST_F(TextWriterTest, TwoWritersShareFourLinesMadeOnceAndReleasedWithTheLast) {
  const int32_t liveBefore = textWriterCount;
  const int32_t overlayChildren = overlay->childCount();
  ASSERT_FALSE(textWriterLines.built());
  beginWriter();
  ASSERT_TRUE(textWriterLines.built());
  eGroup* group = textWriterLines.group;
  EXPECT_EQ(group->getName(), eString("$TextWriterGroup"));
  EXPECT_EQ(group->getParent(), overlay.get());
  EXPECT_EQ(overlay->childAt(overlay->childCount() - 1), group) << "the overlay's last child";
  ASSERT_EQ(group->childCount(), eTextWriterLines::kCount);
  for (int32_t i = 0; i < eTextWriterLines::kCount; ++i) {
    // Each line went in at the front: the last made is the first child.
    EXPECT_EQ(group->childAt(eTextWriterLines::kCount - 1 - i), line(i)) << i;
    EXPECT_EQ(line(i)->capacity(), eTextWriterLines::kCapacity);
    EXPECT_EQ(line(i)->getName(), eString());
  }
  eTextField* first = line(0);

  eRef<TextWriterOwner> other = new TextWriterOwner(eString("other"), scene);
  second = begun(other);
  // Each begun writer adds one to the count: two writers give liveBefore + 2.
  EXPECT_EQ(textWriterCount, liveBefore + 2);
  EXPECT_EQ(line(0), first) << "the second writer draws into the same lines";
  // The overlay gains one child, the group, however many writers share it.
  EXPECT_EQ(overlay->childCount(), overlayChildren + 1);

  second->end(other, nullptr);
  second = nullptr;
  EXPECT_EQ(textWriterCount, liveBefore + 1);
  EXPECT_EQ(line(0), first) << "kept while a writer lives";
  EXPECT_EQ(first->getParent(), group);

  writer->end(owner, nullptr);
  writer = nullptr;
  EXPECT_EQ(textWriterCount, liveBefore);
  EXPECT_FALSE(textWriterLines.built());
  // After the last writer ends, the shared slot reads null.
  EXPECT_EQ(line(0), nullptr);
  EXPECT_EQ(overlay->childCount(), overlayChildren) << "the group leaves the overlay";

  // The next writer builds them again.
  beginWriter();
  EXPECT_TRUE(textWriterLines.built());
  EXPECT_EQ(overlay->childCount(), overlayChildren + 1);
}

// setIcon truncates its float towards zero, so 2.7 gives 2, 3.99 gives 3 and -0.5 gives 0. A value
// of 4 is stored even though only icons 1 to 3 are drawn.
TEST_F(TextWriterTest, IconMessagesSelectByTruncationAndHide) {
  beginWriter();
  const struct Case {
    float n;
    int32_t icon;
  } cases[] = {{2.7f, 2}, {1, 1}, {3.99f, 3}, {4, 4}, {0, 0}, {-0.5f, 0}};
  for (const Case& c : cases) {
    // A return of 1 means the writer handled the message.
    EXPECT_EQ(tell(writer, "setIcon", c.n), 1);
    EXPECT_EQ(writer->_icon, c.icon) << c.n;
  }
  tell(writer, "setIcon", 2);
  EXPECT_EQ(tell(writer, "hideIcon"), 1);
  EXPECT_EQ(writer->_icon, 0);
}

// popTag returns the text before the first '#' and leaves what follows it. Without a '#', the tag
// keeps at most 49 characters and the rest becomes empty: sixty x's give 49 x's and "". An empty
// text gives two empty strings.
TEST_F(TextWriterTest, PopTagCutsAtTheFirstHashAndAt49Characters) {
  const std::string sixty(60, 'x');
  const struct Case {
    std::string text, tag, rest;
  } cases[] = {
      {"a#b#c", "a", "b#c"},
      {sixty, std::string(49, 'x'), ""},
      {std::string(49, 'y'), std::string(49, 'y'), ""},
      {sixty + "#b", std::string(49, 'x'), "b"},
      {"#b", "", "b"},
      {"a#", "a", ""},
      {"", "", ""},
  };
  // popTag needs no begun writer.
  eRef<eTextWriterEx> w = new eTextWriterEx;
  for (const Case& c : cases) {
    eString text(c.text.c_str());
    EXPECT_EQ(w->popTag(text), eString(c.tag.c_str())) << c.text;
    EXPECT_EQ(text, eString(c.rest.c_str())) << c.text;
  }
}

// The qualified call runs eTextWriter's restart and not the override. It drops the lines' owner,
// sets the icon to 0, and empties every line while clearing both its enable flags.
TEST_F(TextWriterTest, RestartEmptiesAndDisablesTheLinesForNowAndTheNextRestart) {
  beginWriter();
  tell(writer, "setText", "TWO");
  tell(writer, "setIcon", 1);
  // Both flags are set by hand so that the loop below shows restart clears each of them.
  for (int32_t i = 0; i < eTextWriterLines::kCount; ++i) line(i)->_flags |= NF_ENABLED | NF_INIT_ENABLED;
  // setText made this writer the owner of the shared lines.
  ASSERT_EQ(textWriterLines.owner.get(), owner.get());
  writer->eTextWriter::restart();
  EXPECT_EQ(textWriterLines.owner.get(), nullptr);
  EXPECT_EQ(writer->_icon, 0);
  for (int32_t i = 0; i < eTextWriterLines::kCount; ++i) {
    EXPECT_EQ(line(i)->glyphCount(), 0) << i;
    EXPECT_FALSE(line(i)->_flags & (NF_ENABLED | NF_INIT_ENABLED)) << i;
  }
}

// declaredBy lists each declaration with its default after '='. The letter writer's entries, from
// textFinished to setLetterTime, come before the plain writer's.
TEST_F(TextWriterTest, EnumDeclaresTheLetterWriterFirstThenTheWriter) {
  // The order scripts and the documentation pages see.
  EXPECT_EQ(declaredBy(eTextWriterEx::typeInfo),
            "event textFinished; message speakingFinish; message forceFinish; message addText(eString2); "
            "message addText(eString2); message setLetterTime(eFloat); bool hideLastLine=1; bool centerText=0; "
            "string text; float topMargin=300; float leftMargin=50; float textSize=0.5; float lineSpacing=30; "
            "float icon1PosX=10; float icon1PosY=400; float icon1Scl=1; float icon2PosX=10; "
            "float icon2PosY=400; float icon2Scl=1; float colorR=0.8; float colorG=0.8; float colorB=0.8; "
            "string icon1Name; string icon2Name; string icon3Name; message setText(eString2); "
            "message setIcon(eFloat); message hideIcon; bool setTextByMsg=0; ");
}

// A talker whose script gives its writer tags in a property, an enter block
// and a when-clause of a child state.
std::string talkerScript(const char* property, const char* entered, const char* poked) {
  // The script puts one tag in the writer's text property, one in the default state's enter block
  // and one in a when-clause, so the begin check sees all three places.
  return std::string("?actor Talker {\n  gadget eTextWriterEx writer\n  prop writer.text = \"") + property +
         "\"\n  default state Idle {\n    enter writer.setText(\"" + entered + "\")\n    when me.poke() writer.setText(\"" +
         poked + "\")\n  }\n}\n";
}

// HELLO and WORLD are in the language table and the enter tag is empty, so begin passes the tag
// check. It binds the writer to the actor and builds the lines.
TEST_F(TextWriterTest, TheTagCheckPassesKnownAndEmptyTags) {
  const std::string script = talkerScript("HELLO", "", "HELLO#WORLD");
  eRef<Actor> talker = new Actor(eString("talker1"), scene);
  talker->bindScript(eKindCast<Namespace>(compileScript(script.c_str()).get()));
  talker->begin();
  eTextWriterEx* w = eKindCast<eTextWriterEx>(talker->findGadget(&eTextWriterEx::typeInfo));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->_owner, talker.get());
  EXPECT_TRUE(textWriterLines.built());
  talker->end();
}

// Each case runs in a death-test child process after prepareToDie, and the expected text is passed
// through escaped before matching.
TEST_F(TextWriterTest, FatalSetUps) {
  const auto dies = [&](auto statement, const std::string& text) {
    EXPECT_DEATH(
        {
          prepareToDie();
          statement();
        },
        escaped(text));
  };
  const auto beginTalker = [&](const std::string& script) {
    eRef<Actor> talker = new Actor(eString("talker1"), scene);
    talker->bindScript(eKindCast<Namespace>(compileScript(script.c_str()).get()));
    talker->begin();
  };
  // Tags the language table lacks, wherever the state gives them.
  dies([&] { beginTalker(talkerScript("HELLO", "MISSING", "")); }, "Tag <MISSING> not found in state <Idle>.");
  dies([&] { beginTalker(talkerScript("HELLO", "", "HELLO#MISSING")); },
       "Tag <HELLO#MISSING> not found in state <Idle>.");
  dies([&] { beginTalker(talkerScript("NOPE", "", "")); }, "Tag <NOPE> not found in state <Talker>.");
  // No overlay for the lines.
  dies(
      [&] {
        // Without the overlay in the scene, begin has nowhere to put the lines and stops.
        overlay->detachFromParent();
        beginWriter();
      },
      "No 2D overlay in the scene for the text lines of actor talker.\n\nactor:  ");
  // A plain writer cannot lay a text out.
  dies(
      [&] {
        eRef<eTextWriter> plain = new eTextWriter;
        plain->begin(owner, nullptr);
        // A plain eTextWriter stops in applyProperties with the not-implemented message.
        plain->applyProperties(nullptr);
      },
      "< NOT implemented!!! >");
  dies(
      [&] {
        beginWriter();
        // With the count forced to 0, the decrement when the last reference goes takes it below
        // zero and stops.
        textWriterCount = 0;
        writer = nullptr;
      },
      "eTextWriter instance counter < 0");
}

}  // namespace
