#include "app/FatalBox.h"

#include <wx/msgdlg.h>

#include <cstdlib>

#include "app/WxSession.h"

void showFatalMessageBox(const char* text, const char* title) {
  // GTK would complain on standard error about a display it cannot open.
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  eWxSession wx;
  if (!wx.started()) return;
  wxMessageDialog box(nullptr, wxString::FromUTF8(text), wxString::FromUTF8(title), wxOK | wxICON_ERROR | wxCENTRE);
  box.ShowModal();
}
