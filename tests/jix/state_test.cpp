/*
 * Tests State lookups of "section.key" string properties, their counters and cached conversions,
 * bool parsing, the StateAction walk, full names and child lookup, and GadgetClassWhen matching.
 * Props builds root, walk and fast, each nested in the one before, with properties in named
 * sections. A lookup searches the state itself, then each enclosing state, key by key, and returns
 * the default when nothing matches. The StateStats counters are static, so the fixture resets them
 * after setup.
 */
#include <gtest/gtest.h>

#include <string>

#include "jix/StateAction.h"
#include "jix/When.h"
#include "script_fixtures.h"

namespace {

// root: misc { x = 1.5 }, pad { axis = 2 }
//   walk: misc { y = 7 } (no x)
//     fast: (no sections)
struct Props : ::testing::Test {
  eRef<State> root = new State(eString("root"), nullptr);
  State* walk = child(root, "walk");
  State* fast = child(walk, "fast");

  Props() {
    prop(root, "misc", "x", "1.5");
    prop(root, "pad", "axis", "2");
    prop(walk, "misc", "y", "7");
    // "mist" has the same length as "misc", so it is compared during the search and shows up in
    // the counters.
    prop(fast, "mist", "x", "9");  // a section of the same length, another name
    // Reset after the prop calls, so the counts start at zero for each test.
    StateStats::reset();
  }
};

TEST_F(Props, LookupsSearchEnclosingStatesKeyByKey) {
  struct Case {
    State* state;
    const char* name;
    float expected;
  } cases[] = {
      {root, "misc.x", 1.5f},  // own value
      {walk, "misc.y", 7},     // own value of an inner section
      {fast, "misc.y", 7},     // enclosing state
      {walk, "misc.x", 1.5f},  // the inner "misc" lacks x and does not hide the outer one
      {fast, "misc.x", 1.5f},  // nor does "mist"
      {fast, "pad.axis", 2},   // two levels up
      {fast, "misc.z", 3},     // nowhere: the default
      {root, "misc.y", 3},     // inner values are not seen from outside
      {fast, "nodot", 3},      // no section named
  };
  // Every case passes 3 as the default, so a 3 in the table means nothing was found.
  for (const Case& c : cases) EXPECT_EQ(c.state->getFloat(c.name, 3), c.expected) << c.name;
  EXPECT_EQ(fast->getInt("misc.y", -1), 7);
  EXPECT_STREQ(fast->getString("pad.axis", nullptr), "2");
  EXPECT_EQ(fast->getString("pad.none", nullptr), nullptr);
  EXPECT_EQ(fast->findFloat("misc", "x", 0), 1.5f);
  EXPECT_EQ(fast->findInt("pad", "none", 4), 4);
}

TEST_F(Props, LookupsAreCounted) {
  fast->getFloat("misc.x", 0);
  // fast: "mist" compared (same length), no "misc"; walk: "misc" found, key y
  // compared; root: "misc" found, key x compared.
  EXPECT_EQ(StateStats::State_findProp_Count, 1);
  EXPECT_EQ(StateStats::_strneq_Count, 3);
  EXPECT_EQ(StateStats::_streq_Count, 2);
  StateStats::reset();
  EXPECT_EQ(StateStats::State_findProp_Count + StateStats::_strneq_Count + StateStats::_streq_Count, 0);
}

TEST_F(Props, ConversionsAreMadeOnceAndServeLaterLookups) {
  EXPECT_EQ(walk->getFloat("misc.x", 0), 1.5f);
  StringProperty* x = root->findStringProperty("misc", 4, "x");
  x->_text = eString("8");
  // The first getFloat cached 1.5 on root's line, and changing _text does not clear it.
  EXPECT_EQ(fast->getFloat("misc.x", 0), 1.5f) << "the cached value";
  EXPECT_EQ(fast->getInt("misc.x", 0), 8) << "another type converts anew";
  // A key set again replaces the line in place.
  prop(root, "misc", "x", "4");
  EXPECT_EQ(root->_sections[0]->_items.count, 1);
  EXPECT_EQ(fast->getFloat("misc.x", 0), 4);
}

TEST_F(Props, BoolWordsAndTheFatalOther) {
  const char* trueWords[] = {"1", "true", "on"};
  const char* falseWords[] = {"0", "false", "off"};
  for (const char* w : trueWords) {
    // Each word replaces walk's b in place, and fast finds it one level up.
    prop(walk, "misc", "b", w);
    EXPECT_TRUE(fast->getBool("misc.b", false)) << w;
  }
  for (const char* w : falseWords) {
    prop(walk, "misc", "b", w);
    EXPECT_FALSE(fast->findBool("misc", "b", true)) << w;
  }
  EXPECT_TRUE(fast->getBool("misc.none", true));
  prop(walk, "misc", "b", "yes");
  // Only the lowercase words and the digits are accepted; the fatal message starts with the
  // state's full name.
  EXPECT_DEATH(fast->getBool("misc.b", false), "root::walk::fast: invalid bool property 'misc.b' = 'yes'\\.");
  prop(walk, "misc", "b", "On");
  EXPECT_DEATH(fast->findBool("misc", "b", false), "invalid bool property 'misc.b' = 'On'\\.");
}

struct StateLog : StateAction {
  void preVisit(State* s) override { text += "<" + name(s) + " "; }
  void visit(State* s) override {
    text += name(s) + " ";
    // visit walks the state's whens itself; the log records each as "class-when:" or "when:"
    // followed by its message.
    for (When* w : s->_whens) visitWhen(w);
  }
  void postVisit(State* s) override { text += name(s) + "> "; }
  void visitWhen(When* w) override {
    text += std::string(eKindCast<GadgetClassWhen>(w) ? "class-when:" : "when:") + w->_message.c_str() + " ";
  }
  static std::string name(State* s) { return s->_name.c_str(); }
  std::string text;
};

TEST_F(Props, TheWalkVisitsEachStateAroundItsChildren) {
  child(root, "jump");
  root->_whens.append(new GadgetClassWhen(&Probe::typeInfo, eString("hit")));
  root->_whens.append(new WorldWhen(eString("open")));
  eRef<State> inherited = new State(eString("base"), nullptr);
  // The walk follows only _children, so base never appears in the log.
  walk->_extends = inherited;  // not followed
  StateLog log;
  root->accept(&log);
  // Each state yields pre, visit, its children in order, then post, so fast's entries nest inside
  // walk's.
  EXPECT_EQ(log.text,
            "<root root class-when:hit when:open <walk walk <fast fast fast> walk> <jump jump jump> root> ");
}

TEST(StateTest, NamesAndMessages) {
  eRef<State> root = new State(eString("door"), nullptr);
  State* open = child(child(root, "closed"), "open");
  // Full names join the owner chain with "::", starting from the root.
  EXPECT_EQ(open->getFullName(), eString("door::closed::open"));
  EXPECT_EQ(root->getFullName(), eString("door"));
  EXPECT_EQ(root->findChild("closed"), root->_children[0].get());
  // findChild looks only at direct children: open is a grandchild.
  EXPECT_EQ(root->findChild("open"), nullptr);
  EXPECT_EQ(open->_owner->_owner, root.get());
  eRef<eMsg> m = new eMsg(eString("x"));
  // An unknown message gets -1 from the State class dispatcher.
  EXPECT_EQ(State::typeInfo.dispatcher(nullptr, m), -1);
  EXPECT_DEATH(root->handleMessage(m), "TODO");
}

TEST(WhenTest, GadgetClassWhenTakesTheMessageFromItsClassAndDerivedOnes) {
  eRef<GadgetClassWhen> when = new GadgetClassWhen(&Probe::typeInfo, eString("hit"));
  eRef<Probe> probe = new Probe;
  eRef<Pinger> pinger = new Pinger;
  eRef<Other> other = new Other;
  struct Case {
    eObject* sender;
    const char* message;
    bool match;
  } cases[] = {
      {probe, "hit", true}, {pinger, "hit", true}, {other, "hit", false}, {probe, "hits", false}, {nullptr, "hit", false},
  };
  for (const Case& c : cases) {
    eRef<eMsg> m = new eMsg(eString(c.message));
    m->_sender = c.sender;
    EXPECT_EQ(when->match(m, nullptr), c.match) << c.message;
  }
}

}  // namespace
