// A doubly linked list whose links live inside the listed objects.
//
// An element derives from ListHook<Tag> once per list kind it can be on; the tag keeps
// the hooks apart. The list neither owns nor counts its elements.
#pragma once

#include <cstddef>

namespace oxa::threadpool {

template <class Tag>
struct ListHook {
  ListHook* prev = nullptr;
  ListHook* next = nullptr;

  bool linked() const noexcept { return next != nullptr; }
};

template <class T, class Tag>
class IntrusiveList {
  using Hook = ListHook<Tag>;

 public:
  IntrusiveList() noexcept { head_.prev = head_.next = &head_; }
  IntrusiveList(const IntrusiveList&) = delete;
  IntrusiveList& operator=(const IntrusiveList&) = delete;

  bool empty() const noexcept { return head_.next == &head_; }
  std::size_t size() const noexcept {
    std::size_t n = 0;
    for (const Hook* h = head_.next; h != &head_; h = h->next) ++n;
    return n;
  }

  T* front() noexcept { return empty() ? nullptr : ToElement(head_.next); }
  // The element after item, or null at the end.
  T* next(T* item) noexcept {
    Hook* h = static_cast<Hook*>(item)->next;
    return h == &head_ ? nullptr : ToElement(h);
  }

  void push_front(T* item) noexcept { LinkBefore(head_.next, item); }
  void push_back(T* item) noexcept { LinkBefore(&head_, item); }
  // Inserts item before pos; a null pos appends.
  void insert_before(T* pos, T* item) noexcept {
    LinkBefore(pos ? static_cast<Hook*>(pos) : &head_, item);
  }

  void erase(T* item) noexcept {
    Hook* h = static_cast<Hook*>(item);
    h->prev->next = h->next;
    h->next->prev = h->prev;
    h->prev = h->next = nullptr;
  }

  T* pop_front() noexcept {
    T* item = front();
    if (item) erase(item);
    return item;
  }

  // Moves every element of this list to the end of other.
  void splice_to(IntrusiveList& other) noexcept {
    while (T* item = pop_front()) other.push_back(item);
  }

 private:
  static T* ToElement(Hook* h) noexcept { return static_cast<T*>(h); }

  void LinkBefore(Hook* pos, T* item) noexcept {
    Hook* h = static_cast<Hook*>(item);
    h->next = pos;
    h->prev = pos->prev;
    pos->prev->next = h;
    pos->prev = h;
  }

  Hook head_;
};

}  // namespace oxa::threadpool
