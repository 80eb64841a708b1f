/*
 * Collects the values of one new asset and, when asked, of the asset it replaces, and leaves them
 * in the editors for the caller to read through the getters. The constructor opens the system and
 * type lists at once; the list of replaceable assets stays closed until SetSiteID runs it for a
 * site, so that call belongs before the dialog is shown. Number boxes hold locale text, and the
 * getters parse it afresh at each call. One check box governs the replacement group: its rule
 * enables the group, and unticking it resets what was entered. OK closes the dialog only when
 * Problems() comes back empty.
 */
#include "DlgCreateAsset.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DateEdit.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "NumberText.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

using namespace FormBuilder;

namespace {


// The limit is kept by the box itself: typing stops at maxLength and longer pasted text is cut, so
// the text getters cannot return more characters than that.
QLineEdit *TextEdit(QWidget *parent, const char *name, int maxLength) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(S(name));
  edit->setMaxLength(maxLength);
  return edit;
}

// A number typed in the locale, shown grouped: with two decimals for an
// amount, none for a count.
QLineEdit *NumberEdit(QWidget *parent, const char *name, int decimals) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(S(name));
  edit->setAlignment(Qt::AlignRight);
  // The edit is the validator's parent, so the validator is destroyed with it.
  edit->setValidator(new TNumberValidator(decimals, edit));
  // Regrouping waits until editing is finished, because rewriting the text at each key would move
  // the cursor under the user. The edit is also the context object, which ends the connection with
  // it.
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, decimals] {
    const std::optional<QString> plain = NumberText::ToPlain(edit->text(), QLocale(), decimals);
    // Text that can't be read as a number, or an empty box, is left exactly as it stands.
    if (!plain || plain->isEmpty())
      return;
    // A count goes straight from its plain digits to grouped text, so 1200 shows as 1,200 in an
    // English locale. An amount passes through TMoney first, and stays as typed if TMoney can't
    // parse it.
    if (decimals == 0)
      edit->setText(NumberText::FromPlain(*plain, QLocale(), true));
    else if (const std::optional<TMoney> amount = TMoney::Parse(*plain))
      edit->setText(NumberText::MoneyDisplay(*amount, QLocale()));
  });
  return edit;
}

// The box's number without locale marks. Callers treat both a missing result and an empty string
// as nothing entered.
std::optional<QString> Plain(const QLineEdit *edit, int decimals) {
  return NumberText::ToPlain(edit->text().trimmed(), QLocale(), decimals);
}

// Empty and unreadable text both give a zero amount, so a caller can't tell an empty price from a
// typed 0.
TMoney Amount(const QLineEdit *edit) {
  const std::optional<QString> plain = Plain(edit, 4);
  if (!plain || plain->isEmpty())
    return TMoney();
  return TMoney::Parse(*plain).value_or(TMoney());
}

// Unlike Amount, this keeps empty apart from zero: an empty box gives a null variant and a typed 0
// gives 0. A number beyond the range of int, such as 3000000000, fails the conversion and is null
// as well.
QVariant Whole(const QLineEdit *edit) {
  const std::optional<QString> plain = Plain(edit, 0);
  if (!plain || plain->isEmpty())
    return {};
  bool ok = false;
  const int value = plain->toInt(&ok);
  return ok ? QVariant(value) : QVariant();
}

// The key names the field whose value the combo's KeyValue returns; the shown fields only make up
// its text. Any setting other than "1" leaves the combo's refresh mode as it was built.
TLookupComboBox *Lookup(QWidget *parent, const char *name, TDataSet *list, const char *key, QStringList shown) {
  auto *combo = new TLookupComboBox(parent);
  combo->setObjectName(S(name));
  combo->SetListSource(list, S(key), shown);
  combo->setMinimumWidth(220);
  if (MainDM && MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1"))
    combo->SetRefreshMode(TLookupComboBox::rmOnDropDown);
  return combo;
}

} // namespace

// The stored procedures are made before the editors because each lookup combo takes its list as it
// is built.
TCreateAssetDlg::TCreateAssetDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TCreateAssetDlg"));
  setWindowTitle(S("Create new asset"));
  LU_AssetSystemSP = NewStoredProc(this, "LU_AssetSystemSP", "LU_AssetSystem_All", MainDM->ADOConnection);
  LU_AssetTypeSP = NewStoredProc(this, "LU_AssetTypeSP", "LU_AssetType_All", MainDM->ADOConnection);
  LU_AssetSP = NewStoredProc(this, "LU_AssetSP", "Asset_List_Active", MainDM->ADOConnection);
  RunGuarded(this, [this] {
    // LU_AssetSP is left out here: it needs a site, which only SetSiteID supplies.
    for (TADOStoredProc *list : {LU_AssetSystemSP, LU_AssetTypeSP}) {
      list->Close();
      list->Open();
    }
  });

  QWidget *body = Body();
  NameEdit = TextEdit(body, "NameEdit", 200);
  ModelEdit = TextEdit(body, "ModelEdit", 50);
  LocationEdit = TextEdit(body, "LocationEdit", 100);
  AssetSystemLuCmb = Lookup(body, "AssetSystemLuCmb", LU_AssetSystemSP, "AssetSystemID", {S("AssetSystemDesc")});
  // Every asset type, whatever system is chosen.
  AssetPolicyLuCmb = Lookup(body, "AssetPolicyLuCmb", LU_AssetTypeSP, "AssetTypeID", {S("AssetTypeDesc")});
  InstallationDatePicker = new TDateEdit(body);
  InstallationDatePicker->setObjectName(S("InstallationDatePicker"));
  SerialEdit = TextEdit(body, "SerialEdit", 50);
  BarcodeEdit = TextEdit(body, "BarcodeEdit", 50);
  PurchasePriceEdit = NumberEdit(body, "PurchasePriceEdit", 2);
  QuantityEdit = NumberEdit(body, "QuantityEdit", 0);
  ExpectedLifeEdit = NumberEdit(body, "ExpectedLifeEdit", 0);
  DisposeAssetCB = new QCheckBox(S("This asset will replace existing asset"), body);
  DisposeAssetCB->setObjectName(S("DisposeAssetCB"));

  DisposeAssetGroup = new QGroupBox(body);
  DisposeAssetGroup->setObjectName(S("DisposeAssetGroup"));
  // The three replacement editors are children of the group box, so disabling the box disables
  // them together.
  AssetLuCmb = Lookup(DisposeAssetGroup, "AssetLuCmb", LU_AssetSP, "AssetID",
                      {S("AssetName"), S("AssetNo"), S("Location"), S("Barcode")});
  // The site's assets are told apart by their titled columns.
  ChainEvent(LU_AssetSP->AfterOpen, [](TDataSet &list) {
    // The titles are put on after each opening, because the list is still closed when this handler
    // is registered and SetSiteID may open it again for another site.
    const std::pair<const char16_t *, const char *> titles[] = {
        {u"AssetName", "Asset Name"}, {u"AssetNo", "Asset Nº"}, {u"Location", "Location"}, {u"Barcode", "Barcode"}};
    for (const auto &[field, title] : titles)
      list.FieldByName(field).DisplayLabel = S(title);
  });
  AssetLuCmb->ListView()->horizontalHeader()->show();
  DisposalDatePicker = new TDateEdit(DisposeAssetGroup);
  DisposalDatePicker->setObjectName(S("DisposalDatePicker"));
  DisposalPriceEdit = NumberEdit(DisposeAssetGroup, "DisposalPriceEdit", 2);
  FormBuilder::Form{S("Disposed Asset"), AssetLuCmb, br, S("Disposal Date"), DisposalDatePicker, br, S("Sale Price"),
                    DisposalPriceEdit}
      .AttachTo(DisposeAssetGroup);

  Column{FormBuilder::Form{S("Name"), NameEdit, br, S("Model Nº"), ModelEdit, br, S("Location"), LocationEdit, br,
                           S("Asset System"), AssetSystemLuCmb, br, S("Asset Policy"), AssetPolicyLuCmb, br,
                           S("Installation Date"), InstallationDatePicker, br, S("Serial Nº"), SerialEdit, br,
                           S("Barcode"), BarcodeEdit, br, S("Purchase Price"), PurchasePriceEdit, br, S("Qty"),
                           QuantityEdit, br, S("Expected Life Years"), ExpectedLifeEdit},
         DisposeAssetCB, DisposeAssetGroup, st}
      .AttachTo(body);
  // Each call links one pair, so every pair has to start where the one before it ended. A new
  // editor goes in by splitting a pair in two.
  setTabOrder(NameEdit, ModelEdit);
  setTabOrder(ModelEdit, LocationEdit);
  setTabOrder(LocationEdit, AssetSystemLuCmb);
  setTabOrder(AssetSystemLuCmb, AssetPolicyLuCmb);
  setTabOrder(AssetPolicyLuCmb, InstallationDatePicker);
  setTabOrder(InstallationDatePicker, SerialEdit);
  setTabOrder(SerialEdit, BarcodeEdit);
  setTabOrder(BarcodeEdit, PurchasePriceEdit);
  setTabOrder(PurchasePriceEdit, QuantityEdit);
  setTabOrder(QuantityEdit, ExpectedLifeEdit);
  setTabOrder(ExpectedLifeEdit, DisposeAssetCB);
  setTabOrder(DisposeAssetCB, AssetLuCmb);
  setTabOrder(AssetLuCmb, DisposalDatePicker);
  setTabOrder(DisposalDatePicker, DisposalPriceEdit);

  // One of a thing unless the line says more.
  QuantityEdit->setText(S("1"));
  DisposalPriceEdit->setText(NumberText::MoneyDisplay(TMoney(), QLocale()));
  // The asset replaced is named only when one is.
  m_enabling =
      DeclareEnabling(this, {{.Target = DisposeAssetGroup, .Also = [this] { return DisposeAssetCB->isChecked(); }}});
  // Connected after m_enabling is set, because the handler calls Apply on it.
  connect(DisposeAssetCB, &QCheckBox::toggled, this, [this] { disposeAssetChanged(); });
  resize(520, 560);
}

// Reruns the list of replaceable assets for the site and drops any earlier choice, since a key
// picked for another site has no place in the new list. The site is stored before the list is
// opened, so SiteID() already reports the new one if the opening fails.
void TCreateAssetDlg::SetSiteID(int SiteID) {
  m_siteId = SiteID;
  RunGuarded(this, [this] {
    OpenWith(*LU_AssetSP, {{S("SiteID"), m_siteId}});
    AssetLuCmb->SetKeyValue(QVariant());
  });
}

// Runs at every toggle. Ticking only enables the group; unticking also empties the asset and date
// and sets the price back to zero, so ticking again starts afresh.
void TCreateAssetDlg::disposeAssetChanged() {
  const bool replacing = DisposeAssetCB->isChecked();
  // The rule reads the check box, which already has its new state when toggled is emitted.
  m_enabling->Apply();
  if (replacing)
    return;
  // Nothing of a replacement stays behind once it is called off.
  AssetLuCmb->SetKeyValue(QVariant());
  DisposalDatePicker->SetDate(QDate());
  DisposalPriceEdit->setText(NumberText::MoneyDisplay(TMoney(), QLocale()));
}

QString TCreateAssetDlg::AssetName() const { return NameEdit->text(); }
QVariant TCreateAssetDlg::AssetSystemID() const { return AssetSystemLuCmb->KeyValue(); }
QVariant TCreateAssetDlg::AssetTypeID() const { return AssetPolicyLuCmb->KeyValue(); }
QDate TCreateAssetDlg::InstallationDate() const { return InstallationDatePicker->Date(); }
TMoney TCreateAssetDlg::PurchasePrice() const { return Amount(PurchasePriceEdit); }
QVariant TCreateAssetDlg::Quantity() const { return Whole(QuantityEdit); }
QVariant TCreateAssetDlg::ExpectedLifeYears() const { return Whole(ExpectedLifeEdit); }
bool TCreateAssetDlg::DisposeAsset() const { return DisposeAssetCB->isChecked(); }
// A key counts only while the box is ticked. The disposal date and price carry no such test, so
// the caller should ask DisposeAsset() before using them.
QVariant TCreateAssetDlg::DisposedAssetID() const { return DisposeAsset() ? AssetLuCmb->KeyValue() : QVariant(); }
QDate TCreateAssetDlg::DisposalDate() const { return DisposalDatePicker->Date(); }
TMoney TCreateAssetDlg::DisposalPrice() const { return Amount(DisposalPriceEdit); }
QString TCreateAssetDlg::ModelNumber() const { return ModelEdit->text(); }
QString TCreateAssetDlg::SerialNumber() const { return SerialEdit->text(); }
QString TCreateAssetDlg::Location() const { return LocationEdit->text(); }
QString TCreateAssetDlg::Barcode() const { return BarcodeEdit->text(); }

// Gathers every problem instead of stopping at the first, so the user can mend them in one go:
// with no name and no date, but both combos chosen, the result is two lines.
QString TCreateAssetDlg::Problems() const {
  QString problems;
  const auto add = [&problems](const char *line) { problems += S(line) + S("\r\n"); };
  if (NameEdit->text().isEmpty())
    add("- Asset name can not be blank");
  // A combo counts as chosen only with both a key and a visible text; a key that shows nothing is
  // reported as no choice.
  if (AssetSystemLuCmb->KeyValue().isNull() || AssetSystemLuCmb->FaceText().isEmpty())
    add("- Asset system must be selected");
  if (AssetPolicyLuCmb->KeyValue().isNull() || AssetPolicyLuCmb->FaceText().isEmpty())
    add("- Asset type must be selected");
  // A date half typed is no date either.
  if (InstallationDatePicker->IsEmpty() || !InstallationDate().isValid())
    add("- Installation date must be specified");
  return problems;
}

// With problems the dialog stays open and keeps what was typed; accept() is reached only when
// there are none.
void TCreateAssetDlg::OkClicked() {
  const QString problems = Problems();
  if (!problems.isEmpty()) {
    MessageDlg(S("Please fix the following error(s) and try again; \r\n") + problems, TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}
