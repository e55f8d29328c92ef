// The HUD items: their icons, planes and slides.
#include <cmath>
#include <iostream>

#include "core/error.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "hud/UI.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/Texture.h"
#include "scene/Cache.h"
#include "scene/ProcGeo.h"
#include "scene/Transform.h"

namespace {

// The icon archives' versions: the oldest read and the one written.
constexpr int32_t kOldestIconVersion = 84;
constexpr int32_t kIconVersion = 137;

constexpr float kDegreesToRadians = 3.14159265358979f / 180;

}  // namespace

eUIItem::eUIItem() = default;

eUIItem::~eUIItem() {
  if (_transform) _transform->detachFromParent();
}

void eUIItem::loadIcon(const char* name, int32_t layer, bool alphaTested, bool compileFromTga) {
  // Below the media folder: a leading separator would make the name absolute,
  // which the file layer and the pack tool refuse.
  const eString archive = eString("misc/") + name + ".ar";
  eRef<eBitmap> bitmap;
  if (compileFromTga) {
    const eString picture = eString("menu/interfejs3/") + name + ".tga";
    bitmap = eKindCast<eBitmap>(Cache::getShared(picture, eBitmap::loadShared).get());
    compileIcon(bitmap, name);
    // Written through the media path, so into the save folder.
    eArchive::saveObject((ensureTrailingSlash(getMediaPath()) + archive).c_str(), bitmap, kIconVersion, false);
  } else {
    eObject* root = eArchive::loadObject(archive.c_str(), kOldestIconVersion, kIconVersion);
    const eRef<eRefCounter> loaded = eKindCast<eRefCounter>(root);
    if (root && !loaded) delete root;
    bitmap = eKindCast<eBitmap>(loaded.get());
    if (!bitmap) E_FATAL("%s holds no bitmap.", archive.c_str());
  }
  eTexture* texture = new eTexture(bitmap);
  if (_iconCount < layer + 1) _iconCount = layer + 1;
  eMaterial* material = new eMaterial(texture);
  _icons[layer] = material;
  if (alphaTested) {
    texture->_flags &= ~eTexture::LINEAR;
    material->_flags |= eMaterial::ALPHA_TEST;
  } else {
    material->_flags |= eMaterial::TM_BLEND << 1;
  }
  material->_flags |= eMaterial::TWO_SIDED;
  material->_state = new eMaterialState;
  material->_state->_emissive = ePoint4(1, 1, 1, 1);
}

void eUIItem::compileIcon(eBitmap* picture, const char* name) {
  if (eString(name).equalsText("lpAlphaRef")) return;
  std::cout << "Bitmap quantized  !" << std::endl;
  picture->convertTo(eBitmap::PAL8_RGBA8);
}

void eUIItem::buildGeometry(eGroup* group, int32_t w, int32_t h) {
  _iconHalfWidth = w;
  _iconHalfHeight = h;
  for (int32_t layer = 0; layer < _iconCount; ++layer) {
    egeo::Plane* plane =
        new egeo::Plane(eString("uiGeometry"), _transform, _icons[layer], float(w), float(h), false, 1, 2);
    plane->setALBox(nullptr);
  }
  _transform->attachTo(group, -1);
}

void eUIItem::show() {
  if (_shown) {
    _remaining = _timeOut;
  } else if (_slidingOut || !_slidingIn) {
    _slidingIn = true;
    _slidingOut = false;
  }
}

void eUIItem::slideOut() {
  _slidingIn = false;
  _slidingOut = true;
  _shown = false;
}

void eUIItem::update(float dt) {
  if (_slidingIn || _slidingOut) {
    const ePoint3 pivot(_home.x + float(_iconHalfWidth) + 5, _home.y + 2 * float(_iconHalfHeight) + 5, 0);
    const ePoint3 out(pivot.x * _direction.x, pivot.y * _direction.y, pivot.z * _direction.z);
    // Without a slide time (the clock item) every slide ends at once.
    const float turn = _slideTime > 0 ? dt * 90 / _slideTime : 180;
    _slideAngle += _slidingIn ? -turn : turn;
    _offset = out * (1 - std::cos(_slideAngle * kDegreesToRadians));
    const bool arrivedOut = _slideAngle >= 90;
    if (arrivedOut) {
      _offset = out;
      _slidingIn = _slidingOut = _shown = false;
      _parkPending = true;
      _slideAngle = 90;
    } else if (_slideAngle < 0) {
      _offset = ePoint3(0, 0, 0);
      _slidingIn = _slidingOut = false;
      _shown = true;
      _slideAngle = 0;
      _remaining = _timeOut;
    }
    _transform->_local.position = _home + _offset;
    _transform->markBoundDirty();
    // Out is out of sight: a counter's text reaches past its icon and
    // would show at the screen's edge until the item parks.
    if (arrivedOut)
      _transform->_flags &= ~NF_ENABLED;
    else
      _transform->_flags |= NF_ENABLED;
  } else if (_shown) {
    if (!_pinned) _remaining -= dt;
    if (_remaining <= 0) {
      _shown = false;
      _slidingOut = true;
    }
  } else if (_parkPending) {
    _parkPending = false;
    _transform->_flags &= ~NF_ENABLED;
    if (_slot) {
      *_slot = true;
      _slot = nullptr;
    }
  }
}
