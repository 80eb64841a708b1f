/*
 * Drives a grid, two line edits and a date edit over one procedure's rows with simulated mouse and
 * keys, then checks what reached the table. The grid link and the dataset share the current row,
 * the bindings show that row in the editors, and typed text goes back through the dataset to the
 * server on Post.
 */
#include "DataAccessFixture.h"
#include "DateEdit.h"
#include "FieldBindings.h"
#include "GridLink.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A record form on the jobs of the test database: a grid of jobs and
// editors for the current one, on one procedure's rows.
class DataBoundFormTest : public DataAccessTest {
protected:
  void SetUp() override {
    DataAccessTest::SetUp();
    // The expected texts, such as "1,234.57", depend on the locale, so it is fixed here and not
    // taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    JobsSP.SetConnection(&conn);
    JobsSP.SetProcedureName(QStringLiteral("Job_List"));
    JobsSP.Open();
    auto *layout = new QVBoxLayout(&form);
    for (QWidget *widget : std::initializer_list<QWidget *>{&JobsGrid, &DescriptionEdit, &CostEdit, &RaisedEdit})
      layout->addWidget(widget);
    form.resize(500, 400);
    form.show();
    QApplication::setActiveWindow(&form);
    // Typed keys need a focused editor, and focus takes effect in an active window. A failed
    // ASSERT in SetUp also keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    bindings.Text(&DescriptionEdit, QStringLiteral("Description"));
    bindings.Money(&CostEdit, QStringLiteral("Cost"));
    bindings.Date(&RaisedEdit, QStringLiteral("Raised"));
  }
  void TearDown() override { QLocale::setDefault(m_locale); }

  // Ctrl+A selects the old text first, so the new text replaces it and is not added to it.
  void type(QLineEdit &editor, const QString &text) {
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&editor, text);
  }
  // An identifier cannot be bound as a parameter, so the column name is put into the SQL text
  // while the job number goes as $1.
  QString stored(const char *column, int jobId) {
    return Scalar(QStringLiteral("SELECT \"%1\"::text FROM \"Job\" WHERE \"JobID\" = $1").arg(QLatin1String(column)),
                  {SqlParam::Text(QByteArray::number(jobId))});
  }

  // Initialised to the default locale before SetUp changes it, which lets TearDown put it back.
  QLocale m_locale;
  TADOStoredProc JobsSP;
  QWidget form;
  QTableView JobsGrid;
  QLineEdit DescriptionEdit, CostEdit;
  TDateEdit RaisedEdit;
  // Declared after the dataset and widgets it points to, so it is destroyed before them; the same
  // holds for the bindings.
  TGridLink link{&JobsGrid, &JobsSP};
  TFieldBindings bindings{&JobsSP};
};

TEST_F(DataBoundFormTest, AJobChosenInTheGridIsEditedAndSavedExactly) {
  EXPECT_EQ(link.Model()->rowCount(), 3);
  EXPECT_EQ(DescriptionEdit.maxLength(), 100); // varchar(100)
  const QModelIndex second = link.Model()->index(1, link.Model()->ColumnOf(QStringLiteral("Description")));
  QTest::mouseClick(JobsGrid.viewport(), Qt::LeftButton, {}, JobsGrid.visualRect(second).center());
  EXPECT_EQ(DescriptionEdit.text(), QStringLiteral("Fix leak"));
  EXPECT_EQ(CostEdit.text(), QStringLiteral("99.99"));
  EXPECT_EQ(RaisedEdit.Date(), QDate(2024, 3, 2));

  JobsSP.Edit();
  type(DescriptionEdit, QStringLiteral("Fix both leaks"));
  type(CostEdit, QStringLiteral("1234.5678"));
  // Selecting and deleting the date must store a null, not some default day.
  RaisedEdit.setFocus();
  QTest::keyClick(&RaisedEdit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&RaisedEdit, Qt::Key_Backspace);
  JobsSP.Post();
  EXPECT_EQ(stored("Description", 2), QStringLiteral("Fix both leaks"));
  EXPECT_EQ(stored("Cost", 2), QStringLiteral("1234.5678"));
  EXPECT_EQ(stored("Raised", 2), QStringLiteral("<null>"));
  // The grid rounds to cents for display, while the table and the field keep four decimals:
  // 1234.5678 shows as 1,234.57 but is held as 12345678 units.
  EXPECT_EQ(link.Model()->index(1, link.Model()->ColumnOf(QStringLiteral("Cost"))).data().toString(),
            QStringLiteral("1,234.57"));

  // Read again from the server: the grid and the editors stay on the job.
  JobsSP.Refresh();
  EXPECT_EQ(JobsGrid.currentIndex().row(), 1);
  EXPECT_EQ(DescriptionEdit.text(), QStringLiteral("Fix both leaks"));
  EXPECT_EQ(JobsSP.FieldByName(u"Cost").AsCurrency().Units(), 12345678);
}

TEST_F(DataBoundFormTest, ARowAppendedInTheFormIsWrittenAndShownInTheGrid) {
  JobsSP.Append();
  EXPECT_EQ(JobsGrid.currentIndex().row(), 3);
  EXPECT_EQ(DescriptionEdit.text(), QString());
  // The form has no editor for the primary key, so it is set through the field before Post.
  JobsSP.FieldByName(u"JobID").SetValue(4);
  type(DescriptionEdit, QStringLiteral("Service lift"));
  type(CostEdit, QStringLiteral("0.0001"));
  JobsSP.Post();
  EXPECT_EQ(stored("Description", 4), QStringLiteral("Service lift"));
  EXPECT_EQ(stored("Cost", 4), QStringLiteral("0.0001"));
  EXPECT_EQ(link.Model()->index(3, link.Model()->ColumnOf(QStringLiteral("Description"))).data().toString(),
            QStringLiteral("Service lift"));
}

} // namespace
