// A first-in first-out list of messages or events that keeps its room: the queues fill
// and drain at every key and click, and a deque takes and gives back a block of the
// heap each time it crosses one of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform::user {

template <class T>
class Fifo {
 public:
  using iterator = typename std::vector<T>::iterator;

  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }
  iterator begin() { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  iterator end() { return items_.end(); }
  T& front() { return items_[head_]; }

  void push_back(T item) {
    if (empty()) {
      clear();
    } else if (head_ > 0 && items_.size() == items_.capacity()) {
      // The room that was taken from the front is used again before the list grows.
      items_.erase(items_.begin(), begin());
      head_ = 0;
    }
    items_.push_back(std::move(item));
  }
  void push_front(const T& item) {
    if (head_ > 0) items_[--head_] = item;
    else items_.insert(items_.begin(), item);
  }
  void pop_front() {
    if (++head_ == items_.size()) clear();
  }
  void erase(iterator it) {
    if (it == begin()) pop_front();
    else items_.erase(it);
  }
  template <class Pred>
  void erase_if(Pred pred) {
    items_.erase(std::remove_if(begin(), end(), pred), end());
    if (empty()) clear();
  }
  void clear() {
    items_.clear();
    head_ = 0;
  }

 private:
  std::vector<T> items_;
  std::size_t head_ = 0;  // items_ before it are taken
};

}  // namespace platform::user
