#pragma once
// Small registered classes for the archive and cloner tests, registered only
// for the lifetime of a fixture so the class table stays as the product has it.
#include <initializer_list>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/Object.h"

// A node with a value, a name and two links.
class TestLink : public eRefCounter {
  E_DECLARE_CLASS(TestLink);

 public:
  TestLink() = default;
  explicit TestLink(int32_t v) : value(v) {}
  TestLink(const TestLink& source, eCloner& cloner)
      : eRefCounter(source, cloner), value(source.value), name(source.name) {
    a = cloner.cloneAs(source.a.get());
    b = cloner.cloneAs(source.b.get());
  }
  void serialize(eArchive& ar) override {
    ar.serialize(value);
    ar.serializeString(name);
    ar.serializeRef(a);
    ar.serializeRef(b);
  }
  eObject* clone(eCloner& cloner) override { return new TestLink(*this, cloner); }

  int32_t value = 0;
  eString name;
  eRef<TestLink> a;
  eRef<TestLink> b;
};

// Writes the int32 5 and then a reference to itself.
class TestSelf : public eRefCounter {
  E_DECLARE_CLASS(TestSelf);

 public:
  void serialize(eArchive& ar) override {
    ar.serialize(five);
    eObject* me = this;
    ar.serializeObject(&me);
    self = me;
  }
  int32_t five = 5;
  eObject* self = nullptr;
};

// Holds a link that its reader reads and lets go of at once, as readers of
// older versions drop records they no longer use.
class TestDrop : public eRefCounter {
  E_DECLARE_CLASS(TestDrop);

 public:
  void serialize(eArchive& ar) override {
    ar.serializeRef(link);
    if (ar.isLoading()) link = nullptr;
  }
  eRef<TestLink> link;
};

// An object reference, then two links stored inline (without class id).
class TestInline : public eRefCounter {
  E_DECLARE_CLASS(TestInline);

 public:
  void serialize(eArchive& ar) override {
    ar.serializeRef(other);
    ar.serializeInlineRef(first);
    ar.serializeInlineRef(second);
  }
  eRef<eRefCounter> other;
  eRef<TestLink> first;
  eRef<TestLink> second;
};

// Registers records for one scope and takes them out of the registry again.
class ScopedClasses {
 public:
  ScopedClasses(std::initializer_list<const eTypeInfo*> records);
  ~ScopedClasses();

 private:
  TArray<const eTypeInfo*> _records;
};
