#pragma once
// Class records and the registry of all classes (theTypeRegistry): the
// vocabulary that archives (class ids) and scripts (class names) use to create
// and test objects. Object::registerTypeInfo, TypeInfo::getTypeInfo,
// findByName, isKindOf, noHandler, the factories and the class macros.
#include <cstdint>
#include <new>

#include "core/platform/mem.h"

class eObject;
class eMsg;
template <class T>
class TArray;

typedef eObject* (*eFactoryFn)();
typedef int32_t (*eDispatchFn)(eObject* object, eMsg* message);

// How a class's factory obtains an instance.
enum class eCreation : int32_t {
  abstract,    // the factory returns null
  zeroFilled,  // storage zero-filled before the constructor runs
  plain,       // storage as allocated; the constructor sets every field
};

// One constant-initialised record per class, never freed. The parent is the
// registered parent that kind tests walk; it is held by address, so records
// may be registered in any order.
struct eTypeInfo {
  uint32_t id;
  const char* name;
  const eTypeInfo* parent;
  int32_t isInterface;
  eFactoryFn factory;
  eDispatchFn dispatcher;
  eCreation creation;

  constexpr eTypeInfo(const char* name_, uint32_t id_, const eTypeInfo* parent_, eFactoryFn factory_,
                      eDispatchFn dispatcher_, bool isInterface_, eCreation creation_)
      : id(id_), name(name_), parent(parent_), isInterface(isInterface_ ? 1 : 0), factory(factory_),
        dispatcher(dispatcher_), creation(creation_) {}

  // True when other is this record or one of its registered ancestors.
  bool isKindOf(const eTypeInfo* other) const;

  // The registered record with exactly this name (case-sensitive), or null.
  static const eTypeInfo* findByName(const char* name);
};

// The id that stands for no id: several classes share it.
inline constexpr uint32_t kNoClassId = 0xFFFFFFFF;

// All registered records in registration order (include TArray.h to walk
// it); null before the first registration and after freeTypeRegistry.
extern TArray<const eTypeInfo*>* theTypeRegistry;

namespace Object {
// Enters the record and returns its id. A record registered again is reported
// and kept once; a repeated name, or a repeated id other than kNoClassId, is fatal.
uint32_t registerTypeInfo(const eTypeInfo* record);
}  // namespace Object

namespace TypeInfo {
// The first registered record with this id; an unknown id is fatal.
const eTypeInfo* getTypeInfo(uint32_t id);
// The same, null for an unknown id.
const eTypeInfo* findTypeInfo(uint32_t id);
}  // namespace TypeInfo

void freeTypeRegistry();

// The dispatcher of classes without messages of their own: answers -1.
int32_t noHandler(eObject* object, eMsg* message);

// Offers a class-level message (the command line's "parseOption") to the
// dispatcher of every registered class in registration order, with a null
// object. Any answer but -1 takes it; an answer of 0 also ends the walk.
// True when some class took it.
bool broadcastToClasses(eMsg* message);

// Factories by creation kind.
template <class T, eCreation C>
eObject* eFactory() {
  if constexpr (C == eCreation::abstract) {
    return nullptr;
  } else if constexpr (C == eCreation::zeroFilled) {
    return new (newZeroed(sizeof(T))) T;
  } else {
    return new T;
  }
}

// In the class body: the record and the override that answers it.
#define E_DECLARE_CLASS(Class)   \
 public:                         \
  static const eTypeInfo typeInfo; \
  const eTypeInfo* getTypeInfo() const override

// In one source file: the record with its explicit registration values.
// parentRecord is &Parent::typeInfo or nullptr; creation is abstract,
// zeroFilled or plain; dispatcher is noHandler, Class::dispatcher or the
// dispatcher of the ancestor whose handler the class registers.
#define E_CLASS_RECORD(Class, name, id, parentRecord, creation, dispatcher) \
  {name, id, parentRecord, eFactory<Class, eCreation::creation>, dispatcher, false, eCreation::creation}

#define E_DEFINE_CLASS(Class, name, id, parentRecord, creation, dispatcher)                         \
  constinit const eTypeInfo Class::typeInfo E_CLASS_RECORD(Class, name, id, parentRecord, creation, \
                                                           dispatcher);                             \
  const eTypeInfo* Class::getTypeInfo() const { return &Class::typeInfo; }

// For one registered instance of a class template (eGeoArray<ePoint3>): the
// header that declares the template announces each registered instance after
// it, and one source file defines it with the registration name in full.
#define E_DECLARE_TEMPLATE_CLASS(Class)  \
  template <>                            \
  const eTypeInfo Class::typeInfo;       \
  template <>                            \
  const eTypeInfo* Class::getTypeInfo() const

#define E_DEFINE_TEMPLATE_CLASS(Class, name, id, parentRecord, creation, dispatcher)                 \
  template <>                                                                                       \
  constinit const eTypeInfo Class::typeInfo E_CLASS_RECORD(Class, name, id, parentRecord, creation, \
                                                           dispatcher);                             \
  template <>                                                                                       \
  const eTypeInfo* Class::getTypeInfo() const {                                                     \
    return &Class::typeInfo;                                                                        \
  }
