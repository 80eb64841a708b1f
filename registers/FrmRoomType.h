#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QComboBox;
class QLineEdit;
class QTableView;
class TADOStoredProc;
class TAttributeDefinitions;
class TGridLink;
class TLookupComboBox;
class TMemTable;

// Room types: a type's description, the attributes its rooms carry and,
// per attribute, its possible values, edited in one transaction.
class TRoomTypeFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TRoomTypeFrm(QWidget *parent = nullptr);

  TsaADOConnection *RoomTypeConnection = nullptr;
  TADOStoredProc *RoomTypeSP = nullptr;
  TADOStoredProc *RoomTypeFieldSP = nullptr;
  TADOStoredProc *RoomTypeFieldValueSP = nullptr;
  TADOStoredProc *sa_Lookup_ListSP = nullptr;
  // The attributes and their possible values.
  TAttributeDefinitions *Definitions = nullptr;

  QWidget *RoomTypePnl = nullptr;
  QWidget *AttributesTS = nullptr;
  QWidget *DefinitionPnl = nullptr;
  QTableView *FieldGrid = nullptr;
  QTableView *FieldValueGrid = nullptr;
  QLineEdit *FieldNameEdit = nullptr;
  QComboBox *CategoryCmb = nullptr;
  TLookupComboBox *FieldTypeLuCmb = nullptr;
  TLookupComboBox *LookupTableLuCmb = nullptr;

  QAction *AddFieldAction = nullptr;
  QAction *RemoveFieldAction = nullptr;
  QAction *AddFieldValueAction = nullptr;
  QAction *RemoveFieldValueAction = nullptr;


  void SetFormState(int State) override;

protected:
  bool CheckRecord() override;
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildPages();
};

// Makes the room type form known by class name.
void RegisterRoomTypeForms();
