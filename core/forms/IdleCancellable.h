#pragma once

// What the idle pass of the application data module needs of a record form:
// whether it holds an open edit, and a way to drop that edit without asking.
// Nobody is at the keyboard to answer a confirmation, and an unanswered one
// would keep the record's lock.
class TIdleCancellable {
public:
  virtual ~TIdleCancellable() = default;

  // True in insert or edit state.
  virtual bool InInsertOrEditState() const = 0;
  // Does what the form's Cancel action does, without any confirmation.
  virtual void CancelForIdle() = 0;

protected:
  TIdleCancellable() = default;
  TIdleCancellable(const TIdleCancellable &) = default;
  TIdleCancellable &operator=(const TIdleCancellable &) = default;
};
