/*
 * Checks material records in eArchive. A round trip keeps flags, state, surface, name and alpha
 * reference, and hand-built old-version records check how older flags, inline state and one-word
 * surfaces are read. An unknown old surface type ends the process, and describe turns surface info
 * into tags. Bytes builds the raw records word by word, little-endian, and loads them with the
 * same version bounds the other archive tests use.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "core/io/Archive.h"
#include "render/Material.h"

namespace {

struct Bytes {
  std::vector<uint8_t> b;
  // Archive header: a fixed magic word, the version and the value 8.
  explicit Bytes(int32_t version) { put(0x78697262).put(uint32_t(version)).put(8); }
  Bytes& put(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Bytes& byte(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Each float's bits are copied unchanged into a little-endian word.
  Bytes& floats(std::initializer_list<float> fs) {
    for (float f : fs) {
      uint32_t v;
      std::memcpy(&v, &f, 4);
      put(v);
    }
    return *this;
  }
  eObject* load() const { return eArchive::loadObject(eArchiveImage{b.data(), int32_t(b.size())}, 84, 137); }
};

// A material record without maps, up to its state.
Bytes materialHead(int32_t version, uint8_t flags) {
  Bytes b(version);
  // Fixed words ahead of the flags byte, with no maps.
  b.put(0).put(0x00001003).put(0).byte(flags);
  return b;
}
// Surface word (old form), empty name, layer, alpha reference.
void materialTail(Bytes& b, uint32_t surfaceWord) { b.put(surfaceWord).put(0).put(0).put(7).floats({0.5f}); }

TEST(MaterialArchiveTest, RoundTripSharesTheState) {
  eRef<eMaterial> m = new eMaterial(nullptr);
  m->_flags = eMaterial::TWO_SIDED | eMaterial::ALPHA_TEST;
  m->_state = new eMaterialState;
  m->_state->_emissive = ePoint4(0.25f, 0.5f, 0.75f, 1);
  m->_surface = {0x20000007, 64, 0x2000};
  m->_name = "rock";
  m->_alphaRef = 0.25f;
  m->setMapCount(2);
  eObject* root = m.get();
  eArchive out;
  // Saved at version 137, the newest version the loader is given.
  out.beginSave(137, false);
  out.serializeObject(&root);
  out.SaveClose();
  eRef<eMaterial> back = eKindCast<eMaterial>(
      eArchive::loadObject(eArchiveImage{out.data(), out.length()}, 84, 137));
  ASSERT_NE(nullptr, back.get());
  EXPECT_EQ(m->_flags, back->_flags);
  EXPECT_EQ(2, back->getMapCount());
  ASSERT_NE(nullptr, back->_state.get());
  EXPECT_FLOAT_EQ(0.75f, back->_state->_emissive.z);
  EXPECT_EQ(m->_surface, back->_surface);
  EXPECT_STREQ("rock", back->_name.c_str());
  EXPECT_FLOAT_EQ(0.25f, back->_alphaRef);
}

// Before version 92 blending with alpha test meant opaque with alpha test;
// before 116 the state follows inline; before 108 the surface is one word.
TEST(MaterialArchiveTest, OldRecords) {
  const uint8_t blendTest = (eMaterial::TM_BLEND << 1) | eMaterial::ALPHA_TEST;
  struct Case {
    int32_t version;
    uint8_t flags;
  } cases[] = {{91, eMaterial::ALPHA_TEST}, {92, blendTest}};
  for (const Case& c : cases) {
    Bytes b = materialHead(c.version, blendTest);
    b.floats({1, 0, 0, 1, 0, 1, 0, 1});  // inline state: diffuse, ambient only
    materialTail(b, 0x21000007);
    eRef<eMaterial> m = eKindCast<eMaterial>(b.load());
    ASSERT_NE(nullptr, m.get()) << c.version;
    EXPECT_EQ(c.flags, m->_flags) << c.version;
    ASSERT_NE(nullptr, m->_state.get());
    EXPECT_FLOAT_EQ(0.5f, m->_state->_diffuse.x);  // replaced before version 116
    EXPECT_FLOAT_EQ(0, m->_state->_specular.w);
    EXPECT_TRUE(m->_state->_lit);
    // The one-word surface is turned into the three-field form.
    EXPECT_EQ((eSurfaceInfo{0x20000007, 64, 0x2000}), m->_surface);
    EXPECT_EQ(7, m->_transpLayer);
  }
}

TEST(MaterialArchiveDeathTest, UnknownOldSurfaceTypeIsFatal) {
  Bytes b = materialHead(100, 0);
  b.floats({1, 0, 0, 1, 0, 1, 0, 1});  // inline state: diffuse, ambient
  materialTail(b, 0x00000010);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        b.load();
      },
      ::testing::ExitedWithCode(1), "unknown surface type 16 in a material");
}

TEST(SurfaceInfoTest, Describe) {
  // describe writes one tag per matched value, one after another.
  EXPECT_STREQ("<ICE><SAND>", (eSurfaceInfo{0x80000001, 0, 1}).describe().c_str());
  EXPECT_STREQ("<NORMAL>", (eSurfaceInfo{0, 0, 0x1234}).describe().c_str());
  EXPECT_STREQ("<HURT_LAVA><GRASS>", (eSurfaceInfo{0x2000000d, 0, 0}).describe().c_str());
}

}  // namespace
