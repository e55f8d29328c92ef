// mkfont FONT.ttf OUT.cpp: the built-in default font's archive image as a
// byte array with its accessor, rasterised from the TrueType font.
// mkfont --solid OUT.ar: the test font of solid cells as an archive file.
#include <cstdio>
#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/Ref.h"
#include "hud/Font.h"
#include "tools/mkfont/FontMaker.h"

namespace {

// The record keeps the widths 2 less than those in use (every load adds 2).
eArchive* saveFont(eFont* font) {
  for (float& w : font->_glyphWidths) w -= 2;
  eArchive* ar = new eArchive;
  ar->beginSave(137, false);
  eObject* root = font;
  ar->serializeObject(&root);
  ar->SaveClose();
  return ar;
}

bool writeSource(const eArchive& ar, const char* path) {
  FILE* out = std::fopen(path, "w");
  if (!out) return false;
  std::fprintf(out,
               "// Written by tools/mkfont from DejaVu Sans: the built-in default font's archive image.\n"
               "#include <cstdint>\n\n#include \"hud/BuiltInFont.h\"\n\nnamespace {\n\nconst uint8_t kImage[] = {");
  for (int32_t i = 0; i < ar.length(); ++i) std::fprintf(out, "%s%u,", i % 24 ? "" : "\n", unsigned(ar.data()[i]));
  std::fprintf(out,
               "\n};\n\n}  // namespace\n\nconst uint8_t* builtInFontImage(uint32_t* size) {\n"
               "  *size = sizeof(kImage);\n  return kImage;\n}\n");
  return std::fclose(out) == 0;
}

bool writeArchive(const eArchive& ar, const char* path) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool ok = std::fwrite(ar.data(), 1, size_t(ar.length()), out) == size_t(ar.length());
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkfont FONT.ttf OUT.cpp | mkfont --solid OUT.ar\n");
    return 2;
  }
  const bool solid = std::strcmp(argv[1], "--solid") == 0;
  eRef<eFont> font = solid ? fontmaker::makeSolidFont() : fontmaker::makeFont(argv[1]);
  if (!font) return 1;
  eArchive* ar = saveFont(font);
  const bool ok = solid ? writeArchive(*ar, argv[2]) : writeSource(*ar, argv[2]);
  delete ar;
  if (!ok) std::fprintf(stderr, "mkfont: cannot write %s\n", argv[2]);
  return ok ? 0 : 1;
}
