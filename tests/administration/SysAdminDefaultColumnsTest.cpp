// A form's default result columns, as the system administration dialog
// saves them, on a record form's search: a user without a layout of their
// own gets them, in their order, with their titles and widths in
// characters; a user's own layout still wins.

#include "RecordFormFixture.h"

#include "FrmUserDetails.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace {

QString DC(const char *text) { return QString::fromUtf8(text); }

class SysAdminDefaultColumnsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    RegisterCoreForms();
    userID = LogIn(DC("columns_admin"), DC("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(DC("TUserDetailsFrm"));
    RecordFormTest::TearDown();
  }
  qint64 userID = 0;
  QStringList Captions(TTemplateMaintenanceFrm &form) const {
    QStringList captions;
    const QAbstractItemModel *model = form.SearchResultsDBGrid->model();
    for (int c = 0; c < model->columnCount(); ++c)
      if (!form.SearchResultsDBGrid->isColumnHidden(c))
        captions << model->headerData(c, Qt::Horizontal).toString();
    return captions;
  }
};

TEST_F(SysAdminDefaultColumnsTest, AUserWithoutALayoutGetsTheFormsDefaultColumns) {
  Sql(DC("UPDATE \"sa_SearchForm\" SET \"SelectedString\" = E'LockedOut\\t6\\tLocked\\tF\\r\\nUserName\\t20\\tLogin\\tF\\r\\nDisabled\\t8\\tOff\\tF' "
        "WHERE \"FormID\" = 1250"));
  auto *form = Open<TTemplateMaintenanceFrm>(DC("TUserDetailsFrm"));
  ASSERT_NE(form, nullptr);
  form->ExecuteSearchExecute();
  EXPECT_EQ(Captions(*form), (QStringList{DC("Locked"), DC("Login"), DC("Off")}));
  EXPECT_EQ(form->SearchResultsDBGrid->columnWidth(1),
            20 * form->SearchResultsDBGrid->fontMetrics().averageCharWidth());

  // A layout of the user's own is theirs (the search above kept the one it
  // showed as theirs).
  Sql(DC("INSERT INTO \"sa_SearchSelectedString\" (\"UserID\", \"FormID\", \"SelectedString\") "
        "VALUES ($1, 1250, E'UserName\\t100\\tUser\\tTrue') "
        "ON CONFLICT (\"UserID\", \"FormID\") DO UPDATE SET \"SelectedString\" = excluded.\"SelectedString\""),
      {Int(userID)});
  form->ExecuteSearchExecute();
  EXPECT_EQ(Captions(*form), QStringList{DC("User")});
}

} // namespace
