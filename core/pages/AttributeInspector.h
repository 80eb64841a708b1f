#pragma once

// The attribute inspector: a record's user-defined attributes as a
// two-column tree (caption, value), rows grouped under category rows, each
// value edited as its definition's type says. One instance per owner kind:
//
//   auto *insp = new TAttributeInspector(BuildingAttributes(), BuildingAttributeTS);
//   insp->SetConnection(FormConnection);      // values post in the form's transaction
//   insp->Load(SiteBuildingID);               // rooms: Load(roomID, roomTypeID)
//   StateRules->Follow([insp](int s) { insp->SetReadOnly(s == fsBrowse); });
//   ... before the form posts its datasets: insp->Flush();
//
// Load flushes a pending edit to the record shown before and rebuilds the
// rows for the new one; a changed value is stored at once through the
// owner's value procedure on the form's connection, so the form's Save
// commits it and its Cancel (which loads again) undoes it. Read only, the
// inspector stores nothing. Definitions, possible values and lookup lists
// are read on the main connection.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTreeView>
#include <QVariant>

class QStandardItem;
class QStandardItemModel;
class TADOConnection;
class TADOStoredProc;

// What one owner kind of attributes is called in the database and on the
// screen. The prefixes name the category tags, the run-time lookup lists and
// the run-time editors ("SiteFieldEdit" + definition key).
struct TAttributeOwner {
  QString InspectorName;
  // Definitions; OwnerTypeParam names the owner-type key where definitions
  // are per type ("RoomTypeID"), empty where they are one list.
  QString DefinitionsProc;
  QString OwnerTypeParam;
  QString DefinitionKey;
  // Possible values of one definition, by DefinitionKey.
  QString ListValuesProc;
  // Stored values of one record, by RecordKey; the rows carry RecordKey,
  // DefinitionKey and Value.
  QString ValuesProc;
  QString ValuesName;
  QString RecordKey;
  QString CategoryTagPrefix;
  QString LookupProcPrefix;
  QString EditNamePrefix;
  // Width of the caption column.
  int CaptionWidth = 150;
};

// Types of attributes as definitions store them.
enum TAttributeFieldType : int {
  aftInteger = 0,
  aftString = 1,
  aftBoolean = 2,
  aftDatetime = 3,
  aftCurrency = 4,
  aftFloat = 5,
  aftLookupValue = 6,
};

// A stored date as the inspector reads it: ISO "yyyy-mm-dd" (a time after it
// is ignored), else the locale's forms; null when it is no date.
QDate ReadAttributeDate(const QString &text);
// How a date is stored: "2024-07-05".
QString StoredAttributeDate(QDate date);

class TAttributeInspector : public QTreeView {
  Q_OBJECT
public:
  TAttributeInspector(TAttributeOwner owner, QWidget *parent = nullptr);
  ~TAttributeInspector() override;

  const TAttributeOwner &Owner() const { return m_owner; }
  // The connection the values are read and written on (the host form's).
  void SetConnection(TADOConnection *connection);
  // Shows the attributes of a record; rooms name their type too. A pending
  // edit is stored first, for the record shown until now.
  void Load(const QVariant &recordKey, const QVariant &ownerTypeKey = {});
  // Builds the rows again for the record shown; errors reach the caller.
  void Rebuild();
  // Stores the value still being edited in the focused row.
  void Flush();
  // Closes the editor of the focused row without storing what it holds
  // (the host's edit was cancelled).
  void Discard();
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_readOnly; }

  QVariant RecordKey() const { return m_recordKey; }
  // The row of a definition; null when it is not shown.
  QStandardItem *AttributeItem(int definitionId) const;
  QStandardItem *CategoryItem(const QString &category) const;
  // The text shown for a definition's value, and the text stored for it.
  QString DisplayText(int definitionId) const;
  QString StoredText(int definitionId) const;
  // Attribute and category rows together.
  int RowCount() const;
  TADOStoredProc *Values() const { return m_values; }
  TADOStoredProc *LookupList(int definitionId) const { return m_lookups.value(definitionId); }

  // A value the user chose for a definition: stored at once unless read
  // only. False when nothing was stored (read only, or refused: the error
  // was shown and the row keeps its value).
  bool StoreValue(int definitionId, const QString &text);

  // What the delegate needs of a row.
  struct TRowInfo {
    int DefinitionId = 0;
    int FieldType = aftString;
    // Possible values: (shown text, stored text).
    QList<QPair<QString, QString>> PickList;
    QString LookupKeyField;
    QString LookupTextField;
    // A Boolean without possible values is ticked rather than typed.
    bool IsCheckBox() const { return FieldType == aftBoolean && PickList.isEmpty(); }
  };
  const TRowInfo *RowInfo(const QModelIndex &index) const;

Q_SIGNALS:
  // After a value was stored.
  void valueStored(int definitionId, const QString &text);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QStandardItem *categoryFor(const QString &category);
  void addDefinition(TADOStoredProc &definitions);
  void fillValues();
  void clearRows();
  void showValue(int definitionId, const QString &stored);
  QString displayFor(const TRowInfo &info, const QString &stored) const;
  TADOStoredProc *openLookup(int definitionId, const QString &tableName, TRowInfo &info);
  void applyEditability();
  QWidget *openEditor() const;

  TAttributeOwner m_owner;
  QStandardItemModel *m_model;
  QPointer<TADOConnection> m_connection;
  TADOStoredProc *m_definitions = nullptr;
  TADOStoredProc *m_listValues = nullptr;
  TADOStoredProc *m_lookupSource = nullptr;
  TADOStoredProc *m_values = nullptr;
  QHash<int, TADOStoredProc *> m_lookups;
  QHash<int, TRowInfo> m_rows;
  QHash<int, QStandardItem *> m_valueItems;
  QVariant m_recordKey;
  QVariant m_ownerTypeKey;
  bool m_readOnly = true;
  bool m_rebuilding = false;
  bool m_showing = false;
};
