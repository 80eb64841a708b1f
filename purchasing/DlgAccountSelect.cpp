#include "DlgAccountSelect.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DataSet.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace {
constexpr int kSegments = 8;
// The Int setting naming the segment that stands for the customer.
constexpr int kAccountDebtorSegmentID = 15;
// The filters the account list takes; other fields of the filter row are
// for display only.
bool IsListParameter(const QString &field) {
  return field.startsWith(QLatin1String("AccountSegmentID")) || field == QLatin1String("AccountCode") ||
         field == QLatin1String("AccountDescription");
}
} // namespace

TAccountSelectDlg::TAccountSelectDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("AccountSelectDlg"));
  setWindowTitle(QStringLiteral("Please select an account..."));

  const auto make = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  SegmentSP = make("SegmentSP", "LU_Segment_All;1");
  AccountListSP = make("AccountListSP", "Account_DetailedList_All;1");

  // The filter row: never posted, edited for the dialog's life.
  FilterMT = new TMemTable(this);
  FilterMT->setObjectName(QStringLiteral("FilterMT"));
  for (int n = 1; n <= kSegments; ++n)
    FilterMT->AddField(QStringLiteral("AccountSegmentID%1").arg(n), TFieldType::ftInteger);
  for (int n = 1; n <= kSegments; ++n)
    FilterMT->AddField(QStringLiteral("AccountSegmentCode%1").arg(n), TFieldType::ftString, 20);
  FilterMT->AddField(QStringLiteral("AccountCode"), TFieldType::ftString, 100);
  FilterMT->AddField(QStringLiteral("AccountDescription"), TFieldType::ftString, 100);

  FilterPnl = new QWidget(Body());
  FilterPnl->setObjectName(QStringLiteral("FilterPnl"));
  auto *filterRow = new QHBoxLayout(FilterPnl);
  filterRow->setContentsMargins(0, 0, 0, 0);
  filterRow->setSpacing(0);
  AccountCodeEdit = new QLineEdit(FilterPnl);
  AccountCodeEdit->setObjectName(QStringLiteral("AccountCodeEdit"));
  AccountDescriptionEdit = new QLineEdit(FilterPnl);
  AccountDescriptionEdit->setObjectName(QStringLiteral("AccountDescriptionEdit"));
  connect(AccountCodeEdit, &QLineEdit::textChanged, this,
          [this](const QString &text) { filterChanged(QStringLiteral("AccountCode"), text); });
  connect(AccountDescriptionEdit, &QLineEdit::textChanged, this,
          [this](const QString &text) { filterChanged(QStringLiteral("AccountDescription"), text); });

  AccountGrid = new QTableView(Body());
  AccountGrid->setObjectName(QStringLiteral("AccountGrid"));
  AccountGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  AccountGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  AccountGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AccountGrid->verticalHeader()->hide();
  AccountGridLink = new TGridLink(AccountGrid, AccountListSP);
  connect(AccountGridLink, &TGridLink::doubleClicked, this, [this] { OkClicked(); });
  // The filters stay over the columns they filter.
  connect(AccountGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitFilters(); });
  // The filter row scrolls sideways with the grid, so it never makes the
  // dialog wider than the grid is.
  auto *filterScroller = new QScrollArea(Body());
  filterScroller->setObjectName(QStringLiteral("FilterScroller"));
  filterScroller->setFrameShape(QFrame::NoFrame);
  filterScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  filterScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  filterScroller->setWidget(FilterPnl);
  connect(AccountGrid->horizontalScrollBar(), &QScrollBar::valueChanged, filterScroller->horizontalScrollBar(),
          &QScrollBar::setValue);
  FormBuilder::Column{filterScroller, AccountGrid}.AttachTo(Body());

  buildColumns();
  FormCreate();
}

int TAccountSelectDlg::SegmentColumnChars(const QString &description, int segmentLength) {
  return std::max(int(description.size()), segmentLength) + 1;
}

void TAccountSelectDlg::buildColumns() {
  auto *filterRow = static_cast<QHBoxLayout *>(FilterPnl->layout());
  const int charWidth = AccountGrid->fontMetrics().averageCharWidth();
  std::vector<TGridColumn> columns;
  SegmentSP->Close();
  SegmentSP->Open();
  for (SegmentSP->First(); !SegmentSP->Eof(); SegmentSP->Next()) {
    const int segment = SegmentSP->FieldByName(u"SegmentID").AsInteger();
    // Combos and list parameters exist for segments 1 to 8 only.
    if (segment < 1 || segment > kSegments)
      continue;
    const QString title = SegmentSP->FieldByName(u"SegmentDescription").AsString();
    const int chars = SegmentColumnChars(title, SegmentSP->FieldByName(u"SegmentLength").AsInteger());
    columns.push_back({QStringLiteral("AccountSegmentCode%1").arg(segment), chars * charWidth, title});

    auto *combo = new QComboBox(FilterPnl);
    combo->setObjectName(QStringLiteral("AccountSegment%1LuCmb").arg(segment));
    combo->addItem(QString(), QVariant());
    TADOStoredProc values(this);
    values.SetProcedureName(QStringLiteral("LU_AccountSegment_BySegmentID"));
    values.SetConnection(MainDM->ADOConnection);
    OpenWith(values, {{"SegmentID", segment}});
    for (values.First(); !values.Eof(); values.Next())
      combo->addItem(values.FieldByName(u"AccountSegmentCode").AsString() + QStringLiteral(" - ") +
                         values.FieldByName(u"AccountSegmentDesc").AsString(),
                     values.FieldByName(u"AccountSegmentID").Value());
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, segment] {
      FilterMT->FieldByName(QStringLiteral("AccountSegmentCode%1").arg(segment))
          .SetValue(combo->currentIndex() > 0 ? combo->currentText().section(QStringLiteral(" - "), 0, 0)
                                              : QVariant());
      filterChanged(QStringLiteral("AccountSegmentID%1").arg(segment), combo->currentData());
    });
    filterRow->addWidget(combo);
    SegmentCombos << combo;
    m_segmentIds << segment;
  }
  SegmentSP->Close();
  columns.push_back({QStringLiteral("AccountCode"), 20 * charWidth, QStringLiteral("Account Code")});
  columns.push_back({QStringLiteral("AccountDescription"), 40 * charWidth, QStringLiteral("AccountDescription")});
  filterRow->addWidget(AccountCodeEdit);
  filterRow->addWidget(AccountDescriptionEdit);
  filterRow->addStretch();

  FilterMT->Open();
  FilterMT->Append();
  refilter();
  AccountGridLink->SetColumnLayout(columns);
  fitFilters();
}

void TAccountSelectDlg::fitFilters() {
  QHeaderView *header = AccountGrid->horizontalHeader();
  for (int i = 0; i < SegmentCombos.size(); ++i)
    SegmentCombos[i]->setFixedWidth(header->sectionSize(i));
  AccountCodeEdit->setFixedWidth(header->sectionSize(int(SegmentCombos.size())));
  AccountDescriptionEdit->setFixedWidth(header->sectionSize(int(SegmentCombos.size()) + 1));
  FilterPnl->adjustSize();
  if (auto *scroller = qobject_cast<QScrollArea *>(FilterPnl->parentWidget()->parentWidget()))
    scroller->setFixedHeight(FilterPnl->sizeHint().height());
}

void TAccountSelectDlg::filterChanged(const QString &field, const QVariant &value) {
  const QString text = value.toString();
  FilterMT->FieldByName(field).SetValue(value.isNull() || (value.typeId() == QMetaType::QString && text.isEmpty())
                                            ? QVariant()
                                            : value);
  refilter();
}

void TAccountSelectDlg::refilter() {
  AccountListSP->DisableControls();
  AccountListSP->Close();
  for (int i = 0; i < FilterMT->FieldCount(); ++i) {
    const TField &field = FilterMT->Fields(i);
    if (IsListParameter(field.FieldName()))
      SetInputs(*AccountListSP, {{field.FieldName(), field.Value()}});
  }
  // Only active accounts are offered; the account the dialog was opened on
  // is listed even when it sorts after the first rows.
  SetInputs(*AccountListSP, {{"InActive", false},
                             {"ShownAccountID", m_shownAccountId > 0 ? QVariant(m_shownAccountId) : QVariant()}});
  try {
    AccountListSP->Open();
  } catch (...) {
    AccountListSP->EnableControls();
    throw;
  }
  AccountListSP->EnableControls();
}

void TAccountSelectDlg::SetCompanyTenantID(int CompanyTenantID) {
  m_companyTenantId = CompanyTenantID;
  const int debtorSegment = SettingDM ? SettingDM->GetIntSetting(kAccountDebtorSegmentID) : 0;
  if (!FilterMT->Active() || debtorSegment == 0 || CompanyTenantID == 0)
    return;
  const QVariant value = Call(*MainDM->ADOConnection, QStringLiteral("Account_GetAccountSegmentID_ByDebtor"),
                             {{"CompanyTenantID", CompanyTenantID}})
                            .Value(QStringLiteral("AccountSegmentID"));
  const int index = int(m_segmentIds.indexOf(debtorSegment));
  if (index >= 0) {
    QComboBox *combo = SegmentCombos[index];
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(std::max(combo->findData(value), 0));
    combo->setEnabled(false);
  }
  filterChanged(QStringLiteral("AccountSegmentID%1").arg(debtorSegment), value);
}

void TAccountSelectDlg::SetAccountID(qint64 AccountID) {
  if (AccountListSP->Locate(QStringLiteral("AccountID"), AccountID) || AccountID <= 0)
    return;
  // Past the rows listed: list it too, when the filters let it through;
  // otherwise the list stays on the row it was on.
  const qint64 current = GetAccountID();
  m_shownAccountId = AccountID;
  RunGuarded(this, [this] { refilter(); });
  if (!AccountListSP->Locate(QStringLiteral("AccountID"), AccountID) && current > 0)
    AccountListSP->Locate(QStringLiteral("AccountID"), current);
}

qint64 TAccountSelectDlg::GetAccountID() const {
  if (!AccountListSP->Active() || AccountListSP->IsEmpty())
    return 0;
  return AccountListSP->FieldByName(u"AccountID").AsLargeInt();
}

void TAccountSelectDlg::OkClicked() {
  if (GetAccountID() <= 0) {
    MessageDlg(QStringLiteral("Please choose an Account"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}

void TAccountSelectDlg::showEvent(QShowEvent *event) {
  TProjectTemplateMenuBaseDlg::showEvent(event);
  // As wide as the account grid's columns, but never wider than the screen.
  QHeaderView *header = AccountGrid->horizontalHeader();
  int width = AccountGrid->frameWidth() * 2 + AccountGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int i = 0; i < header->count(); ++i)
    width += header->sectionSize(i);
  width += Body()->layout() ? Body()->layout()->contentsMargins().left() * 2 + 24 : 24;
  if (const QScreen *screen = this->screen())
    width = std::min(width, screen->availableGeometry().width());
  resize(width, std::max(height(), 400));
}

void TAccountSelectDlg::SetPickFilter(const QVariantMap &filter) {
  for (auto it = filter.cbegin(); it != filter.cend(); ++it)
    if (it.key().compare(QLatin1String("CompanyTenantID"), Qt::CaseInsensitive) == 0)
      SetCompanyTenantID(it.value().toInt());
}

void TAccountSelectDlg::SetPickCurrent(const QVariantMap &current) {
  for (auto it = current.cbegin(); it != current.cend(); ++it)
    if (it.key().compare(QLatin1String("AccountID"), Qt::CaseInsensitive) == 0)
      SetAccountID(it.value().toLongLong());
}

std::optional<TPickedRecord> TAccountSelectDlg::PickedRecord() const {
  const qint64 account = GetAccountID();
  if (account <= 0)
    return std::nullopt;
  return TPickedRecord{account, {}};
}

bool RegisterAccountPicker() {
  RegisterPicker(QStringLiteral("TAccountSelectDlg"), [] { return new TAccountSelectDlg; });
  return true;
}
