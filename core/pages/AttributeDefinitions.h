#pragma once

// The attributes a type gives its records (an asset type its assets, a job
// type its jobs, a room type its rooms): a list of definitions, each with a
// category, name, type, lookup table (for "Lookup Value" attributes), order
// and withdrawal, and per definition its possible values. Each type form
// declares it in one expression of names:
//
//   Definitions = new TAttributeDefinitions(this, {.Definitions = {.List = JobTypeFieldSP, ...}, ...});
//   ... later, where the page goes among the form's pages:
//   Definitions->AddPage();
//
// The lists are the form's (its definitions a list of the record, the values
// a detail of the definitions); the definitions' and values' tables keep
// their own names and shapes, read through procedures made from one
// template and written by key like every list of the record.

#include "TemplateFrmMaintenance.h"

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QTableView;
class TADOStoredProc;
class TChildList;
class TGridLink;
class TLookupComboBox;
class TMemTable;

// Types of attributes as definitions store them; "Lookup Value" takes its
// values from a registered lookup table instead of possible values.
constexpr int kLookupValueAttribute = 6;

// One of the two lists: the form's list, its table and key, and its
// commands' names (the form's rights; empty: named after the noun, as a
// child list's are) and texts.
struct TAttributeListDecl {
  TADOStoredProc *List = nullptr;
  QString TableName{};
  QString KeyField{};
  QString Noun{};
  QString NewName{};
  QString DeleteName{};
  QString NewText = QStringLiteral("Add");
  QString DeleteText = QStringLiteral("Remove");
};

struct TAttributeDefinitionsDecl {
  // The definitions, a list of the record whose rows hold the type's key
  // in OwnerKey, and their possible values, a detail list of them.
  TAttributeListDecl Definitions{};
  TAttributeListDecl Values{};
  QString OwnerKey{};
  // The registered lookup tables ("sa_Lookup_List") a lookup attribute
  // chooses from, and how its combo refreshes (TLookupComboBox's modes).
  TADOStoredProc *LookupTables = nullptr;
  int LookupRefresh = 0;
  // The states definitions are added and removed in (a type whose records
  // take their attributes at Save adds them to a saved type only: InEdit).
  TStateSet DefinitionsIn = InEditing;
  // The widgets' names and the order's caption.
  QString GridName = QStringLiteral("FieldGrid");
  QString PanelName{};
  QString TypeName = QStringLiteral("FieldTypeCmb");
  QString OrderName = QStringLiteral("OrderNoEdit");
  QString OrderCaption = QStringLiteral("Order");
  QString InactiveName = QStringLiteral("InactiveCB");
  QString ValuesGridName = QStringLiteral("PossibleValuesGrid");
  // The category is the panel's last field instead of its first.
  bool CategoryLast = false;
  // The category's editor has a button that clears it.
  bool ClearableCategory = false;
};

class TAttributeDefinitions : public QObject {
  Q_OBJECT
public:
  // Declares the lists' rules and commands on the form.
  TAttributeDefinitions(TProjectTemplateMaintenanceFrm *form, TAttributeDefinitionsDecl decl);

  // Lays out the page ("AttributesTS") and adds it to the form's details
  // as "Attributes", counting the definitions.
  QWidget *AddPage();

  TChildList *Attributes = nullptr;
  TChildList *PossibleValues = nullptr;
  // The attribute types as the type combo lists them.
  TMemTable *FieldTypes = nullptr;
  QWidget *Page = nullptr;
  QWidget *Panel = nullptr;
  QTableView *Grid = nullptr;
  QTableView *ValuesGrid = nullptr;
  TGridLink *ValuesLink = nullptr;
  QLineEdit *NameEdit = nullptr;
  QComboBox *CategoryCmb = nullptr;
  TLookupComboBox *TypeCmb = nullptr;
  TLookupComboBox *LookupTableCmb = nullptr;

  // Whether the current definition is a "Lookup Value" one.
  bool IsLookup() const;
  // While editing, a lookup attribute chooses its table and takes no
  // possible values; any other takes possible values (with the rights to
  // add and remove them) and no table.
  void UpdateControls();

private:
  bool right(const QString &action) const;

  TProjectTemplateMaintenanceFrm *m_form;
  TAttributeDefinitionsDecl m_decl;
};
