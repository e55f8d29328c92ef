#pragma once
// Pointers that keep nothing alive and read null once their object has died.
// The object holds an eWeakLinks list; every eWeakLink pointing at it is
// entered there and cleared when the list dies with the object.
//
// Nodes hold one list: weakLinks().

class eWeakLinkBase;

class eWeakLinks {
 public:
  eWeakLinks() = default;
  // A copy of the object starts with no links of its own.
  eWeakLinks(const eWeakLinks&) = delete;
  eWeakLinks& operator=(const eWeakLinks&) = delete;
  ~eWeakLinks();

 private:
  friend class eWeakLinkBase;
  eWeakLinkBase* _first = nullptr;
};

class eWeakLinkBase {
 protected:
  eWeakLinkBase() = default;
  eWeakLinkBase(const eWeakLinkBase&) = delete;
  eWeakLinkBase& operator=(const eWeakLinkBase&) = delete;
  ~eWeakLinkBase() { unlink(); }

  // Points at target, entered in its list; null target and list unlink.
  void link(void* target, eWeakLinks* list);
  void unlink();

  void* _target = nullptr;

 private:
  friend class eWeakLinks;
  eWeakLinks* _list = nullptr;
  eWeakLinkBase* _prev = nullptr;
  eWeakLinkBase* _next = nullptr;
};

// T provides eWeakLinks& weakLinks().
template <class T>
class eWeakLink : eWeakLinkBase {
 public:
  eWeakLink() = default;
  eWeakLink(T* target) { set(target); }
  eWeakLink(const eWeakLink& other) : eWeakLinkBase() { set(other.get()); }
  eWeakLink& operator=(const eWeakLink& other) {
    set(other.get());
    return *this;
  }
  eWeakLink& operator=(T* target) {
    set(target);
    return *this;
  }

  T* get() const { return static_cast<T*>(_target); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

 private:
  void set(T* target) {
    if (target)
      link(target, &target->weakLinks());
    else
      unlink();
  }
};
