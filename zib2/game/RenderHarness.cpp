/*
 * Implements the harness's start-up report, its command-line switches and the hooks around each
 * scene draw. parseOption matches the argument against a table of member pointers to boolean
 * flags, then checks the integer switches. preDraw and postDraw act on the draw context's frame
 * number and on two program-wide values, the dump countdown and the pending pause.
 */
#include "zib2/game/RenderHarness.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/Application.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

int32_t harnessDumpCountdown = 0;
bool harnessPausePending = true;

namespace {

// glGetString gives null without a current context, so the placeholder text keeps a null pointer
// away from the log stream.
const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "(null)";
}

}  // namespace

eAR::eAR() {
  std::clog << "Renderer is: " << glText(GL_RENDERER) << "\n";
  std::clog << "Version is: " << glText(GL_VERSION) << "\n";
}

bool eAR::parseOption(const char* argument) {
  const struct {
    const char* name;
    bool eAR::*flag;
  } switches[] = {
      {"-plane", &eAR::plane},           {"-tri", &eAR::triangle},         {"-bgg", &eAR::greyBackground},
      {"-d", &eAR::dump},                {"-dn", &eAR::dumpKey},           {"-a3dtest", &eAR::scopeTest},
      {"-esl", &eAR::eyeSpaceLight},     {"-ga0", &eAR::blackAmbient},     {"-ga1", &eAR::greyAmbient},
      {"-zib44", &eAR::frame44Dump},     {"-pause44", &eAR::frame88Pause}, {"-savetex", &eAR::saveTextures},
      {"-rmtl", &eAR::removeMaterials},  {"-gcnts", &eAR::counters},
  };
  for (const auto& s : switches) {
    if (std::strcmp(argument, s.name) != 0) continue;
    // Sets the flag through the member pointer; only the -zib44 switch also prints a banner.
    this->*s.flag = true;
    if (s.flag == &eAR::frame44Dump)
      std::cout << " ------------------------------------------- \n           -zib44  \n"
                   " ------------------------------------------- \n";
    return true;
  }
  if (std::strcmp(argument, "-singleNode") == 0) {
    singleNode = 1;
    return true;
  }
  if (std::strcmp(argument, "-benchmark") == 0) {
    benchmarkCount = 1;
    return true;
  }
  // This test comes after the exact "-benchmark", so the bare form counts 1. For example,
  // -benchmark=250 gives 100, -benchmark=-3 gives 0, and text that is not a number gives 0 from
  // strtol.
  if (std::strncmp(argument, "-benchmark=", 11) == 0) {
    // Each copy is a clone of every benchmark node: the count is held to
    // 0..kMaxBenchmarkCount so a mistyped number cannot clone without bound.
    const long count = std::strtol(argument + 11, nullptr, 10);
    benchmarkCount = static_cast<int32_t>(count < 0 ? 0 : count > kMaxBenchmarkCount ? kMaxBenchmarkCount : count);
    return true;
  }
  return std::strcmp(argument, "-fluffy") == 0;
}

void eAR::preDraw(eDrawContext& context) {
  // The countdown drops before the frame check, so the 1 set at frame 44 is 0 again by frame 45's
  // pre-draw.
  if (harnessDumpCountdown > 0) --harnessDumpCountdown;
  if (frame44Dump && context._frame == 44) {
    setDebugKey('^', 1);
    harnessDumpCountdown = 1;
  }
}

void eAR::postDraw(eDrawContext& context) {
  // Scene draws may end with depth writes off (blended passes); the next
  // frame's clear needs them.
  glDepthMask(GL_TRUE);
  // Clearing harnessPausePending means key 13 reaches the owner only once, even if frame 88 comes
  // round again.
  if (context._frame == 88 && frame88Pause && harnessPausePending && _owner) {
    _owner->onKey(13);
    harnessPausePending = false;
  }
}
