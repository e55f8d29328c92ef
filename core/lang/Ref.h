#pragma once
// Intrusive reference to a reference-counted object (addRef / release).

template <class T>
class eRef {
 public:
  eRef() = default;
  eRef(T* p) : _p(p) {
    if (_p) _p->addRef();
  }
  eRef(const eRef& other) : eRef(other._p) {}
  template <class U>
  eRef(const eRef<U>& other) : eRef(other.get()) {}
  ~eRef() {
    if (_p) _p->release();
  }

  // The new object is counted before the old one is released: the old object
  // may hold the only other reference to the new one (node = node->child).
  eRef& operator=(T* p) {
    if (p == _p) return *this;
    if (p) p->addRef();
    T* old = _p;
    _p = p;
    if (old) old->release();
    return *this;
  }
  eRef& operator=(const eRef& other) { return *this = other._p; }

  T* get() const { return _p; }
  operator T*() const { return _p; }
  T* operator->() const { return _p; }
  T& operator*() const { return *_p; }

 private:
  T* _p = nullptr;
};
