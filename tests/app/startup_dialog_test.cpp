/*
 * Tests the startup dialog that chooses a language and a display mode, inside one wxWidgets
 * session shared by the whole process. The fixture points the settings file into a fresh test
 * folder through XDG_CONFIG_HOME and installs a ScriptedDisplay with three modes. It loads a
 * two-language table into theLang and restores the previous table afterwards. Tests either build
 * the dialog directly and inspect its lists, or run it modally through runScripted, whose queued
 * script acts once the event loop runs. Anything that starts and stops wxWidgets itself runs in a
 * child process under EXPECT_EXIT.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/brush.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/ResolutionSelectorDialog.h"
#include "app/StartupDialog.h"
#include "app/WxSession.h"
#include "core/Lang.h"
#include "platform/config.h"
#include "tests/support/test_folder.h"
#include "tools/DemoMedia.h"

namespace {

// Two languages, each naming itself; the Polish texts need more than ASCII.
const std::u16string kLanguages =
    u"[lang/settings]\ncount = 2\nlang1 = en\nlang2 = pl\n"
    u"[pc_language_name]\nen = \"English\"\npl = \"Polski\"\n"
    u"[pc_chooseResolution]\nen = \"CHOOSE RESOLUTION:\"\npl = \"WYBIERZ ROZDZIELCZO\u015A\u0106:\"\n"
    u"[pc_resolution]\nen = \"Resolution\"\npl = \"Rozdzielczo\u015B\u0107\"\n"
    u"[pc_mode]\nen = \"Mode\"\npl = \"Tryb\"\n"
    u"[pc_fullscreen]\nen = \"Full screen\"\npl = \"Pe\u0142ny ekran\"\n"
    u"[pc_windowed]\nen = \"Window\"\npl = \"Okno\"\n";

// The file's form: UTF-16LE with CR LF line ends.
void loadLanguages() {
  std::u16string text;
  // Each LF becomes CR LF; the other code units pass through unchanged.
  for (char16_t c : kLanguages) text += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
  // Two bytes per code unit, in the host's byte order.
  const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  theLang.loadMemory("lang.ini", bytes.data(), int32_t(bytes.size()));
  // Chooses English after loading, so that every test starts in English.
  theLang.setLanguage("en");
}

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

std::string columnTitle(wxListCtrl* list, int column) {
  wxListItem item;
  item.SetMask(wxLIST_MASK_TEXT);
  list->GetColumn(column, item);
  return utf8(item.GetText());
}

// wxWidgets starts once per process (GTK keeps drawing state across a
// clean-up), so the tests here share one session; runStartupDialog, which
// makes its own, runs in a child process.
void startWx() {
  // Built on the first call and kept until the process ends, so every later call reuses it.
  static eWxSession session;
  ASSERT_TRUE(session.started());
}

long selectedRow(wxListCtrl* list) {
  // Returns the first selected row, or -1 when none is selected.
  return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// The example display: 1920 x 1080 at 60 and 144 Hz and 1280 x 720 on a 1920 x 1080 desktop.
class StartupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("NO_AT_BRIDGE", "1", 1);
    _folder = makeTestFolder("startup-dialog");
    ASSERT_FALSE(_folder.empty());
    setenv("XDG_CONFIG_HOME", (_folder + "settings").c_str(), 1);
    _config = AppConfig::filePath("Zib2");
    // Confirms that the settings path follows XDG_CONFIG_HOME into the test folder.
    ASSERT_EQ(_config, _folder + "settings/Zib2.conf");
    // Both 1920 x 1080 rates collapse into a single full-screen row; the list built from these
    // modes has six rows, four of them windowed.
    _display.list = {{1920, 1080, 32, 60}, {1920, 1080, 32, 144}, {1280, 720, 32, 60}};
    _display.desktop = {1920, 1080, 32, 60};
    setDisplayService(&_display);
    _savedLang = theLang;
    loadLanguages();
    // Clears the shared choice that earlier tests may have set.
    startupChoice = {};
  }
  // The languages go back as they were: later tests of the process choose
  // languages this table lacks.
  void TearDown() override {
    setDisplayService(nullptr);
    theLang = _savedLang;
  }

  void storeConfig(const std::string& text) {
    std::filesystem::create_directories(_folder + "settings");
    std::ofstream(_config) << text;
  }

  // Runs the dialog through showStartupDialog; `script` acts on it once it runs.
  bool runScripted(std::function<void(eResolutionSelectorDialog&)> script) {
    startWx();
    // Queued so that it runs after showStartupDialog's dialog is up; it finds that dialog among
    // the top-level windows.
    wxTheApp->CallAfter([script] {
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<eResolutionSelectorDialog*>(window)) script(*dialog);
    });
    return showStartupDialog();
  }

  static void press(wxWindow* button) {
    // Delivers the click straight to the button's handler, with no user input needed.
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }

  std::string _folder;
  std::string _config;
  ScriptedDisplay _display;
  eLang _savedLang;
};

TEST_F(StartupDialogTest, FirstStartListsLanguagesAndModesInTheCurrentLanguage) {
  startWx();
  // The stock lists exist while wxWidgets runs.
  EXPECT_NE(wxTheBrushList, nullptr);
  EXPECT_NE(wxThePenList, nullptr);
  EXPECT_NE(wxTheFontList, nullptr);
  EXPECT_NE(wxTheColourDatabase, nullptr);
  eResolutionSelectorDialog dialog(nullptr);

  const unsigned d = unsigned(wxScreenDC().GetPPI().x);
  // The dialog's size scales with the screen's pixels per inch from a base of 96; at 96 PPI it is
  // 460 x 690.
  EXPECT_EQ(dialog.GetSize(), wxSize(int(d * 450 / 96 + 10), int(d * 650 / 96 + 40)));
  EXPECT_EQ(utf8(dialog.GetTitle()), "Zib - Quenby 2");

  wxListCtrl* languages = dialog.languageList();
  ASSERT_EQ(languages->GetItemCount(), 2);
  EXPECT_EQ(utf8(languages->GetItemText(0)), "English");
  EXPECT_EQ(utf8(languages->GetItemText(1)), "Polski");
  EXPECT_EQ(selectedRow(languages), 0);
  EXPECT_EQ(theLang.getLanguage(), eString("en"));

  wxListCtrl* modes = dialog.modeList();
  const char* expected[][2] = {
      {"1920 x 1080", "Full screen"}, {"1280 x 720", "Full screen"}, {"1600 x 900", "Window"},
      {"1280 x 960", "Window"},       {"1280 x 720", "Window"},      {"800 x 600", "Window"},
  };
  ASSERT_EQ(modes->GetItemCount(), 6);
  for (long row = 0; row < 6; ++row) {
    EXPECT_EQ(utf8(modes->GetItemText(row, 0)), expected[row][0]);
    EXPECT_EQ(utf8(modes->GetItemText(row, 1)), expected[row][1]);
  }
  EXPECT_EQ(columnTitle(modes, 0), "Resolution");
  EXPECT_EQ(columnTitle(modes, 1), "Mode");
  EXPECT_EQ(utf8(dialog.chooseResolutionLabel()->GetLabel()), "CHOOSE RESOLUTION:");
  // The desktop's size in full screen.
  EXPECT_EQ(selectedRow(modes), 0);
  EXPECT_TRUE(dialog.okButton()->IsEnabled());
  EXPECT_EQ(dialog.GetDefaultItem(), dialog.okButton());
  // Building the dialog writes no settings file.
  EXPECT_FALSE(std::filesystem::exists(_config));
}

TEST_F(StartupDialogTest, StoredChoiceIsSelectedAndAMissingLanguageFallsBackToTheFirst) {
  struct Case {
    const char* stored;
    long languageRow;
    const char* language;
    long modeRow;
    // Each case ends in a language the table holds, so this column shows the full-screen text of
    // that language.
    const char* mode;  // column 1 of row 0
  } cases[] = {
      {"languageID=pl\nresolutionWidth=1280\nresolutionHeight=720\nresolutionFullscreen=0\n", 1,
       "pl", 4, "Pe\xC5\x82ny ekran"},
      {"languageID=pl\nresolutionWidth=1280\nresolutionHeight=720\nresolutionFullscreen=1\n", 1,
       "pl", 1, "Pe\xC5\x82ny ekran"},
      // A language the table no longer has; a size the display no longer offers.
      {"languageID=cz\nresolutionWidth=1024\nresolutionHeight=768\n", 0, "en", 0, "Full screen"},
      // Values of the wrong type read as their defaults: the desktop, full screen.
      {"languageID=pl\nresolutionWidth=wide\nresolutionFullscreen=maybe\n", 1, "pl", 0,
       "Pe\xC5\x82ny ekran"},
  };
  startWx();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    storeConfig(c.stored);
    // Reset before each dialog so that the language it loads from settings is seen to change
    // theLang.
    theLang.setLanguage("en");
    eResolutionSelectorDialog dialog(nullptr);
    EXPECT_EQ(selectedRow(dialog.languageList()), c.languageRow);
    EXPECT_EQ(theLang.getLanguage(), eString(c.language));
    EXPECT_EQ(selectedRow(dialog.modeList()), c.modeRow);
    EXPECT_EQ(utf8(dialog.modeList()->GetItemText(0, 1)), c.mode);
  }
}

TEST_F(StartupDialogTest, SelectingALanguageRewritesEveryText) {
  startWx();
  eResolutionSelectorDialog dialog(nullptr);
  wxListCtrl* languages = dialog.languageList();
  wxListCtrl* modes = dialog.modeList();

  const auto select = [&](long row) {
    // Setting the state alone does not run the dialog's handler, so the selection event is then
    // sent by hand.
    languages->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, languages->GetId());
    event.SetEventObject(languages);
    event.m_itemIndex = row;
    languages->GetEventHandler()->ProcessEvent(event);
  };
  select(1);
  EXPECT_EQ(theLang.getLanguage(), eString("pl"));
  EXPECT_EQ(utf8(dialog.chooseResolutionLabel()->GetLabel()),
            "WYBIERZ ROZDZIELCZO\xC5\x9A\xC4\x86:");
  EXPECT_EQ(columnTitle(modes, 0), "Rozdzielczo\xC5\x9B\xC4\x87");
  EXPECT_EQ(columnTitle(modes, 1), "Tryb");
  for (long row = 0; row < modes->GetItemCount(); ++row)
    EXPECT_EQ(utf8(modes->GetItemText(row, 1)), row < 2 ? "Pe\xC5\x82ny ekran" : "Okno") << row;
  // The mode column keeps its sizes and the selection stays.
  EXPECT_EQ(utf8(modes->GetItemText(2, 0)), "1600 x 900");
  EXPECT_EQ(selectedRow(modes), 0);

  select(0);
  EXPECT_EQ(theLang.getLanguage(), eString("en"));
  EXPECT_EQ(columnTitle(modes, 1), "Mode");
  EXPECT_EQ(utf8(modes->GetItemText(5, 1)), "Window");
}

// The game's own language file: the resolution heading follows the language
// selected, in each of the six, and its label grows to the longest.
TEST_F(StartupDialogTest, TheResolutionHeadingFollowsEachLanguageOfTheGamesFile) {
  const demo::Bytes file = demo::languageFile();
  theLang.loadMemory("lang_pc.ini", file.data(), int32_t(file.size()));
  theLang.setLanguage("en");
  startWx();
  eResolutionSelectorDialog dialog(nullptr);
  wxListCtrl* languages = dialog.languageList();
  const char* const headings[] = {"CHOOSE RESOLUTION:",        "WYBIERZ ROZDZIELCZO\xC5\x9A\xC4\x86:",
                                  "CHOISISSEZ LA R\xC3\x89SOLUTION :", "AUFL\xC3\x96SUNG W\xC3\x84HLEN:",
                                  "SCEGLI LA RISOLUZIONE:",    "ELIGE LA RESOLUCI\xC3\x93N:"};
  ASSERT_EQ(languages->GetItemCount(), 6);
  EXPECT_EQ(utf8(dialog.chooseResolutionLabel()->GetLabel()), headings[0]);
  // Visits every language and ends on the first; each switch checks that the label is at least as
  // wide as its best size.
  for (long row : {1, 2, 3, 4, 5, 0}) {
    SCOPED_TRACE(row);
    languages->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, languages->GetId());
    event.SetEventObject(languages);
    event.m_itemIndex = row;
    languages->GetEventHandler()->ProcessEvent(event);
    wxStaticText* label = dialog.chooseResolutionLabel();
    EXPECT_EQ(utf8(label->GetLabel()), headings[row]);
    EXPECT_GE(label->GetSize().x, label->GetBestSize().x);
  }
}

TEST_F(StartupDialogTest, UnattendedStartConfirmsTheStoredChoice) {
  // A child process: runStartupDialog starts and stops wxWidgets itself.
  EXPECT_EXIT(
      {
        storeConfig("resolutionWidth=1280\nresolutionHeight=960\nresolutionFullscreen=0\n");
        theLang.setLanguage("pl");
        const bool confirmed = runStartupDialog(true) == eStartupResult::confirmed;
        std::fprintf(stderr, "confirmed %d: %dx%d, %d bits, full screen %d\n%s", confirmed,
                     startupChoice.width, startupChoice.height, startupChoice.depth,
                     startupChoice.fullScreen, readTestFile(_config).c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "confirmed 1: 1280x960, 32 bits, full screen 0\n"
      "resolutionWidth=1280\nresolutionHeight=960\nresolutionFullscreen=0\nlanguageID=pl\n");
}

TEST_F(StartupDialogTest, OkRemembersTheChoiceAndHandsItToTheShell) {
  theLang.setLanguage("pl");
  // Choosing another row by double click ends the dialog as OK does.
  EXPECT_TRUE(runScripted([](eResolutionSelectorDialog& dialog) {
    wxListCtrl* modes = dialog.modeList();
    // Row 1 is 1280 x 720 in full screen, the values the choice and the settings are expected to
    // hold.
    modes->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, modes->GetId());
    event.SetEventObject(modes);
    event.m_itemIndex = 1;
    modes->GetEventHandler()->ProcessEvent(event);
  }));
  EXPECT_EQ(startupChoice.width, 1280);
  EXPECT_EQ(startupChoice.height, 720);
  EXPECT_TRUE(startupChoice.fullScreen);

  AppConfig config("Zib2");
  EXPECT_EQ(config.readString("languageID", ""), "pl");
  EXPECT_EQ(config.readInt("resolutionWidth", 0), 1280);
  EXPECT_EQ(config.readInt("resolutionHeight", 0), 720);
  EXPECT_TRUE(config.readBool("resolutionFullscreen", false));
}

TEST_F(StartupDialogTest, CancelAndOkWithoutARowWriteNothing) {
  const std::string stored = "languageID=pl\nresolutionWidth=1280\nresolutionHeight=720\n";
  storeConfig(stored);
  // Preset to values the dialog would not produce, so that any write to the choice would show.
  startupChoice = {1, 2, 3, true};
  struct Case {
    const char* name;
    std::function<void(eResolutionSelectorDialog&)> script;
  } cases[] = {
      {"cancel", [](eResolutionSelectorDialog& d) { press(d.FindWindow(wxID_CANCEL)); }},
      {"OK without a row",
       [](eResolutionSelectorDialog& d) {
         // Clears the selection, so OK has no row to confirm.
         d.modeList()->SetItemState(selectedRow(d.modeList()), 0, wxLIST_STATE_SELECTED);
         press(d.okButton());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(runScripted(c.script));
    // The settings file stays byte for byte as stored.
    EXPECT_EQ(readTestFile(_config), stored);
    EXPECT_EQ(startupChoice.width, 1);
    EXPECT_EQ(startupChoice.depth, 3);
  }
}

TEST_F(StartupDialogTest, NoUsableModeLeavesOnlyCancel) {
  // Neither mode is listed and, with the desktop unreadable, no window sizes are added either, so
  // OK stays disabled.
  _display.list = {{1024, 768, 16, 60}, {320, 240, 32, 60}};
  _display.desktopReadable = false;
  startWx();
  {
    eResolutionSelectorDialog dialog(nullptr);
    EXPECT_EQ(dialog.modeList()->GetItemCount(), 0);
    EXPECT_FALSE(dialog.okButton()->IsEnabled());
  }
  // Unattended, it cannot confirm and gives up.
  EXPECT_FALSE(showStartupDialog(true));
  EXPECT_FALSE(std::filesystem::exists(_config));
}

TEST_F(StartupDialogTest, ModeListIsDrawn) {
  startWx();
  eResolutionSelectorDialog dialog(nullptr);
  dialog.Show();
  const wxRect list = dialog.modeList()->GetRect();
  ASSERT_GT(list.width, 20);
  ASSERT_GT(list.height, 20);
  const wxColour background = dialog.GetBackgroundColour();
  const wxColour listBackground = dialog.modeList()->GetBackgroundColour();
  // The count below relies on the two backgrounds differing.
  ASSERT_NE(background, listBackground);

  // The rows' band inside the dialog, below the column titles.
  wxRect first, last;
  ASSERT_TRUE(dialog.modeList()->GetItemRect(0, first));
  ASSERT_TRUE(dialog.modeList()->GetItemRect(5, last));
  const int rowsTop = list.y + first.y, rowsBottom = list.y + last.GetBottom();
  // Leaves at least 20 pixels of empty list under the last row, so belowRows has ground to test.
  ASSERT_LT(rowsBottom + 20, list.GetBottom());

  // Read back what the window shows, until the rows are drawn or 5 seconds pass.
  const wxSize client = dialog.GetClientSize();
  wxImage image;
  const auto is = [&](int x, int y, const wxColour& c) {
    return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() &&
           image.GetBlue(x, y) == c.Blue();
  };
  // Pixels of neither background (text, selection) on the rows and below them.
  int onRows = 0, belowRows = 0, filled = 0;
  // Up to 500 tries 10 ms apart (about 5 seconds), stopping once more than a few rows' worth of
  // pixels is drawn.
  for (int attempt = 0; attempt < 500 && onRows < 500; ++attempt) {
    wxYield();
    wxMilliSleep(10);
    wxBitmap shot(client);
    {
      wxClientDC window(&dialog);
      wxMemoryDC memory(shot);
      // Copies what the window shows into the bitmap, which is then read back as an image.
      memory.Blit(0, 0, client.x, client.y, &window, 0, 0);
    }
    image = shot.ConvertToImage();
    onRows = belowRows = filled = 0;
    for (int y = rowsTop; y < list.GetBottom() - 2; ++y) {
      for (int x = list.x + 2; x < list.GetRight() - 2; ++x) {
        const bool blank = is(x, y, listBackground);
        filled += blank;
        // Pixels in neither the list's nor the dialog's colour count as drawn: on the rows if at
        // or above the last row's bottom, and below them otherwise.
        if (!blank && !is(x, y, background)) ++(y <= rowsBottom ? onRows : belowRows);
      }
    }
  }
  // Six rows of text, the first one highlighted; the list's own background under them.
  EXPECT_GT(onRows, 500);
  EXPECT_EQ(belowRows, 0);
  // More than half of the area under the rows must show the list's own background.
  EXPECT_GT(filled, (list.GetBottom() - rowsBottom) * list.width / 2);
  // Above the first label nothing is drawn: the picture is the dialog's.
  EXPECT_TRUE(is(client.x / 2, 3, background));
}

TEST(StartupDialogLocaleTest, DesktopLocaleIsPutBack) {
  EXPECT_EXIT(
      {
        setenv("LANG", "de_DE.UTF-8", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::exit(2);
        std::setlocale(LC_NUMERIC, "C");
        {
          eWxSession wx;
          if (!wx.started()) std::exit(3);
        }
        std::fprintf(stderr, "numeric %s, characters %s\n", std::setlocale(LC_NUMERIC, nullptr),
                     std::setlocale(LC_CTYPE, nullptr));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "numeric C, characters de_DE.UTF-8");
}

// With both display variables removed, runStartupDialog reports noDisplay, which the child turns
// into exit code 7.
TEST(StartupDialogDeathTest, WithoutADisplayTheStartIsAbandoned) {
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::exit(runStartupDialog(true) == eStartupResult::noDisplay ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
