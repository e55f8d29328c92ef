/*
 * Maps a soft-ground footstep or landing sample to the variant recorded for the surface material.
 * The constructor turns each built-in row into its own item, holding the base name and one filled
 * variant slot. translate walks the items in order, skips any whose base name differs or whose
 * slot for the material is empty, and loads the first variant it finds.
 */
#include "audio/Translation.h"

#include <strings.h>

#include <cerrno>

#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "core/error.h"

E_DEFINE_CLASS(eTranslationTableItem, "eTranslationTableItem", 0x1299, &eObject::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eTranslationTable, "eTranslationTable", 0x1298, &eObject::typeInfo, zeroFilled, noHandler)

namespace {

enum : int32_t { kWood = 0x1000, kMetal = 0x2000, kStone = 0x4000, kSnow = 0x8000, kSand = 1 };

// In table order: several items share a base name, each with one variant,
// so a search goes on past items without a name for the material.
const struct {
  const char* base;
  int32_t material;
  const char* variant;
} kBuiltIn[] = {
    {"zib\\stepSoft1.wav", kSnow, "zib\\stepSnow1.wav"},
    {"zib\\stepSoft2.wav", kSnow, "zib\\stepSnow2.wav"},
    {"zib\\stepSoft1.wav", kWood, "zib\\stepWood1.wav"},
    {"zib\\stepSoft2.wav", kWood, "zib\\stepWood2.wav"},
    {"zib\\stepSoft1.wav", kStone, "zib\\stepStone1.wav"},
    {"zib\\stepSoft2.wav", kStone, "zib\\stepStone2.wav"},
    {"zib\\stepSoft1.wav", kSand, "zib\\stepSand1.wav"},
    {"zib\\stepSoft2.wav", kSand, "zib\\stepSand2.wav"},
    {"zib\\stepSoft1.wav", kMetal, "zib\\stepMetal1.wav"},
    {"zib\\stepSoft2.wav", kMetal, "zib\\stepMetal2.wav"},
    {"zib\\landingSoft.wav", kWood, "zib\\landingWood.wav"},
    {"zib\\landingSoft.wav", kStone, "zib\\landingStone.wav"},
    {"zib\\landingSoft.wav", kSnow, "zib\\landingSnow.wav"},
    {"zib\\landingSoft.wav", kSand, "zib\\landingSand.wav"},
    {"zib\\landingSoft.wav", kMetal, "zib\\landingMetal.wav"},
    {"characters\\pelikan\\stepSoft1.wav", kSand, "zib\\stepSand1.wav"},
    {"characters\\pelikan\\stepSoft2.wav", kSand, "zib\\stepSand2.wav"},
    {"characters\\pelikan\\stepSoft1.wav", kStone, "zib\\stepStone1.wav"},
    {"characters\\pelikan\\stepSoft2.wav", kStone, "zib\\stepStone2.wav"},
    {"characters\\pelikan\\stepSoft1.wav", kWood, "characters\\pelikan\\step1.wav"},
    {"characters\\pelikan\\stepSoft2.wav", kWood, "characters\\pelikan\\step2.wav"},
    {"zib\\stepSoftSlow1.wav", kStone, "zib\\stepStone1.wav"},
    {"zib\\stepSoftSlow2.wav", kStone, "zib\\stepStone2.wav"},
    {"zib\\stepSoftSlow1.wav", kWood, "zib\\stepWood1.wav"},
    {"zib\\stepSoftSlow2.wav", kWood, "zib\\stepWood2.wav"},
    {"zib\\stepSoftSlow1.wav", kSnow, "zib\\stepSnow1.wav"},
    {"zib\\stepSoftSlow2.wav", kSnow, "zib\\stepSnow2.wav"},
};

}  // namespace

// ---- eTranslationTableItem

int32_t eTranslationTableItem::slotOf(int32_t material) {
  // Only the low 16 bits pick a slot, so 0x14000 is stone.
  switch (material & 0xFFFF) {
    case 0:
      return 0;
    case kWood:
      return 1;
    case kMetal:
      return 2;
    case kStone:
      return 3;
    case kSnow:
      return 4;
    case kSand:
      return 5;
  }
  errno = 0;
  E_FATAL("Unrecognized material type !!! %i ", int(material & 0xFFFF));
}

bool eTranslationTableItem::matches(const eSample* sample) const {
  // Compares the item's base name with the sample's name, ignoring letter case.
  return strcasecmp(_names[0].c_str(), sample->getName().c_str()) == 0;
}

// ---- eTranslationTable

eTranslationTable::eTranslationTable() {
  // Rows that share a base become separate items, each with one slot filled.
  for (const auto& entry : kBuiltIn) {
    eTranslationTableItem* item = new eTranslationTableItem(eString(entry.base));
    item->setVariant(eString(entry.variant), entry.material);
    addItem(item);
  }
}

// The table owns its items and deletes each one.
eTranslationTable::~eTranslationTable() {
  for (eTranslationTableItem* item : _items) delete item;
}

eSample* eTranslationTable::translate(eSample* sample, int32_t material) const {
  // slotOf is reached only after an item matches, so an unknown material with a sample that no
  // item names returns the sample without the fatal error.
  if ((material & 0xFFFF) == 0 || !sample) return sample;
  for (const eTranslationTableItem* item : _items) {
    if (!item->matches(sample)) continue;
    // For example, zib\\stepSoft1.wav on stone passes the first item (snow only) and the third
    // (wood only); the fifth gives zib\\stepStone1.wav.
    const eString& variant = item->getVariant(material);
    // The variant's name goes to the registry's getSample; the sample passed in is not changed.
    if (!variant.isEmpty()) return eAudio::getSample(variant.c_str(), false, false);
  }
  return sample;
}

// Built on the first call and never deleted.
eTranslationTable& footstepTable() {
  // Lives for the run: emitters translate until the last frame.
  static eTranslationTable* const table = new eTranslationTable;
  return *table;
}
