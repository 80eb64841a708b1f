/*
 * Narrows a combo's drop-down to the keys a stored procedure returns as the list opens.
 * OfferKeysFrom hangs two callbacks on the combo: one reads the keys before the list drops, the
 * other tests a list key against them. Both share one TOfferedKeys object, whose m_read flag
 * decides whether its key set counts at all.
 */
#include "DropDownKeys.h"

#include "ADODataSet.h"
#include "Exceptions.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"

#include <QObject>
#include <QSet>

namespace {

// What a combo's drop-down offers, read as it drops down.
class TOfferedKeys : public QObject {
public:
  TOfferedKeys(TLookupComboBox *combo, TDropDownKeys decl) : QObject(combo), m_combo(combo), m_decl(std::move(decl)) {}

  // Unread (or when reading failed, which was said): every key.
  bool Offers(const QVariant &key) const { return !m_read || m_keys.contains(key.toString()); }

  void Read() {
    m_read = false;
    m_keys.clear();
    TDataSet *whole = m_combo->ListSource();
    auto *own = qobject_cast<TADOStoredProc *>(whole);
    TADOConnection *connection = m_decl.Connection ? m_decl.Connection : own ? own->Connection() : nullptr;
    const QString procedure = !m_decl.Procedure.isEmpty() ? m_decl.Procedure
                              : own                       ? own->ProcedureName()
                                                          : QString();
    // A list that is no TADOStoredProc supplies no defaults, so unless both are declared the read
    // stops here with m_read false and nothing is narrowed.
    if (!connection || procedure.isEmpty())
      return;
    try {
      TADOStoredProc keys;
      keys.setObjectName(m_combo->objectName() + QStringLiteral("KeysSP"));
      keys.SetConnection(connection);
      keys.SetProcedureName(procedure);
      if (m_decl.Inputs)
        for (const auto &[name, value] : m_decl.Inputs())
          SetInputs(keys, {{name, value}});
      keys.Open();
      const int key = keys.FieldByName(m_decl.KeyField).Index();
      const TField *listKey = whole ? whole->FindField(m_decl.KeyField) : nullptr;
      bool missing = false;
      for (int row = 0; row < keys.RecordCount(); ++row) {
        if (keys.IsNullAt(row, key))
          continue;
        const QVariant value = keys.ValueAt(row, key);
        m_keys.insert(value.toString());
        missing = missing || (listKey && whole->FindBookmark(listKey->Index(), value) < 0);
      }
      // Set after the last row, so an exception halfway leaves the flag false and a partly filled
      // set never hides keys.
      m_read = true;
      if (missing)
        m_combo->RequeryList();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
      MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_combo);
    }
  }

private:
  TLookupComboBox *m_combo;
  TDropDownKeys m_decl;
  QSet<QString> m_keys;
  bool m_read = false;
};

} // namespace

void OfferKeysFrom(TLookupComboBox *combo, TDropDownKeys keys) {
  // The combo owns this object as its QObject parent, which is why both callbacks can hold the
  // bare pointer.
  auto *offered = new TOfferedKeys(combo, std::move(keys));
  combo->BeforeDropDown = [offered, before = std::move(combo->BeforeDropDown)] {
    if (before)
      before();
    offered->Read();
  };
  combo->SetDropDownOffers([offered](const QVariant &key) { return offered->Offers(key); });
}
