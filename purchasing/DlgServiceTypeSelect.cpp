#include "DlgServiceTypeSelect.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

// A text as a filter constant: quoted, its quotes doubled.
QString QuotedStr(const QString &text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
} // namespace

TServiceTypeSelectDlg::TServiceTypeSelectDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("ServiceTypeSelectDlg"));
  setWindowTitle(S("Please select a service type..."));
  ServiceTypeSP = NewStoredProc(this, "ServiceTypeSP", "LU_ServiceType_All", MainDM->ADOConnection);

  const auto searchBox = [this](const char *panelName, const char *editName, QLineEdit **edit) {
    auto *panel = new QWidget(Body());
    panel->setObjectName(S(panelName));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    *edit = new QLineEdit(panel);
    (*edit)->setObjectName(S(editName));
    layout->addWidget(*edit);
    connect(*edit, &QLineEdit::textChanged, this, [this] { ServiceTypeSearchEditChange(); });
    return panel;
  };
  CodeCol = searchBox("CodeCol", "CodeSearchEdit", &CodeSearchEdit);
  ServiceTypeCol = searchBox("ServiceTypeCol", "ServiceTypeSearchEdit", &ServiceTypeSearchEdit);
  auto *searchRow = new QWidget(Body());
  searchRow->setObjectName(S("SearchPnl"));
  auto *searchLayout = new QHBoxLayout(searchRow);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->setSpacing(0);
  searchLayout->addWidget(CodeCol);
  searchLayout->addWidget(ServiceTypeCol, 1);

  ServiceTypeGrid = new QTableView(Body());
  ServiceTypeGrid->setObjectName(S("ServiceTypeGrid"));
  ServiceTypeGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ServiceTypeGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ServiceTypeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ServiceTypeGrid->setWordWrap(true);
  ServiceTypeGrid->verticalHeader()->hide();
  ServiceTypeGrid->horizontalHeader()->setSectionsMovable(true);
  ServiceTypeGridLink = new TGridLink(ServiceTypeGrid, ServiceTypeSP);
  connect(ServiceTypeGridLink, &TGridLink::doubleClicked, this, [this] { OkClicked(); });
  connect(ServiceTypeGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this] { ServiceTypeGridColWidthChanged(); });
  connect(ServiceTypeGrid->horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this] { ServiceTypeGridColumnMoved(); });
  FormBuilder::Column{searchRow, ServiceTypeGrid}.AttachTo(Body());

  // Every service type, inactive ones too, until the user searches.
  ServiceTypeSP->Open();
  const int charWidth = ServiceTypeGrid->fontMetrics().averageCharWidth();
  ServiceTypeGridLink->SetColumnLayout({{S("ItemID"), 14 * charWidth, S("Code")},
                                        {S("ServiceTypeDesc"), 70 * charWidth, S("Service Type")}});
  resize(std::max(width(), 90 * charWidth), std::max(height(), 420));
  FormCreate();
  ServiceTypeGridColWidthChanged();
}

void TServiceTypeSelectDlg::SetServiceTypeID(int ServiceTypeID) {
  if (!ServiceTypeSP->Locate(S("ServiceTypeID"), ServiceTypeID))
    ServiceTypeSP->First();
}

int TServiceTypeSelectDlg::GetServiceTypeID() const {
  if (!ServiceTypeSP->Active() || ServiceTypeSP->IsEmpty())
    return 0;
  return ServiceTypeSP->FieldByName(u"ServiceTypeID").AsInteger();
}

void TServiceTypeSelectDlg::ServiceTypeSearchEditChange() {
  ServiceTypeSP->SetFiltered(false);
  // Active means false or not set; the search is added to both.
  QString active = S("InActive = 0");
  QString unset = S("InActive = null");
  const QString code = CodeSearchEdit->text().trimmed();
  if (!code.isEmpty()) {
    const QString term = S(" and ItemID like ") + QuotedStr(QLatin1Char('%') + code + QLatin1Char('%'));
    active += term;
    unset += term;
  }
  const QString description = ServiceTypeSearchEdit->text().trimmed();
  if (!description.isEmpty()) {
    const QString term = S(" and ServiceTypeDesc like ") + QuotedStr(QLatin1Char('%') + description + QLatin1Char('%'));
    active += term;
    unset += term;
  }
  try {
    ServiceTypeSP->SetFilter(QLatin1Char('(') + active + S(") or (") + unset + QLatin1Char(')'));
  } catch (const std::exception &) {
    ServiceTypeSP->SetFilter(QString());
  }
  ServiceTypeSP->SetFiltered(true);
}

void TServiceTypeSelectDlg::OkClicked() {
  if (GetServiceTypeID() <= 0) {
    MessageDlg(S("Please choose a service type"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}

void TServiceTypeSelectDlg::showEvent(QShowEvent *event) {
  TProjectTemplateMenuBaseDlg::showEvent(event);
  ServiceTypeGridColWidthChanged();
}

void TServiceTypeSelectDlg::ServiceTypeGridColWidthChanged() {
  QHeaderView *header = ServiceTypeGrid->horizontalHeader();
  const int logical = header->logicalIndex(m_codeColTag);
  if (logical >= 0)
    CodeCol->setFixedWidth(header->sectionSize(logical) + 2);
}

void TServiceTypeSelectDlg::ServiceTypeGridColumnMoved() {
  // The code box follows the code column to the other side.
  auto *row = static_cast<QHBoxLayout *>(CodeCol->parentWidget()->layout());
  row->removeWidget(CodeCol);
  if (m_codeColTag != 0) {
    row->insertWidget(0, CodeCol);
    m_codeColTag = 0;
  } else {
    row->addWidget(CodeCol);
    m_codeColTag = 1;
  }
  ServiceTypeGridColWidthChanged();
}

std::optional<int> PickServiceType(QWidget *owner, int serviceTypeId) {
  TServiceTypeSelectDlg picker(owner);
  picker.SetServiceTypeID(serviceTypeId);
  if (picker.exec() != QDialog::Accepted)
    return std::nullopt;
  return picker.GetServiceTypeID();
}
