// The game program. Until the game's own application exists, the program
// shows the demo scene through the viewer application.
#include "app/GameServices.h"
#include "app/ProgramMain.h"
#include "zib2/ViewerApplication.h"

int main(int argc, char** argv) {
  theGameFlowHooks.createApplication = createViewerApplication;
  return program_main(argc, argv);
}
