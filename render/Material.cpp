/*
 * Materials are reference-counted bundles of texture maps, a flag byte, a shared material state
 * and surface data. Material::IC goes up in each constructor and down in the destructor, which
 * also tells the global draw context to forget the material. Maps can be resized, unloaded, or
 * bound through the draw context, and the archive record converts older layouts as it loads.
 */
#include "render/Material.h"

#include "core/error.h"
#include "core/io/Archive.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

namespace Material {
int32_t IC = 0;
}

E_DEFINE_CLASS(eMaterial, "eMaterial", 0x00001003, &eRefCounter::typeInfo, zeroFilled, noHandler)

eMaterial::eMaterial(eTexture* texture) {
  ++Material::IC;
  if (texture) addTexture(texture);
}

// A null bitmap gives a material with no maps.
eMaterial::eMaterial(eBitmap* bitmap) : eMaterial(bitmap ? new eTexture(bitmap) : nullptr) {}

// A copy shares the textures and the state with its source.
eMaterial::eMaterial(const eMaterial& other)
    : eRefCounter(other),
      _maps(other._maps),
      _flags(other._flags),
      _state(other._state),
      _surface(other._surface),
      _name(other._name),
      _transpLayer(other._transpLayer),
      _alphaRef(other._alphaRef) {
  ++Material::IC;
}

eMaterial::~eMaterial() {
  --Material::IC;
  if (theDrawContext) theDrawContext->forget(this);
}

eObject* eMaterial::clone(eCloner&) { return new eMaterial(*this); }

void eMaterial::setMapCount(int32_t n) {
  // A negative count acts as 0 and removes every map; growing pads with null entries, e.g. 2 maps
  // set to 4 gives two nulls at the end.
  if (n < 0) n = 0;
  while (_maps.count > n) _maps.remove(_maps.count - 1);
  while (_maps.count < n) _maps.append(nullptr);
}

// No clamp here: any n of 0 or less removes every map.
void eMaterial::truncateMaps(int32_t n) {
  while (_maps.count > n) _maps.remove(_maps.count - 1);
}

void eMaterial::removed(int32_t, int32_t) { E_FATAL("removed"); }

void eMaterial::unloadMaps() {
  for (eRef<eTexture>& map : _maps)
    if (map) map->unload();
}

void eMaterial::uploadMaps() {
  for (eRef<eTexture>& map : _maps)
    if (map) map->bind(*theDrawContext);
  // The bindings changed behind the context's back.
  theDrawContext->invalidateTexture();
}

void eMaterial::dump(std::ostream& os, int32_t indent) {
  // The fourth name covers value 3 of the two transparency bits, which has no mode constant; e.g.
  // flags 0x04 give (0x04 & 0x06) >> 1 = 2, TM_ADDITIVE, and 0x06 give 3.
  static const char* const modes[] = {"TM_OPAQUE", "TM_BLEND", "TM_ADDITIVE", "TM_<unknown>"};
  os << eString(' ', indent + 4).c_str() << " Material: " << static_cast<const void*>(this)
     << " / rc: " << refCount() << ": " << _maps.count << " maps, ";
  if (_flags & TWO_SIDED) os << "2sided, ";
  if (isBlended()) os << "transparent, ";
  if (_flags & ALPHA_TEST) os << "alphaTest, ";
  os << modes[getTransparencyMode()] << ", transpLayer: " << _transpLayer << ", "
     << _surface.describe().c_str() << (_state ? _state->describe().c_str() : "<no MS>") << std::endl;
  // Lines for each map print only while debug key 'T' is on.
  if (!isDebugKeyOn('T')) return;
  for (const eRef<eTexture>& map : _maps)
    os << eString(' ', indent + 7).c_str() << (map ? map->describe().c_str() : "<no texture>") << std::endl;
}

void eMaterial::serialize(eArchive& ar) {
  ar.serializeRefArray(_maps);
  ar.serialize(_flags);
  if (ar.isLoading() && ar.version() <= 115) {
    // Older files hold the state's record inline, without an object header.
    _state = new eMaterialState;
    _state->serialize(ar);
  } else {
    ar.serializeRef(_state);
  }
  _surface.serialize(ar);
  ar.serializeString(_name);
  ar.serialize(_transpLayer);
  ar.serialize(_alphaRef);
  // Before version 92 alpha-tested blending meant an opaque, alpha-tested surface.
  if (ar.isLoading() && ar.version() < 92 && getTransparencyMode() == TM_BLEND && (_flags & ALPHA_TEST))
    _flags &= ~TRANSPARENCY;
}

eString eMaterial::describe() const {
  eString text = (_flags & TWO_SIDED) ? "2sided " : " ";
  text += _maps.count > 0 && _maps[0] ? _maps[0]->describe() : eString("no texture");
  text += _surface.describe();
  return text;
}
