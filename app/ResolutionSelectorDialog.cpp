/*
 * Builds and runs the start-up dialog where the player picks a language and a screen mode. The
 * base class lays out a fixed heading, the language list, the resolution label, the mode list and
 * OK/Cancel, and its event table calls virtual handlers. The derived dialog fills both lists from
 * the language table and the display service, and preselects the choice stored in AppConfig. It
 * retranslates its texts whenever a language is selected, and writes the choice back when a row is
 * confirmed. _initialised keeps the selection made while filling from switching the language.
 */
#include "app/ResolutionSelectorDialog.h"

#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>
#include <string>

#include "app/ProductTitle.h"
#include "core/Lang.h"
#include "platform/config.h"
#include "platform/text16.h"

namespace {

const char kConfigName[] = "Zib2";
// A stored width or height beyond this is no mode of any display.
constexpr int32_t kLargestSide = 16384;

// Language strings are UTF-16, so the wxString is built from their UTF-8 form to keep non-ASCII
// names intact.
wxString wxText(const eWString& text) { return wxString::FromUTF8(utf16ToUtf8(text.c_str())); }

// Looks id up in the current language, so the same id gives a different text after
// theLang.setLanguage.
wxString translated(const char* id) { return wxText(theLang.convert(id)); }

// Searching from -1, before the first row, finds the first selected row; it returns -1 when
// nothing is selected.
long firstSelected(const wxListCtrl* list) {
  return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void selectRow(wxListCtrl* list, long row) {
  const long state = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  // Passing the same value as state and mask sets both flags and leaves the row's other state bits
  // untouched.
  list->SetItemState(row, state, state);
  list->EnsureVisible(row);
}

wxStaticText* boldText(wxWindow* parent, const wxString& text) {
  auto* label = new wxStaticText(parent, wxID_ANY, text);
  label->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
  return label;
}

// A list in a horizontal box, as the dialog's two lists sit.
wxListCtrl* addList(wxWindow* parent, wxSizer* column, int id, long style, int proportion) {
  auto* list = new wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_SINGLE_SEL | style);
  auto* box = new wxBoxSizer(wxHORIZONTAL);
  box->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  // The proportion shares the column's spare height: the language list gets 2 parts and the mode
  // list 5.
  column->Add(box, proportion, wxEXPAND | wxALL, 5);
  return list;
}

// The program's icon, drawn at size n: a dark "Z" on an amber disc.
wxIcon makeIcon(int n) {
  wxImage image(n, n);
  image.InitAlpha();
  // r is the disc's radius, bar the stroke thickness, and left and right bound the Z's strokes.
  // For n = 32: r = 16, bar is about 3.84, and the strokes span x = 8.64 to 23.36.
  const double r = n / 2.0, bar = n * 0.12, left = n * 0.27, right = n * 0.73;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Shapes are tested at pixel centres, so the icon comes out symmetric.
      const double cx = x + 0.5, cy = y + 0.5;
      const bool disc = std::hypot(cx - r, cy - r) <= r - 0.5;
      const bool inside = cx >= left && cx <= right;
      const bool top = inside && std::fabs(cy - n * 0.3) <= bar / 2;
      const bool bottom = inside && std::fabs(cy - n * 0.7) <= bar / 2;
      // The diagonal is where x + y = n, between the two bars. For n = 32 the centre (20.5, 11.5)
      // sums to 32 and lies on it.
      const bool slash = cy > n * 0.3 && cy < n * 0.7 && std::fabs(cx + cy - n) <= bar * 0.7;
      if (top || bottom || slash)
        image.SetRGB(x, y, 40, 30, 20);
      else
        image.SetRGB(x, y, 240, 170, 40);
      // Pixels outside the disc are transparent, whatever colour they were given above.
      image.SetAlpha(x, y, disc ? 255 : 0);
    }
  }
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  return icon;
}

}  // namespace

// The entries call virtual handlers, so the derived dialog's overrides run in place of the base's
// Skip.
wxBEGIN_EVENT_TABLE(eResolutionSelectorDialogBase, wxDialog)
  EVT_LIST_ITEM_ACTIVATED(ID_LANGUAGE_LIST, eResolutionSelectorDialogBase::onLanguageActivated)
  EVT_LIST_ITEM_SELECTED(ID_LANGUAGE_LIST, eResolutionSelectorDialogBase::onLanguageSelected)
  EVT_LIST_ITEM_ACTIVATED(ID_MODE_LIST, eResolutionSelectorDialogBase::onModeActivated)
wxEND_EVENT_TABLE()

eResolutionSelectorDialogBase::eResolutionSelectorDialogBase(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, kProductTitle, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->AddSpacer(10);
  // Fixed and untranslated, since it labels the list that picks the language.
  column->Add(boldText(this, wxString::FromUTF8("Language / Język / Langue / Sprache / Lingua / Idioma:")),
              0, wxALL, 5);
  _languageList = addList(this, column, ID_LANGUAGE_LIST, wxLC_NO_HEADER, 2);
  // Starts with fixed text; refreshTexts replaces it with the translation.
  _chooseResolution = boldText(this, "CHOOSE RESOLUTION:");
  column->Add(_chooseResolution, 0, wxALL, 5);
  _modeList = addList(this, column, ID_MODE_LIST, 0, 5);
  column->AddSpacer(8);
  column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxRIGHT, 0);
  column->AddSpacer(8);
  SetSizer(column);
  Layout();
  Centre(wxBOTH);
}

wxButton* eResolutionSelectorDialogBase::okButton() const {
  // The sizer created the wxID_OK button in the constructor, so FindWindow finds it as a child.
  return wxStaticCast(FindWindow(wxID_OK), wxButton);
}

eResolutionSelectorDialog::eResolutionSelectorDialog(wxWindow* parent, bool unattended)
    : eResolutionSelectorDialogBase(parent) {
  // Sized for the screen's pixel density; 96 dots per inch when it is unknown.
  const wxSize ppi = wxScreenDC().GetPPI();
  const unsigned d = ppi.x > 0 ? unsigned(ppi.x) : 96u;
  // 450 × 650 scaled by d / 96, plus room for the frame. At 144 dpi that is 675 + 10 = 685 wide
  // and 975 + 40 = 1015 high.
  SetSize(int(d * 450 / 96 + 10), int(d * 650 / 96 + 40));
  Centre(wxBOTH);  // again, at the final size

  wxIconBundle icons;
  icons.AddIcon(makeIcon(32));
  icons.AddIcon(makeIcon(16));
  SetIcons(icons);
  // Enter presses OK.
  okButton()->SetDefault();

  // The config must exist before either list is filled. addModeColumns and fillModeList use the
  // still-empty texts; refreshTexts fills them in the language chosen by fillLanguageList.
  _config = std::make_unique<AppConfig>(kConfigName);
  fillLanguageList();
  addModeColumns();
  fillModeList();
  refreshTexts();
  // Set only now, so that selection events raised by selectRow while filling leave the language
  // alone.
  _initialised = true;
  // Bound last, so the idle press finds both lists filled.
  if (unattended) Bind(wxEVT_IDLE, &eResolutionSelectorDialog::pressOkWhenIdle, this);
}

eResolutionSelectorDialog::~eResolutionSelectorDialog() = default;

void eResolutionSelectorDialog::fillLanguageList() {
  // The list has no header: its one column, 200 pixels wide, holds the names.
  _languageList->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 200);
  const TArray<eString>& names = theLang.languages();
  if (names.count == 0) return;  // no table: the language stays as it is
  const std::string kept = _config->readString("languageID", "");
  // An empty stored value counts as nothing stored, and the table's current language is used
  // instead.
  eString stored = kept.empty() ? theLang.getLanguage() : eString(kept.c_str());
  int32_t index = names.indexOf(stored);
  if (index < 0) {
    // Only a stored name missing from the table is reported. A current language missing from it
    // falls back to the first one silently.
    if (!kept.empty()) _config->sayInvalid("languageID", "no language of the game", names[0].c_str());
    index = 0;
    stored = names[0];
  }
  // Each language names itself.
  for (int32_t i = 0; i < names.count; ++i) {
    // Switching to each language in turn makes "pc_language_name" give that language's own name.
    // stored is restored below.
    theLang.setLanguage(names[i]);
    _languageList->InsertItem(i, translated("pc_language_name"));
  }
  selectRow(_languageList, index);
  theLang.setLanguage(stored);
}

void eResolutionSelectorDialog::addModeColumns() {
  _modeList->InsertColumn(0, _resolutionText, wxLIST_FORMAT_LEFT, 200);
  _modeList->InsertColumn(1, _modeText, wxLIST_FORMAT_LEFT, 150);
}

void eResolutionSelectorDialog::fillModeList() {
  DisplayService& display = displayService();
  DisplaySetting desktop;
  const bool readable = display.desktopMode(desktop);
  // _desktop, filled by enumerateModes, gives the default width and height for the stored choice
  // read next.
  enumerateModes(display.modes(), readable ? &desktop : nullptr, _modes, _desktop);
  const int32_t width = _config->readInt("resolutionWidth", _desktop.width, 1, kLargestSide);
  const int32_t height = _config->readInt("resolutionHeight", _desktop.height, 1, kLargestSide);
  const bool fullScreen = _config->readBool("resolutionFullscreen", true);
  // With no mode, OK is disabled, so only Cancel can end the dialog; an unattended run then
  // cancels.
  if (_modes.empty()) {
    okButton()->Disable();
    return;
  }
  for (size_t i = 0; i < _modes.size(); ++i) {
    const long row = long(i);
    // For example "1920 x 1080".
    _modeList->InsertItem(row, wxString::Format("%i x %i", _modes[i].width, _modes[i].height));
    _modeList->SetItem(row, 1, _modes[i].fullScreen ? _fullscreenText : _windowedText);
  }
  // chooseModeRow picks the row closest to the stored width, height and full-screen flag.
  selectRow(_modeList, chooseModeRow(_modes, width, height, fullScreen));
}

// Rereads all five texts in the current language and applies them to the label, both column titles
// and every row's mode column. The size column holds only numbers.
void eResolutionSelectorDialog::refreshTexts() {
  _chooseResolutionText = translated("pc_chooseResolution");
  _resolutionText = translated("pc_resolution");
  _modeText = translated("pc_mode");
  _fullscreenText = translated("pc_fullscreen");
  _windowedText = translated("pc_windowed");
  _chooseResolution->SetLabel(_chooseResolutionText);
  wxListItem title;
  // The text mask limits SetColumn to the title and keeps each column's width and format.
  title.SetMask(wxLIST_MASK_TEXT);
  title.SetText(_resolutionText);
  _modeList->SetColumn(0, title);
  title.SetText(_modeText);
  _modeList->SetColumn(1, title);
  for (size_t i = 0; i < _modes.size(); ++i)
    _modeList->SetItem(long(i), 1, _modes[i].fullScreen ? _fullscreenText : _windowedText);
  Layout();  // the label's width follows its text
}

void eResolutionSelectorDialog::onLanguageActivated(wxListEvent&) { _modeList->SetFocus(); }

void eResolutionSelectorDialog::onLanguageSelected(wxListEvent&) {
  // Selections made while the list is filled are ignored.
  if (!_initialised) return;
  const long row = firstSelected(_languageList);
  // Rows were inserted in the order of theLang.languages(), so a row is an index into it. With no
  // selection the first language is taken.
  theLang.setLanguage(theLang.languages()[row < 0 ? 0 : int32_t(row)]);
  refreshTexts();
}

// Activating a mode (double-click or Enter) confirms it as OK does.
void eResolutionSelectorDialog::onModeActivated(wxListEvent&) { EndDialog(wxID_OK); }

void eResolutionSelectorDialog::pressOkWhenIdle(wxIdleEvent& event) {
  event.Skip();
  // Skip lets other idle handlers run, and unbinding at once makes the press happen on the first
  // idle event only.
  Unbind(wxEVT_IDLE, &eResolutionSelectorDialog::pressOkWhenIdle, this);
  wxButton* ok = okButton();
  if (!ok->IsEnabled()) {
    EndDialog(wxID_CANCEL);  // nothing to confirm
    return;
  }
  wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
  press.SetEventObject(ok);
  // The button event propagates from OK to the dialog's standard OK handling, which ends the modal
  // loop with wxID_OK.
  ok->GetEventHandler()->ProcessEvent(press);
}

bool eResolutionSelectorDialog::getResult(int32_t& width, int32_t& height, int32_t& depth,
                                          bool& fullScreen) {
  const long row = firstSelected(_modeList);
  if (row < 0) {
    width = 800;
    height = 600;
    depth = 32;
    fullScreen = false;
    return false;  // the start is abandoned: the stored choice stays as it was
  }
  // Rows were inserted in _modes order and are not re-sorted, so the row is an index into _modes.
  const displayMode& mode = _modes[size_t(row)];
  width = mode.width;
  height = mode.height;
  depth = mode.depth;
  fullScreen = mode.fullScreen;
  _config->writeInt("resolutionWidth", width);
  _config->writeInt("resolutionHeight", height);
  _config->writeBool("resolutionFullscreen", fullScreen);
  // The language is stored with the mode so that the next start preselects it; flush writes both
  // out at once.
  _config->writeString("languageID", theLang.getLanguage().c_str());
  _config->flush();
  return true;
}
