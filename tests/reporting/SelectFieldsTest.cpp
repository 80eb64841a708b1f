/*
 * Checks the dialog that picks fields and turns them into placeholders: the order of the picks,
 * the brackets, an unknown kind of list, and insertion into a subject line. The tests select rows
 * through the grid's selection model, then compare SelectedFields and Placeholders. Where a click
 * opens the picker modally, the script for it is registered with OnNextModal beforehand, since the
 * click returns only after the dialog has closed.
 */
#include "../core/ModalDriver.h"
#include "ReportingFixture.h"

#include "DlgSelectFields.h"
#include "FormRegistry.h"
#include "Reporting.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

class SelectFieldsTest : public ReportingTest {
protected:
  // Selects the rows one after the other, as clicks with Ctrl would.
  static void Pick(TSelectFieldsDlg &picker, std::initializer_list<int> rows) {
    // Select without a clearing flag adds each row to those already selected.
    for (int row : rows)
      picker.FieldGrid->selectionModel()->select(picker.FieldGrid->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

TEST_F(SelectFieldsTest, PlaceholdersFollowTheSelectionOrder) {
  TSelectFieldsDlg picker;
  picker.SetFieldListKind(sfJob);
  ASSERT_GE(picker.FieldGrid->model()->rowCount(), 3);
  // The rows are picked out of order on purpose: a result sorted by row would begin with JobID,
  // which is row 0.
  Pick(picker, {2, 0, 1});
  EXPECT_EQ(picker.SelectedFields(),
            (QStringList{QStringLiteral("ClientCompanyID"), QStringLiteral("JobID"), QStringLiteral("JobStatusID")}));
  EXPECT_EQ(picker.Placeholders(), QStringLiteral("{{ClientCompanyID}}{{JobID}}{{JobStatusID}}"));
}

TEST_F(SelectFieldsTest, AnUnknownKindOpensNoList) {
  TSelectFieldsDlg picker;
  picker.SetFieldListKind(9);
  EXPECT_EQ(picker.FieldGrid->model(), nullptr);
  EXPECT_EQ(picker.Placeholders(), QString());
}

TEST_F(SelectFieldsTest, TheSubjectGetsTheFieldsAtTheCursorAndACancelLeavesIt) {
  TSubjectDlg subject;
  subject.SubjectEdit->setText(QStringLiteral("Job  done"));
  // Position 4 lies between the two spaces of "Job  done", so the inserted placeholder ends up
  // with one space on either side.
  subject.SubjectEdit->setCursorPosition(4);
  {
    const auto driver = OnNextModal<TSelectFieldsDlg>([](TSelectFieldsDlg &picker) {
      Pick(picker, {0});
      picker.accept();
    });
    subject.InsertFieldBtn->click();
  }
  EXPECT_EQ(subject.SubjectEdit->text(), QStringLiteral("Job {{JobID}} done"));
  const auto driver = OnNextModal<TSelectFieldsDlg>([](TSelectFieldsDlg &picker) {
    Pick(picker, {0});
    picker.reject();
  });
  subject.InsertFieldBtn->click();
  EXPECT_EQ(subject.SubjectEdit->text(), QStringLiteral("Job {{JobID}} done"));
}

// Other subsystems open the picker by its class name, without its header.
TEST_F(SelectFieldsTest, ThePickerOpensByClassNameAndAnswersByMethodName) {
  RegisterReportingForms();
  std::unique_ptr<QWidget> widget(CreateRegisteredForm(QStringLiteral("TSelectFieldsDlg")));
  auto *picker = qobject_cast<TSelectFieldsDlg *>(widget.get());
  ASSERT_NE(picker, nullptr);
  // invokeMethod looks the method up by name at run time and returns false if it is not found, so
  // a renamed or no longer invokable method fails here and not at compile time.
  ASSERT_TRUE(QMetaObject::invokeMethod(picker, "SetFieldListKind", Q_ARG(int, sfSchedule)));
  ASSERT_GE(picker->FieldGrid->model()->rowCount(), 1);
  Pick(*picker, {0});
  QString placeholders;
  ASSERT_TRUE(QMetaObject::invokeMethod(picker, "Placeholders", Q_RETURN_ARG(QString, placeholders)));
  EXPECT_EQ(placeholders, QStringLiteral("<<") + picker->SelectedFields().value(0) + QStringLiteral(">>"));
  // Without this check an empty selection would pass the comparison above with "<<>>".
  EXPECT_FALSE(picker->SelectedFields().value(0).isEmpty());
}

} // namespace
