#pragma once

#include "DataSet.h"
#include "FormBuilder.h"

#include <QComboBox>
#include <functional>

class TADOConnection;
class TFieldBindings;

// A suburb, post code or state typed as text, whose drop-down offers the
// values of the postcode table that fit what the address's other two
// fields hold (read when it drops down).
class TAddressCombo : public QComboBox {
  Q_OBJECT
public:
  explicit TAddressCombo(QWidget *parent = nullptr);
  // The values to offer now.
  std::function<QStringList()> Choices;
  void showPopup() override;
};

// The suburb, post code and state fields of one address on a dataset's
// bindings, each a TAddressCombo bound to its text column and filtered by
// the other two through LU_Postcode_SearchSuburb, ...Postcode and
// ...State. A state kept as a key of the state list (the site's) is left to
// its own lookup: give no state field and a function that gives its code.
class TAddressFields : public QObject {
  Q_OBJECT
public:
  struct Decl {
    QString SuburbField = QStringLiteral("Suburb");
    QString PostcodeField = QStringLiteral("PostCode");
    QString StateField = QStringLiteral("State"); // empty: see StateCode
    // The editors' names.
    QString SuburbName{};
    QString PostcodeName{};
    QString StateName{};
    QString StateLabel = QStringLiteral("State");
    // The state's code when the address holds no state text.
    std::function<QString()> StateCode{};
  };
  TAddressFields(QWidget *owner, TFieldBindings &bindings, TADOConnection *connection, Decl decl);

  FormBuilder::TBoundField Suburb, Postcode, State;
  TAddressCombo *SuburbCmb = nullptr, *PostcodeCmb = nullptr, *StateCmb = nullptr;

  // The values one of the three may take given the other two.
  QStringList SuburbsFor(const QString &postcode, const QString &state) const;
  QStringList PostcodesFor(const QString &suburb, const QString &state) const;
  QStringList StatesFor(const QString &postcode, const QString &suburb) const;

private:
  FormBuilder::TBoundField field(const QString &fieldName, const QString &label, const QString &name,
                                 TAddressCombo *&combo, std::function<QStringList()> choices);
  QString text(const QString &fieldName) const;
  QString stateText() const;
  QStringList read(const char *procedure, const char *first, const QString &firstValue, const char *second,
                   const QString &secondValue) const;

  QWidget *m_owner;
  TFieldBindings &m_bindings;
  TADOConnection *m_connection;
  Decl m_decl;
};
