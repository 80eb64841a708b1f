// What a record form declares instead of guarding by hand: rules run when a
// field changes (in the states they are declared for), a lookup field's
// choice, a field's double click that needs a record, and whether the form
// holds a record at all.

#include "MaintenanceFrmFixture.h"

#include "DataSet.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

namespace {

QString Str(const char *text) { return QString::fromUtf8(text); }

} // namespace

// The widget form with its rules declared.
class TRuledWidgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  // Declares the rules before FormCreate(). Each rule writes a line to Ran, so the tests can read
  // off which rules ran and in what order.
  TRuledWidgetFrm() {
    FormCaption = Str("Widget Details");
    WindowCaption = Str("Widget");
    FormPrimaryField = Str("WidgetID");
    TableName = Str("Widget");
    ConnectionName = Str("Widget");
    DeclareMainDataSet(Str("Widget_Details_ByWidgetID"));
    TADOStoredProc *categories = DeclareLookup("CategoriesSP", "Widget_Category_List");
    FormBuilder::TFormFields f(*Fields, this);
    const FormBuilder::TBoundField name =
        f.Memo(Str("Name"), Str("Name")).OnDoubleClick([this] { ++Opened; }).CaptionNamed(Str("NameLbl"));
    // The rule logs the key it was handed next to the value of the field. "chosen 2, field 2"
    // therefore shows that the field held the choice before the rule ran.
    const FormBuilder::TBoundField category =
        f.Lookup(Str("CategoryID"), Str("Category"), categories, Str("CategoryID"), {Str("CategoryName")})
            .WhenChosen(
                [this](const QVariant &key) {
                  Ran << Str("chosen %1, field %2")
                             .arg(key.toString(), MainDataSet->FieldByName(u"CategoryID").AsString());
                },
                InEditing);
    // Free text with a list to pick from: the row picked.
    auto *picks = new QComboBox(this);
    picks->addItems({Str("first"), Str("second")});
    // A bound field put together by hand around an existing combo box. For a plain combo box the
    // rule gets the row counted from 0, so activated(1) means "second".
    FormBuilder::TBoundField{Str("Pick"), picks, nullptr}.WhenChosen(
        [this](const QVariant &row) { Ran << Str("row %1").arg(row.toInt()); }, InEditing);
    PickCombo = picks;
    // No states are given, so this rule runs in edit and in browse alike.
    DeclareFieldChange({Str("Code")}, [this] { Ran << Str("code"); });
    // Field names match whatever their case: "qty" and "code" here mean the columns Qty and Code.
    // One rule may watch several fields and runs for a change of either.
    DeclareFieldChange({Str("qty"), Str("code")}, [this] { Ran << Str("code or qty, editing"); }, InEditing);
    DeclareFieldChange({Str("Code")}, [this] { Ran << Str("code, browse"); }, InBrowse);
    AddDetailsPage(FormBuilder::Form{name, f.Text(Str("Code"), Str("Code")), f.Money(Str("Qty"), Str("Quantity")),
                                     category}
                       .Emerge(),
                   Str("Details"));
    NameMemo = name.As<QPlainTextEdit>();
    CategoryCombo = category.As<TLookupComboBox>();
    FormCreate();
  }
  QPlainTextEdit *NameMemo = nullptr;
  TLookupComboBox *CategoryCombo = nullptr;
  QComboBox *PickCombo = nullptr;
  QStringList Ran;
  int Opened = 0;
};

namespace {

class FormRulesTest : public MaintenanceFrmTest {
protected:
  // A value written as the form's code does, the record put in edit first.
  static void Set(TRuledWidgetFrm &form, const char16_t *field, const QVariant &value) {
    // Asks the data set and not the form, so a test can also change a field while the form itself
    // is in browse.
    if (form.MainDataSet->State() == TDataSetState::dsBrowse)
      form.MainDataSet->Edit();
    form.MainDataSet->FieldByName(field).SetValue(value);
  }
  TRuledWidgetFrm *OpenRuled() {
    TRuledWidgetFrm *form = nullptr;
    As(dm.get(), [&] { form = new TRuledWidgetFrm; });
    return Keep(form);
  }
};

TEST_F(FormRulesTest, AFieldsRulesRunInTheirStatesInTheOrderDeclared) {
  const qint64 id = AddWidget(Str("Crane"));
  TRuledWidgetFrm *form = OpenRuled();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  Set(*form, u"Name", Str("Hoist"));
  EXPECT_TRUE(form->Ran.isEmpty()) << "no rule of the field";
  Set(*form, u"Code", Str("H-1"));
  // The browse rule of the same field is absent, and the other two come in the order they were
  // declared.
  EXPECT_EQ(form->Ran, (QStringList{Str("code"), Str("code or qty, editing")}));
  form->Ran.clear();
  Set(*form, u"Qty", 3);
  EXPECT_EQ(form->Ran, QStringList{Str("code or qty, editing")});
  Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse);
  form->Ran.clear();
  // A change the form makes in browse (a record read again) runs the rules
  // of browse only.
  Set(*form, u"Code", Str("H-2"));
  // Puts the old code back. The log checked next still holds one run of each rule, so restoring
  // the row sets none of them off.
  form->MainDataSet->Cancel();
  EXPECT_EQ(form->Ran, (QStringList{Str("code"), Str("code, browse")}));
}

TEST_F(FormRulesTest, HasRecordOnlyOnAnOpenRecord) {
  TRuledWidgetFrm *form = OpenRuled();
  EXPECT_FALSE(form->HasRecord()) << "nothing read";
  // A key without a row raises nothing here; the form simply goes on without a record.
  form->SetPrimaryID(987654);
  EXPECT_FALSE(form->HasRecord()) << "no such widget";
  form->SetPrimaryID(AddWidget(Str("Crane")));
  EXPECT_TRUE(form->HasRecord());
}

TEST_F(FormRulesTest, ADoubleClickOpensOnlyOnARecord) {
  TRuledWidgetFrm *form = OpenRuled();
  form->show();
  // A QPlainTextEdit receives its mouse events through its viewport, so the double click has to be
  // sent there.
  QTest::mouseDClick(form->NameMemo->viewport(), Qt::LeftButton);
  EXPECT_EQ(form->Opened, 0) << "no record";
  form->SetPrimaryID(AddWidget(Str("Crane")));
  form->SetFormState(fsBrowse);
  QTest::mouseDClick(form->NameMemo->viewport(), Qt::LeftButton);
  EXPECT_EQ(form->Opened, 1);
  ASSERT_NE(form->findChild<QLabel *>(Str("NameLbl")), nullptr) << "the caption is named as declared";
}

TEST_F(FormRulesTest, AChoiceRunsAfterTheFieldTookItInTheStatesDeclared) {
  const qint64 id = AddWidget(Str("Crane"));
  TRuledWidgetFrm *form = OpenRuled();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // The signals are emitted by hand, as a choice by the user would emit them; outside the editing
  // states the rules stay quiet.
  Q_EMIT form->CategoryCombo->keyValueChosen(2);
  Q_EMIT form->PickCombo->activated(1);
  EXPECT_TRUE(form->Ran.isEmpty()) << "browse";
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Sets the key first and signals the choice after it, so the rule finds 2 already in the field.
  form->CategoryCombo->SetKeyValue(2);
  Q_EMIT form->CategoryCombo->keyValueChosen(2);
  Q_EMIT form->PickCombo->activated(1);
  EXPECT_EQ(form->Ran, (QStringList{Str("chosen 2, field 2"), Str("row 1")}));
  Cancel(*form);
}

} // namespace
