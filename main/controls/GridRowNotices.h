#pragma once
// What the column grid's cells tell the view's model as rows come and go: the model implements it, so that the
// cells need not know the model, which reads them.

class TKGridRowNotices {
public:
  virtual void BeginReset() = 0;
  virtual void EndReset() = 0;
  virtual void BeginInsert(int first, int last) = 0;
  virtual void EndInsert() = 0;
  virtual void BeginRemove(int first, int last) = 0;
  virtual void EndRemove() = 0;

protected:
  ~TKGridRowNotices() = default;
};
