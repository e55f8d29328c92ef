/*
 * Merges equal resources below a node into single shared objects. Each combiner is a traversal
 * that, at every geometry with a material, asks combine() which material to use. The Combiner base
 * keeps the distinct resources met so far and swaps each later equal one for the first stored,
 * counting swaps. runCombiners runs bitmaps, textures, material states, then materials, because
 * each later equality compares the earlier resources by pointer. Bitmap names have their authoring
 * folder prefixes rewritten before comparison.
 */
#include "scene/Combiners.h"

#include <cstring>
#include <iostream>

#include "platform/names.h"
#include "render/Material.h"
#include "scene/Geometry.h"

namespace {

// A name starting with prefix, ignoring case, has it swapped for replacement.
struct PathPrefix {
  const char* prefix;
  const char* replacement;
};
// Game folders are dropped, world folders become the levels folder.
const PathPrefix kAuthoringPrefixes[] = {
    {"\\\\artserver\\project\\", ""},
    {"d:\\project\\", ""},
    {"\\\\artserver\\world\\", "levels\\"},
    {"\\\\artserver\\worlds\\", "levels\\"},
};

// Converting to a void pointer makes the stream print an address whatever the pointee type is.
const void* address(const void* p) { return p; }

template <class T>
void reportEqual(const char* what, const eString& a, const T* pa, const eString& b, const T* pb) {
  std::clog << ' ' << what << ' ' << a << "[" << address(pa) << "] " << " equals " << b << "[" << address(pb)
            << "] " << std::endl;
}

// The shared part of the four combiners: the storage of distinct resources
// met so far, each kept alive until the combiner ends.
template <class T>
class Combiner : public eCombineAction {
 public:
  explicit Combiner(bool verbose) : verbose(verbose) {}

  // The first stored resource equal to the candidate, else the candidate, stored.
  T* add(T* candidate) {
    for (eRef<T>& stored : storage)
      if (equals(stored, candidate)) return stored;
    storage.append(candidate);
    if (verbose) std::clog << addingLine(candidate) << std::endl;
    return candidate;
  }

  virtual bool equals(const T* a, const T* b) = 0;
  virtual eString addingLine(T* resource) = 0;
  virtual eString storedLine(T* resource) = 0;

  // Prints the replacement count, a rule line, then one line per distinct resource kept.
  void report(const char* what, const char* rule) {
    if (!verbose) return;
    std::clog << count << what << std::endl << rule << std::endl;
    for (eRef<T>& stored : storage)
      std::clog << "[" << address(stored.get()) << "] -- <" << storedLine(stored) << std::endl;
  }

  // Raised by each subclass's combine once per replacement it makes.
  int32_t count = 0;
  bool verbose;
  TArray<eRef<T>> storage;
};

const char kRule40[] = " ---------------------------------------- ";
const char kRule39[] = " --------------------------------------- ";

class ImgCombiner final : public Combiner<eBitmap> {
 public:
  using Combiner::Combiner;
  // Names are normalised before comparison, so two paths differing only by an authoring prefix
  // compare equal by name.
  eMaterial* combine(eMaterial* m) override {
    for (eRef<eTexture>& t : m->_maps) {
      if (!t || !t->_bitmap) continue;
      eBitmap* b = t->_bitmap;
      b->_name = normalizeBitmapPath(b->_name);
      eBitmap* c = add(b);
      if (c == b) continue;
      t->_bitmap = c;
      ++count;
    }
    return m;
  }
  bool equals(const eBitmap* a, const eBitmap* b) override { return bitmapsEqual(a, b, verbose); }
  eString addingLine(eBitmap* b) override {
    return eString("adding bitmap to storage: ") + b->_name + " -- size " + eString(b->getMemorySize());
  }
  eString storedLine(eBitmap* b) override { return b->_name + ">  == " + b->describe(); }
};

class TexCombiner final : public Combiner<eTexture> {
 public:
  using Combiner::Combiner;
  // Replacement happens in the material's map slot itself.
  eMaterial* combine(eMaterial* m) override {
    for (int32_t i = 0; i < m->_maps.count; ++i) {
      eTexture* t = m->_maps[i];
      if (!t) continue;
      eTexture* c = add(t);
      if (c == t) continue;
      m->_maps[i] = c;
      ++count;
    }
    return m;
  }
  bool equals(const eTexture* a, const eTexture* b) override { return texturesEqual(a, b, verbose); }
  eString addingLine(eTexture* t) override { return eString("adding tex to storage: ") + t->describe(); }
  eString storedLine(eTexture* t) override { return t->describe() + ">  == "; }
};

class MaterialStateCombiner final : public Combiner<eMaterialState> {
 public:
  using Combiner::Combiner;
  eMaterial* combine(eMaterial* m) override {
    eMaterialState* s = m->_state;
    if (!s) return m;
    eMaterialState* c = add(s);
    if (c != s) {
      m->_state = c;
      ++count;
    }
    return m;
  }
  // Identical pointers are equal without a report; only distinct but equal states are logged.
  bool equals(const eMaterialState* a, const eMaterialState* b) override {
    if (a == b) return true;
    if (!a->equals(b)) return false;
    if (verbose) reportEqual("ms", a->describe(), a, b->describe(), b);
    return true;
  }
  eString addingLine(eMaterialState* s) override { return eString("adding ms to storage: ") + s->describe(); }
  eString storedLine(eMaterialState* s) override { return s->describe() + ">  == "; }
};

class MtlCombiner final : public Combiner<eMaterial> {
 public:
  using Combiner::Combiner;
  // The returned material is what eCombineAction installs on the geometry.
  eMaterial* combine(eMaterial* m) override {
    eMaterial* c = add(m);
    if (c != m) ++count;
    return c;
  }
  bool equals(const eMaterial* a, const eMaterial* b) override { return materialsEqual(a, b, verbose); }
  eString addingLine(eMaterial* m) override { return eString("adding mtl to storage: ") + m->_name; }
  eString storedLine(eMaterial* m) override { return m->_name + ">"; }
};

template <class C>
int32_t runCombiner(eNode* root, bool verbose, const char* what, const char* rule) {
  // The combiner lives only for this call, so its stored references are dropped when the count is
  // returned.
  C combiner(verbose);
  root->traverse(&combiner);
  combiner.report(what, rule);
  return combiner.count;
}

}  // namespace

// The local reference keeps the old material alive across combine and setMaterial, even when the
// geometry held its only reference; setMaterial is called only when the result differs.
int32_t eCombineAction::action(eNode* node) {
  eTraverseAction2::action(node);
  eGeometry* geometry = eKindCast<eGeometry>(node);
  if (geometry && geometry->getMaterial()) {
    eRef<eMaterial> m = geometry->getMaterial();
    eMaterial* c = combine(m);
    if (c != m) geometry->setMaterial(c);
  }
  return TR_CONTINUE;
}

// The first matching prefix wins; for example, "D:\Project\img\wall.tga" becomes "img\wall.tga".
// Empty names and names with no listed prefix are returned as they are.
eString normalizeBitmapPath(const eString& name) {
  if (name.isEmpty()) return name;
  for (const PathPrefix& p : kAuthoringPrefixes) {
    if (!startsWithNoCase(name.c_str(), p.prefix)) continue;
    const int32_t n = int32_t(strlen(p.prefix));
    return eString(p.replacement) + name.mid(n, name.length() - n);
  }
  return name;
}

bool bitmapsEqual(const eBitmap* a, const eBitmap* b, bool verbose) {
  if (a == b) return true;
  // Used only when both names are non-empty.
  if (!a->_name.isEmpty() && !b->_name.isEmpty() && equalsNoCase(a->_name.c_str(), b->_name.c_str())) {
    // Equal names mean one file, whatever the pixels say.
    if (verbose) reportEqual("bitmap", a->_name, a, b->_name, b);
    return true;
  }
  // Empty bitmaps never match by content, only by identity or name.
  if (a->_width == 0 || a->_height == 0 || b->_width == 0 || b->_height == 0) return false;
  if (a->_width != b->_width || a->_height != b->_height || a->hasAlpha() != b->hasAlpha()) return false;
  // Equal data size is required before any bytes are compared; the palette is checked only when
  // both bitmaps are paletted.
  const int32_t size = a->getDataSize();
  if (size != b->getDataSize()) return false;
  if (a->isPaletted() && b->isPaletted() && memcmp(a->_palette, b->_palette, eBitmap::kPaletteSize) != 0)
    return false;
  return memcmp(a->_pixels, b->_pixels, size) == 0;
}

bool texturesEqual(const eTexture* a, const eTexture* b, bool verbose) {
  if (a == b) return true;
  // Only the clamp and filtering flags count; bitmap and transform are compared by pointer, which
  // is why bitmaps are combined first.
  const int32_t kCompared = eTexture::CLAMP_S | eTexture::CLAMP_T | eTexture::LINEAR;
  if ((a->_flags & kCompared) != (b->_flags & kCompared) || a->_bitmap != b->_bitmap ||
      a->_transform != b->_transform)
    return false;
  if (verbose) reportEqual("texture", a->describe(), a, b->describe(), b);
  return true;
}

bool materialsEqual(const eMaterial* a, const eMaterial* b, bool verbose) {
  if (a == b) return true;
  const bool alphaTest = a->_flags & eMaterial::ALPHA_TEST;
  if (alphaTest != bool(b->_flags & eMaterial::ALPHA_TEST)) return false;
  // The alpha reference matters only when alpha testing is on.
  if (alphaTest && a->_alphaRef != b->_alphaRef) return false;
  if (a->getTransparencyMode() != b->getTransparencyMode()) return false;
  if ((a->_flags & eMaterial::TWO_SIDED) != (b->_flags & eMaterial::TWO_SIDED)) return false;
  if (a->_maps.count != b->_maps.count) return false;
  // Both states must be present or both absent; the maps are compared by pointer, relying on
  // textures having been combined already.
  if (bool(a->_state) != bool(b->_state)) return false;
  if (a->_state && !a->_state->equals(b->_state)) return false;
  if (!(a->_surface == b->_surface)) return false;
  for (int32_t i = 0; i < a->_maps.count; ++i)
    if (a->_maps[i] != b->_maps[i]) return false;
  if (verbose) reportEqual("material", a->_name, a, b->_name, b);
  return true;
}

int32_t runImageCombiner(eNode* root, bool verbose) {
  return runCombiner<ImgCombiner>(root, verbose, "   bitmaps combined", kRule40);
}

int32_t runTextureCombiner(eNode* root, bool verbose) {
  return runCombiner<TexCombiner>(root, verbose, "   textures combined", kRule40);
}

int32_t runMaterialStateCombiner(eNode* root, bool verbose) {
  return runCombiner<MaterialStateCombiner>(root, verbose, "   material states combined", kRule40);
}

int32_t runMaterialCombiner(eNode* root, bool verbose) {
  return runCombiner<MtlCombiner>(root, verbose, "   materials combined", kRule39);
}

// Order matters: each pass makes equal resources identical for the pointer comparisons of the
// next.
void runCombiners(eNode* root, bool verbose) {
  if (verbose) std::clog << "combine: ";
  const int32_t images = runImageCombiner(root, verbose);
  const int32_t textures = runTextureCombiner(root, verbose);
  const int32_t states = runMaterialStateCombiner(root, verbose);
  const int32_t materials = runMaterialCombiner(root, verbose);
  if (verbose)
    std::clog << images << " bitmaps / " << textures << " textures / " << states << " material states / "
              << materials << " materials combined..." << std::endl;
}
