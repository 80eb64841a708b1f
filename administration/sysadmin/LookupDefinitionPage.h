#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TADOConnection;
class TDeclaredEnabling;

struct TLookupLevelRow {
  int LookupLevelID = 0;
  int LookupID = 0;
  int LevelOrderID = 0;
  QString ActualTableName;
  QString PrimaryIDFieldName;
  QString DescriptionFieldName;
  QString ListActive_ProcedureName;
  QString ListAll_ProcedureName;
};

// A field of a level; a code that is not chosen is null.
struct TLookupFieldRow {
  int LookupFieldID = 0;
  int FieldOrderID = 0;
  QString FieldName;
  QString DisplayName;
  int Width = 0;
  QVariant FieldTypeID;
  QVariant ControlTypeID;
  QVariant AutoActionID;
  int LinkID = 0;
};

struct TLookupParamRow {
  int LookupLevelParamID = 0;
  QString ParamName;
  QVariant LookupFieldID;
  QString LinkField;
};

// The lines of a field's check, in order; none when it may be posted.
QStringList LookupFieldErrors(const TLookupFieldRow &field);
QStringList LookupParamErrors(const TLookupParamRow &param);

// The lookup-definition page of the system administration dialog: a
// lookup's levels, each level's fields and the parameters of its list.
// A level is edited from Insert or Edit to Save or Cancel and saved whole,
// with its fields and parameters, by one call of the server.
class TLookupDefinitionPage : public QWidget {
  Q_OBJECT
public:
  explicit TLookupDefinitionPage(QWidget *parent = nullptr);
  ~TLookupDefinitionPage() override;

  void OpenPage();
  void ClosePage();
  // Whether the level is being edited: the page may not be left.
  bool Editing() const { return m_editing; }

  bool SelectLookup(const QString &name);
  void SelectLevel(int row);
  void SelectField(int row);
  void SelectParam(int row);

  // A new lookup, named by the administrator; its levels are added with
  // "Insert Lookup Level". AddLookup is false (with the server's reason
  // shown) when the name is refused.
  void AddLookupBtnClick();
  bool AddLookup(const QString &name);
  void NewLookupBtnClick();
  void EditLookupBtnClick();
  void SaveLookupBtnClick();
  void CancelLookupBtnClick();
  void LookupLevelMoveUpBtnClick();
  void LookupLevelMoveDownBtnClick();
  void LookupInsertFieldBtnClick();
  void LookupCancelFieldBtnClick();
  void LookupRemoveFieldBtnClick();
  void PopulateFieldBtnClick();
  void LookupFieldMoveUpBtnClick();
  void LookupFieldMoveDownBtnClick();
  void LookupInsertParamBtnClick();
  void LookupRemoveParamBtnClick();
  void LookupCancelParamBtnClick();
  // The pending field or parameter row checked and kept; false (with the
  // check's message) when it may not be.
  bool PostField();
  bool PostParam();

  const std::vector<TLookupLevelRow> &Levels() const { return m_levels; }
  const std::vector<TLookupFieldRow> &Fields() const { return m_fields; }
  const std::vector<TLookupParamRow> &Params() const { return m_params; }
  int CurrentLookupID = 0;

  QListWidget *LookupListGrid = nullptr;
  QTableWidget *LevelGrid = nullptr;
  QToolButton *LevelMoveUpBtn = nullptr;
  QToolButton *LevelMoveDownBtn = nullptr;
  QGroupBox *LevelDetailPnl = nullptr;
  QComboBox *ListActiveProcLUCmb = nullptr;
  QCheckBox *ShowAllListActiveProc = nullptr;
  QComboBox *ListAllProcLUCmb = nullptr;
  QCheckBox *ShowAllListAllProc = nullptr;
  QComboBox *LookupTableNameLUCmb = nullptr;
  QCheckBox *LookupShowAllTable = nullptr;
  QComboBox *LookupDescriptionFieldNameLUCmb = nullptr;
  QComboBox *LookupPrimaryFieldLUCmb = nullptr;
  QTableWidget *FieldGrid = nullptr;
  QToolButton *LookupInsertFieldBtn = nullptr;
  QToolButton *LookupCancelFieldBtn = nullptr;
  QPushButton *PopulateFieldBtn = nullptr;
  QToolButton *LookupRemoveFieldBtn = nullptr;
  QToolButton *FieldMoveUpBtn = nullptr;
  QToolButton *FieldMoveDownBtn = nullptr;
  QGroupBox *FieldPnl = nullptr;
  QComboBox *LookupFieldNameLUCmb = nullptr;
  QLineEdit *FieldDisplayNameEdit = nullptr;
  QSpinBox *FieldWidthEdit = nullptr;
  QComboBox *FieldTypeLUCmb = nullptr;
  QComboBox *ControlTypeLUCmb = nullptr;
  QComboBox *AutoActionLUCmb = nullptr;
  QComboBox *LookupLinkLUCmb = nullptr;
  QTableWidget *ParamGrid = nullptr;
  QComboBox *ParamNameLUCmb = nullptr;
  QComboBox *ParamLinkFieldLUCmb = nullptr;
  QToolButton *LookupInsertParamBtn = nullptr;
  QToolButton *LookupRemoveParamBtn = nullptr;
  QToolButton *LookupCancelParamBtn = nullptr;
  QPushButton *AddLookupBtn = nullptr;
  QPushButton *NewLookupBtn = nullptr;
  QPushButton *EditLookupBtn = nullptr;
  QPushButton *SaveLookupBtn = nullptr;
  QPushButton *CancelLookupBtn = nullptr;
  TDeclaredEnabling *Enabling = nullptr;

private:
  void build();
  void SetLookupBrowseState(bool browse);
  // The edit's own connection, joined to the login, with the level's edit
  // lock taken in its transaction; false (and told who holds it) when
  // another session edits the level.
  bool beginLevelEdit(int levelId);
  void endLevelEdit();
  void loadLevels(int keepLevelId);
  void loadLevelDetail();
  void showLevels();
  void showLevel();
  void showFields();
  void showField();
  void showParams();
  void showParam();
  void takeLevel();
  void takeField();
  void takeParam();
  void reopenTableList();
  void reopenProcLists();
  void reopenColumns();
  void reopenLinks();
  void reopenParamLists();
  // Which controls the page enables: in browse the lookups and levels, in
  // an edit the level's details, each move and cancel as its row allows.
  void declareEnabling();
  void moveField(int step);
  void moveLevel(int step);
  TLookupLevelRow *level();
  TLookupFieldRow *field();
  TLookupParamRow *param();

  std::vector<TLookupLevelRow> m_levels;
  std::vector<TLookupFieldRow> m_fields;
  std::vector<TLookupParamRow> m_params;
  int m_level = -1;
  int m_field = -1;
  int m_param = -1;
  // The pending row: its state before the edit (for its Cancel), and
  // whether it was added.
  bool m_fieldPending = false;
  bool m_fieldAdded = false;
  TLookupFieldRow m_fieldBefore;
  bool m_paramPending = false;
  bool m_paramAdded = false;
  TLookupParamRow m_paramBefore;
  bool m_levelAdded = false;
  std::unique_ptr<TADOConnection> m_editConnection;
  bool m_editing = false;
  bool m_showing = false;
};
