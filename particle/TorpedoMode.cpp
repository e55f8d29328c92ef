/*
 * A full-screen overlay drawn after each frame. The dispatcher sets its properties and switches it
 * on and off, and begin and end count shared users so the mask texture is added once. restart ties
 * both heights to the current scene's clock. postDraw computes the sight's height from those
 * values and a sine of the accumulated phase, then draws the mask and its bars in normalised
 * screen coordinates.
 */
#include "particle/TorpedoMode.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "jix/OptionText.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/ScreenRect.h"
#include "render/Texture.h"
#include "scene/Cache.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eTorpedoMode, "eTorpedoMode", 0x7074ED01, &eFSOp::typeInfo, plain, eTorpedoMode::dispatcher)

bool noTorpedoMode = false;

eTorpedoMode::eTorpedoMode() : _material(new eMaterial(nullptr)) {
  // The whole screen until scripts narrow it.
  _yScale.set(1);
}

int32_t eTorpedoMode::dispatcher(eObject* object, eMsg* message) {
  // Checked first and for any object, since the option is class-level; it turns every view off.
  if (const eString* option = optionText(message)) {
    if (option->equalsText("-notm")) {
      noTorpedoMode = true;
      return 1;
    }
  }
  // There is no return here: the enumeration goes on to the handlers below.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("bitmapName", eField<&eTorpedoMode::_bitmapName>(), "misc/torpeda_mode.tga");
    e->enumMessage("activateTM", nullptr);
    e->enumMessage("passivateTM", nullptr);
  }
  eTorpedoMode* view = static_cast<eTorpedoMode*>(object);
  if (view && (message->is("activateTM") || message->is("passivateTM"))) {
    // Resets the swing, so each switch starts at s = 0, halfway between its extremes.
    view->_phase = 0;
    view->_active = message->is("activateTM");
    return 1;
  }
  // Runs before any FloatValue handler can touch a clock of a scene that has died.
  if (view) view->dropDeadClocks();
  if (FloatValue::dispatch<&eTorpedoMode::_yScale>(object, "yScale", message, 1) == 1) return 1;
  if (FloatValue::dispatch<&eTorpedoMode::_oscilation>(object, "oscilation", message, 0) == 1) return 1;
  return eFSOp::dispatcher(object, message);
}

void eTorpedoMode::begin(Actor* actor, State* state) {
  if (_beginCount == 0) {
    eFSOp::begin(actor, state);
    eRef<eBitmap> mask = eKindCast<eBitmap>(Cache::getShared(_bitmapName, eBitmap::loadShared).get());
    mask->convertTo(eBitmap::PAL8_RGBA8);
    eTexture* texture = new eTexture(mask);
    texture->_flags |= eTexture::CLAMP_S | eTexture::CLAMP_T;
    _material->addTexture(texture);
    _material->_flags = uint8_t((_material->_flags & ~eMaterial::TRANSPARENCY) | eMaterial::TM_BLEND << 1 |
                                eMaterial::TWO_SIDED);
  }
  ++_beginCount;
}

void eTorpedoMode::end(Actor* actor, State* state) {
  if (--_beginCount == 0) eFSOp::end(actor, state);
}

void eTorpedoMode::restart() {
  _active = false;
  eScene* scene = eScene::getCurrent();
  _yScale.setClock(scene);
  _oscilation.setClock(scene);
  _clockScene = scene;
  _clocked = scene != nullptr;
}

// _clocked separates a view that was never clocked, with nothing to drop, from one whose weak link
// has since gone null.
void eTorpedoMode::dropDeadClocks() {
  if (!_clocked || _clockScene) return;
  _yScale.setClock(nullptr);
  _oscilation.setClock(nullptr);
  _clocked = false;
}

void eTorpedoMode::postDraw(eDrawContext* context) {
  if (noTorpedoMode || !_active) return;
  _phase += eScene::currentStep();
  dropDeadClocks();
  // s runs from -0.5 to 0.5 with a period of 10 ticks, so the height swings between y and y + (1 -
  // y) o. Example: y = 0.5 and o = 1 give 0.5 at s = -0.5 and 1 at s = 0.5.
  const float s = 0.5f * std::sin(_phase * std::numbers::pi_v<float> / 5);
  const float y = _yScale.value();
  const float o = _oscilation.value();
  const float height = y + (1 - y) * o * (s + 0.5f);
  // The values go to the profiler graph only while the debug key's count is 12 modulo 13.
  if (getDebugKeyCount('\\') % 13 == 12) {
    profilerProbes[3] = 70.f + 10.f * s;
    profilerSeries[3].name = "70.f + 10.f * osc";
    profilerProbes[2] = 50.f + 10.f * height;
    profilerSeries[2].name = "50.f + 10.f * yScale";
    profilerProbes[5] = 10.f + 10.f * y;
    profilerSeries[5].name = "10.f + 10.f * _yScale";
    profilerProbes[1] = 30.f + 10.f * o;
    profilerSeries[1].name = "30.f + 10.f * _oscilation";
  }

  context->setMaterial(_material, 0);
  context->beginOrtho2D(0, 1, 0, 1);
  // Opaque: the mask's own alpha decides what shows through.
  glColor4f(_color.x, _color.y, _color.z, 1);
  // Example: height 0.6 gives below 0.2, half 0.3 and above 0.8, so the mask covers 0.2 to 0.8 of
  // the screen.
  const float below = (1 - height) / 2;  // the lower bar's height and the mask's bottom
  const float half = height / 2;         // one quadrant's height
  const float above = (1 + height) / 2;  // the top of the mask
  // The mask is one quarter of the sight: its texel (0, 0) at the screen's
  // outer corners, (1, 1) at the centre.
  drawTexturedQuad(0, below, 0.5f, half, 0, 0, 1, 1);
  drawTexturedQuad(0, 0.5f, 0.5f, half, 0, 1, 1, 0);
  drawTexturedQuad(0.5f, below, 0.5f, half, 1, 0, 0, 1);
  drawTexturedQuad(0.5f, 0.5f, 0.5f, half, 1, 1, 0, 0);
  // A height still blending towards 1 draws its thin bars too.
  if (_yScale.value() != 1) {
    drawTexturedQuad(0, 0, 1, below, 0.1f, 0.1f, 0.1f, 0.1f);
    drawTexturedQuad(0, above, 1, 1 - above, 0.1f, 0.1f, 0.1f, 0.1f);
  }
  context->endOrtho2D();
}
