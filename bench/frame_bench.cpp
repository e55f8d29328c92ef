// Draws a generated scene (2000 textured boxes under nested transforms, 50
// materials of which every fifth blends) for 200 frames and prints the time
// per frame with the draw context's material calls, material changes and
// transform loads, beside the same boxes drawn by one plain loop of direct GL
// calls in the same run. Both draw the boxes' client arrays (no display
// lists), so the difference is the engine's traversal, culling and state
// cache. No library draws this engine's scenes, and the plain loop skips the
// traversal and culling, so it is a floor. The answer compared: the pictures
// of one frame drawn each way, pixel by pixel (up to 1 pixel in 200 of
// depth ties may differ). Needs a display: run it under
// Xvfb (xvfb-run -a build/.../frame_bench). Argument: frames (default 200).
#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/WindowServices.h"
#include "bench/bench_report.h"
#include "bench/bench_window.h"
#include "core/math/AxisAngle.h"
#include "core/math/Matrix4.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/Observer.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"

void registerLinkedClasses();

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kMaterials = 50;
constexpr int kOuter = 20, kInner = 10, kPerInner = 10;  // 2000 boxes
int frames = 200;

void openWindow() {
  openBenchWindow("frame_bench", kWidth, kHeight);
  glEnable(GL_DEPTH_TEST);
}

eMaterial* makeMaterial(int k) {
  eBitmap* bitmap = new eBitmap(8, 8, eBitmap::RGBA8);
  const uint8_t texel[4] = {uint8_t(40 + 4 * k), uint8_t(255 - 5 * k), uint8_t(97 * k), 160};
  for (int i = 0; i < 64; ++i) std::memcpy(bitmap->_pixels + 4 * i, texel, 4);
  eMaterial* m = new eMaterial(bitmap);
  m->_state = new eMaterialState;
  m->_state->_emissive = ePoint4(1, 1, 1, 1);  // the colour meshes draw in
  if (k % 5 == 4) m->_flags = eMaterial::TM_BLEND << 1;
  return m;
}

// One box as the plain loop draws it.
struct RawBox {
  eMatrix4 eye;  // view times world
  GLuint texture;
  bool blended;
  const eGeoSet* set;
};

void drawPlain(const std::vector<RawBox>& boxes) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor3f(1, 1, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // Opaque boxes first, then the blended ones over them, each in scene order.
  for (const bool blended : {false, true}) {
    if (blended) {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    for (const RawBox& b : boxes) {
      if (b.blended != blended) continue;
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glLoadMatrixf(b.eye.m);
      glVertexPointer(4, GL_FLOAT, 0, b.set->_positions[0]->data);
      glTexCoordPointer(2, GL_FLOAT, 0, b.set->_texCoords[0]->data);
      glDrawElements(GL_TRIANGLES, b.set->_indices->count, GL_UNSIGNED_SHORT, b.set->_indices->data);
    }
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

template <class Frame>
double msPerFrame(Frame frame) {
  frame();  // warm-up: textures uploaded, caches filled
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  glFinish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

// The colour buffer after one frame.
template <class Frame>
std::vector<uint8_t> pictureOf(Frame frame) {
  frame();
  glFinish();
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  frames = sizeArgument(argc, argv, 1, frames, "[frames]");
  registerLinkedClasses();
  openWindow();
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eScene> scene = new eScene;
  eRef<eObserver> observer = new eObserver(ePoint3(0, -1400, 400), 15);

  std::vector<eRef<eMaterial>> materials;
  for (int k = 0; k < kMaterials; ++k) materials.push_back(makeMaterial(k));
  std::vector<eTriMesh*> meshes;
  int n = 0;
  for (int o = 0; o < kOuter; ++o) {
    eTransform* outer = new eTransform(eString("outer"), scene);
    outer->_local.rotation = eAxisAngle{{0, 0, 1}, o * 65536 / kOuter}.toQuat();
    outer->_local.position = ePoint3(0, 0, float(20 * (o % 3)));
    for (int i = 0; i < kInner; ++i) {
      eTransform* inner = new eTransform(eString("inner"), outer);
      inner->_local.position = ePoint3(float(150 + 60 * i), 0, 0);
      inner->_local.rotation = eAxisAngle{{0, 0, 1}, i * 3000}.toQuat();
      for (int b = 0; b < kPerInner; ++b, ++n) {
        const ePoint3 at(float(25 * (b % 5) - 50), float(25 * (b / 5) - 12), 0);
        const eBox3 box{at - ePoint3(8, 8, 8), at + ePoint3(8, 8, 8)};
        meshes.push_back(new egeo::Box(eString("box"), inner, materials[(n * 7) % kMaterials], box));
      }
    }
  }
  scene->update(0, 0);

  auto sceneFrame = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->draw(*context, observer);
  };
  const double sceneMs = msPerFrame(sceneFrame);
  const int materialCalls = context->_materialCalls, materialChanges = context->_materialChanges,
            transformLoads = context->_transformLoads;

  // The view as the frame left it at the stack bottom; every box's world matrix.
  const eMatrix4 view = context->_stack.baseEntry().matrix;
  std::vector<RawBox> boxes;
  for (eTriMesh* mesh : meshes) {
    const eSRP& world = mesh->getParentTransform()->getWorld();
    eMaterial* m = mesh->getMaterial();
    boxes.push_back({view * world.getMatrix(), m->_maps[0]->_bitmap->_glName, m->isBlended(), mesh->getGeoSet()});
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  observer->apply();
  glMatrixMode(GL_MODELVIEW);
  const double plainMs = msPerFrame([&] { drawPlain(boxes); });
  const std::vector<uint8_t> plainPicture = pictureOf([&] { drawPlain(boxes); });
  const std::vector<uint8_t> scenePicture = pictureOf(sceneFrame);
  int32_t differ = 0, drawn = 0;
  for (size_t i = 0; i < scenePicture.size(); i += 4) {
    differ += std::memcmp(&scenePicture[i], &plainPicture[i], 3) != 0;
    drawn += scenePicture[i] | scenePicture[i + 1] | scenePicture[i + 2] ? 1 : 0;
  }

  std::printf("frame_bench: %d boxes, %d materials, %d frames of %dx%d\n", n, kMaterials, frames, kWidth, kHeight);
  BenchReport report(BenchReport::kFloor, "the same boxes' client arrays drawn by one plain loop of GL calls");
  // The plain loop's matrices are multiplied in another order than the
  // engine's stack, so depth ties where boxes cut through each other can
  // fall the other way: up to 1 pixel in 200 may differ.
  report.time("scene draw", "ms/frame", sceneMs, plainMs, differ * 200 <= drawn);
  std::printf("  %d material calls, %d material changes, %d transform loads; the plain loop %d binds and loads\n",
              materialCalls, materialChanges, transformLoads, n);
  std::printf("  %d pixels drawn, %d of them different\n", drawn, differ);
  return report.exitCode();
}
