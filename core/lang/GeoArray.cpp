/*
 * Defines the registered element arrays and the two operations that make or load their storage.
 * Storage is one malloc block sized exactly to count, and setCount is where the block is
 * reallocated; the cloning constructor and serialize both size the array through it before copying
 * raw bytes in. e3fXArray is registered below eGeoArray<ePoint4> and overrides cloning, and its
 * serializeRef loads any four-float reference as that class. The explicit instantiations at the
 * end supply the code that the header's extern template declarations leave to this file.
 */
#include "core/lang/GeoArray.h"

#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"

E_DEFINE_TEMPLATE_CLASS(eGeoArray<uint16_t>, "eGeoArray<ushort>", 0xEEEEEEE0, &eRefCounter::typeInfo, zeroFilled,
                        noHandler)
E_DEFINE_TEMPLATE_CLASS(eGeoArray<ePoint2>, "eGeoArray<ePoint2>", 0xEEEEEEE1, &eRefCounter::typeInfo, zeroFilled,
                        noHandler)
E_DEFINE_TEMPLATE_CLASS(eGeoArray<ePoint3>, "eGeoArray<ePoint3>", 0xEEEEEEE2, &eRefCounter::typeInfo, zeroFilled,
                        noHandler)
E_DEFINE_TEMPLATE_CLASS(eGeoArray<ePoint4>, "eGeoArray<ePoint4>", 0xEEEEEEE3, &eRefCounter::typeInfo, zeroFilled,
                        noHandler)
E_DEFINE_TEMPLATE_CLASS(eGeoArray<eABB>, "eGeoArray<eABB>", 0xEEEEEEE4, &eRefCounter::typeInfo, zeroFilled,
                        noHandler)
E_DEFINE_TEMPLATE_CLASS(eGeoArray<ePhyVertex>, "eGeoArray<ePhyVertex>", 0xEEEEEEE5, &eRefCounter::typeInfo,
                        zeroFilled, noHandler)
E_DEFINE_TEMPLATE_CLASS(eGeoArray<uint32_t>, "eGeoArray<uint>", 0xEEEEEEE6, &eRefCounter::typeInfo, zeroFilled,
                        noHandler)
E_DEFINE_CLASS(e3fXArray, "e3fXArray", 0xEEEEEEDF, &eGeoArray<ePoint4>::typeInfo, zeroFilled, noHandler)

namespace {

// Allocates n uninitialised elements of size bytes, converting n to size_t before the multiply; an
// allocation failure is fatal, so callers never test for null. setCount calls it only with n above
// zero.
void* allocElements(int32_t n, size_t size) {
  void* p = std::malloc(size_t(n) * size);
  if (!p) E_FATAL("eGeoArray: cannot allocate %i elements of %zu bytes.", n, size);
  return p;
}

}  // namespace

// The copy starts with count 0 and null data, so setCount allocates exactly source.count elements
// and the memcpy fills every one of them; an empty source leaves data null.
template <class T>
eGeoArray<T>::eGeoArray(const eGeoArray& source, eCloner& cloner) : eRefCounter(source, cloner) {
  if (source.count > 0) {
    setCount(source.count);
    std::memcpy(static_cast<void*>(data), source.data, sizeof(T) * size_t(count));
  }
}

template <class T>
eGeoArray<T>::~eGeoArray() {
  std::free(data);
}

// A new nonzero size always gets a fresh block, even when shrinking, with min(count, n) elements
// copied: 10 to 4 copies 4, and 4 to 10 copies 4 and leaves 6 uninitialised. Asking for the
// current count changes nothing.
template <class T>
void eGeoArray<T>::setCount(int32_t n) {
  if (n == count) return;
  if (n <= 0) {
    std::free(data);
    data = nullptr;
    count = 0;
    return;
  }
  T* fresh = static_cast<T*>(allocElements(n, sizeof(T)));
  if (count > 0) std::memcpy(static_cast<void*>(fresh), data, sizeof(T) * size_t(count < n ? count : n));
  std::free(data);
  data = fresh;
  count = n;
}

// On save n is the current count; on load n is read, checked against the archive as n elements of
// sizeof(T) bytes, and the array is resized before the bytes are read in. Three ePoint3 elements
// take 36 bytes after the count.
template <class T>
void eGeoArray<T>::serialize(eArchive& ar) {
  int32_t n = count;
  ar.serialize(n);
  if (ar.isLoading()) {
    ar.checkCount(n, sizeof(T));
    setCount(n);
  }
  if (n > 0) ar.serializeBytes(data, int32_t(sizeof(T)) * n);
}

template <class T>
eObject* eGeoArray<T>::clone(eCloner& cloner) {
  return new (newZeroed(sizeof(eGeoArray))) eGeoArray(*this, cloner);
}

// Overridden so that cloning an e3fXArray gives an e3fXArray and not its base array class.
eObject* e3fXArray::clone(eCloner& cloner) { return new (newZeroed(sizeof(e3fXArray))) e3fXArray(*this, cloner); }

// Writes the referenced object as a record, telling serializeObjectAs about e3fXArray's record; on
// load anything not of kind eGeoArray<ePoint4> is a fatal archive error, and a null object clears
// ref.
void e3fXArray::serializeRef(eArchive& ar, eRef<eGeoArray<ePoint4>>& ref) {
  eObject* object = ref.get();
  ar.serializeObjectAs(&object, e3fXArray::typeInfo);
  if (!ar.isLoading()) return;
  auto* array = eKindCast<eGeoArray<ePoint4>>(object);
  if (object && !array)
    E_ARCHIVE_FATAL("archive %s: %s is not a four-float array.", ar.displayName(), object->getTypeInfo()->name);
  ref = array;
}

template class eGeoArray<uint16_t>;
template class eGeoArray<ePoint2>;
template class eGeoArray<ePoint3>;
template class eGeoArray<ePoint4>;
template class eGeoArray<eABB>;
template class eGeoArray<ePhyVertex>;
template class eGeoArray<uint32_t>;
