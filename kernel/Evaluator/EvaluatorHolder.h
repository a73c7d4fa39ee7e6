#pragma once
// The shared handle through which evaluators are held: a counted group of holders owns one evaluator and
// deletes it with the last of them. The count is a plain integer: an evaluator and its holders belong to one
// thread at a time.

#include <cstdint>
#include <utility>

#include "Evaluator/EvaBase.h"
#include "Runtime/Exceptions.h"

template <class T>
class EvaluatorHolder {
public:
  explicit EvaluatorHolder(T* evaluator = nullptr) : evaluator_(evaluator), count_(new std::int32_t(1)) {}
  EvaluatorHolder(const EvaluatorHolder& other) : evaluator_(other.evaluator_), count_(other.count_) { ++*count_; }
  EvaluatorHolder& operator=(const EvaluatorHolder& other) {
    if (this == &other) return *this;
    Release();
    evaluator_ = other.evaluator_;
    count_ = other.count_;
    ++*count_;
    return *this;
  }
  ~EvaluatorHolder() { Release(); }

  // Takes ownership of an evaluator a factory just returned. Null, or an evaluator of another class, is
  // deleted and refused with "Entity wrong type in evaluator."; the holder keeps what it had.
  void Assign(EvaBase* fresh) {
    T* converted = dynamic_cast<T*>(fresh);
    if (!converted) {
      delete fresh;
      ThrowAtSourceLocation("Evaluator\\EvaluatorHolder", 178, MessageId::EntityWrongTypeInEvaluator);
    }
    const EvaluatorHolder sole(converted);
    *this = sole;
  }

  T* get() const { return evaluator_; }
  T* operator->() const { return evaluator_; }
  T& operator*() const { return *evaluator_; }
  explicit operator bool() const { return evaluator_ != nullptr; }
  // How many holders share the evaluator.
  std::int32_t ShareCount() const { return *count_; }

private:
  void Release() {
    if (--*count_ == 0) {
      delete count_;
      delete evaluator_;
    }
    count_ = nullptr;
    evaluator_ = nullptr;
  }

  T* evaluator_;
  std::int32_t* count_;
};
