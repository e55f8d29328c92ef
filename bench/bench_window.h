#pragma once
// The GLUT window a drawing benchmark draws into, its size reported to the
// window services. `mode` adds buffers (GLUT_STENCIL) to RGBA, depth and double.
#include <GL/freeglut.h>

#include <cstdio>

#include "app/WindowServices.h"

inline void openBenchWindow(const char* name, int width, int height, unsigned mode = 0) {
  int argc = 1;
  char program[64];
  std::snprintf(program, sizeof program, "%s", name);
  char* argv[] = {program, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH | GLUT_DOUBLE | mode);
  glutInitWindowSize(width, height);
  glutCreateWindow(name);
  onReshape(width, height);
}
