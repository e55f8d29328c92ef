// The game program: the product application, with the test switches of the
// program around it.
#include "app/FatalBox.h"
#include "app/ProgramMain.h"
#include "platform/debugout.h"
#include "zib2/ProgramSwitches.h"

int main(int argc, char** argv) {
  // Before the window shell starts: the shell's own box puts the desktop
  // back first and then shows this one.
  setFatalBoxHook(showFatalMessageBox);
  return program_main(argc, argv, createProgramApplication);
}
