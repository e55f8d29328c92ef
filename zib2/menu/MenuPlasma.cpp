/*
 * Animates a palettised 8-bit plasma picture. createPlasmaMaterial builds the bitmap and a palette
 * of black entries whose alpha rises and falls with the index. It puts a blended material over it
 * and sets an eMenuPlasmaModyfier as the bitmap's evaluator. attach fills a 256-entry cosine table
 * and the start phases. Each evaluate rewrites every pixel from six table lookups, then moves the
 * four phases by the frame time plus random steps.
 */
#include "zib2/menu/MenuPlasma.h"

#include <cmath>

#include "app/Application.h"
#include "core/math/Random.h"
#include "render/Bitmap.h"
#include "render/Material.h"

namespace {

constexpr double kPlasmaDegree = 0.017453292519943295;

// The low byte of a phase's integer part, as the two's complement wraps it.
uint8_t tablePosition(float phase) { return uint8_t(int32_t(phase)); }

}  // namespace

void eMenuPlasmaModyfier::attach(eBitmap* bitmap) {
  _bitmap = bitmap;
  setAttached(bitmap != nullptr);
  _phases[0] = 100;
  _phases[1] = 500;
  _phases[2] = 1000;
  _phases[3] = -500;
  // Entries run from 1 (cos −1) to 63 (cos 1), so six of them summed reach 378, and the byte cast
  // keeps that sum modulo 256.
  for (int32_t i = 0; i < 256; ++i) _cosTable[i] = uint8_t(int32_t(31 * std::cos(360.0 * i / 256 * kPlasmaDegree) + 32));
}

void eMenuPlasmaModyfier::detachFrom(const eBitmap* bitmap) {
  // Detaching through attach also resets the phases and the table.
  if (bitmap == _bitmap) attach(nullptr);
}

void eMenuPlasmaModyfier::evaluate(float) {
  // evaluate reads _bitmap without a check, so it needs an attached bitmap.
  _bitmap->_uploaded = false;
  _lastTime = -1;
  uint8_t j = tablePosition(_phases[2]);
  uint8_t k = tablePosition(_phases[3]);
  for (int32_t y = 0; y < _bitmap->_height; ++y) {
    const int32_t rowSum = _cosTable[j] + _cosTable[k] + _cosTable[y & 0xff];
    uint8_t c0 = tablePosition(_phases[0]);
    uint8_t c1 = tablePosition(_phases[1]);
    uint8_t* row = _bitmap->_pixels + size_t(y) * _bitmap->_paddedWidth;
    for (int32_t x = 0; x < _bitmap->_width; ++x) {
      row[x] = uint8_t(rowSum + _cosTable[c0] + _cosTable[c1] + _cosTable[x & 0xff]);
      // Byte positions wrap at 256, so these steps cycle through the table with no bound check.
      c0 += 4;
      c1 -= 7;
    }
    j += 4;
    k += 9;
  }
  // At a 1/60 s frame s is 1, so the phase steps scale with the frame time.
  const float s = lastFrameTime * 60;
  _phases[0] -= 2 * s;
  _phases[2] += 2 * s;
  _phases[0] += s * nextRandom();
  _phases[1] += s * nextRandom();
  _phases[2] += 0.5f * s * nextRandom();
  _phases[3] += s * nextRandom();
}

eRef<eMaterial> createPlasmaMaterial(int32_t width, int32_t height, eMenuPlasmaModyfier** plasma) {
  eRef<eBitmap> bitmap = new eBitmap(width, height, eBitmap::PAL8_RGBA8);
  for (int32_t i = 0; i < 256; ++i) {
    uint8_t* entry = bitmap->_palette + 4 * i;
    entry[0] = entry[1] = entry[2] = 0;
    // Two full sine turns span the indices: index 0 gives 128 − 64 = 64, and the extremes are 0
    // and 128.
    entry[3] = uint8_t(int32_t(64 * std::sin(720.0 * i / 255 * kPlasmaDegree) + 128) - 64);
  }
  eRef<eMaterial> material = new eMaterial(bitmap.get());
  material->_flags = eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1);
  eRef<eMaterialState> state = new eMaterialState;
  state->_diffuse = ePoint4(1, 1, 1, 1);
  material->_state = state;
  eMenuPlasmaModyfier* modifier = new eMenuPlasmaModyfier;
  bitmap->_evaluator = modifier;
  modifier->attach(bitmap.get());
  *plasma = modifier;
  return material;
}
