#pragma once

// Pickers: a dialog that hands back one record, opened by its registered
// class name, so that a form never includes another subsystem's picker:
//
//   if (auto picked = PickRecord(this, S("TServiceTypeSelectDlg"), {}, {{S("ServiceTypeID"), held}}))
//     use(picked->Key);
//
// Most pickers are declarations (TPickerDecl) shown by one dialog,
// TPickerDlg: the list's procedure, its columns, the key and the fields it
// hands back, search boxes over the columns and the filter the caller gives.
// A picker with more to it (a tree, filters of its own) is a dialog of its
// own that implements TRecordPicker and is registered the same way.

#include "DataSetModel.h"
#include "MessageService.h"
#include "TemplateFrmMenuBase.h"

#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeView;
class TADOConnection;
class TADOStoredProc;
class TDataSet;
class TDeclaredEnabling;
class TGridLink;
class TKeyTreeModel;
class TMemTable;

// The record a picker hands back.
struct TPickedRecord {
  QVariant Key;
  // The fields the picker returns, by their names in its list.
  QVariantMap Fields;
  // A returned field by name, without regard to case; null when it is not
  // returned.
  QVariant Value(const QString &field) const;
};

// What PickRecord asks of a registered picker dialog.
class TRecordPicker {
public:
  virtual ~TRecordPicker() = default;
  // Narrows what is offered; the names are the picker's (its list's inputs
  // for a declared picker).
  virtual void SetPickFilter(const QVariantMap &filter) = 0;
  // Starts on the record the caller holds, given by the picker's key and
  // field names; a record it does not offer leaves it where it is.
  virtual void SetPickCurrent(const QVariantMap &current) = 0;
  // After OK: the record chosen; nothing when none is.
  virtual std::optional<TPickedRecord> PickedRecord() const = 0;
  // After OK: every record chosen, for pickers that let the user choose
  // several; the one chosen otherwise.
  virtual std::vector<TPickedRecord> PickedRecords() const;
};

// Runs the picker registered as className over owner, narrowed by filter,
// on the caller's current record: the record chosen, or nothing when the
// user cancelled, chose nothing, or no picker of that name is registered.
std::optional<TPickedRecord> PickRecord(QWidget *owner, const QString &className, const QVariantMap &filter = {},
                                        const QVariantMap &current = {});
// The same for a picker that lets the user choose several: the records
// chosen in the list's order, none when the user cancelled or chose none.
std::vector<TPickedRecord> PickRecords(QWidget *owner, const QString &className, const QVariantMap &filter = {});

// The declared picker registered as className shown over the caller's open
// rows instead of its own list (a list the caller read inside its edit):
// the records chosen, as PickRecords; none when no declared picker of that
// name is registered.
std::vector<TPickedRecord> PickRecordsAmong(QWidget *owner, const QString &className, TDataSet &rows);

// The values a drop-down search box offers, read when the dialog is made:
// an empty first choice (no narrowing), then each row of the procedure,
// shown as its TextFields joined by " - "; the row's KeyField is what the
// box hands the list's input.
struct TPickerChoices {
  QString Procedure;
  QVariantMap Inputs{};
  QString KeyField;
  QStringList TextFields;
};

// A search box of a declared picker, standing over its column.
struct TPickerSearch {
  // The column it stands over.
  QString Field;
  // The box's object name.
  QString Name;
  // The list's input that takes the text, so the server searches (for lists
  // too long to read whole); empty: the rows read are narrowed to those
  // whose field contains the text, in any case.
  QString Input{};
  // The object name of a panel around the box, where callers look for one.
  QString PanelName{};
  // The box takes the rest of the row rather than its column's width.
  bool Stretches = false;
  // A caption before the box ("Filter"); such a box stretches.
  QString Caption{};
  // A drop-down of these values instead of a text box; it needs an Input.
  std::optional<TPickerChoices> Choices{};
};

// Columns, each with its search box, that the data decides (one for each
// segment of an account code): read from Procedure when the dialog is made
// and placed before the declared ones. Column makes a row's column and
// box; nothing: the row has none.
struct TPickerColumnsFrom {
  QString Procedure;
  std::function<std::optional<std::pair<TGridColumn, TPickerSearch>>(TDataSet &row)> Column;
};

// A picker whose records are the nodes of a tree of levels (a site, its
// buildings, their levels and rooms): each level read from the server when
// its parent is opened, and a search the server answers with the nodes
// found, shown under their ancestors. A node's record is its keys down to
// its level, null below; the picker's key is the top level's.
struct TPickerTree {
  // The key field of each level, top down.
  QStringList Levels;
  // Lists a node's children (the top level's nodes for none): it takes
  // the parent's keys, top down, as ParentInputs (null below the parent),
  // and its rows hold Levels, CaptionField and HasChildrenField.
  QString ChildrenProcedure;
  QString ChildrenListName;
  QStringList ParentInputs;
  QString CaptionField;
  QString HasChildrenField;
  // The server's search: it takes the text as SearchTextInput, the index
  // of the field searched (of SearchFields) as SearchFieldInput and the
  // most rows of a level as MaxRowsInput; its rows hold Levels, the level
  // of the node found (0 the top) in KindField, each level's caption
  // (SearchCaptions, top down) and HasChildrenField, found nodes in tree
  // order.
  QString SearchProcedure;
  QString SearchListName;
  QString SearchTextInput;
  QString SearchFieldInput;
  QString MaxRowsInput;
  int MaxRows = 0;
  QString KindField;
  QStringList SearchCaptions;
  // What the search looks in, as its drop-down offers it.
  QStringList SearchFields;
  // The caller's filter goes to both lists as these inputs (null when the
  // filter lacks one).
  QStringList FilterInputs{};
  // Object names of the view, its list of nodes, the search box and the
  // drop-down.
  QString TreeName;
  QString NodesName;
  QString SearchBoxName;
  QString SearchFieldName;
};

struct TPickerDecl {
  // The registered name, which rights and callers know it by.
  QString ClassName;
  QString ObjectName;
  QString Title;
  // The list and its object name; it runs on the main connection unless
  // the caller gives one (a list that must see the caller's uncommitted
  // edit).
  QString Procedure;
  QString ListName;
  QString GridName;
  QString KeyField;
  // Fields handed back beside the key.
  QStringList Returns{};
  // Widths in average characters of the grid's font when WidthsInChars,
  // else in pixels.
  std::vector<TGridColumn> Columns{};
  bool WidthsInChars = false;
  std::vector<TPickerSearch> Search{};
  // A box searches when its text is committed (Enter, leaving it) rather
  // than as it is typed; Enter then never closes the dialog.
  bool SearchOnEnter = false;
  // A search box is as wide as its column and this many pixels.
  int BoxMargin = 0;
  std::optional<TPickerColumnsFrom> ColumnsFrom{};
  // The row of search boxes' object name; empty: "SearchPnl".
  QString BoxRowName{};
  // The row of boxes scrolls sideways with the grid, so that it never makes
  // the dialog wider than the grid.
  bool BoxesScroll = false;
  // Inputs the list always takes besides the caller's filter.
  QVariantMap Inputs{};
  // The list's input that takes the key of the caller's current record
  // when the rows read do not hold it (a list that reads only its first
  // rows), so that it is listed too, as long as the boxes let it through.
  QString CurrentInput{};
  // From the user's first search on, rows whose field of this name is true
  // are no longer offered.
  QString HideOnSearchWhere{};
  // Fields the caller's current record is found by; none: the key.
  QStringList LocateBy{};
  // The list is read when the dialog is shown (or given its filter) rather
  // than when it is made.
  bool OpenWhenShown = false;
  // The chosen record is the selected row of the grid (nothing selected:
  // nothing chosen), not merely the current one.
  bool SelectedRowOnly = false;
  // The user selects several rows (none to begin with), or every one with
  // Select All; the records chosen are the selected rows in list order.
  bool PicksSeveral = false;
  // The dialog places the boxes and the grid itself (SearchRow(), Grid()),
  // for pickers that show more beside the list.
  bool OwnLayout = false;
  // What OK without a record says; empty: OK closes and nothing is chosen.
  QString NothingChosen{};
  TMsgDlgType NothingChosenKind = TMsgDlgType::mtError;
  QSize Size{};
  // The user may resize the window by its grip, and maximise it.
  bool SizeGrip = false;
  bool Maximizable = false;
  // When shown: as wide as the grid's columns, never wider than the
  // screen, and at least MinHeight high.
  bool FitsColumns = false;
  int MinHeight = 0;
  // A tree of levels in place of the grid (Procedure, Columns and Search
  // then serve nothing).
  std::optional<TPickerTree> Tree{};
  // The help the dialog opens on; 0: none of its own.
  int HelpContext = 0;
};

// The dialog of a declared picker: search boxes over a grid, OK and Cancel;
// a double click or Enter on a row picks it.
class TPickerDlg : public TProjectTemplateMenuBaseDlg, public TRecordPicker {
  Q_OBJECT
public:
  explicit TPickerDlg(TPickerDecl decl, QWidget *parent = nullptr, TADOConnection *connection = nullptr);
  // Offers the caller's open rows instead of reading the declared
  // procedure; they stay the caller's (no search boxes narrow them).
  TPickerDlg(TPickerDecl decl, TDataSet &rows, QWidget *parent = nullptr);

  const TPickerDecl &Decl() const { return m_decl; }
  // The list read from the declared procedure; null over the caller's rows.
  TADOStoredProc *List() const { return m_proc; }
  // The rows offered.
  TDataSet *Rows() const { return m_list; }
  QTableView *Grid() const { return m_grid; }
  // Selects every row; on a picker of several only (null otherwise).
  QPushButton *SelectAllBtn = nullptr;
  TGridLink *GridLink() const { return m_gridLink; }
  // The box over the field's column (as declared); null when it has none.
  QLineEdit *SearchBox(const QString &field) const;
  // The drop-down over the field's column (as declared); null when it has
  // none.
  QComboBox *ChoiceBox(const QString &field) const;
  // Sets the drop-down over field to the choice of key (the empty one when
  // it offers none) and keeps it there: the user cannot change it. The list
  // is read again.
  void HoldChoice(const QString &field, const QVariant &key);
  QWidget *SearchPanel(const QString &field) const;
  // The row of search boxes; null without boxes.
  QWidget *SearchRow() const { return m_boxRow; }
  // Where the field's column stands among the grid's columns now.
  int VisualColumn(const QString &field) const;

  // A tree picker's view, its nodes (one row a node, keyed by its keys
  // down to its level, "801/811"), their model, its search box and the
  // drop-down of what it searches; null otherwise.
  QTreeView *TreeView() const { return m_treeView; }
  TMemTable *Nodes() const { return m_nodes; }
  TKeyTreeModel *Tree() const { return m_tree; }
  QLineEdit *TreeSearchBox() const { return m_treeSearch; }
  QComboBox *TreeSearchField() const { return m_treeSearchField; }
  TADOStoredProc *ChildrenList() const { return m_children; }
  TADOStoredProc *TreeSearchList() const { return m_proc; }
  // A tree picker: the top level's nodes for an empty text or a field
  // below 0; otherwise what the server finds of text in the field of that
  // index, under its ancestors.
  void FillTree(int searchField, const QString &text);
  // A tree picker: focuses the node of these keys (top down, null below
  // its level), opening its ancestors; nothing when there is no such node.
  void ShowNode(const QVariantList &keys);
  // A tree picker: the focused node's key of a level; null below its level
  // or without a focused node.
  QVariant NodeKey(int level) const;

  // Reads the list again with the filter and the server's search texts.
  void Search();
  // The current record's key; null when there is none.
  QVariant CurrentKey() const;

  void SetPickFilter(const QVariantMap &filter) override;
  void SetPickCurrent(const QVariantMap &current) override;
  std::optional<TPickedRecord> PickedRecord() const override;
  std::vector<TPickedRecord> PickedRecords() const override;

protected:
  void OkClicked() override;
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  struct TBox {
    TPickerSearch Decl;
    QWidget *Panel = nullptr;
    QLineEdit *Edit = nullptr;
    QComboBox *Choice = nullptr;
    // What the box hands the list.
    QVariant Value() const;
  };
  void makeBox(TPickerSearch search);
  void searchChanged(const TBox &box);
  void narrow();
  void fitBoxes();
  void placeBoxes();
  void build(TADOConnection *connection);
  void buildTree(TADOConnection *connection);
  void readChildren(const QVariant &node);
  void addNode(const QString &caption, const QVariantList &keys, bool hasChildren);
  void setFilterInputs(TADOStoredProc &list);
  int currentRow() const;
  std::vector<int> chosenRows() const;
  std::optional<TPickedRecord> pickedAt(int row) const;

  TPickerDecl m_decl;
  TADOStoredProc *m_proc = nullptr;
  TDataSet *m_list = nullptr;
  QTableView *m_grid = nullptr;
  TGridLink *m_gridLink = nullptr;
  QWidget *m_boxRow = nullptr;
  std::vector<TBox> m_boxes;
  QTreeView *m_treeView = nullptr;
  TMemTable *m_nodes = nullptr;
  TKeyTreeModel *m_tree = nullptr;
  QLineEdit *m_treeSearch = nullptr;
  QComboBox *m_treeSearchField = nullptr;
  TADOStoredProc *m_children = nullptr;
  QVariantMap m_filter;
  bool m_searched = false;
  // The caller's current record's key, listed by CurrentInput; null: none.
  QVariant m_shownKey;
  // The drop-downs held by HoldChoice.
  QStringList m_held;
  TDeclaredEnabling *m_enabling = nullptr;
};

// Registers a declared picker under its class name: PickRecord and the
// form registry then make it.
void RegisterPicker(const TPickerDecl &decl);
// Registers a picker dialog of its own (one that implements TRecordPicker).
void RegisterPicker(const QString &className, std::function<QWidget *()> make);

// What a field's picker button opens and what it fills (see
// TBoundField::PickWith).
struct TPickWith {
  // The registered picker.
  QString ClassName;
  // The picker's key field, given the field's value as the current record;
  // empty: the field's own name.
  QString Key{};
  // Companion fields filled too: {the picker's returned field, this
  // record's field}; each also tells the picker where the record stands.
  std::vector<std::pair<QString, QString>> Fills{};
  // The filter when the button is pressed (none: no filter).
  std::function<QVariantMap()> Filter{};
  // The picker opens in browse too, on where the record stands, to be
  // looked at: nothing is taken.
  bool OpensInBrowse = false;
};

// What a field's picker button does, for a command of the form's own (a
// place kept in several fields and shown as one text): opens pick's picker
// on record's current row, whose field holds its key, and fills field and
// pick's companions from the record chosen while the form owner sits on is
// in edit. Nothing opens without a record. True when a record was taken.
bool PickInto(QWidget *owner, TDataSet &record, const QString &field, const TPickWith &pick);
