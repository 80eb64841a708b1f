/*
 * Turns what a table view shows into printed pages or CSV text, and gives a form's grids and
 * editors a pop-up menu, file drops and hints. Printing and CSV both read the grid through
 * visibleColumns and cellText, so they agree on columns, order and texts. A print lays the same
 * report out twice, first without a painter to learn the page total. The menu, drop and hint
 * objects work through Qt signals and event filters, and keep guarded pointers to the form or grid
 * they serve, which may be destroyed before them.
 */
#include "ResultOutput.h"

#include "DMMain.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FileIconProvider.h"
#include "LookupComboBox.h"
#include "MenuStyle.h"
#include "MessageService.h"
#include "TemplateFrmMenuBase.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace ResultOutput {

std::function<int(QFileDialog &)> RunExportDialog;

namespace {

struct VisibleColumn {
  int logical;
  int width;
};

// Walks the header by screen position and maps each position to its logical index, so moved
// columns come out as the user sees them: with logical column 2 dragged to the front, the list
// starts with 2. A grid without a model yields no columns, which also keeps VisibleCaptions from
// reading a null model.
std::vector<VisibleColumn> visibleColumns(const QTableView &grid) {
  std::vector<VisibleColumn> columns;
  const QHeaderView *header = grid.horizontalHeader();
  if (!grid.model())
    return columns;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical < 0 || header->isSectionHidden(logical) || grid.isColumnHidden(logical))
      continue;
    columns.push_back({logical, header->sectionSize(logical)});
  }
  return columns;
}

// The display text wins when there is one. A cell with only a check state becomes True or False, a
// partly checked one counting as False; a cell with neither gives an empty text.
QString cellText(const QAbstractItemModel &model, const QModelIndex &index) {
  const QVariant display = model.data(index, Qt::DisplayRole);
  if (display.isValid())
    return display.toString();
  const QVariant check = model.data(index, Qt::CheckStateRole);
  if (check.isValid())
    return check.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
  return {};
}

// Turns 5" pipe into "5"" pipe". Since the quotes are added whatever the text holds, commas and
// line breaks inside a value need no further care.
QString csvCell(QString text) {
  text.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QList<double> ColumnTabsMm(const QTableView &grid, double pageWidthMm) {
  const auto columns = visibleColumns(grid);
  int total = 0;
  for (const VisibleColumn &c : columns)
    total += c.width;
  // The 20 mm are the 10 mm margins left and right. Widths of 100 and 300 pixels on a 210 mm page
  // give 190 / 400 = 0.475, so tabs of 47.5 and 142.5 mm. The fallback of 1.0 avoids dividing by
  // zero when nothing is visible.
  const double scale = total != 0 ? (pageWidthMm - 20.0) / total : 1.0;
  QList<double> tabs;
  for (const VisibleColumn &c : columns)
    tabs << c.width * scale;
  return tabs;
}

QStringList VisibleCaptions(const QTableView &grid) {
  QStringList captions;
  for (const VisibleColumn &c : visibleColumns(grid))
    captions << grid.model()->headerData(c.logical, Qt::Horizontal, Qt::DisplayRole).toString();
  return captions;
}

QList<QStringList> VisibleRows(const QTableView &grid) {
  QList<QStringList> rows;
  const QAbstractItemModel *model = grid.model();
  if (!model)
    return rows;
  // Read once before the loop, so each row has the same number of cells, in the same order as
  // VisibleCaptions.
  const auto columns = visibleColumns(grid);
  for (int r = 0; r < model->rowCount(); ++r) {
    if (grid.isRowHidden(r))
      continue;
    QStringList row;
    for (const VisibleColumn &c : columns)
      row << cellText(*model, model->index(r, c.logical));
    rows << row;
  }
  return rows;
}

// --- printing ---------------------------------------------------------------------------

namespace {

// Lays the report out page by page; paints only when a painter is given, so
// a first pass can count the pages for "Page n of m".
class ResultsReport {
public:
  ResultsReport(const QTableView &grid, const QString &caption, QPrinter &printer)
      : m_grid(grid), m_caption(caption), m_printer(printer) {
    // mm() depends on the resolution, so it is set before the tabs are worked out. The paper is
    // measured in device pixels over the full sheet; dividing its width by mm(1) turns it back
    // into millimetres for ColumnTabsMm.
    m_dpi = printer.resolution();
    m_paper = printer.pageLayout().fullRectPixels(m_dpi);
    m_font = grid.font();
    m_tabs = ColumnTabsMm(grid, m_paper.width() / mm(1));
    m_captions = VisibleCaptions(grid);
    m_rows = VisibleRows(grid);
  }

  // Resets painter, total and page number, then lays out from the top. The position moves on the
  // same way with or without a painter, which is why the counting pass arrives at the page total
  // of the painting pass. The total matters only to the footer, so the counting pass can give 0.
  int Run(QPainter *painter, int totalPages) {
    m_painter = painter;
    m_total = totalPages;
    m_page = 0;
    newPage();
    printHeader();
    for (const QStringList &row : m_rows) {
      // Breaks the page before the rows reach the bottom 20 mm, where the footer stands. The row
      // is printed after the break without a second test, so the loop moves on even on a very
      // small page.
      if (linesLeft() < 3) {
        newPage();
        printHeader();
      }
      printRow(row, false, QStringLiteral("LR"));
    }
    // newPage() closes the earlier pages; the last page has no successor and gets its footer here.
    footer();
    return m_page;
  }

private:
  // Device pixels for a length: at 300 dpi, 10 mm are 10 × 300 / 25.4, about 118 pixels.
  double mm(double millimetres) const { return millimetres * m_dpi / 25.4; }
  // Measured against the printer, not the screen, so the height is in the same device pixels as
  // m_y.
  double lineHeight() const { return QFontMetricsF(m_font, &m_printer).height() * 1.2; }
  // The cast cuts off fractions, so a line that fits only in part is not counted: room for 2.9
  // lines gives 2 and leads to a page break in Run().
  int linesLeft() const { return int((m_paper.height() - mm(20) - m_y) / lineHeight()); }

  void newPage() {
    // The footer has to come before the printer's page change and before the page number rises, or
    // it would land on the next sheet with the wrong number. For the first page neither is done,
    // because beginning the painter has already opened it.
    if (m_page > 0) {
      footer();
      if (m_painter)
        m_printer.newPage();
    }
    ++m_page;
    m_y = mm(10);
  }

  void footer() {
    if (!m_painter)
      return;
    QFont bold = m_font;
    bold.setBold(true);
    m_painter->setFont(bold);
    // 10 mm above the paper's lower edge, inside the 20 mm that linesLeft() keeps free of rows.
    const double baseline = m_paper.height() - mm(10);
    m_painter->drawText(QPointF(mm(12), baseline),
                        QStringLiteral("Printed: ") + QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    const QString page = QStringLiteral("Page %1 of %2").arg(m_page).arg(m_total);
    // The width in the bold font is needed to place the text so that it ends 12 mm from the right
    // edge.
    const double width = QFontMetricsF(bold, &m_printer).horizontalAdvance(page);
    m_painter->drawText(QPointF(m_paper.width() - mm(12) - width, baseline), page);
  }

  void printHeader() {
    QFont title = m_font;
    title.setBold(true);
    // A font sized in pixels reports a point size of -1; 9 points are assumed then, giving an 18
    // point title.
    title.setPointSizeF((m_font.pointSizeF() > 0 ? m_font.pointSizeF() : 9) * 2);
    const double titleHeight = QFontMetricsF(title, &m_printer).height();
    if (m_painter) {
      m_painter->setFont(title);
      m_painter->drawText(QRectF(0, m_y, m_paper.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                          QStringLiteral("Search Results Report"));
    }
    // Moved outside the painter test, here and after the caption, so that the counting pass uses
    // up the same height as the painting pass.
    m_y += titleHeight * 2;
    if (m_painter)
      m_painter->drawText(QRectF(mm(10), m_y, m_paper.width() - mm(20), titleHeight), Qt::AlignLeft | Qt::AlignTop,
                          m_caption);
    m_y += titleHeight * 2;
    printRow(m_captions, true, QStringLiteral("LTRB"));
  }

  // The letters in sides choose the borders: L, T, R and B for left, top, right and bottom. The
  // header passes LTRB for a full box, the data rows LR for the vertical lines only.
  void printRow(const QStringList &cells, bool bold, const QString &sides) {
    const double height = lineHeight();
    if (m_painter) {
      QFont font = m_font;
      font.setBold(bold);
      m_painter->setFont(font);
      double x = mm(10);
      for (int c = 0; c < m_tabs.size(); ++c) {
        const double width = mm(m_tabs[c]);
        const QRectF cell(x, m_y, width, height);
        if (sides.contains(QLatin1Char('L')))
          m_painter->drawLine(cell.topLeft(), cell.bottomLeft());
        if (sides.contains(QLatin1Char('R')))
          m_painter->drawLine(cell.topRight(), cell.bottomRight());
        if (sides.contains(QLatin1Char('T')))
          m_painter->drawLine(cell.topLeft(), cell.topRight());
        if (sides.contains(QLatin1Char('B')))
          m_painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        // The tabs decide how many cells are drawn; a row with fewer texts gets empty cells with
        // their borders.
        const QString text = c < cells.size() ? cells[c] : QString();
        // The text is inset by 1 mm on each side, so it is shortened to the cell width less 2 mm,
        // with an ellipsis at the end.
        m_painter->drawText(cell.adjusted(mm(1), 0, -mm(1), 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                            QFontMetricsF(font, &m_printer).elidedText(text, Qt::ElideRight, width - mm(2)));
        x += width;
      }
    }
    m_y += height;
  }

  const QTableView &m_grid;
  QString m_caption;
  QPrinter &m_printer;
  // Null during the counting pass; each drawing step tests it first.
  QPainter *m_painter = nullptr;
  int m_dpi = 300;
  QRect m_paper;
  QFont m_font;
  QList<double> m_tabs;
  QStringList m_captions;
  QList<QStringList> m_rows;
  // Distance from the top of the paper to the next line, in device pixels; newPage() sets it back
  // to 10 mm.
  double m_y = 0;
  // 0 until the first newPage(), which uses that to tell the first page from later ones.
  int m_page = 0;
  int m_total = 0;
};

// Destination, copies, collation and duplex, and the printer's own setup.
class TReportSetupDlg : public TProjectTemplateMenuBaseDlg {
public:
  // The fields start with the printer's present settings and are written back only by Apply(), so
  // cancelling leaves copies, collation and duplex as this dialog's own fields found them.
  TReportSetupDlg(QPrinter &printer, QWidget *parent) : TProjectTemplateMenuBaseDlg(parent), m_printer(printer) {
    setObjectName(QStringLiteral("ReportSetupDlg"));
    setWindowTitle(QStringLiteral("Report Setup"));
    auto *destination = new QGroupBox(QStringLiteral("Destination"), Body());
    PreviewRb = new QRadioButton(QStringLiteral("Preview"), destination);
    PreviewRb->setObjectName(QStringLiteral("PreviewRb"));
    PreviewRb->setChecked(true);
    PrinterRb = new QRadioButton(QStringLiteral("Printer"), destination);
    PrinterRb->setObjectName(QStringLiteral("PrinterRb"));
    auto *d = new QVBoxLayout(destination);
    d->addWidget(PreviewRb);
    d->addWidget(PrinterRb);
    CopiesEdit = new QSpinBox(Body());
    CopiesEdit->setObjectName(QStringLiteral("CopiesEdit"));
    CopiesEdit->setRange(1, 999);
    CopiesEdit->setValue(qMax(1, printer.copyCount()));
    CollateChk = new QCheckBox(QStringLiteral("Collate"), Body());
    CollateChk->setObjectName(QStringLiteral("CollateChk"));
    CollateChk->setChecked(printer.collateCopies());
    DuplexChk = new QCheckBox(QStringLiteral("Duplex"), Body());
    DuplexChk->setObjectName(QStringLiteral("DuplexChk"));
    DuplexChk->setChecked(printer.duplex() != QPrinter::DuplexNone);
    auto *setup = new QPushButton(QStringLiteral("Printer Setup..."), Body());
    setup->setObjectName(QStringLiteral("PrinterSetupBtn"));
    // Works directly on the shared printer, so a choice accepted there takes effect without
    // waiting for Apply().
    connect(setup, &QPushButton::clicked, this, [this] {
      QPrintDialog dialog(&m_printer, this);
      dialog.setWindowTitle(QStringLiteral("Report Setup"));
      dialog.exec();
    });
    auto *form = new QFormLayout(Body());
    form->addRow(destination);
    form->addRow(QStringLiteral("Copies"), CopiesEdit);
    form->addRow(CollateChk);
    form->addRow(DuplexChk);
    form->addRow(setup);
  }
  // Called once the dialog is accepted, so its values replace what the printer's own setup chose
  // for copies, collation and duplex.
  void Apply() {
    m_printer.setCopyCount(CopiesEdit->value());
    m_printer.setCollateCopies(CollateChk->isChecked());
    m_printer.setDuplex(DuplexChk->isChecked() ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
  }
  QRadioButton *PreviewRb, *PrinterRb;
  QSpinBox *CopiesEdit;
  QCheckBox *CollateChk, *DuplexChk;

private:
  QPrinter &m_printer;
};

} // namespace

int PrintResults(const QTableView &grid, const QString &formCaption, QPrinter &printer) {
  // Set before the reports are built, because ResultsReport measures from the edge of the paper
  // and keeps its own margins; with printable-area coordinates the page would be shifted.
  printer.setFullPage(true);
  // Counts the pages before the painter starts, as "Page n of m" needs the total already on page
  // 1. Each pass builds its own report and reads the grid anew.
  const int pages = ResultsReport(grid, formCaption, printer).Run(nullptr, 0);
  QPainter painter;
  if (!painter.begin(&printer))
    throw Exception(QStringLiteral("The printer could not be started."));
  ResultsReport(grid, formCaption, printer).Run(&painter, pages);
  // Ends the job before returning, so the printer is finished with when the caller goes on.
  painter.end();
  return pages;
}

void PrintResultsBtnClick(const QTableView &grid, const QString &formCaption, QWidget *parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("ReportPrinter Report"));
  TReportSetupDlg setup(printer, parent);
  if (setup.exec() != QDialog::Accepted)
    return;
  setup.Apply();
  // An EAbort thrown in here ends the printing silently; other standard exceptions become an error
  // box.
  try {
    if (setup.PrinterRb->isChecked()) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // Restores the cursor on both ways out. When PrintResults throws, this is destroyed before
      // the handler below runs, so the error box appears with the normal cursor.
      struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
      } restore;
      PrintResults(grid, formCaption, printer);
      return;
    }
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("ReportPreviewDlg"));
    preview.setWindowTitle(QStringLiteral("Report Preview"));
    // The preview asks for its pages again when settings such as the paper change, and the report
    // is then laid out afresh for the printer it passes. Capturing by reference works because
    // exec() returns before grid and caption go out of scope.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&grid, &formCaption](QPrinter *target) { PrintResults(grid, formCaption, *target); });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
  } catch (const EAbort &) {
  } catch (const std::exception &e) {
    MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, parent);
  }
}

// --- CSV ----------------------------------------------------------------------------------

void PrepareExportDialog(QFileDialog &dialog, const QString &extension) {
  dialog.selectFile(QString());
  dialog.setNameFilters({});
  dialog.setWindowTitle(QStringLiteral("Export to ") + extension);
  // With csv the suffix is added to a name typed without one, so orders becomes orders.csv, and
  // the filter below reads csv (*.csv).
  dialog.setDefaultSuffix(extension);
  dialog.setNameFilter(extension + QStringLiteral(" (*.") + extension + QLatin1Char(')'));
}

// Truncates an existing file on opening, so asking about replacement is up to the caller. The text
// is collected in memory as UTF-8 without a byte order mark and written in one go, the captions as
// first line.
void ExportGridToCsv(const QTableView &grid, const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  QByteArray bytes;
  const auto addLine = [&bytes](const QStringList &cells) {
    QStringList quoted;
    for (const QString &cell : cells)
      quoted << csvCell(cell);
    bytes += quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
  };
  addLine(VisibleCaptions(grid));
  for (const QStringList &row : VisibleRows(grid))
    addLine(row);
  // A full disk may show only when buffered data is flushed, so both a short write and a failed
  // flush count as errors.
  if (file.write(bytes) != bytes.size() || !file.flush())
    throw Exception(QStringLiteral("Cannot write to file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

bool ExportBtnClick(const QTableView &grid, QWidget *parent) {
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("ExportSaveDialog"));
  TNameOnlyIconProvider icons;
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  // Asked through the message service below, as every box of the program.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setSizeGripEnabled(true);
  PrepareExportDialog(dialog, QStringLiteral("csv"));
  const int result = RunExportDialog ? RunExportDialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  const QString fileName = dialog.selectedFiles().constFirst();
  // Answering anything but Yes leaves the existing file untouched and counts as cancelled.
  if (QFileInfo::exists(fileName) &&
      MessageDlg(QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(QDir::toNativeSeparators(fileName)),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, parent) != mrYes)
    return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    ExportGridToCsv(grid, fileName);
    QApplication::restoreOverrideCursor();
  } catch (const std::exception &e) {
    // Restored before the box opens, so the user does not answer it under the wait cursor.
    QApplication::restoreOverrideCursor();
    MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, parent);
  }
  // Also reached after a write error, which the box has already reported.
  return true;
}

TDataSet *GridDataSet(const QTableView &grid) {
  QAbstractItemModel *model = grid.model();
  // Peels off stacked proxies, for example a sorting proxy over a filtering one, until the source
  // model is left. A null model ends the loop and leads to a null result.
  while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
    model = proxy->sourceModel();
  auto *dataSetModel = qobject_cast<TDataSetModel *>(model);
  return dataSetModel ? dataSetModel->DataSet() : nullptr;
}

void ApplyLookupComboRefresh(QWidget *form, const QString &refreshDropDownList) {
  const QString option = refreshDropDownList.trimmed();
  // Blanks around the option are ignored, so " 2 " counts as 2. Any other text, an empty one
  // included, switches the requery off. Only combos that exist at the time of the call are
  // reached.
  const int mode = option == QLatin1String("2")   ? TLookupComboBox::rmOnF5
                   : option == QLatin1String("1") ? TLookupComboBox::rmOnDropDown
                                                  : TLookupComboBox::rmNone;
  for (TLookupComboBox *combo : form->findChildren<TLookupComboBox *>())
    combo->SetRefreshMode(mode);
}

} // namespace ResultOutput

// --- grid menu ----------------------------------------------------------------------------

TGridMenu::TGridMenu(QObject *actionList, QWidget *parent) : QMenu(parent), m_actionList(actionList) {
  setObjectName(QStringLiteral("GridMenu"));
  // Made a child of the action list when there is one, so the action can be found there beside the
  // form's other actions.
  ExportGridAction = new QAction(QStringLiteral("Export"), actionList ? actionList : this);
  ExportGridAction->setObjectName(QStringLiteral("ExportGridAction"));
  ExportGridAction->setProperty("Category", QStringLiteral("GridButton"));
  connect(ExportGridAction, &QAction::triggered, this, &TGridMenu::ExportGridActionExecute);
  ApplyMenuStyle(this);
}

void TGridMenu::AttachGrid(QTableView *grid) {
  // This policy makes Qt send the signal instead of showing a menu of its own. The position comes
  // in viewport coordinates for a scrolling view, hence the mapping through the viewport. One menu
  // can serve several grids, as each connection remembers its own.
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &pos) {
    GridMenuPopup(grid);
    popup(grid->viewport()->mapToGlobal(pos));
  });
}

void TGridMenu::GridMenuPopup(QTableView *grid) {
  // clear() deletes items the menu itself owns, such as those made by menu.addAction(text), and
  // only detaches actions owned by the action list.
  clear();
  // Remembered for ExportGridActionExecute(), which runs later, when the user picks the item.
  m_grid = grid;
  addAction(ExportGridAction);
  if (!m_actionList || !grid)
    return;
  // An action with the category AssetGrid shows up only in the menu of the grid named AssetGrid.
  // Grids without a name are ruled out, or they would match the actions that have no category.
  // Export is skipped because it was added above.
  for (QAction *action : m_actionList->findChildren<QAction *>())
    if (action != ExportGridAction && action->isVisible() &&
        action->property("Category").toString() == grid->objectName() && !grid->objectName().isEmpty())
      addAction(action);
  // Looks only at the grid's direct children, where the TGridMenuMore constructor puts the object;
  // one found is used, further ones are not asked.
  if (const auto *more = grid->findChild<TGridMenuMore *>(QString(), Qt::FindDirectChildrenOnly))
    more->AddTo(*this);
}

TGridMenuMore::TGridMenuMore(QTableView *grid, std::function<void(QMenu &menu)> more)
    : QObject(grid), m_more(std::move(more)) {}

void TGridMenuMore::AddTo(QMenu &menu) const {
  if (m_more)
    m_more(menu);
}

void TGridMenu::ExportGridActionExecute() {
  // The guarded pointer is null before the first pop-up and after the grid was destroyed; nothing
  // is exported then, nor for a grid whose model is not backed by a dataset.
  if (!m_grid || !MainDM)
    return;
  if (TDataSet *dataSet = ResultOutput::GridDataSet(*m_grid)) {
    try {
      MainDM->ExportDataSet(*dataSet, m_grid->objectName());
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
      MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, parentWidget());
    }
  }
}

// --- dropped files ------------------------------------------------------------------------

namespace {

// Keeps only links to local files. Dragging a web link gives an empty list, by which the event
// filter knows to leave the drag alone.
QStringList localFiles(const QMimeData *mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls())
    return paths;
  for (const QUrl &url : mime->urls())
    if (url.isLocalFile())
      paths << url.toLocalFile();
  return paths;
}

} // namespace

TFileDropHandler::TFileDropHandler(QWidget *form) : QObject(form), m_form(form) {
  setObjectName(QStringLiteral("FileDropHandler"));
  // Drags over children that do not take drops themselves go to the form, so one filter on the
  // form covers the grids inside it.
  form->setAcceptDrops(true);
  form->installEventFilter(this);
}

TFileDropHandler::~TFileDropHandler() {
  // Null when the form itself is being destroyed; there is nothing to undo then.
  if (m_form) {
    m_form->removeEventFilter(this);
    m_form->setAcceptDrops(false);
  }
}

// An empty handler takes the grid out of the map; another one replaces the present handler.
void TFileDropHandler::SetEndDragHandler(QTableView *grid, TEndDragHandler handler) {
  if (!handler) {
    m_handlers.erase(grid);
    return;
  }
  m_handlers[grid] = std::move(handler);
  // Drops the entry with its grid, so no dead pointer stays as a key and a later grid at the same
  // address cannot inherit the handler. Setting a handler again adds another connection, but
  // erasing a missing key does nothing.
  connect(grid, &QObject::destroyed, this, [this, grid] { m_handlers.erase(grid); });
}

QWidget *TFileDropHandler::FindControlAt(QWidget *parent, const QPoint &globalPos) {
  if (!parent || !parent->isVisible() || !parent->rect().contains(parent->mapFromGlobal(globalPos)))
    return nullptr;
  const QObjectList &children = parent->children();
  // Later siblings lie on top of earlier ones in Qt's stacking, so the search runs backwards to
  // find what the user sees. Children that are windows of their own are passed over, since they
  // are not part of the form's surface.
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto *child = qobject_cast<QWidget *>(*it);
    if (!child || child->isWindow())
      continue;
    if (QWidget *found = FindControlAt(child, globalPos))
      return found;
  }
  return parent;
}

bool TFileDropHandler::DropFiles(const QStringList &paths, const QPoint &formPos) {
  if (!m_form || paths.isEmpty())
    return false;
  QWidget *control = FindControlAt(m_form, m_form->mapToGlobal(formPos));
  // The grid's own window in Qt is its viewport.
  auto *grid = qobject_cast<QTableView *>(control);
  // A drop on a cell normally finds the viewport, whose parent is the table. Only the table or its
  // viewport counts: a header or an open cell editor under the point leads to no grid, and the
  // drop is refused.
  if (!grid && control)
    if (auto *owner = qobject_cast<QTableView *>(control->parentWidget()); owner && owner->viewport() == control)
      grid = owner;
  const auto handler = grid ? m_handlers.find(grid) : m_handlers.end();
  if (handler == m_handlers.end())
    return false;
  auto drop = std::make_unique<TTVQFileDropObject>();
  for (const QString &path : paths)
    drop->Files << QFileInfo(path).absoluteFilePath();
  // A copy: the handler may replace itself while it runs.
  const TEndDragHandler call = handler->second;
  // Hands over ownership of the drop object, which is not touched here afterwards.
  call(m_form, std::move(drop), formPos);
  return true;
}

bool TFileDropHandler::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_form)
    return false;
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    // Both the enter and the move event derive from QDropEvent, so one cast serves the two cases.
    auto *drag = static_cast<QDropEvent *>(event);
    if (localFiles(drag->mimeData()).isEmpty())
      return false;
    drag->acceptProposedAction();
    return true;
  }
  case QEvent::Drop: {
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList paths = localFiles(drop->mimeData());
    if (paths.isEmpty())
      return false;
    // Drops on anything but a grid with a handler are ignored.
    DropFiles(paths, drop->position().toPoint());
    // Accepted and consumed whether or not a handler took the files, as the result of DropFiles()
    // is not used.
    drop->acceptProposedAction();
    return true;
  }
  default:
    return false;
  }
}

// --- hints --------------------------------------------------------------------------------

namespace {

// The binding whose editor is the control or holds it (a combo's line edit).
TFieldBinding *bindingOf(QWidget *control) {
  if (!control)
    return nullptr;
  QWidget *window = control->window();
  // Climbs from the control towards its window and returns the first match, so the innermost
  // editor wins. Over a combo's line edit the first round finds nothing and the second, at the
  // combo, finds the binding. Each level looks at the TFieldBindings collections first, then at
  // single TFieldBinding objects.
  for (QWidget *w = control; w; w = w->parentWidget()) {
    for (const TFieldBindings *bindings : window->findChildren<TFieldBindings *>())
      for (const auto &binding : bindings->Bindings())
        if (binding->Editor() == w)
          return binding.get();
    for (TFieldBinding *binding : window->findChildren<TFieldBinding *>())
      if (binding->Editor() == w)
        return binding;
    // The bindings were collected from this window only, so a parent window above it has nothing
    // to match.
    if (w->isWindow())
      break;
  }
  return nullptr;
}

} // namespace

THintHandler::THintHandler(QWidget *form, std::function<bool()> inBrowseState)
    : QObject(form), m_form(form), m_inBrowseState(std::move(inBrowseState)) {
  setObjectName(QStringLiteral("ApplicationEvents"));
  // On the application object the filter sees the events of widgets anywhere in the program, so
  // eventFilter() has to sort out its own.
  qApp->installEventFilter(this);
}

THintHandler::~THintHandler() { qApp->removeEventFilter(this); }

QWidget *THintHandler::FindControlAtPos(const QPoint &globalPos, bool allowDisabled) {
  QWidget *control = QApplication::widgetAt(globalPos);
  // Climbs from a disabled control to the nearest enabled ancestor; the result is null when there
  // is none or no widget lies under the point.
  if (!allowDisabled)
    while (control && !control->isEnabled())
      control = control->parentWidget();
  return control;
}

bool THintHandler::HintFor(QWidget *control, QString &hintText, bool &canShow) {
  const TFieldBinding *binding = bindingOf(control);
  // Without an open dataset there is no current value to show, so the control keeps its own hint.
  if (!binding || !binding->DataSet() || !binding->DataSet()->Active())
    return false;
  const TField *field = binding->Field();
  QWidget *editor = binding->Editor();
  if (!field || !editor)
    return false;
  if (qobject_cast<QPlainTextEdit *>(editor) || qobject_cast<QTextEdit *>(editor)) {
    hintText = field->AsString();
    canShow = false;
    return true;
  }
  if (auto *combo = qobject_cast<TLookupComboBox *>(editor)) {
    // Stays empty when the key cannot be read, so the hint falls back to the text alone. Otherwise
    // key 12 with the text Main Store gives "12 - Main Store".
    QString key;
    try {
      key = field->AsString() + QStringLiteral(" - ");
    } catch (const std::exception &) {
    }
    hintText = key + combo->currentText();
    canShow = true;
    return true;
  }
  if (qobject_cast<TDateEdit *>(editor) || qobject_cast<TTimeEdit *>(editor)) {
    if (field->IsNull())
      return false;
    // The formatter needs both parts: a pure date is given midnight, a pure time today's date.
    const QDateTime value = field->DataType() == TFieldType::ftDate ? QDateTime(field->AsDate(), QTime(0, 0))
                            : field->DataType() == TFieldType::ftTime
                                ? QDateTime(QDate::currentDate(), field->AsTime())
                                : field->AsDateTime();
    hintText = QLocale().toString(value, QLocale::ShortFormat);
    canShow = true;
    return true;
  }
  if (qobject_cast<QLineEdit *>(editor)) {
    hintText = field->DisplayText();
    canShow = true;
    return true;
  }
  return false;
}

bool THintHandler::eventFilter(QObject *watched, QEvent *event) {
  // Tested first because the filter is called for each event in the program, and nearly all of
  // them end here.
  if (event->type() != QEvent::ToolTip || !m_form)
    return false;
  auto *widget = qobject_cast<QWidget *>(watched);
  if (!widget || widget->objectName().isEmpty() || widget->objectName() == QLatin1String("PlanGrid"))
    return false;
  try {
    // Without a browse test the hints are on at all times; with one, they show only while it
    // answers true.
    if (m_inBrowseState && !m_inBrowseState())
      return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    QWidget *control = FindControlAtPos(help->globalPos(), true);
    QString text;
    bool canShow = true;
    // Widgets not bound to a field end here and get Qt's usual tooltip.
    if (!HintFor(control ? control : widget, text, canShow))
      return false;
    // Returning true swallows the event, so the memo does not show its own tooltip either; one
    // still open from another control is hidden.
    if (!canShow) {
      QToolTip::hideText();
      return true;
    }
    // 2500 milliseconds stand in while there is no main data module to ask.
    const int visibleMs = MainDM ? MainDM->GetHintVisibleTime() : 2500;
    QToolTip::showText(help->globalPos(), text, widget, QRect(), visibleMs);
    return true;
  } catch (const std::exception &) {
    return false; // the default hint
  }
}
