// The game program. Until the game's own application exists, the program
// shows the demo scene through the viewer application.
#include "app/FatalBox.h"
#include "app/ProgramMain.h"
#include "platform/debugout.h"
#include "zib2/ViewerApplication.h"

int main(int argc, char** argv) {
  // Before the window shell starts: the shell's own box puts the desktop
  // back first and then shows this one.
  setFatalBoxHook(showFatalMessageBox);
  return program_main(argc, argv, createViewerApplication);
}
