#include "app/WxSession.h"

#include <wx/app.h>
#include <wx/init.h>

eWxSession::eWxSession() {
  wxApp::SetInstance(new wxApp);
  int argc = 1;
  char arg0[] = ".";
  char* argv[] = {arg0, nullptr};
  // The application's initialisation inside the entry start makes the stock
  // fonts, pens, brushes, colours and cursors; making them again would
  // replace the first set without freeing it.
  _started = wxEntryStart(argc, argv);
}

eWxSession::~eWxSession() {
  // A failed start has cleaned up after itself; a second clean-up would ask
  // GTK for styles without a display.
  if (!_started) return;
  wxTheApp->OnExit();
  wxEntryCleanup();
}
