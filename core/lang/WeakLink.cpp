/*
 * Weak links form a doubly linked list headed in their target's eWeakLinks; a link splices in at
 * the head, and the list's destructor nulls any link still in it.
 */
#include "core/lang/WeakLink.h"

eWeakLinks::~eWeakLinks() {
  while (_first) {
    eWeakLinkBase* link = _first;
    _first = link->_next;
    link->_target = nullptr;
    link->_list = nullptr;
    link->_prev = link->_next = nullptr;
  }
}

void eWeakLinkBase::link(void* target, eWeakLinks* list) {
  if (target == _target) return;
  // Leaves any earlier list first, so a link is in at most one list.
  unlink();
  _target = target;
  _list = list;
  _next = list->_first;
  if (_next) _next->_prev = this;
  list->_first = this;
}

void eWeakLinkBase::unlink() {
  if (_list) {
    if (_prev)
      _prev->_next = _next;
    else
      _list->_first = _next;
    if (_next) _next->_prev = _prev;
  }
  _target = nullptr;
  _list = nullptr;
  _prev = _next = nullptr;
}
