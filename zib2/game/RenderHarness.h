#pragma once
// The developer harness the product application holds (eAR, no class record):
// it reports the OpenGL renderer and version to std::clog at start and keeps
// depth writes on after every scene draw (glDepthMask(GL_TRUE)); its switches,
// parsed here (the product application offers it every argument it does not
// take itself), pause or dump chosen frames (the frame-44 dump and the
// frame-88 pause).
// RenderHarnessSwitches.cpp: the switches' work in the level load,
// postLoadLevel and preCompileScene. Main thread only.
#include <cstdint>

#include "core/lang/String.h"

class eApplication;
class eDrawContext;

class eAR {
 public:
  // "Renderer is: " and "Version is: " lines to the log stream ("(null)"
  // without a current context).
  eAR();

  void setOwner(eApplication* owner) { _owner = owner; }
  // The switches: true for one it knows ("-fluffy" too, which sets nothing).
  bool parseOption(const char* argument);

  // Around every scene draw: before, the frame-44 dump switch turns on the
  // frame dump key at frame 44 for one frame; after, depth writes go back on,
  // and the frame-88 pause switch sends the owner Enter once at frame 88.
  void preDraw(eDrawContext& context);
  void postDraw(eDrawContext& context);
  // The level load's two hooks into the current scene, each switch's work
  // in turn: after the combiners, grey background, test plane and triangle,
  // the benchmark copies (a missing node is fatal), dumps, ambient, the
  // eye-space light and the scope test; after the scripts are verified,
  // "-rmtl" takes every geometry's material away.
  void postLoadLevel(const eString& levelName);
  void preCompileScene();
  // The rest of the application's calls, where a developer's switch may
  // hook in: after the load screen's logo, once the scene is prepared for
  // drawing, when the load test has visited every level, around the hero's
  // load and at restart. None of the switches does anything there.
  void onLevelName(const eString&) {}
  void onScenePrepared() {}
  void onLoadTestEnd() {}
  void beforeHero() {}
  void afterHero() {}
  void onRestart() {}

  int32_t singleNode = 0;
  // "-benchmark=N": copies of each benchmark node, 0 (off) to kMaxBenchmarkCount.
  static constexpr int32_t kMaxBenchmarkCount = 100;
  int32_t benchmarkCount = 0;
  bool plane = false;
  bool triangle = false;
  bool greyBackground = false;
  bool dump = false;
  bool dumpKey = false;
  bool scopeTest = false;
  bool eyeSpaceLight = false;
  bool blackAmbient = false;
  bool greyAmbient = false;
  bool frame44Dump = false;
  bool frame88Pause = false;
  bool saveTextures = false;
  bool removeMaterials = false;
  bool counters = false;

 private:
  eApplication* _owner = nullptr;
};

// The frames left of the frame dump the harness switched on, program-wide.
extern int32_t harnessDumpCountdown;
// Whether the frame-88 pause is still to come, program-wide.
extern bool harnessPausePending;
