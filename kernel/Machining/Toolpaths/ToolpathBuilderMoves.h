#pragma once
// The raw moves of one builder entry. Without thinning every entry holds exactly one move, equal to its head;
// such a list shares the head instead of keeping a copy, which halves the memory a large profile touches.
// Read through a const list, a shared move is the head itself; the first change of any kind (or a mutable
// iterator) gives the list a copy of its own first, so it behaves as a list holding that copy.

#include <cstddef>
#include <iterator>
#include <list>

#include "Machining/Toolpaths/ToolpathBuilderNodes.h"
#include "Machining/Toolpaths/ToolpathMove.h"

class BuilderMoveList {
public:
  using List = std::list<ToolpathMove, BuilderNodeAllocator<ToolpathMove>>;
  using value_type = ToolpathMove;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = ToolpathMove&;
  using const_reference = const ToolpathMove&;
  using iterator = List::iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;

  class const_iterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = ToolpathMove;
    using difference_type = std::ptrdiff_t;
    using pointer = const ToolpathMove*;
    using reference = const ToolpathMove&;

    const_iterator() = default;
    const_iterator(List::const_iterator it) : it_(it) {}
    const_iterator(List::iterator it) : it_(it) {}

    reference operator*() const { return shared_ ? *shared_ : *it_; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (shared_) {
        past_ = true;
      } else {
        ++it_;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    const_iterator& operator--() {
      if (shared_) {
        past_ = false;
      } else {
        --it_;
      }
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      if (a.shared_ || b.shared_) return a.shared_ == b.shared_ && a.past_ == b.past_;
      return a.it_ == b.it_;
    }

  private:
    friend class BuilderMoveList;
    const_iterator(const ToolpathMove* shared, bool past) : shared_(shared), past_(past) {}

    List::const_iterator it_{};
    const ToolpathMove* shared_ = nullptr;
    bool past_ = false;
  };
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  BuilderMoveList() = default;
  // A copy or a moved list owns its moves: a shared head belongs to the entry it came from.
  BuilderMoveList(const BuilderMoveList& other) : list_(other.list_) {
    if (other.shared_) list_.push_back(*other.shared_);
  }
  BuilderMoveList(BuilderMoveList&& other) noexcept : list_(std::move(other.list_)) {
    if (other.shared_) list_.push_back(*other.shared_);
    other.shared_ = nullptr;
  }
  BuilderMoveList& operator=(const BuilderMoveList& other) {
    if (this == &other) return *this;
    List copy(other.list_);
    if (other.shared_) copy.push_back(*other.shared_);
    list_.swap(copy);
    shared_ = nullptr;
    return *this;
  }
  BuilderMoveList& operator=(BuilderMoveList&& other) noexcept {
    if (this == &other) return *this;
    list_ = std::move(other.list_);
    if (other.shared_) list_.push_back(*other.shared_);
    other.shared_ = nullptr;
    shared_ = nullptr;
    return *this;
  }

  // The list holds no move of its own and stands for exactly `head`, which outlives it.
  void ShareHead(const ToolpathMove& head) {
    list_.clear();
    shared_ = &head;
  }
  bool SharesHead() const { return shared_ != nullptr; }
  // Hands every owned move to `spares` and forgets a shared head.
  void ReleaseInto(List& spares) {
    spares.splice(spares.end(), list_);
    shared_ = nullptr;
  }

  size_type size() const { return shared_ ? 1 : list_.size(); }
  bool empty() const { return !shared_ && list_.empty(); }

  const_iterator begin() const { return shared_ ? const_iterator(shared_, false) : const_iterator(list_.cbegin()); }
  const_iterator end() const { return shared_ ? const_iterator(shared_, true) : const_iterator(list_.cend()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  const ToolpathMove& front() const { return *begin(); }
  const ToolpathMove& back() const { return shared_ ? *shared_ : list_.back(); }

  iterator begin() { return Own().begin(); }
  iterator end() { return Own().end(); }
  reverse_iterator rbegin() { return Own().rbegin(); }
  reverse_iterator rend() { return Own().rend(); }
  ToolpathMove& front() { return Own().front(); }
  ToolpathMove& back() { return Own().back(); }

  void push_back(const ToolpathMove& move) { Own().push_back(move); }
  iterator insert(const_iterator position, const ToolpathMove& move) { return Own().insert(position.it_, move); }
  iterator erase(iterator position) { return Own().erase(position); }
  void clear() {
    list_.clear();
    shared_ = nullptr;
  }
  void splice(const_iterator position, List& other, List::iterator it) { Own().splice(position.it_, other, it); }
  void splice(const_iterator position, BuilderMoveList& other, iterator first, iterator last) {
    Own().splice(position.it_, other.Own(), first, last);
  }
  // Exchanges the moves (and a shared head); iterators to the moves stay valid and follow them.
  void swap(BuilderMoveList& other) noexcept {
    list_.swap(other.list_);
    std::swap(shared_, other.shared_);
  }

private:
  List& Own() {
    if (shared_) {
      list_.push_back(*shared_);
      shared_ = nullptr;
    }
    return list_;
  }

  List list_;
  const ToolpathMove* shared_ = nullptr;
};
