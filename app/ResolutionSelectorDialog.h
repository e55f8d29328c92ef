#pragma once
// The start-up dialog's window (wxWidgets; include only where wxWidgets is used).
#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <memory>
#include <vector>

#include "app/DisplayModes.h"

class AppConfig;
class wxButton;
class wxStaticText;

// The layout and the event table. Its handlers only let the event go on.
class eResolutionSelectorDialogBase : public wxDialog {
 public:
  enum { ID_LANGUAGE_LIST = 1000, ID_MODE_LIST = 1001 };

  explicit eResolutionSelectorDialogBase(wxWindow* parent);

  wxListCtrl* languageList() const { return _languageList; }
  wxListCtrl* modeList() const { return _modeList; }
  wxStaticText* chooseResolutionLabel() const { return _chooseResolution; }
  wxButton* okButton() const;

 protected:
  virtual void onLanguageActivated(wxListEvent& event) { event.Skip(); }
  virtual void onLanguageSelected(wxListEvent& event) { event.Skip(); }
  virtual void onModeActivated(wxListEvent& event) { event.Skip(); }

  wxListCtrl* _languageList = nullptr;
  wxListCtrl* _modeList = nullptr;
  wxStaticText* _chooseResolution = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The mode table, the stored choice and the behaviour.
class eResolutionSelectorDialog : public eResolutionSelectorDialogBase {
 public:
  // Unattended: presses OK (or Cancel when there is nothing to confirm) on
  // the first idle event.
  eResolutionSelectorDialog(wxWindow* parent, bool unattended = false);
  ~eResolutionSelectorDialog() override;

  // The chosen row's mode (800 x 600, 32 bits, windowed without one). Only
  // with a row are the choice and the language remembered; returns whether
  // there was one.
  bool getResult(int32_t& width, int32_t& height, int32_t& depth, bool& fullScreen);

  const std::vector<displayMode>& modes() const { return _modes; }

 protected:
  void onLanguageActivated(wxListEvent& event) override;
  void onLanguageSelected(wxListEvent& event) override;
  void onModeActivated(wxListEvent& event) override;

 private:
  void fillLanguageList();
  void addModeColumns();
  void fillModeList();
  void refreshTexts();
  void pressOkWhenIdle(wxIdleEvent& event);

  std::vector<displayMode> _modes;
  DisplaySetting _desktop;
  std::unique_ptr<AppConfig> _config;
  wxString _chooseResolutionText, _resolutionText, _modeText, _fullscreenText, _windowedText;
  bool _initialised = false;
};
