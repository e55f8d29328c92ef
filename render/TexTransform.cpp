#include "render/TexTransform.h"

#include "core/io/Archive.h"

E_DEFINE_CLASS(eTexTransform, "eTexTransform", 0x00001004, &eRefCounter::typeInfo, zeroFilled, noHandler)

void eTexTransform::serialize(eArchive& ar) {
  ar.serializeRef(UScale);
  ar.serializeRef(VScale);
  ar.serializeRef(UOfs);
  ar.serializeRef(VOfs);
}
