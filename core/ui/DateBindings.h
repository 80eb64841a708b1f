#pragma once

#include "FieldBinding.h"

class TDateEdit;
class TTimeEdit;

// A date field, or the date of a date-and-time field (its time stays). An
// empty editor is null; a half-typed date is invalid and not written.
class TDateBinding : public TFieldBinding {
  Q_OBJECT
public:
  TDateBinding(TDataSet *dataSet, const QString &fieldName, TDateEdit *editor);
  bool IsValid() const override;

protected:
  void Display(const TField *field) override;
  std::optional<QVariant> Value(const TField &field) const override;
  void ApplyReadOnly(bool readOnly) override;
  QString EditorText() const override;
  QString ExpectedForm() const override;

private:
  TDateEdit *editor() const;
};

// A time field, or the time of a date-and-time field (its date stays).
class TTimeBinding : public TFieldBinding {
  Q_OBJECT
public:
  TTimeBinding(TDataSet *dataSet, const QString &fieldName, TTimeEdit *editor);
  bool IsValid() const override;

protected:
  void Display(const TField *field) override;
  std::optional<QVariant> Value(const TField &field) const override;
  void ApplyReadOnly(bool readOnly) override;
  QString EditorText() const override;

private:
  TTimeEdit *editor() const;
};
