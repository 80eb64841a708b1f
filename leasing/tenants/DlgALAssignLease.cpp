/*
 * Two dialogs that gather the terms for starting and for ending a tenant's lease. Neither writes
 * to the database: the entries stay in the controls, for the first dialog also behind accessors
 * that turn a blank into an invalid QVariant. The first dialog refills its property list through a
 * stored procedure when the start date or the preference filter changes, and keeps the chosen
 * property if it is still offered. OK closes a dialog only once its required entries are there.
 * The tenant has to be set before the property list is read, as its id is one of the query's
 * parameters.
 */
#include "DlgALAssignLease.h"

#include "ADODataSet.h"
#include "DateEdit.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "Money.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

using namespace FormBuilder;

namespace {

// An amount typed: empty is none, anything else must read as money.
QVariant TypedAmount(const QLineEdit *edit) {
  QString text = edit->text().trimmed();
  // The validators let commas through as digit grouping, so they are dropped before parsing:
  // 1,250.50 is read as 1250.50.
  text.remove(QLatin1Char(','));
  if (text.isEmpty())
    return QVariant();
  const std::optional<TMoney> amount = TMoney::Parse(text);
  return amount ? QVariant(amount->ToString()) : QVariant();
}

} // namespace

// The property list stays empty here, since no tenant is known yet; SetTenantID only stores the id
// and does not read the list.
TALAssignLeaseDlg::TALAssignLeaseDlg(TsaADOConnection *connection, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("ALAssignLeaseDlg"));
  setWindowTitle(S("Assign Lease"));
  ListVacantPropertySP = NewStoredProc(this, "ListVacantPropertySP", "ALProperty_ListVacantProperty", connection);
  LU_TenantRentReviewSP = NewStoredProc(this, "LU_TenantRentReviewSP", "LU_TenantRentReview_All", connection);

  PropertyCmb = new QComboBox(Body());
  PropertyCmb->setObjectName(S("PropertyCmb"));
  PropertyCmb->setMinimumWidth(220);
  FilterByPreferenceCB = new QCheckBox(S("Filter by Preference"), Body());
  FilterByPreferenceCB->setObjectName(S("FilterByPreferenceCB"));
  StartDatePicker = new TDateEdit(Body());
  StartDatePicker->setObjectName(S("StartDatePicker"));
  RentEdit = new QLineEdit(Body());
  RentEdit->setObjectName(S("RentEdit"));
  // Up to 15 digits or commas, then optionally a point and at most two decimals. 1,200.50 can be
  // typed here but not as a bond, whose pattern has no point. Both patterns also match empty text,
  // so either amount may be left blank.
  RentEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9,]{0,15}(\\.[0-9]{0,2})?")), RentEdit));
  BondAmountEdit = new QLineEdit(Body());
  BondAmountEdit->setObjectName(S("BondAmountEdit"));
  BondAmountEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9,]{0,15}")), BondAmountEdit));
  RentReviewCmb = new QComboBox(Body());
  RentReviewCmb->setObjectName(S("RentReviewCmb"));
  FormBuilder::Form{S("Property"), PropertyCmb, FilterByPreferenceCB, br, S("Start Date"), StartDatePicker, br,
                    S("Rent (Monthly)"), RentEdit, br, S("Bond Amount"), BondAmountEdit, br, S("Rent Review"),
                    RentReviewCmb}
      .AttachTo(Body());

  // The reviews are read once; the properties whenever what they depend on
  // changes, so the list the user opens is the one for what is entered.
  LU_TenantRentReviewSP->Open();
  // The first entry is blank with an invalid value, and a combo box selects the first item it is
  // given, so the dialog starts with no rent review and the user can go back to none.
  RentReviewCmb->addItem(QString(), QVariant());
  for (LU_TenantRentReviewSP->First(); !LU_TenantRentReviewSP->Eof(); LU_TenantRentReviewSP->Next())
    if (!LU_TenantRentReviewSP->FieldByName(u"InActive").AsBoolean())
      RentReviewCmb->addItem(LU_TenantRentReviewSP->FieldByName(u"RentReviewCode").AsString(),
                             LU_TenantRentReviewSP->FieldByName(u"TenantRentReviewID").Value());
  // A typed date and one picked from the calendar arrive by different signals, so both are
  // connected to the refresh.
  connect(StartDatePicker, &QLineEdit::editingFinished, this, [this] { RefreshProperties(); });
  connect(StartDatePicker, &TDateEdit::datePicked, this, [this] { RefreshProperties(); });
  connect(FilterByPreferenceCB, &QCheckBox::toggled, this, [this] { RefreshProperties(); });
  resize(420, 230);
}

void TALAssignLeaseDlg::RefreshProperties() {
  // Read before the list is cleared, as clearing loses the current item.
  const QVariant chosen = PropertyCmb->currentData();
  ListVacantPropertySP->Close();
  const QDate start = StartDate();
  // Without a valid start date the parameter gets a null that still has the date type.
  ListVacantPropertySP->Parameters().ParamByName(S("@StartDate")).SetValue(
      start.isValid() ? QVariant(start) : QVariant(QMetaType::fromType<QDate>()));
  ListVacantPropertySP->Parameters().ParamByName(S("@TenantID")).SetValue(m_tenantId);
  ListVacantPropertySP->Parameters().ParamByName(S("@PreferenceFilter")).SetValue(FilterByPreferenceCB->isChecked());
  ListVacantPropertySP->Open();
  PropertyCmb->clear();
  for (ListVacantPropertySP->First(); !ListVacantPropertySP->Eof(); ListVacantPropertySP->Next())
    PropertyCmb->addItem(ListVacantPropertySP->FieldByName(u"SitePropertyName").AsString(),
                         ListVacantPropertySP->FieldByName(u"SitePropertyID").Value());
  // Adding to an empty combo box selects its first item, so the index is always set again. With no
  // earlier choice it goes to -1. If property 12 was chosen and is no longer listed, findData also
  // gives -1, and OK then asks for a property rather than taking another one silently.
  PropertyCmb->setCurrentIndex(chosen.isValid() ? PropertyCmb->findData(chosen) : -1);
}

QVariant TALAssignLeaseDlg::SitePropertyID() const { return PropertyCmb->currentData(); }
QDate TALAssignLeaseDlg::StartDate() const { return StartDatePicker->Date(); }
QVariant TALAssignLeaseDlg::Rent() const { return TypedAmount(RentEdit); }
QVariant TALAssignLeaseDlg::BondAmount() const { return TypedAmount(BondAmountEdit); }
QVariant TALAssignLeaseDlg::TenantRentReviewID() const { return RentReviewCmb->currentData(); }

void TALAssignLeaseDlg::OkClicked() {
  // Both checks run before the message, so the user sees everything missing at once. Rent, bond
  // and rent review are not checked and may stay blank.
  QString missing;
  if (!StartDate().isValid())
    missing += S("- Start Date must be entered\n\r");
  // Invalid means nothing is selected; null would be a listed row without a key.
  if (!SitePropertyID().isValid() || SitePropertyID().isNull())
    missing += S("- Property must be selected\n\r");
  if (!missing.isEmpty()) {
    MessageDlg(missing, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}

TALEndLeaseDlg::TALEndLeaseDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("ALEndLeaseDlg"));
  setWindowTitle(S("End Lease"));
  EndDatePicker = new TDateEdit(Body());
  EndDatePicker->setObjectName(S("EndDatePicker"));
  ReasonMemo = new QPlainTextEdit(Body());
  ReasonMemo->setObjectName(S("ReasonMemo"));
  ReasonMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FormBuilder::Form{S("End Date"), EndDatePicker, br, S("Reason for leaving"), ReasonMemo}.AttachTo(Body());
  resize(420, 240);
}

void TALEndLeaseDlg::OkClicked() {
  // Only the date is required; the reason may be left empty.
  if (!EndDatePicker->Date().isValid()) {
    MessageDlg(S("- End Date must be entered\n\r"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}
