/*
 * Offers matching suburbs, post codes and states while an address is being typed, and binds each
 * editor to its dataset column. Opening a drop-down calls the combo's Choices function, which
 * takes the current text of the other two fields and runs a search procedure with it. Picking an
 * entry writes it to the dataset directly, while typed text goes through the binding of the
 * combo's line edit. Nothing is cached, so each drop-down reads the server again.
 */
#include "AddressFields.h"

#include "ADODataSet.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "ProcCall.h"

#include <QLineEdit>

TAddressCombo::TAddressCombo(QWidget *parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Typing is the field's, not a search of the list.
  setCompleter(nullptr);
}

void TAddressCombo::showPopup() {
  // The list stays shut on a read-only field, because picking an entry would write to the dataset
  // just as typing does.
  if (lineEdit()->isReadOnly() || !isEnabled())
    return;
  // Taken before clear(), which also empties the edit text.
  const QString typed = currentText();
  QStringList choices;
  RunGuarded(this, [&] {
    if (Choices)
      choices = Choices();
  });
  // Refilling the list must not change the text the field holds.
  const QSignalBlocker quiet(this);
  clear();
  addItems(choices);
  // indexOf gives -1 when the typed text is not in the list, and selecting -1 blanks the edit
  // text. setEditText must therefore come after it.
  setCurrentIndex(choices.indexOf(typed));
  setEditText(typed);
  QComboBox::showPopup();
}

// The Choices functions capture this object and read m_bindings on each drop-down, so both must
// live as long as the combos can be opened. Without a state field, State and StateCmb stay unset.
TAddressFields::TAddressFields(QWidget *owner, TFieldBindings &bindings, TADOConnection *connection, Decl decl)
    : QObject(owner), m_owner(owner), m_bindings(bindings), m_connection(connection), m_decl(std::move(decl)) {
  Suburb = field(m_decl.SuburbField, QStringLiteral("Suburb"), m_decl.SuburbName, SuburbCmb,
                 [this] { return SuburbsFor(text(m_decl.PostcodeField), stateText()); });
  Postcode = field(m_decl.PostcodeField, QStringLiteral("Post Code"), m_decl.PostcodeName, PostcodeCmb,
                   [this] { return PostcodesFor(text(m_decl.SuburbField), stateText()); });
  if (!m_decl.StateField.isEmpty())
    State = field(m_decl.StateField, m_decl.StateLabel, m_decl.StateName, StateCmb,
                  [this] { return StatesFor(text(m_decl.PostcodeField), text(m_decl.SuburbField)); });
}

FormBuilder::TBoundField TAddressFields::field(const QString &fieldName, const QString &label, const QString &name,
                                               TAddressCombo *&combo, std::function<QStringList()> choices) {
  combo = new TAddressCombo(m_owner);
  combo->setObjectName(name);
  combo->Choices = std::move(choices);
  // The binding is made on the inner line edit, not on the combo; text() relies on this when it
  // casts the editor to QLineEdit.
  TTextBinding &binding = m_bindings.Text(combo->lineEdit(), fieldName);
  // A value chosen from the list is written at once, as a lookup's is.
  connect(combo, &QComboBox::textActivated, this, [this, fieldName](const QString &chosen) {
    RunGuarded(m_owner, [&] {
      TDataSet *data = m_bindings.DataSet();
      if (!data || !data->Active())
        return;
      // Only a browsing row needs Edit(); a row already being edited or inserted takes the value
      // as it is.
      if (data->State() == TDataSetState::dsBrowse)
        data->Edit();
      // An empty choice is stored as null, not as empty text.
      data->FieldByName(fieldName).SetValue(chosen.isEmpty() ? QVariant() : QVariant(chosen));
    });
  });
  return {label, combo, &binding};
}

// Gives the filter value for a neighbouring field. With no open dataset or no row it is empty, so
// that field does not narrow the search.
QString TAddressFields::text(const QString &fieldName) const {
  const TDataSet *data = m_bindings.DataSet();
  if (!data || !data->Active() || data->IsEmpty())
    return {};
  // What is being typed counts as much as what was written.
  if (const TFieldBinding *binding = m_bindings.Find(fieldName))
    if (const auto *line = qobject_cast<const QLineEdit *>(binding->Editor()))
      return line->text().trimmed();
  return data->FieldByName(fieldName).AsString().trimmed();
}

QString TAddressFields::stateText() const {
  if (!m_decl.StateField.isEmpty())
    return text(m_decl.StateField);
  return m_decl.StateCode ? m_decl.StateCode() : QString();
}

// Runs one search procedure with two named inputs and returns the first column of its rows, in the
// order the server gives them. The procedure object is local, so no result set stays open between
// drop-downs.
QStringList TAddressFields::read(const char *procedure, const char *first, const QString &firstValue,
                                 const char *second, const QString &secondValue) const {
  TADOStoredProc list;
  list.SetConnection(m_connection);
  list.SetProcedureName(QString::fromLatin1(procedure));
  // The server takes an empty text for "any".
  SetInputs(list, {{QString::fromLatin1(first), firstValue}, {QString::fromLatin1(second), secondValue}});
  list.Open();
  QStringList values;
  for (list.First(); !list.Eof(); list.Next())
    values << list.Fields(0).AsString();
  return values;
}

QStringList TAddressFields::SuburbsFor(const QString &postcode, const QString &state) const {
  return read("LU_Postcode_SearchSuburb", "@Postcode", postcode, "@State", state);
}

QStringList TAddressFields::PostcodesFor(const QString &suburb, const QString &state) const {
  return read("LU_Postcode_SearchPostcode", "@Suburb", suburb, "@State", state);
}

QStringList TAddressFields::StatesFor(const QString &postcode, const QString &suburb) const {
  return read("LU_Postcode_SearchState", "@Postcode", postcode, "@Suburb", suburb);
}
