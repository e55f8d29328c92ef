/*
 * Shows the start-up dialog inside a wxWidgets session and keeps the confirmed mode in
 * startupChoice.
 */
#include "app/StartupDialog.h"

#include "app/ResolutionSelectorDialog.h"
#include "app/WxSession.h"

eStartupChoice startupChoice;

bool showStartupDialog(bool unattended) {
  eResolutionSelectorDialog dialog(nullptr, unattended);
  if (dialog.ShowModal() != wxID_OK) return false;
  eStartupChoice choice;
  // startupChoice changes only when OK comes with a selected row; a cancel leaves it as it was.
  if (!dialog.getResult(choice.width, choice.height, choice.depth, choice.fullScreen)) return false;
  startupChoice = choice;
  return true;
}

eStartupResult runStartupDialog(bool unattended) {
  eWxSession wx;
  if (!wx.started()) return eStartupResult::noDisplay;
  return showStartupDialog(unattended) ? eStartupResult::confirmed : eStartupResult::declined;
}
