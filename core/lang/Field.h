#pragma once
// Field tokens: the storage of a stored script property (bool, float, int32_t,
// eString or a plain pointer to an engine object), named by a process-wide
// number (above 0) that stands for one member of one class. A token,
// eField<&Class::_member>(), is made from a pointer to member, so writing
// through it (eFieldWrite) is an ordinary member assignment on an object of
// that class (no byte offsets); eFieldWrite first checks that the object is
// built on the declaring class (a C++ test: a class may be registered below
// another class than its C++ base, as eEdgePhysics is), the value's kind and,
// for pointers, the value's class (fatal otherwise). A member of a record that
// the class holds by value is named by both member pointers,
// eField<&Owner::_fov, &FloatValue::_blendTime>() (a field of Owner). Token
// numbers are entered at first use, so they depend on the order in which fields
// are first named; they are never archived (a loaded script takes them again
// from the class's "enum").
#include <cstdint>
#include <type_traits>

#include "core/lang/Object.h"
#include "core/lang/String.h"

// What a stored property holds.
enum class eFieldKind : uint8_t { boolean, floating, integer, text, object };

// The typed token a declaration passes; id 0 names no field.
template <class T>
struct eFieldToken {
  int32_t id = 0;
};
typedef eFieldToken<bool> eBoolField;
typedef eFieldToken<float> eFloatField;
typedef eFieldToken<int32_t> eIntField;
typedef eFieldToken<eString> eStringField;
typedef eFieldToken<eObject*> eObjectField;  // a plain pointer to a node or gadget

// One field: the class that declares it, what it holds and how to write it.
struct eFieldInfo {
  const eTypeInfo* owner;
  eFieldKind kind;
  const eTypeInfo* pointee;  // object fields: the class the pointer holds; else null
  // value points to a bool, float, int32_t, eString or eObject* by kind.
  void (*assign)(eObject* object, const void* value);
  // Whether the object is built on the declaring class: a class may be
  // registered below another class than the one it is built on.
  bool (*holds)(eObject* object);
};

namespace eFields {
// Enters a field and hands back its token number.
int32_t enter(const eFieldInfo* info);
// The field of a token number; null for numbers that name none.
const eFieldInfo* find(int32_t id);
}  // namespace eFields

// Writes value into object's field named by the token. Fatal when the token
// names no field, when the object is not of the declaring class, when the
// value's kind is not the field's, or when an object value is not of the
// class the field points to (a null object is always accepted).
void eFieldWrite(eObject* object, int32_t token, bool value);
void eFieldWrite(eObject* object, int32_t token, float value);
void eFieldWrite(eObject* object, int32_t token, int32_t value);
void eFieldWrite(eObject* object, int32_t token, const eString& value);
void eFieldWrite(eObject* object, int32_t token, eObject* value);

namespace eFieldDetail {
template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  typedef C Class;
  typedef T Type;
};

template <class T>
constexpr eFieldKind kindOf() {
  if constexpr (std::is_same_v<T, bool>)
    return eFieldKind::boolean;
  else if constexpr (std::is_same_v<T, float>)
    return eFieldKind::floating;
  else if constexpr (std::is_same_v<T, int32_t>)
    return eFieldKind::integer;
  else if constexpr (std::is_same_v<T, eString>)
    return eFieldKind::text;
  else
    return eFieldKind::object;
}

template <class T>
constexpr const eTypeInfo* pointeeOf() {
  if constexpr (std::is_pointer_v<T>)
    return &std::remove_pointer_t<T>::typeInfo;
  else
    return nullptr;
}

template <class T>
using TokenFor = eFieldToken<std::conditional_t<std::is_pointer_v<T>, eObject*, T>>;

// The storage a token names: a member of the class, or a member of a record
// the class holds by value.
template <auto... Path>
struct Access;
template <auto Member>
struct Access<Member> {
  typedef typename MemberOf<decltype(Member)>::Class Class;
  typedef typename MemberOf<decltype(Member)>::Type Type;
  static Type& of(Class& object) { return object.*Member; }
};
template <auto Outer, auto Inner>
struct Access<Outer, Inner> {
  typedef typename MemberOf<decltype(Outer)>::Class Class;
  typedef typename MemberOf<decltype(Inner)>::Type Type;
  static_assert(std::is_same_v<typename MemberOf<decltype(Outer)>::Type, typename MemberOf<decltype(Inner)>::Class>,
                "the inner member belongs to the outer member's record");
  static Type& of(Class& object) { return object.*Outer.*Inner; }
};

template <class C>
bool holds(eObject* object) {
  return dynamic_cast<C*>(object) != nullptr;
}

template <auto... Path>
void assign(eObject* object, const void* value) {
  typedef Access<Path...> A;
  typedef typename A::Type T;
  T& target = A::of(*static_cast<typename A::Class*>(object));
  if constexpr (std::is_pointer_v<T>)
    target = static_cast<T>(*static_cast<eObject* const*>(value));
  else
    target = *static_cast<const T*>(value);
}
}  // namespace eFieldDetail

// The token of a member: eField<&ePadGadget::_deadZone>(). The member is a
// bool, float, int32_t, eString or a plain pointer to an engine class. A
// member of an embedded record is named by both member pointers:
// eField<&eCamera::_fov, &FloatValue::_blendTime>() is a field of eCamera.
template <auto... Path>
eFieldDetail::TokenFor<typename eFieldDetail::Access<Path...>::Type> eField() {
  typedef typename eFieldDetail::Access<Path...>::Class C;
  typedef typename eFieldDetail::Access<Path...>::Type T;
  static_assert(!std::is_pointer_v<T> || std::is_base_of_v<eObject, std::remove_pointer_t<T>>,
                "pointer fields hold engine objects");
  static_assert(std::is_pointer_v<T> || std::is_same_v<T, bool> || std::is_same_v<T, float> ||
                    std::is_same_v<T, int32_t> || std::is_same_v<T, eString>,
                "stored properties are bool, float, int32_t, eString or object pointers");
  static const eFieldInfo info{&C::typeInfo, eFieldDetail::kindOf<T>(), eFieldDetail::pointeeOf<T>(),
                               &eFieldDetail::assign<Path...>, &eFieldDetail::holds<C>};
  static const int32_t id = eFields::enter(&info);
  return {id};
}
