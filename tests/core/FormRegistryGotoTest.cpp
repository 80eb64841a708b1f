// Forms open each other by class name through the registry and move the
// opened form to a part of its record with Goto; dialogs opened by name take
// their inputs and hand back their outputs; fields declared with the
// builder keep their editors.

#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "DataSet.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A record form as the registry sees it: it logs what it was told.
class TGotoTestFrm : public QWidget, public TRecordFormLink {
  Q_OBJECT
public:
  // A function static shared by all instances, because the registry creates the form and has
  // already called it before the test gets hold of it. It outlives the forms, so SetUp clears it.
  static QStringList &Log() {
    static QStringList log;
    return log;
  }
  // Logged so that a search would be noticed: opening on a record is expected to leave no such
  // line.
  void RunSearchOnOpen() override { Log() << QStringLiteral("search"); }
  void SetPrimaryID(qint64 id) override { Log() << QStringLiteral("PrimaryID %1").arg(id); }
  void SetFormState(int state) override { Log() << QStringLiteral("state %1").arg(state); }
  void RunToolbarActionSearch(int, bool, bool) override {}
  // Q_INVOKABLE puts the method where the registry can find it by name at run time: Goto with
  // "Contact" calls GotoContact.
  Q_INVOKABLE void GotoContact(qint64 id) { Log() << QStringLiteral("contact %1").arg(id); }
  // Not invokable: out of the registry's reach.
  void GotoSecret(qint64 id) { Log() << QStringLiteral("secret %1").arg(id); }
};

class FormRegistryGotoTest : public ::testing::Test {
protected:
  void SetUp() override {
    TGotoTestFrm::Log().clear();
    RegisterFormClass(QStringLiteral("TGotoTestFrm"), [] { return new TGotoTestFrm; });
  }
  // The registration outlives a single test, so it is taken back after each one.
  void TearDown() override { UnregisterFormClass(QStringLiteral("TGotoTestFrm")); }
};

TEST_F(FormRegistryGotoTest, OpensOnTheRecordThenGoesToThePart) {
  TOpenedForm opened = OpenRecordFormOnRecord(QStringLiteral("TGotoTestFrm"), 42);
  ASSERT_NE(opened.Form(), nullptr);
  EXPECT_TRUE(opened.Goto(QStringLiteral("Contact"), 7).WentThere());
  // The order matters as much as the calls: a part can only be gone to once its record and the
  // state are set.
  EXPECT_EQ(TGotoTestFrm::Log(), (QStringList{"PrimaryID 42", "state 0", "contact 7"}));
  delete opened.Form();
}

// Keys go past the integer range: the record's and the part's reach the
// form whole.
TEST_F(FormRegistryGotoTest, KeysBeyondTheIntegerRangeReachTheFormWhole) {
  // The keys are 2^32 + 42 and 2^33 + 7. Cut to 32 bits they would turn into 42 and 7, so a
  // narrowing anywhere on the way shows in the log.
  TOpenedForm opened = OpenRecordFormOnRecord(QStringLiteral("TGotoTestFrm"), Q_INT64_C(4294967338));
  ASSERT_NE(opened.Form(), nullptr);
  EXPECT_TRUE(opened.Goto(QStringLiteral("Contact"), Q_INT64_C(8589934599)).WentThere());
  EXPECT_EQ(TGotoTestFrm::Log(), (QStringList{"PrimaryID 4294967338", "state 0", "contact 8589934599"}));
  delete opened.Form();
}

struct TGotoCase {
  const char *name;
  const char *className;
  // The name as given to Goto, without the "Goto" that starts the method's name.
  const char *part;
};

class FormRegistryGotoMisses : public FormRegistryGotoTest, public ::testing::WithParamInterface<TGotoCase> {};

TEST_P(FormRegistryGotoMisses, DoNothing) {
  TOpenedForm opened = OpenRecordFormOnRecord(QString::fromLatin1(GetParam().className), 42);
  // Goto can be asked even after an unregistered class: it answers false instead of needing a
  // check for a form first.
  EXPECT_FALSE(opened.Goto(QString::fromLatin1(GetParam().part), 7).WentThere());
  // Only the part's lines are ruled out, since a registered form still logs its opening.
  for (const QString &line : TGotoTestFrm::Log())
    EXPECT_FALSE(line.startsWith(QStringLiteral("contact")) || line.startsWith(QStringLiteral("secret"))) << line.toStdString();
  // Deleting a null pointer does nothing, so the case without a form needs no branch.
  delete opened.Form();
}

INSTANTIATE_TEST_SUITE_P(, FormRegistryGotoMisses,
                         ::testing::Values(TGotoCase{"UnregisteredClass", "TNoSuchFrm", "Contact"},
                                           TGotoCase{"UnknownPart", "TGotoTestFrm", "Invoice"},
                                           TGotoCase{"PartNotInvokable", "TGotoTestFrm", "Secret"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A dialog of another subsystem: it shows the text it was given and hands
// back what stands in its box.
class TEchoTestDlg : public QDialog {
public:
  // The box is a child of the dialog and goes with it.
  TEchoTestDlg() { Box = new QLineEdit(this); }
  QLineEdit *Box;
};

struct TDialogCase {
  const char *name;
  const char *className;
  bool accept;
  // The outputs' text; null: nothing handed back.
  const char *handedBack;
};

class FormRegistryDialogTest : public ::testing::TestWithParam<TDialogCase> {
protected:
  void SetUp() override {
    // Inputs and Outputs get a plain QDialog. The static casts hold because the maker registered
    // with them creates nothing but TEchoTestDlg.
    RegisterDialogClass(QStringLiteral("TEchoTestDlg"), [] { return new TEchoTestDlg; },
                        {.Inputs = [](QDialog &d, const QVariantMap &inputs) {
                           static_cast<TEchoTestDlg &>(d).Box->setText(inputs.value(QStringLiteral("Text")).toString());
                         },
                         .Outputs = [](QDialog &d) {
                           return QVariantMap{{QStringLiteral("Text"), static_cast<TEchoTestDlg &>(d).Box->text()}};
                         }});
  }
  // A dialog's name is taken back by the same call as a form's.
  void TearDown() override { UnregisterFormClass(QStringLiteral("TEchoTestDlg")); }
};

TEST_P(FormRegistryDialogTest, TakesItsInputsAndHandsBackItsOutputsOnceAccepted) {
  const TDialogCase &c = GetParam();
  QWidget owner;
  QWidget *parent = nullptr;
  // Set up before the dialog is run, because ExecRegisteredDialog returns only once the dialog is
  // closed. For the unregistered class no dialog comes, so the lambda does not run and parent
  // stays null.
  const auto driver = OnNextModal<QDialog>([&](QDialog &d) {
    parent = d.parentWidget();
    QLineEdit *box = static_cast<TEchoTestDlg &>(d).Box;
    // Adds to the text instead of replacing it: "there" becomes "there and back", which proves
    // that the input arrived and that the output was read afterwards.
    box->setText(box->text() + QStringLiteral(" and back"));
    c.accept ? d.accept() : d.reject();
  });
  const std::optional<QVariantMap> outputs =
      ExecRegisteredDialog(&owner, QString::fromLatin1(c.className), {{QStringLiteral("Text"), QStringLiteral("there")}});
  // A cancelled dialog and an unknown class both give no value at all, which is not the same as an
  // empty map.
  ASSERT_EQ(outputs.has_value(), c.handedBack != nullptr);
  if (outputs) {
    EXPECT_EQ(outputs->value(QStringLiteral("Text")).toString(), QString::fromLatin1(c.handedBack));
    EXPECT_EQ(parent, &owner);
  }
}

INSTANTIATE_TEST_SUITE_P(, FormRegistryDialogTest,
                         ::testing::Values(TDialogCase{"Accepted", "TEchoTestDlg", true, "there and back"},
                                           TDialogCase{"Cancelled", "TEchoTestDlg", false, nullptr},
                                           TDialogCase{"Unregistered", "TNoSuchDlg", true, nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FormBuilderFieldTest, AFieldHoldsItsTypedEditor) {
  TMemTable table;
  table.AddField(QStringLiteral("Name"), TFieldType::ftString, 20);
  table.Open();
  QWidget owner;
  TFieldBindings bindings(&table, &owner);
  FormBuilder::TFormFields f(bindings, &owner);
  const FormBuilder::TBoundField name = f.Text(QStringLiteral("Name"), QStringLiteral("Name"));
  ASSERT_NE(name.As<QLineEdit>(), nullptr);
  EXPECT_EQ(name.As<QLineEdit>()->objectName(), QStringLiteral("NameEdit"));
  // Asked for another type, As gives null and not a wrongly cast pointer.
  EXPECT_EQ(name.As<QPushButton>(), nullptr);
}

} // namespace

#include "FormRegistryGotoTest.moc"
