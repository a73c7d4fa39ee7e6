#pragma once
// An ordered list of owned items addressed from 1, growing through an item factory and shrinking from its end.

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

template <class Item>
class TQuarrowList {
public:
  using EQuarrowListChanged = std::function<void(TQuarrowList* sender, int index)>;

  TQuarrowList() = default;
  TQuarrowList(const TQuarrowList&) = delete;
  TQuarrowList& operator=(const TQuarrowList&) = delete;
  virtual ~TQuarrowList() = default;  // derived lists free their items through DestroyItem first

  int Count() const { return static_cast<int>(items_.size()); }
  void SetCount(int value) {
    if (value == Count() || !allowCountChange_ || value < 0) return;
    while (Count() < value) {
      const int before = Count();
      NewItem();
      if (Count() == before) return;  // a factory that makes nothing
    }
    while (Count() > value) DestroyItem(Count());
  }

  int CurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(int value) {
    const int stored = value < 1 ? 1 : std::min(value, Count());
    if (stored == currentIndex_) return;
    currentIndex_ = stored;
    if (onActiveChange_) onActiveChange_(this, value);
  }

  void SetOnChange(EQuarrowListChanged handler) { onChange_ = std::move(handler); }
  void SetOnActiveChange(EQuarrowListChanged handler) { onActiveChange_ = std::move(handler); }
  void SetAllowCountChange(bool allow) { allowCountChange_ = allow; }
  const QString& CurrentFile() const { return currentFile_; }

  Item* ItemAt(int index) const { return items_[static_cast<std::size_t>(index - 1)].get(); }
  int IndexOf(const Item* item) const {
    for (int i = 1; i <= Count(); ++i)
      if (ItemAt(i) == item) return i;
    return 0;
  }

  virtual void NewItem() {}
  virtual void DestroyItem(int index) = 0;

protected:
  void DestroyAll() {
    for (int i = Count(); i >= 1; --i) DestroyItem(i);
  }

  std::vector<std::unique_ptr<Item>> items_;
  int currentIndex_ = 1;
  EQuarrowListChanged onChange_;
  EQuarrowListChanged onActiveChange_;
  QString currentFile_;
  bool allowCountChange_ = true;
};
