#pragma once
// The solid test font (every cell opaque white; the space 10 wide, button
// pictures 30, other glyphs 20) that the font and text field tests draw with.
#include <gtest/gtest.h>

#include "core/lang/Ref.h"
#include "hud/Font.h"
#include "tools/mkfont/FontMaker.h"

class SolidFontTest : public ::testing::Test {
 protected:
  eRef<eFont> font = fontmaker::makeSolidFont();
};

#include "app/ProgramMain.h"

// The solid font as the default font, which text fields take; the previous
// default font comes back after the test.
class DefaultSolidFontTest : public SolidFontTest {
 protected:
  void SetUp() override {
    previous = defaultFont;
    defaultFont = font.get();
  }
  void TearDown() override { defaultFont = previous; }

  eRef<eRefCounter> previous;
};
