/*
 * Gives forms their shared behaviour through a helper that keeps a pointer to the form widget, and
 * builds the OK/Cancel dialog on it. FormCreate styles the menus and prepares the grids once the
 * controls exist; the dialog's first show runs it if nothing did before. A title click on a
 * prepared grid posts a pending edit, then sorts the dataset. In the dialog, OK goes through
 * SaveSession, which posts, runs the save phases and commits before the dialog is accepted, while
 * reject rolls back an edit that is still open.
 */
#include "TemplateFrmMenuBase.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MenuStyle.h"
#include "MessageService.h"
#include "PriceLineRule.h"
#include "ProcCall.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kButtonRowHeight = 41;
constexpr int kButtonTop = 8;
// Dynamic property set on a grid once SetupGrid has handled it. Without the mark a second call
// would connect the title click twice, and one click would sort ascending and at once descending.
const char *const kGridSetUp = "TavimorGridSetUp";

// Read-only cells on the button face; the selected row in the lightened
// highlight, with text that stays readable on it.
class TGridCellColors : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *model = qobject_cast<const TDataSetModel *>(index.model());
    if (const TField *field = model ? model->FieldOf(index.column()) : nullptr; field && field->ReadOnly)
      option->backgroundBrush = option->palette.brush(QPalette::Active, QPalette::Button);
    const int depthClass = TTemplateMenuBaseFrm::ColorDepthClass(ScreenDepth(option->widget));
    const QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
    option->palette.setColor(QPalette::Highlight, TTemplateMenuBaseFrm::LightenColor(highlight, depthClass));
    option->palette.setColor(QPalette::HighlightedText, depthClass >= 4 ? QColor(Qt::black) : QColor(Qt::white));
  }
};

} // namespace

// --- shared form behaviour ---------------------------------------------------------

TTemplateMenuBaseFrm::TTemplateMenuBaseFrm(QWidget *form) : m_form(form) {}

void TTemplateMenuBaseFrm::FormCreate() {
  m_formCreated = true;
  SetupOwnerDrawMenus(m_form->findChild<QMenuBar *>());
  for (QTableView *grid : m_form->findChildren<QTableView *>())
    SetupGrid(grid);
}

void TTemplateMenuBaseFrm::EnsureFormCreated() {
  if (!m_formCreated)
    FormCreate();
}

int TTemplateMenuBaseFrm::ColorDepthClass(int bitsPerPixel) { return ::ColorDepthClass(bitsPerPixel); }

int TTemplateMenuBaseFrm::GetColorDepthClass() const { return ColorDepthClass(ScreenDepth(m_form)); }

QColor TTemplateMenuBaseFrm::LightenColor(const QColor &color, int colorDepthClass) {
  return ::LightenColor(color, colorDepthClass);
}

QColor TTemplateMenuBaseFrm::LightenColor(const QColor &color) const {
  return LightenColor(color, GetColorDepthClass());
}

void TTemplateMenuBaseFrm::ApplySecurity(qint64 UserID, TDataSet &Proc) {
  if (auto *procedure = qobject_cast<TADOStoredProc *>(&Proc)) {
    OpenWith(*procedure, {{"UserID", UserID}, {"FormName", QString::fromLatin1(m_form->metaObject()->className())}});
  } else if (!Proc.Active()) {
    Proc.Open();
  }
  // The fields are looked up once, after the open, and read the current row as the loop moves on.
  // A null Allow disables the action just as 0 does.
  const TField &actionName = Proc.FieldByName(u"ActionName");
  const TField &allow = Proc.FieldByName(u"Allow");
  for (Proc.First(); !Proc.Eof(); Proc.Next()) {
    const QString name = actionName.AsString();
    if (name.isEmpty())
      continue;
    // A menu, button or any other control of that name is not an action.
    if (auto *action = qobject_cast<QAction *>(m_form->findChild<QObject *>(name)))
      action->setEnabled(!allow.IsNull() && allow.AsInteger() == 1);
  }
}

// --- grids ------------------------------------------------------------------------

void TTemplateMenuBaseFrm::SortStoredProc(TDataSet &Proc, const QString &FieldName) {
  const TBookmark row = Proc.GetBookmark();
  const QString before = Proc.Sort();
  const QString ascending = FieldName + QStringLiteral(" ASC");
  // Holds the views still while the order changes. The steps below swallow standard exceptions, so
  // EnableControls at the end is reached and the pair stays balanced.
  Proc.DisableControls();
  try {
    // A field Name goes from any other order to Name ASC, on the next click to Name DESC, and then
    // back to Name ASC, since only an exact match with the ascending text turns the direction.
    Proc.SetSort(before == ascending ? FieldName + QStringLiteral(" DESC") : ascending);
  } catch (const std::exception &) {
    // The grid keeps its order; the old one must stay usable.
    try {
      Proc.SetSort(before);
    } catch (const std::exception &) {
    }
  }
  try {
    // A list sorted by the server was read again: the old place names no row.
    if (!Proc.SortsOnServer() && Proc.BookmarkValid(row))
      Proc.GotoBookmark(row);
  } catch (const std::exception &) {
  }
  Proc.EnableControls();
}

void TTemplateMenuBaseFrm::GridTitleButtonClick(QTableView *grid, const QString &FieldName) {
  const auto *model = grid ? qobject_cast<TDataSetModel *>(grid->model()) : nullptr;
  TDataSet *dataSet = model ? model->DataSet() : nullptr;
  if (!dataSet || !dataSet->Active())
    return;
  // A pending edit is posted first because sorting may reread the rows. An abort ends the click
  // silently, another failure is shown, and in both cases the order stays as it was.
  if (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert) {
    try {
      dataSet->Post();
    } catch (const EAbort &) {
      return;
    } catch (const Exception &e) {
      MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_form);
      return;
    }
  }
  SortStoredProc(*dataSet, FieldName);
}

void TTemplateMenuBaseFrm::SetupGrid(QTableView *grid) {
  auto *model = grid ? qobject_cast<TDataSetModel *>(grid->model()) : nullptr;
  if (!model || grid->property(kGridSetUp).toBool())
    return;
  grid->setProperty(kGridSetUp, true);
  QHeaderView *header = grid->horizontalHeader();
  // The title click sorts here, in the forms' way, instead of the link's.
  for (TGridLink *link : grid->findChildren<TGridLink *>(Qt::FindDirectChildrenOnly))
    QObject::disconnect(header, &QHeaderView::sortIndicatorChanged, link, nullptr);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  // The grid is the context object, so the connection ends with it. The model is compared again
  // after the sort, in case the post or the sort led to the grid getting another one.
  QObject::connect(header, &QHeaderView::sectionClicked, grid, [this, grid, model, header](int section) {
    if (const TField *field = model->FieldOf(section))
      GridTitleButtonClick(grid, field->FieldName());
    // The header flipped its arrow on the click; it shows the dataset's order.
    if (grid->model() == model)
      header->setSortIndicator(model->SortColumn(), model->SortOrder());
  });
  // The comparison is by meta-object, so a delegate class that declares its own one stays in
  // place.
  if (grid->itemDelegate() && grid->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject)
    grid->setItemDelegate(new TGridCellColors(grid));
}

void TTemplateMenuBaseFrm::SetupOwnerDrawMenus(QMenuBar *MainMenu) {
  ApplyMenuStyle(MainMenu);
  for (QMenu *menu : m_form->findChildren<QMenu *>())
    ApplyMenuStyle(menu);
  if (MainMenu)
    MainMenu->update();
}

// --- the OK/Cancel dialog -----------------------------------------------------------

TTemplateMenuBaseDlg::TTemplateMenuBaseDlg(QWidget *parent) : QDialog(parent), TTemplateMenuBaseFrm(this) {
  setObjectName(QStringLiteral("TemplateMenuBaseDlg"));
  Session = new TEditSession(this);
  Session->SetHost(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_body = new QWidget(this);
  layout->addWidget(m_body, 1);
  ButtonsPnl = new QWidget(this);
  ButtonsPnl->setObjectName(QStringLiteral("ButtonsPnl"));
  ButtonsPnl->setFixedHeight(kButtonRowHeight);
  layout->addWidget(ButtonsPnl);
  // The buttons are in no layout: FormShow moves them by hand, so their size is fixed here and
  // their place is worked out on show and on resize.
  TemplateOkBtn = new QPushButton(tr("&Ok"), ButtonsPnl);
  TemplateOkBtn->setObjectName(QStringLiteral("TemplateOkBtn"));
  TemplateOkBtn->setDefault(true);
  TemplateCancelBtn = new QPushButton(tr("&Cancel"), ButtonsPnl);
  TemplateCancelBtn->setObjectName(QStringLiteral("TemplateCancelBtn"));
  for (QPushButton *b : {TemplateOkBtn, TemplateCancelBtn})
    b->setFixedSize(75, 25);
  connect(TemplateOkBtn, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(TemplateCancelBtn, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

QAction *TTemplateMenuBaseDlg::DeclareAction(const TActionDecl &decl) { return MakeDeclaredAction(this, decl); }

FormBuilder::TPageParts TTemplateMenuBaseDlg::Parts() { return FormBuilder::TPageParts(m_body, nullptr); }

void TTemplateMenuBaseDlg::OkClicked() {
  if (SaveSession())
    accept();
}

void TTemplateMenuBaseDlg::CancelClicked() { reject(); }

void TTemplateMenuBaseDlg::AcceptLine(TDataSet &line, const QString &table) {
  // Typed text has to reach the row first, or the mandatory check would look at the old values.
  if (!Session->CommitEditors())
    return;
  // Checked before anything is written: a refused line is never posted.
  if (!MainDM->CheckMandatoryFields(this, line, table)) {
    MessageDlg(tr("Field highlighted is required. Please fix and try again."), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  if (SaveSession())
    accept();
}

TMoney TTemplateMenuBaseDlg::TaxRateOf(TDataSet *taxCodes, const TDataSet &line, const char16_t *taxCodeField) {
  return TaxRateIn(taxCodes, line.FieldByName(taxCodeField).Value());
}

bool TTemplateMenuBaseDlg::SaveSession() {
  if (!Session->Editing())
    return true;
  bool saved = false;
  // saved turns true only after Commit. A refused post, a refusing phase or an exception leaves it
  // false, and as nothing here rolls back, the data can be corrected and OK pressed again.
  RunGuarded(this, [&] {
    if (!Session->PostAll())
      return;
    for (TSavePhase phase :
         {TSavePhase::BeforeValidation, TSavePhase::Validation, TSavePhase::BeforePost, TSavePhase::AfterPost})
      if (!Session->Pipeline.Run(phase))
        return;
    Session->Commit();
    saved = true;
  });
  // The data is committed by now, so this phase runs under its own guard and its outcome does not
  // change the result.
  if (saved)
    RunGuarded(this, [this] { Session->Pipeline.Run(TSavePhase::AfterCommit); });
  return saved;
}

void TTemplateMenuBaseDlg::reject() {
  // Qt also sends Escape and the window's close button through reject, so those undo the edit as
  // Cancel does.
  if (Session->Editing())
    RunGuarded(this, [this] { Session->Rollback(); });
  QDialog::reject();
}

void TTemplateMenuBaseDlg::FormShow() {
  const int w = ButtonsPnl->width();
  QPushButton *ok = TemplateOkBtn;
  QPushButton *cancel = TemplateCancelBtn;
  // isHidden is asked rather than isVisible, since before the dialog is on screen a button that
  // will appear is not yet visible.
  const bool okShown = !ok->isHidden(), cancelShown = !cancel->isHidden();
  // Two buttons of 75 give 150 * 1.5 = 225, so a dialog up to 225 wide counts as narrow. At 200
  // both are centred: OK at 100 - 75 - 2 = 23 and Cancel at 100 + 2 = 102.
  if ((cancel->width() + ok->width()) * 1.5 >= w) {
    if (okShown && cancelShown) {
      ok->move(int(std::floor(w / 2.0)) - ok->width() - 2, kButtonTop);
      cancel->move(int(std::ceil(w / 2.0)) + 2, kButtonTop);
    } else {
      for (QPushButton *b : {ok, cancel})
        if (!b->isHidden())
          b->move(int(std::lround((w - b->width()) / 2.0)), kButtonTop);
    }
  } else {
    // At 400 wide Cancel stands at 400 - 75 - 4 = 321 and OK at 321 - 75 - 4 = 242. With Cancel
    // hidden, OK moves on by 79 and takes the place at 321.
    cancel->move(w - cancel->width() - 4, kButtonTop);
    ok->move(cancel->x() - ok->width() - 4, kButtonTop);
    if (!cancelShown)
      ok->move(ok->x() + ok->width() + 4, kButtonTop);
  }
}

void TTemplateMenuBaseDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  EnsureFormCreated();
  FormShow();
}

void TTemplateMenuBaseDlg::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  FormShow();
}
