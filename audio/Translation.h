#pragma once
// The footstep translation table (eTranslationTable, items in order;
// footstepTable(), the run's one table): scripts and gameplay name the
// soft-ground sample of a step or a landing; an emitter passes it through this
// table with the surface material under its owner and plays the variant
// recorded for that material. Each item (eTranslationTableItem) holds a base
// name and one name per material slot; the table's constructor fills the 27
// built-in entries. Materials are the ground's 16-bit sound tags: 0 soft
// ground, 0x1000 wood, 0x2000 metal, 0x4000 stone, 0x8000 snow, 1 sand; higher
// bits are ignored. translate: material 0 (low 16 bits) or a null sample
// returns at once; the first item that matches the sample's name (any case) and
// has a name for the material gives getSample of it; a material outside the six
// tags is fatal ("Unrecognized material type !!! %i ") only when an item
// matches. The registry preloads every variant with its base: getSample
// registers a new sample, then asks the table for materials 0x1000, 0x2000,
// 0x4000, 0x8000 and 1 (a variant names no base: no recursion).
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class eSample;

// One base sample and its variants, one name per material slot (0 the base,
// then wood, metal, stone, snow, sand); an empty name: no variant.
class eTranslationTableItem : public eObject {
  E_DECLARE_CLASS(eTranslationTableItem);

 public:
  static constexpr int32_t kSlots = 6;

  eTranslationTableItem() = default;
  explicit eTranslationTableItem(const eString& baseName) { _names[0] = baseName; }

  void setVariant(const eString& name, int32_t material) { _names[slotOf(material)] = name; }
  // The base name is the sample's, in any letter case.
  bool matches(const eSample* sample) const;
  const eString& getVariant(int32_t material) const { return _names[slotOf(material)]; }

  // The slot of a material; any value outside the six tags is fatal.
  static int32_t slotOf(int32_t material);

  eString _names[kSlots];
};

// The items, searched in order; the table owns them.
class eTranslationTable : public eObject {
  E_DECLARE_CLASS(eTranslationTable);

 public:
  // Filled with the built-in entries, one variant to an item.
  eTranslationTable();
  ~eTranslationTable() override;
  eTranslationTable(const eTranslationTable&) = delete;
  eTranslationTable& operator=(const eTranslationTable&) = delete;

  void addItem(eTranslationTableItem* item) { _items.append(item); }
  // The registered variant of the first item that matches the sample and
  // has one for the material, loaded on first use; else the sample itself.
  // Material 0 returns at once, so does a sample no item names.
  eSample* translate(eSample* sample, int32_t material) const;

  TArray<eTranslationTableItem*> _items;
};

// The one table of the run, with the built-in entries.
eTranslationTable& footstepTable();
