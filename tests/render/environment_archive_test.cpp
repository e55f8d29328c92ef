/*
 * Saves environment trees, fogs and lights to archive bytes and loads them back across record
 * versions. The checks cover nested environments, which light list entries are children, light
 * targets and fog fields. They also check that a fog without the node flag is dropped, that fog
 * maxima are clamped to 0 to 1, and which draw passes older light records get.
 */
#include <gtest/gtest.h>

#include "render/Environment.h"
#include "scene/Transform.h"
#include "tests/support/archive_bytes.h"

namespace {

// Nested environments, both light kinds, a fog by the node flag.
eRef<eEnvironment> litScene() {
  eRef<eEnvironment> outer = new eEnvironment(eString("outer"));
  // Only an environment with NF_HAS_FOG keeps its fog through a save; the second test shows an
  // unflagged fog being dropped.
  outer->setFlag(eEnvironment::NF_HAS_FOG);
  outer->_fog = new eFogEnv;
  outer->_fog->_colour = ePoint3(0.5f, 0.25f, 0);
  outer->_fog->_start = 3;
  outer->_fog->_end = 30;
  outer->_fog->_maximum = 0.5f;
  outer->_emissive = ePoint4(0.5f, 0.5f, 0.5f, 1);
  // The sun sits under holder, so the light in outer's list is a grandchild. Outer's children end
  // up as holder, inner and aim, in that order.
  eTransform* holder = new eTransform(eString("holder"), outer);
  eDirectionalLight* sun = new eDirectionalLight(eString("sun"), holder);
  sun->_direction = ePoint3(0, -1, 0.5f);
  outer->_lights.append(sun);
  eEnvironment* inner = new eEnvironment(eString("inner"), outer);
  eOmniLight* lamp = new eOmniLight(eString("lamp"), inner);
  lamp->_position = ePoint3(1, 2, 3);
  lamp->_attenuation = ePoint3(1, 0.5f, 0.25f);
  lamp->_diffuse = ePoint4(1, 0, 0, 1);
  inner->_lights.append(lamp);
  // Aimed at a sibling: a light aimed at its own ancestor would keep it alive.
  sun->_target = new eTransform(eString("aim"), outer);
  return outer;
}

TEST(EnvironmentArchiveTest, NestedEnvironmentsAndTheirFogAcrossVersions) {
  // 120 on: the fog by reference; before: embedded; before 119: no maximum.
  const struct {
    int32_t version;
    float maximum;
  } cases[] = {{137, 0.5f}, {120, 0.5f}, {119, 0.5f}, {118, 1}};
  for (const auto& c : cases) {
    eRef<eEnvironment> source = litScene();
    // The result is cast with eKindCast, so a record that loads as some other kind fails the
    // ASSERT instead of being misused.
    eRef<eEnvironment> outer = eKindCast<eEnvironment>(loaded(saved(source, c.version), 84, 137));
    ASSERT_TRUE(outer) << c.version;
    ASSERT_TRUE(outer->_fog) << c.version;
    EXPECT_EQ(ePoint3(0.5f, 0.25f, 0), outer->_fog->_colour) << c.version;
    EXPECT_EQ(30, outer->_fog->_end) << c.version;
    EXPECT_EQ(c.maximum, outer->_fog->_maximum) << c.version;
    EXPECT_EQ(ePoint4(0.5f, 0.5f, 0.5f, 1), outer->_emissive);
    ASSERT_EQ(1, outer->_lights.count);
    eDirectionalLight* sun = eKindCast<eDirectionalLight>(outer->_lights[0]);
    ASSERT_TRUE(sun);
    // The listed light must resolve to the same object as the one in the tree, not to a second
    // copy.
    EXPECT_EQ(outer->childAt(0), sun->getParent()) << "the listed light is the child";
    EXPECT_EQ(sun->_target.get(), outer->childAt(2));
    EXPECT_EQ(ePoint3(0, -1, 0.5f), sun->_direction);
    eEnvironment* inner = eKindCast<eEnvironment>(outer->childAt(1));
    ASSERT_TRUE(inner && inner->_lights.count == 1);
    // inner never had a fog, and loading must not give it one.
    EXPECT_FALSE(inner->_fog);
    eOmniLight* lamp = eKindCast<eOmniLight>(inner->_lights[0]);
    ASSERT_TRUE(lamp);
    EXPECT_EQ(ePoint3(1, 2, 3), lamp->_position);
    EXPECT_EQ(ePoint3(1, 0.5f, 0.25f), lamp->_attenuation);
    EXPECT_EQ(ePoint4(1, 0, 0, 1), lamp->_diffuse);
  }
}

TEST(EnvironmentArchiveTest, AFogWithoutTheFlagIsDroppedAndMaximaAreClamped) {
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  env->_fog = new eFogEnv;
  // No NF_HAS_FOG flag, so the saved fog does not come back.
  eRef<eEnvironment> back = static_cast<eEnvironment*>(loaded(saved(env)));
  EXPECT_FALSE(back->_fog);
  for (const float maximum : {2.0f, -1.0f}) {
    eRef<eFogEnv> fog = new eFogEnv;
    fog->_maximum = maximum;
    eRef<eFogEnv> read = static_cast<eFogEnv*>(loaded(saved(fog)));
    // Clamped to the range 0 to 1: 2 reads back as 1 and -1 as 0.
    EXPECT_EQ(maximum > 1 ? 1 : 0, read->_maximum) << maximum;
  }
}

TEST(LightArchiveTest, RecordsBefore121DrawInTheDebugPassOnly) {
  for (const int32_t version : {100, 121}) {
    eRef<eOmniLight> light = new eOmniLight(eString("lamp"), nullptr);
    // The saved light carries PASS1 and PASS2.
    light->setFlag(NF_PASS1 | NF_PASS2);
    eRef<eOmniLight> read = static_cast<eOmniLight*>(loaded(saved(light, version)));
    const uint32_t passes = read->getFlags() & NF_PASS_MASK;
    // A version-100 record is read as PASS3 alone, whatever was saved; from 121 on, the pass bits
    // read back as the full mask.
    EXPECT_EQ(version < 121 ? uint32_t(NF_PASS3) : uint32_t(NF_PASS_MASK), passes) << version;
  }
}

}  // namespace
