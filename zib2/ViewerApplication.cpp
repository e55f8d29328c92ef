/*
 * Shows one scene for viewing. Options choose the scene, a frame limit and a shot file. init loads
 * the scene and, when its bound is not empty, moves the observer so the bounding sphere is in
 * view. present counts frames; at the limit it saves the back buffer as a TGA picture, if a shot
 * was named, and asks to quit.
 */
#include "zib2/ViewerApplication.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "app/WindowServices.h"
#include "core/TextNumber.h"
#include "core/math/Box3.h"
#include "core/platform/mem.h"
#include "jix/GadgetReference.h"
#include "render/Bitmap.h"
#include "render/Observer.h"
#include "render/bmpio.h"
#include "scene/Scene.h"

namespace {

// Matches the prefix only at the option's start; "-frames=30" with "-frames=" leaves "30" in
// value.
bool takeValue(const eString& option, const char* prefix, eString& value) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(option.c_str(), prefix, n) != 0) return false;
  value = eString(option.c_str() + n);
  return true;
}

// The back buffer as an RGBA8 bitmap, rows top-down, opaque.
eRef<eBitmap> readBackBuffer() {
  const int32_t width = getWindowWidth(), height = getWindowHeight();
  eRef<eBitmap> picture = new eBitmap(width, height, eBitmap::RGBA8);
  uint8_t* rows = static_cast<uint8_t*>(memAlloc(size_t(width) * size_t(height) * 4));
  // Waits for drawing to finish, and sets one-byte packing so the read rows are exactly width
  // times 4 bytes, matching stride.
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows);
  const size_t stride = size_t(width) * 4;
  for (int32_t y = 0; y < height; ++y) {
    // OpenGL returns rows bottom-up, so with height 480 row 0 lands in bitmap row 479. The
    // destination steps by the padded width, and alpha is forced to 255.
    uint8_t* to = picture->_pixels + size_t(height - 1 - y) * size_t(picture->_paddedWidth) * 4;
    std::memcpy(to, rows + size_t(y) * stride, stride);
    for (int32_t x = 0; x < width; ++x) to[4 * x + 3] = 255;
  }
  memFree(rows);
  return picture;
}

}  // namespace

bool eViewerApplication::parseOwnOption(eString option) {
  eString value;
  if (takeValue(option, "-scene=", value)) {
    _sceneName = value;
  } else if (takeValue(option, "-frames=", value)) {
    _frameLimit = textToInt(value.c_str());
  } else if (takeValue(option, "-shot=", value)) {
    // Named on the command line: relative to the working folder, not the save folder.
    _shotPath = eString(std::filesystem::absolute(value.c_str()).lexically_normal().c_str());
  } else if (option.equalsText("-gd")) {
    writeGadgetReference();
  } else {
    return eApplication::parseOwnOption(option);
  }
  return true;
}

bool eViewerApplication::init() {
  loadScene(_sceneName.c_str());
  const eSphere bound = _scene->getBoundSphere();
  if (!eApplication::init()) return false;
  if (!bound.isEmpty()) aimObserver(bound);
  return true;
}

void eViewerApplication::aimObserver(const eSphere& bound) {
  // Looks along +Y and downward. With a 60 degree field of view, halfView is 30 degrees and the
  // distance is 0.8r/0.5, that is 1.6 times the radius.
  const ePoint3 forward = ePoint3(0, 2, -1).normalized();
  const float halfView = _observer->_fov * 0.5f * float(M_PI) / 180;
  const float distance = 0.8f * bound.radius / std::sin(halfView);
  _observer->_local.position = bound.centre - forward * distance;
  _observer->lookAt(forward);
}

void eViewerApplication::present() {
  // The quitFlag test stops a second shot once quitting is under way. The picture is read before
  // eApplication::present runs, so it holds the frame just drawn.
  if (_frameLimit > 0 && ++_frames >= _frameLimit && !quitFlag) {
    if (!_shotPath.isEmpty()) tgaSave(_shotPath.c_str(), readBackBuffer());
    requestQuit();
  }
  eApplication::present();
}

eApplication* createViewerApplication() { return new eViewerApplication; }
