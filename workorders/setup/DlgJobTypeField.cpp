/*
 * Collects the parts of one template field and turns them into the text that the caller inserts.
 * The type decides which parameter page shows: bounds for a range, items for a lookup, an empty
 * page for the rest. TypeLetter is the one reading of the type box, used both for the page and for
 * OK. OkClicked gathers everything into a spec, has it checked, and sets FieldText only when the
 * check has no objection.
 */
#include "DlgJobTypeField.h"

#include "FormBuilder.h"
#include "JobTemplate.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

using namespace FormBuilder;

namespace {


// The types a field may have, as shown and as written.
const std::pair<const char *, const char *> kFieldTypes[] = {
    {"Text", "s"}, {"Number", "n"}, {"Date", "d"}, {"Boolean", "c"}, {"Range", "r"}, {"Lookup", "l"}, {"Label", "t"}};

// Range bounds are whole numbers written plainly, as the fill dialog and the
// server read them ("1000", "-5"; never "1,000" or "(5)").
QSpinBox *BoundEdit(const char *name) {
  auto *edit = new QSpinBox;
  edit->setObjectName(S(name));
  edit->setRange(-999999999, 999999999);
  edit->setGroupSeparatorShown(false);
  return edit;
}

} // namespace

TJobTypeFieldDlg::TJobTypeFieldDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("JobTypeFieldDlg"));
  setWindowTitle(S("Job Type Field"));
  FieldTypeCmb = new QComboBox;
  FieldTypeCmb->setObjectName(S("FieldTypeCmb"));
  // The type may also be typed, as a caption or as its letter; TypeLetter sorts out what was
  // meant. NoInsert keeps the typed text from joining the list.
  FieldTypeCmb->setEditable(true);
  FieldTypeCmb->setInsertPolicy(QComboBox::NoInsert);
  for (const auto &[caption, letter] : kFieldTypes)
    FieldTypeCmb->addItem(S(caption), S(letter));
  // No type is chosen at first, so an untouched box gives an empty letter and not the first type.
  FieldTypeCmb->setCurrentIndex(-1);
  FieldNameEdit = new QLineEdit;
  FieldNameEdit->setObjectName(S("FieldNameEdit"));
  OrderEdit = new QSpinBox;
  OrderEdit->setObjectName(S("OrderEdit"));
  OrderEdit->setRange(0, 9999);
  MandatoryCB = new QCheckBox(S("Mandatory"));
  MandatoryCB->setObjectName(S("MandatoryCB"));

  MinValueEdit = BoundEdit("MinValueEdit");
  MaxValueEdit = BoundEdit("MaxValueEdit");
  RangeTS = FormBuilder::Form{S("Min Value"), MinValueEdit, br, S("Max Value"), MaxValueEdit, br, st}.Page(S("RangeTS"));
  LookupItemList = new QListWidget;
  LookupItemList->setObjectName(S("LookupItemList"));
  NewItemBtn = new QPushButton(S("New Item"));
  NewItemBtn->setObjectName(S("NewItemBtn"));
  DeleteItemBtn = new QPushButton(S("Delete Item"));
  DeleteItemBtn->setObjectName(S("DeleteItemBtn"));
  LookupTS = Column{Row{S("Item"), st, NewItemBtn, DeleteItemBtn}, LookupItemList}.Page(S("LookupTS"));
  DefaultTS = new QWidget;
  DefaultTS->setObjectName(S("DefaultTS"));
  ParameterPC = new QStackedWidget;
  ParameterPC->setObjectName(S("ParameterPC"));
  for (QWidget *page : {DefaultTS, RangeTS, LookupTS})
    ParameterPC->addWidget(page);
  auto *parameters = new QWidget;
  parameters->setObjectName(S("ParameterPnl"));
  Column{S("Parameter"), ParameterPC}.AttachTo(parameters);

  Column{FormBuilder::Form{S("Field Type"), FieldTypeCmb, br, S("Caption"), FieldNameEdit, br, S("Order Index"), OrderEdit, br,
              MandatoryCB},
         parameters}
      .AttachTo(Body());
  // The signal comes from the user's choice, not from setCurrentIndex in code, which is why the
  // constructor calls ShowParameterPage itself at the end.
  connect(FieldTypeCmb, &QComboBox::activated, this, [this](int) { ShowParameterPage(); });
  connect(NewItemBtn, &QPushButton::clicked, this, [this] { NewItem(); });
  connect(DeleteItemBtn, &QPushButton::clicked, this, [this] { DeleteItem(); });
  // The search reaches only buttons already placed under the dialog, so it follows the AttachTo
  // calls. It also covers the base dialog's buttons. Enter in a field then does not press New Item
  // or Delete Item.
  for (QPushButton *button : findChildren<QPushButton *>())
    button->setAutoDefault(false);
  resize(380, 360);
  ShowParameterPage();
}

// Spaces around the text and its case do not matter: " NUMBER " and "N" both give "n". A part of a
// caption, such as "Num", matches nothing and gives an empty string.
QString TJobTypeFieldDlg::TypeLetter() const {
  const QString typed = FieldTypeCmb->currentText().trimmed();
  for (const auto &[caption, letter] : kFieldTypes)
    if (typed.compare(S(caption), Qt::CaseInsensitive) == 0 || typed.compare(S(letter), Qt::CaseInsensitive) == 0)
      return S(letter);
  return {};
}

// An empty or unknown type falls to the empty page along with the types that take no parameters.
// Switching pages clears nothing, so bounds and items entered earlier are still there on return.
void TJobTypeFieldDlg::ShowParameterPage() {
  const QString letter = TypeLetter().toUpper();
  ParameterPC->setCurrentWidget(letter == QLatin1String("R")   ? RangeTS
                                : letter == QLatin1String("L") ? LookupTS
                                                               : DefaultTS);
}

void TJobTypeFieldDlg::NewItem() {
  auto *item = new QListWidgetItem(QString(), LookupItemList);
  // A list item is not editable by default, and editItem below would then open no editor.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  LookupItemList->setCurrentItem(item);
  LookupItemList->setFocus();
  LookupItemList->editItem(item);
}

void TJobTypeFieldDlg::DeleteItem() {
  // Deleting a QListWidgetItem also takes it out of its list. With no current item there is
  // nothing to do.
  if (QListWidgetItem *item = LookupItemList->currentItem())
    delete item;
}

// Bounds and items go into the spec whatever the type is; TypeLetter goes with them to tell the
// check and the text builder which type was meant.
void TJobTypeFieldDlg::OkClicked() {
  TJobTemplateFieldSpec spec;
  spec.Caption = FieldNameEdit->text();
  spec.TypeLetter = TypeLetter();
  spec.Order = OrderEdit->value();
  spec.Mandatory = MandatoryCB->isChecked();
  spec.MinValue = QString::number(MinValueEdit->value());
  spec.MaxValue = QString::number(MaxValueEdit->value());
  // Items keep the order of the list, and each is cut to its first 500 characters.
  for (int i = 0; i < LookupItemList->count(); ++i)
    spec.Items << LookupItemList->item(i)->text().left(500);
  // An empty answer means the spec is accepted. Otherwise the reason is shown and the dialog stays
  // open with its entries, leaving FieldText untouched.
  if (const QString refusal = JobTemplateFieldRefusal(spec); !refusal.isEmpty()) {
    MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Set before accept, because the caller reads FieldText as soon as exec returns.
  FieldText = JobTemplateFieldText(spec);
  accept();
}
