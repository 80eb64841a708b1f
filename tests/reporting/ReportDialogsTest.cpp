/*
 * Drives the report parameter dialog, the report list and the record forms' report menus up to a
 * visible preview. A test stores a report and its parameters, loads them into a dialog that builds
 * one control for each parameter the user has to fill in, and then reads the parameter string or
 * clicks a button. Previews are separate top-level windows, so they are found by object name,
 * counted and closed, and a count of 0 shows that nothing ran.
 */
#include "../core/ModalDriver.h"
#include "ReportingFixture.h"

#include "DMReport.h"
#include "DateEdit.h"
#include "DlgReportParam.h"
#include "Documents.h"
#include "FormRegistry.h"
#include "FrmReport.h"
#include "ReportParameter.h"
#include "TemplateFrmMain.h"
#include "TemplateFrmMaintenance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

class ReportDialogsTest : public ReportingWindowTest {
protected:
  // Previews go first, while the fixture they were opened under still stands; one left open would
  // also be counted by the next test.
  void TearDown() override {
    closePreviews();
    ReportingWindowTest::TearDown();
  }
  // Closes as it counts, so a second call starts again from zero and each expectation covers only
  // the previews opened since the last one. Hidden windows are passed over because a closed
  // preview may still exist for a while.
  static int closePreviews() {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("ReportPreviewFrm") && w->isVisible()) {
        ++n;
        w->close();
      }
    return n;
  }
  int NamesReport(const QStringList &forms = {}, bool exportOnly = false) {
    return AddReport(QStringLiteral("Names"), DetailLayout(QStringLiteral("Names"), {QStringLiteral("Name")}),
                     {{QStringLiteral("Test_ReportNames"), QStringLiteral("Names")}}, forms, exportOnly);
  }
  // The document types are set before LoadReport, so they are known when the report is loaded. A
  // failed load is recorded but the dialog is still returned.
  std::unique_ptr<TReportParamDlg> Dialog(int reportId, std::vector<int> documentTypes = {}) {
    auto dialog = std::make_unique<TReportParamDlg>();
    dialog->SetPrimaryID(5);
    dialog->DocumentTypeIDs = std::move(documentTypes);
    EXPECT_TRUE(dialog->LoadReport(reportId));
    return dialog;
  }
};

TEST_F(ReportDialogsTest, ARequiredEmptyParameterIsNamedAndNothingRuns) {
  const int id = NamesReport();
  AddParam(id, QStringLiteral("@Since"), QStringLiteral("Start Date"), QStringLiteral("datetime"), true);
  AddParam(id, QStringLiteral("@Flag"), QStringLiteral("Flag"), QStringLiteral("bit"), true);
  AddParam(id, QStringLiteral("@Count"), QStringLiteral("Count"), QStringLiteral("int"), true);
  AddParam(id, QStringLiteral("@Name"), QStringLiteral("Name"), QStringLiteral("varchar"), true);
  const auto dialog = Dialog(id);
  ASSERT_EQ(dialog->ParamControls.size(), 4);
  dialog->findChild<QLineEdit *>(QStringLiteral("Name"))->setText(QStringLiteral("  "));
  // Flag and Count are required too but are not named: a check box and a number field always hold
  // a value, here 0, whereas a date can be empty.
  const QString message = QStringLiteral("The follow parameters are required\r\n  -Start Date");
  messages.Expect(TMsgDlgType::mtError, message);
  dialog->PreviewBtn->click();
  EXPECT_EQ(messages.Texts(), QStringList{message});
  EXPECT_EQ(closePreviews(), 0);

  dialog->findChild<TDateEdit *>(QStringLiteral("Since"))->SetDate(QDate(2024, 3, 5));
  // The key comes first and the others follow in the order they were added. The date carries a
  // time of 00:00 because the parameter is a datetime.
  EXPECT_EQ(dialog->ParameterString(5),
            QStringLiteral("@PrimaryID=5,@Since=2024-03-05 00:00,@Flag=0,@Count=0"));
  dialog->PreviewBtn->click();
  EXPECT_EQ(closePreviews(), 1);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ReportDialogsTest, ControlsWriteItemsThatCannotSpill) {
  const int id = NamesReport();
  AddParam(id, QStringLiteral("@PrimaryID"), QStringLiteral("Record"), QStringLiteral("int"), false);
  AddParam(id, QStringLiteral("@Name"), QStringLiteral("Name"), QStringLiteral("varchar"), false);
  AddParam(id, QStringLiteral("@Amount"), QStringLiteral("Amount"), QStringLiteral("numeric"), false);
  AddParam(id, QStringLiteral("@Kinds"), QStringLiteral("Kinds"), QStringLiteral("varchar"), false,
           QStringLiteral("Test_ReportRows"), QStringLiteral("RowNo"), QStringLiteral("Label"));
  const auto dialog = Dialog(id);
  // The record's key comes from the form, not from a control.
  ASSERT_EQ(dialog->ParamControls.size(), 3);
  // The text holds quotes, a comma and something that looks like another item. Parsed back, it has
  // to be one value of @Name, with no @UserID split off from it.
  dialog->findChild<QLineEdit *>(QStringLiteral("Name"))->setText(QStringLiteral("a \"b\", @UserID=3"));
  dialog->findChild<QDoubleSpinBox *>(QStringLiteral("Amount"))->setValue(1234.5);
  // 9 is passed although the dialog was given 5, which shows that the argument decides the key in
  // the string.
  const TReportParameter parsed(dialog->ParameterString(9));
  EXPECT_EQ(parsed.GetString(QStringLiteral("@Name")), QStringLiteral("a \"b\", @UserID=3"));
  EXPECT_FALSE(parsed.Exists(QStringLiteral("@UserID")));
  EXPECT_EQ(parsed.GetFloat(QStringLiteral("@Amount")), 1234.5);
  EXPECT_EQ(parsed.GetInteger(QStringLiteral("@PrimaryID")), 9);
  // Nothing was chosen for @Kinds, and an optional parameter without a value is left out rather
  // than written empty.
  EXPECT_FALSE(parsed.Exists(QStringLiteral("@Kinds")));
}

TEST_F(ReportDialogsTest, ExportOnlyLeavesExportAndEmail) {
  // Document type 7 is given on purpose: with it Attach is enabled for an ordinary report, so
  // finding it disabled here is due to the export-only flag.
  const auto dialog = Dialog(NamesReport({}, true), {7});
  for (QWidget *w : {static_cast<QWidget *>(dialog->PreviewBtn), static_cast<QWidget *>(dialog->PrintBtn),
                     static_cast<QWidget *>(dialog->SaveBtn), static_cast<QWidget *>(dialog->AttachBtn),
                     static_cast<QWidget *>(dialog->AllCheck)})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(dialog->ExportBtn->isEnabled());
  EXPECT_TRUE(dialog->EmailBtn->isEnabled());
}

// With no document type the button is disabled, with one it carries that type in its Tag and needs
// no menu, and with two it gets a menu to choose from.
TEST_F(ReportDialogsTest, AttachOffersTheFormsDocumentKinds) {
  const int id = NamesReport();
  EXPECT_FALSE(Dialog(id)->AttachBtn->isEnabled());
  const auto one = Dialog(id, {7});
  EXPECT_TRUE(one->AttachBtn->isEnabled());
  EXPECT_EQ(one->AttachBtn->property("Tag").toInt(), 7);
  const auto two = Dialog(id, {7, 14});
  ASSERT_NE(two->AttachBtn->menu(), nullptr);
  QStringList kinds;
  for (QAction *a : two->AttachBtn->menu()->actions())
    kinds << a->text();
  EXPECT_EQ(kinds, (QStringList{QStringLiteral("Site"), QStringLiteral("Company")}));
}

TEST_F(ReportDialogsTest, TheReportListPreviewsTheCurrentReport) {
  // The report is tied to the list form's own class name, which is how it comes to be listed
  // there.
  const int id = NamesReport({QStringLiteral("TReportFrm")});
  Sql(QStringLiteral("UPDATE \"sa_Report\" SET \"ReportDesc\" = 'All names' WHERE \"ReportID\" = $1"), {Int(id)});
  auto *form = Keep(new TReportFrm);
  ASSERT_TRUE(form->SelectReport(id));
  EXPECT_EQ(form->DescriptionLbl->text(), QStringLiteral("All names"));
  EXPECT_TRUE(form->PreviewBtn->isEnabled());
  form->PreviewBtn->click();
  EXPECT_EQ(closePreviews(), 1);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  form->close();
}

// Goes by the registry rather than a fixed list, so a maintenance form registered later is covered
// without a change here. It is then opened on the key of the document created below, like the
// others.
TEST_F(ReportDialogsTest, EveryRegisteredRecordFormListsAndRunsItsReports) {
  RegisterDocumentForms();
  const int documentId = Scalar(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\") "
                                               "VALUES (\"sa_GetNextID\"('Document'), 'Plan.pdf') RETURNING \"DocumentID\""))
                             .toInt();
  int checked = 0;
  for (const QString &className : RegisteredFormClasses()) {
    // The class name alone does not tell what kind of form it is, so one is built just to ask its
    // type and destroyed before the real one is opened.
    std::unique_ptr<QWidget> probe(CreateRegisteredForm(className));
    if (!qobject_cast<TProjectTemplateMaintenanceFrm *>(probe.get()))
      continue;
    probe.reset();
    SCOPED_TRACE(className.toStdString());
    NamesReport({className});
    // NamesReport gives each report the same name. Renaming it at once makes the menu entry unique
    // to this class and leaves 'Names' free, so the next round's update touches only its own
    // report.
    Sql(QStringLiteral("UPDATE \"sa_Report\" SET \"ReportName\" = $1 WHERE \"ReportName\" = 'Names'"),
        {Text(className + QStringLiteral(" Names"))});
    auto *form = Open<TProjectTemplateMaintenanceFrm>(className, documentId);
    ASSERT_NE(form, nullptr);
    QAction *item = nullptr;
    for (QAction *a : form->ReportMenu->actions())
      if (a->text() == className + QStringLiteral(" Names"))
        item = a;
    ASSERT_NE(item, nullptr);
    // The driver has to be in place before the trigger, which does not return until the modal
    // parameter dialog has closed.
    const auto driver = OnNextModal<TReportParamDlg>([](TReportParamDlg &d) { d.PreviewBtn->click(); });
    item->trigger();
    EXPECT_EQ(closePreviews(), 1);
    ++checked;
  }
  // Without this the test would pass with nothing checked if no registered class were a
  // maintenance form.
  EXPECT_GE(checked, 1);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
