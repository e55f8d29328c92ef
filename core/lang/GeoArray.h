#pragma once
// Registered, reference-counted arrays of plain vertex data, shared between
// geometry objects, stored as object records and copied in cloning passes.
//
// The element types are uint16_t, ePoint2/3/4, eABB, ePhyVertex, uint32_t, and
// e3fXArray with e3fXArray::serializeRef (the four-float array reference that
// always loads as an e3fXArray). The plain element records eABB (collision box
// tree node) and ePhyVertex (skin vertex) are defined here too; collision and
// skinning add their operations as free functions. editableArray (copy when
// shared) and gatherArray (the de-indexing re-gather of a per-vertex array)
// serve every holder of such arrays. e3fXArray's row belongs to the scene
// graph's table; it is registered last in registerCoreClasses(), which is its
// place in the global order.
#include <cstdint>
#include <cstdlib>

#include "core/lang/Cloner.h"
#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/math/Point.h"

// Element layouts that the collision box trees and the skinned meshes keep in
// core arrays; they are the same in memory and in archives.
struct eABB {
  // A child reference with kLeaf set is a triangle reference: the position of
  // the triangle's first vertex, kReversed marking a reversed winding.
  static constexpr uint32_t kLeaf = 0x80000000u;
  static constexpr uint32_t kReversed = 0x40000000u;
  ePoint3 min;
  int32_t first = 0;  // child reference of the first half
  ePoint3 max;
  int32_t second = 0;  // child reference of the second half
};
struct ePhyVertex {
  uint8_t bone[3] = {};  // 255 in slot 1 or 2 marks an empty slot
  uint8_t influences = 0;
  float weight[3] = {};
};
static_assert(sizeof(ePoint2) == 8 && sizeof(ePoint3) == 12 && sizeof(ePoint4) == 16);
static_assert(sizeof(eABB) == 32 && sizeof(ePhyVertex) == 16);

template <class T>
class eGeoArray : public eRefCounter {
  E_DECLARE_CLASS(eGeoArray);

 public:
  eGeoArray() = default;
  // n elements, not initialised.
  explicit eGeoArray(int32_t n) { setCount(n); }
  eGeoArray(const eGeoArray& source, eCloner& cloner);
  eGeoArray(const eGeoArray&) = delete;
  eGeoArray& operator=(const eGeoArray&) = delete;
  ~eGeoArray() override;

  // Resizes keeping the first min(count, n) elements; new ones are not
  // initialised; n <= 0 frees the storage.
  void setCount(int32_t n);
  // int32 count, then the elements as raw bytes.
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  T& operator[](int32_t i) { return data[i]; }
  const T& operator[](int32_t i) const { return data[i]; }

  // malloc storage, null when empty.
  T* data = nullptr;
  int32_t count = 0;
};

// The class of every position and normal array that geometry sets make or load.
class e3fXArray : public eGeoArray<ePoint4> {
  E_DECLARE_CLASS(e3fXArray);

 public:
  e3fXArray() = default;
  explicit e3fXArray(int32_t n) : eGeoArray(n) {}
  e3fXArray(const e3fXArray& source, eCloner& cloner) : eGeoArray(source, cloner) {}
  eObject* clone(eCloner& cloner) override;

  // The four-float array reference of geometry sets, skins and morph targets:
  // saved as an ordinary object record; a new record always loads as an
  // e3fXArray, whatever class id it names.
  static void serializeRef(eArchive& ar, eRef<eGeoArray<ePoint4>>& ref);
};

// The array itself when no one else holds it, else a private copy that
// replaces it in this reference; other holders keep the original.
template <class T>
eGeoArray<T>* editableArray(eRef<eGeoArray<T>>& ref) {
  if (ref && ref->refCount() >= 2) {
    eCloner cloner(1);
    ref = cloner.cloneAs(ref.get());
  }
  return ref;
}

// De-indexing a per-vertex array: element k of the new array is old element
// indices[k] (zero where that lies past the old elements), and the array
// takes the index count. A shared array is copied first; null stays null.
template <class T>
void gatherArray(eRef<eGeoArray<T>>& ref, const eGeoArray<uint16_t>& indices) {
  if (!ref) return;
  eGeoArray<T>* array = editableArray(ref);
  const int32_t oldCount = array->count;
  T* old = array->data;
  array->data = nullptr;
  array->count = 0;
  array->setCount(indices.count);
  for (int32_t k = 0; k < indices.count; ++k) array->data[k] = indices.data[k] < oldCount ? old[indices.data[k]] : T{};
  std::free(old);
}

E_DECLARE_TEMPLATE_CLASS(eGeoArray<uint16_t>);
E_DECLARE_TEMPLATE_CLASS(eGeoArray<ePoint2>);
E_DECLARE_TEMPLATE_CLASS(eGeoArray<ePoint3>);
E_DECLARE_TEMPLATE_CLASS(eGeoArray<ePoint4>);
E_DECLARE_TEMPLATE_CLASS(eGeoArray<eABB>);
E_DECLARE_TEMPLATE_CLASS(eGeoArray<ePhyVertex>);
E_DECLARE_TEMPLATE_CLASS(eGeoArray<uint32_t>);
extern template class eGeoArray<uint16_t>;
extern template class eGeoArray<ePoint2>;
extern template class eGeoArray<ePoint3>;
extern template class eGeoArray<ePoint4>;
extern template class eGeoArray<eABB>;
extern template class eGeoArray<ePhyVertex>;
extern template class eGeoArray<uint32_t>;
