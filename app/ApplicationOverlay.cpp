// The per-frame statistics, the profiler's samples and the statistics
// overlay drawn over the finished frame.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "anim/Ctrl.h"
#include "anim/Key.h"
#include "app/Application.h"
#include "app/Profiler.h"
#include "app/WindowServices.h"
#include "collision/ABStat.h"
#include "collision/ALBox.h"
#include "collision/AxisList.h"
#include "collision/CollisionStats.h"
#include "core/lang/Object.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "jix/State.h"
#include "render/Bitmap.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/Texture.h"
#include "scene/DebugKeys.h"
#include "scene/GeoSet.h"
#include "scene/Group.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"

namespace {

// Seconds to graph units: 1 ms is 5 units, 20 ms reaches the top at 100.
constexpr float kUnitsPerSecond = 10000 * 0.5f;
// The press count of '\\' mod 13 picks what is sampled. After 22 presses, 22 mod 13 is 9, so the
// script counters are sampled.
constexpr int32_t kProfilerModes = 13;
constexpr int32_t kTimingMode = 0, kScriptMode = 9, kCollisionMode = 10;
// The oldest and newest scene-archive versions the loader accepts.
constexpr int32_t kOldestArchive = 84, kNewestArchive = 137;
// The time-scale line prints whole factors below this as integers.
constexpr float kLargestWhole = 2147483648.0f;

// The enum order is the row order of kSeriesColours; for example RED is row 3, which is (1, 0, 0).
enum Series { YELLOW, BLUE, GREEN, RED, MAGENTA, WHITE, CYAN };
constexpr float kSeriesColours[kProfilerSeriesCount][3] = {{1, 1, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0},
                                                           {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

void overlayTextf(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Formats into a 1024-byte buffer; longer text is cut off.
void overlayTextf(int32_t x, int32_t y, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  overlayText(x, y, text);
}

// Writes one ring slot of a series and relabels it, so the label follows whichever mode sampled
// last.
void store(int32_t slot, Series series, float value, const char* name) {
  profilerSeries[series].values[slot] = value;
  profilerSeries[series].name = name;
}

void sampleTiming(int32_t slot, float dt) {
  // The update series excludes actor and camera time, which have their own series. A 12 ms update
  // with 4 ms of actors and 2 ms of camera plots green at 6 ms, which is 30 units. fps is plotted
  // raw, so 60 fps sits at 60.
  const float update = lastUpdateTime - actorsTime - cameraTime;
  store(slot, YELLOW, 1 / dt, "fps");
  store(slot, BLUE, lastDrawTime * kUnitsPerSecond, "draw");
  store(slot, GREEN, update * kUnitsPerSecond, "update");
  store(slot, RED, heroScriptTime * kUnitsPerSecond, "tovik");
  store(slot, MAGENTA, (actorsTime - heroScriptTime) * kUnitsPerSecond, "actors");
  store(slot, WHITE, cameraTime * kUnitsPerSecond, "camera");
  // The accumulators are zeroed so the next sample holds only one frame's times.
  lastUpdateTime = 0;
  actorsTime = 0;
  heroScriptTime = 0;
}

void sampleScriptCounters(int32_t slot) {
  lastUpdateTime -= actorsTime;
  // Each counter is offset and scaled so the series separate on the 0..100 graph. A send count of
  // 200 stores 35 + 100 = 135, which the drawing clamps to 100.
  store(slot, YELLOW, float(StateStats::State_enter_Count) * 10.0f, " 0 + State_enter_Count * 10.0");
  store(slot, BLUE, 35 + float(eObject_SendCount) / 2.0f, "35 + eObject_SendCount / 2.0");
  store(slot, GREEN, 5 + float(StateStats::State_findProp_Count) / 10.0f, " 5 + State_findProp_Count / 10.0");
  store(slot, RED, 25 + float(StateStats::_strneq_Count) / 100.0f, "25 + _strneq_Count / 100.0");
  store(slot, MAGENTA, 50 + actorsTime * kUnitsPerSecond, "50 + actors");
  store(slot, WHITE, 15 + float(StateStats::_streq_Count) / 100.0f, "15 + _streq_Count / 100.0");
  actorsTime = 0;
  StateStats::reset();
  eObject_SendCount = 0;
}

void sampleCollisionCounters(int32_t slot) {
  const eCollisionCounters& c = collisionCounters;
  store(slot, YELLOW, float(iterateCollidersCalls * 10 + 1), "1 + d iterateColliders*10 ");
  store(slot, BLUE, float(c.sphNodeTests / 5 + 30), "30+d isectSphNode/5");
  store(slot, GREEN, float(c.cylNodeTests * 5 + 20), "20+d isectCylNode*5");
  store(slot, RED, float(c.meshTests + 10), "10+d isectMesh");
  store(slot, MAGENTA, float(eAABBCoord::swapCount / 60), "eAABBCoord_swap_callCount");
  store(slot, WHITE, float(c.colliders), "iterateColliders ");
  // All the collision counters restart after each sample, so every point is per frame.
  resetCollisionCounters();
}

void sampleProbes(int32_t slot) {
  for (int32_t i = 0; i < kProfilerSeriesCount; ++i) {
    // Each probe is read once and cleared, so a point holds what was added since the last sample.
    profilerSeries[i].values[slot] = profilerProbes[i];
    profilerProbes[i] = 0;
  }
}

void drawProfilerSeries(float x0, float y0, float s, const eProfilerSeries& series, int32_t count) {
  // Only the newest kProfilerSamples values are still in the ring. Sample index i lives in slot i
  // mod kProfilerSamples, oldest first from the left edge.
  const int32_t first = count >= kProfilerSamples ? count - kProfilerSamples : 0;
  float low = 0, high = 0, last = 0;
  glBegin(GL_LINE_STRIP);
  for (int32_t i = first; i < count; ++i) {
    const float value = series.values[i % kProfilerSamples];
    // Min and max are taken over the raw values, while the plotted height, and the label placed at
    // the last point, are clamped to 100.
    low = i == first ? value : std::min(low, value);
    high = i == first ? value : std::max(high, value);
    last = std::min(value, 100.0f);
    glVertex2f(x0 + float(i - first), y0 + s * last);
  }
  glEnd();
  if (!isDebugKeyOn('E') || !series.name) return;
  char label[256];
  // The long label, with min, max and their spread, shows when bit 1 of the 'E' press count is
  // set, for example after 3 presses.
  if (getDebugKeyCount('E') & 2)
    std::snprintf(label, sizeof label, "%s - min: %7.3f, max: %7.3f, err: %e", series.name, double(low), double(high),
                  double(high - low));
  else
    std::snprintf(label, sizeof label, "%s", series.name);
  drawText(int(x0 + 201), int(y0 + s * last - 6), label);
}

void drawCross(float x, float y, float size) {
  glBegin(GL_LINES);
  glVertex2f(x - size, y);
  glVertex2f(x + size, y);
  glVertex2f(x, y - size);
  glVertex2f(x, y + size);
  glEnd();
}

void drawPadTrail(float cx, float cy, const ePoint2* trail, int32_t count) {
  // Uses the same ring logic as the series. Input is scaled by 100 pixels around the centre; a
  // larger cross marks the newest point and a small one the centre.
  const int32_t first = count >= kPadTrailSamples ? count - kPadTrailSamples : 0;
  glBegin(GL_LINE_STRIP);
  for (int32_t i = first; i < count; ++i) {
    const ePoint2& p = trail[i % kPadTrailSamples];
    glVertex2f(cx + 100 * p.x, cy + 100 * p.y);
  }
  glEnd();
  if (count > 0) {
    const ePoint2& p = trail[(count - 1) % kPadTrailSamples];
    drawCross(cx + 100 * p.x, cy + 100 * p.y, 5);
  }
  drawCross(cx, cy, 2);
}

const char* stripRating(float r) {
  // Rates indices (or vertices, if there are more) per triangle: 1.1 rates "good" and 1.6 rates
  // "lame".
  if (r < 1) return "<someting is wrong>";
  if (r < 1.05f) return "excelent";
  if (r < 1.2f) return "good";
  if (r < 1.5f) return "normal";
  return "lame";
}

}  // namespace

void eApplication::profilerSample(float dt) {
  // Frozen frames add no samples, so the graph holds still, while the frame counts below keep
  // running.
  if (!_frozen) {
    const int32_t slot = _profileSamples % kProfilerSamples;
    switch (getDebugKeyCount('\\') % kProfilerModes) {
      case kTimingMode:
        sampleTiming(slot, dt);
        break;
      case kScriptMode:
        sampleScriptCounters(slot);
        break;
      case kCollisionMode:
        sampleCollisionCounters(slot);
        break;
      default:
        sampleProbes(slot);
        break;
    }
    // The pad trails share the sample counter, so their ring stays in step with the graph.
    for (int32_t i = 0; i < kPadTrailCount; ++i) padTrails[i][_profileSamples % kPadTrailSamples] = padTrailInput[i];
    ++_profileSamples;
  }
  ++_framesCounted;
  _wallTime += dt;
  const float fps = 1 / dt;
  _minFps = std::min(_minFps, fps);
  _maxFps = std::max(_maxFps, fps);
  // Averages over windows just over a second: 61 frames in 1.01 s give about 60.4 fps. _seconds
  // counts the windows.
  if (_wallTime - _averageStart > 1.0f) {
    _averageFps = float(_framesCounted) / (_wallTime - _averageStart);
    _framesCounted = 0;
    _averageStart = _wallTime;
    ++_seconds;
  }
}

void eApplication::drawProfiler(eDrawContext* context) {
  // 'F' mode 3 adds a text line with game time in 1/30 s units, average fps, millions of triangles
  // per second, triangles per frame and the blended share.
  const bool timeLine = getDebugKeyCount('F') % 4 == 3;
  const int32_t triangles = context->_opaqueTriangles + context->_blendedTriangles;
  if (timeLine)
    overlayTextf(0, 4, "Time: %6.2f || %6.2f | %10.6f mtps  | [tpf: %8i %6.2f%% transparent] ",
                 double(_gameTime * 30), double(_averageFps),
                 double(int32_t(float(triangles) * _averageFps)) / 1000000.0, triangles,
                 double(percentOf(context->_blendedTriangles, context->_opaqueTriangles)));
  // With no samples yet, or with 'd' on, only the text line is drawn.
  if (_profileSamples < 1 || isDebugKeyOn('d')) return;

  context->beginOrtho2D(0, 640, 0, 480);
  // Whole coordinates at pixel centres: a line at y 441 lights row 441.
  glTranslatef(0.5f, 0.5f, 0);
  context->beginDebugDraw();
  const float s = isDebugKeyOn('M') ? 4 : 1;
  // The box is 100*s tall with a 40-pixel top margin, so y0 is 340, or 40 when 'M' makes s 4.
  const float y0 = 480 - 100 * s - 40;
  glColor3f(1, 1, 1);
  glBegin(GL_LINE_STRIP);
  glVertex2f(39, y0 + 100 * s + 1);
  glVertex2f(241, y0 + 100 * s + 1);
  glVertex2f(241, y0 - 1);
  glVertex2f(39, y0 - 1);
  glVertex2f(39, y0 + 100 * s + 1);
  glEnd();
  glColor3f(0, 1, 0);
  glBegin(GL_LINES);
  // A tick every 10 units, longer at each multiple of 20.
  for (int32_t v = 10; v < 100; v += 10) {
    glVertex2f(40, y0 + float(v) * s);
    glVertex2f(v % 20 == 0 ? 80 : 60, y0 + float(v) * s);
  }
  glEnd();
  if (timeLine) {
    // The yellow series plots fps raw, so its height of 50 is 50 fps.
    drawText(241, int(y0 + 50 * s - 6), "50 fps");
  }
  for (int32_t i = 0; i < kProfilerSeriesCount; ++i) {
    glColor3fv(kSeriesColours[i]);
    drawProfilerSeries(40, y0, s, profilerSeries[i], _profileSamples);
  }
  if (isDebugKeyOn('#')) {
    // Four pad trails in red, green, yellow and white, all around (300, 240).
    constexpr Series kTrailColours[kPadTrailCount] = {RED, GREEN, YELLOW, WHITE};
    for (int32_t i = 0; i < kPadTrailCount; ++i) {
      glColor3fv(kSeriesColours[kTrailColours[i]]);
      drawPadTrail(300, 240, padTrails[i], _profileSamples);
    }
  }
  context->endDebugDraw();
  context->endOrtho2D();
}

void eApplication::drawOverlay() {
  const int32_t mode = getDebugKeyCount('F') % 4;
  eDrawContext* context = _drawContext;
  if (mode == 1 || mode == 3) drawProfiler(context);
  // The live-instance counters go from y 360 downward in 20-pixel steps.
  if (mode == 3) {
    context->printStatistics();
    const struct {
      const char* format;
      int32_t count;
    } counters[] = {{"    State::IC: %i", State::IC},     {"     Zone::IC: %i", zoneIC},
                    {"  Texture::IC: %i", Texture::IC},   {"   Bitmap::IC: %i", Bitmap::IC},
                    {" Material::IC: %i", Material::IC},  {"   Object::IC: %i", Object::IC},
                    {" CtrlBase::IC: %i", eCtrlBase::IC}, {"  KeyBase::IC: %i", eKeyBase::IC},
                    {"     Node::IC: %i", eNode::IC},     {"    Group::IC: %i", eGroup::IC},
                    {"Transform::IC: %i", eTransform::IC}, {"    Actor::IC: %i", Actor::IC},
                    {"    ALBox::IC: %i", eALBox::IC},    {"   GeoSet::IC: %i", eGeoSet::IC},
                    {"  TriMesh::IC: %i", eTriMesh::IC},  {"   Gadget::IC: %i", Gadget::IC}};
    int32_t y = 360;
    for (const auto& c : counters) {
      overlayTextf(0, y, c.format, c.count);
      y -= 20;
    }
  }
  const int32_t triangles = context->_opaqueTriangles + context->_blendedTriangles;
  // Zero triangles skips the block, whose ratios divide by the triangle count. Counts print split
  // at the thousands, so 12345 shows as 12,345.
  if (mode == 2 && triangles > 0) {
    const int32_t h = getWindowHeight();
    const float ratio = float(std::max(context->_vertices, context->_indices)) / float(triangles);
    overlayTextf(10, h - 20, "         # triangles:%4i,%03i", triangles / 1000, triangles % 1000);
    overlayTextf(10, h - 50, "          # vertices:%4i,%03i", context->_vertices / 1000, context->_vertices % 1000);
    overlayTextf(10, h - 70, "           # indices:%4i,%03i", context->_indices / 1000, context->_indices % 1000);
    overlayTextf(10, h - 90, "           # objects:%4i", context->_visibleObjects);
    overlayTextf(10, h - 110, "     # texture binds:%4i", textureBindCount);
    overlayTextf(10, h - 140, "stripification (i:t):%7.2f %s", double(ratio), stripRating(ratio));
    overlayTextf(10, h - 170, "triangles per object:%7.2f",
                 double(float(triangles) / float(context->_visibleObjects)));
    overlayTextf(10, h - 200, "  average frame rate:%7.2f", double(_averageFps));
  }
  if (_timeScale != 1) {
    const float s = _timeScale;
    const float inverse = 1 / s;
    // Whole as the float arithmetic sees it: n or 1/n (and n small enough to print).
    const bool whole = (std::floor(inverse) * s == 1 || inverse * std::floor(s) == 1) &&
                       std::max(s, inverse) < kLargestWhole;
    // With scale 4, floor(0.25)*4 is 0 but 0.25*floor(4) is 1, so it prints "x 4". With 0.5,
    // floor(2)*0.5 is 1, so it prints "x 1/2". Scale 1.5 passes neither test and prints 1.50.
    if (whole && s > 1)
      overlayTextf(0, 30, "AnimSpeed x %i", int32_t(s));
    else if (whole)
      overlayTextf(0, 30, "AnimSpeed x 1/%i", int32_t(inverse));
    else
      overlayTextf(0, 30, "AnimSpeed x %6.2f", double(s));
  }
  if (_showBuild) overlayTextf(0, 60, "Build: Version: %i/%i", kOldestArchive, kNewestArchive);
  if (isDebugKeyOn('T')) context->showTextures();
}
