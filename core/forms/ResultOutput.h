#pragma once

// Output of a record form's search results and the small services every
// record form gives its grids and editors: print, CSV export, the grid menu,
// files dropped on a grid, hints with the full value, F5 in lookup combos.
//
// How a record form uses it (TProjectTemplateMaintenanceFrm):
//   PrintResultsBtn  -> ResultOutput::PrintResultsBtnClick(*SearchResultsDBGrid, FormCaption, this);
//   ExportBtn        -> ResultOutput::ExportBtnClick(*SearchResultsDBGrid, this);
//   GridMenu = new TGridMenu(ActionList, this);      // "Export" + actions whose
//   GridMenu->AttachGrid(AssetGrid);                 //  "Category" is the grid's name
//   FileDrop = new TFileDropHandler(this);           // accepts files on the form
//   FileDrop->SetEndDragHandler(DocumentsGrid, [](QObject *sender,
//       std::unique_ptr<TTVQFileDropObject> drop, QPoint at) { ... });
//   Hints = new THintHandler(this, [this] { return FormState == 0; });
//   ResultOutput::ApplyLookupComboRefresh(this, MainDM->GetProgramSetting("RefreshDropDownList"));

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>

class QFileDialog;
class QPrinter;
class QWidget;
class TDataSet;

namespace ResultOutput {

// The tab width in millimetres of each visible column, in view order:
// its pixel width × (page width − 20) / the sum of the visible widths.
QList<double> ColumnTabsMm(const QTableView &grid, double pageWidthMm);
// The captions and texts of the visible columns in view order, and the
// rows in the view's order (sorting and filtering apply).
QStringList VisibleCaptions(const QTableView &grid);
QList<QStringList> VisibleRows(const QTableView &grid);

// Prints the results on the printer's pages: "Search Results Report", the
// form caption, a boxed column header repeated on every page, the rows, and
// "Printed: ..." / "Page n of m" at the foot. Returns the number of pages.
int PrintResults(const QTableView &grid, const QString &formCaption, QPrinter &printer);
// "Report Setup" (destination, copies, printer), then "Report Preview"
// (maximised) or the printer. Job title "ReportPrinter Report".
void PrintResultsBtnClick(const QTableView &grid, const QString &formCaption, QWidget *parent);

// Title "Export to <ext>", default suffix and filter for the extension;
// earlier texts cleared.
void PrepareExportDialog(QFileDialog &dialog, const QString &extension);
// Writes the visible columns and rows as the view shows them, every value
// quoted with inner quotes doubled, lines ending CR LF. Throws Exception
// when the file cannot be written.
void ExportGridToCsv(const QTableView &grid, const QString &fileName);
// Asks for the file ("Export to csv"), asks before replacing one, writes it
// with the hourglass cursor. A write error is shown as an error box. False
// when the user cancelled.
bool ExportBtnClick(const QTableView &grid, QWidget *parent);
// Tests answer the file dialog through it; empty runs it modally.
extern std::function<int(QFileDialog &)> RunExportDialog;

// The dataset behind a grid (through proxy models); null when none.
TDataSet *GridDataSet(const QTableView &grid);

// Lookup combos of the form requery their list on F5 when the option
// RefreshDropDownList is "2", and at every drop-down when it is "1".
void ApplyLookupComboRefresh(QWidget *form, const QString &refreshDropDownList);

} // namespace ResultOutput

// What a grid adds below the others each time its menu (TGridMenu) opens,
// from its current row (the documents of a line); a child of the grid,
// declared with it (TGridDecl::MenuMore).
class TGridMenuMore : public QObject {
  Q_OBJECT
public:
  TGridMenuMore(QTableView *grid, std::function<void(QMenu &menu)> more);
  void AddTo(QMenu &menu) const;

private:
  std::function<void(QMenu &menu)> m_more;
};

// The pop-up menu of a form's grids (GridMenu), rebuilt at every pop-up:
// "Export" and every visible action of the form's ActionList whose
// "Category" property is the grid's objectName, then what the grid adds
// (TGridMenuMore).
class TGridMenu : public QMenu {
  Q_OBJECT
public:
  TGridMenu(QObject *actionList, QWidget *parent);

  QAction *ExportGridAction = nullptr; // "Export", category "GridButton"
  // Gives the grid this menu on right click.
  void AttachGrid(QTableView *grid);
  // Rebuilds the items for the grid.
  void GridMenuPopup(QTableView *grid);
  QTableView *PopupGrid() const { return m_grid; }
  // Exports the dataset of the grid the menu was opened on
  // (TTemplateMainDM::ExportDataSet, the grid's name as file name).
  void ExportGridActionExecute();

private:
  QPointer<QObject> m_actionList;
  QPointer<QTableView> m_grid;
};

// The paths of files dropped on a grid; the end-of-drag handler owns it.
struct TTVQFileDropObject {
  QStringList Files;
};

// A grid's end-of-drag handler: the form as sender, the dropped files, the
// drop point in the form's coordinates.
using TEndDragHandler =
    std::function<void(QObject *sender, std::unique_ptr<TTVQFileDropObject> target, const QPoint &formPos)>;

// Lets a form accept files dragged from the desktop and hands them to the
// grid under the drop point when that grid has an end-of-drag handler;
// drops anywhere else are ignored.
class TFileDropHandler : public QObject {
  Q_OBJECT
public:
  explicit TFileDropHandler(QWidget *form);
  ~TFileDropHandler() override;

  void SetEndDragHandler(QTableView *grid, TEndDragHandler handler);
  // Hands local files dropped at a point of the form to the grid there;
  // true when a handler took them.
  bool DropFiles(const QStringList &paths, const QPoint &formPos);
  // The innermost visible widget of parent under a screen point, searched
  // from the last child to the first; null when the point is outside.
  static QWidget *FindControlAt(QWidget *parent, const QPoint &globalPos);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<QWidget> m_form;
  std::map<QTableView *, TEndDragHandler> m_handlers;
};

// The form's hints while it is in browse state: data editors hint their
// whole value (lookup combos "key - text", dates their date and time, memos
// nothing); other controls keep their own hint. Watches the whole
// application, as each open record form does.
class THintHandler : public QObject {
  Q_OBJECT
public:
  THintHandler(QWidget *form, std::function<bool()> inBrowseState);
  ~THintHandler() override;

  // The hint of a control: false when the control keeps its own hint.
  // canShow false: no hint at all (memos).
  static bool HintFor(QWidget *control, QString &hintText, bool &canShow);
  // The control under a screen point, disabled ones included.
  static QWidget *FindControlAtPos(const QPoint &globalPos, bool allowDisabled);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<QWidget> m_form;
  std::function<bool()> m_inBrowseState;
};
