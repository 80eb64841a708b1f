/*
 * Logs in as a new reader with two news items and follows them through the dialog, where an item
 * counts as read once the current row moves onto it. Each step is checked both in the grid, by its
 * bold font, and in the NewsFeedRead table.
 */
#include "ReportingFixture.h"

#include "DlgNewsFeed.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>

namespace {

class NewsFeedDlgTest : public ReportingTest {
protected:
  void SetUp() override {
    ReportingTest::SetUp();
    me = LogIn(QStringLiteral("reader"));
    Sql(QStringLiteral("INSERT INTO \"NewsFeed\" (\"Title\", \"Link\", \"PublishDate\") VALUES "
                       "('Older', 'https://news.example/older', '2026-01-01'), "
                       "('Newer', NULL, '2026-02-01')"));
  }
  QString Unread() const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"NewsFeed\" n WHERE NOT EXISTS "
                                 "(SELECT 1 FROM \"NewsFeedRead\" r WHERE r.\"NewsFeedID\" = n.\"NewsFeedID\" "
                                 "AND r.\"UserID\" = $1)"),
                  {Int(me)});
  }
  // Looks at column 0 only, and the static_cast holds just as long as the grid sits directly on a
  // QStandardItemModel with no proxy between.
  static bool Bold(const TNewsFeedDlg &dialog, int row) {
    return static_cast<QStandardItemModel *>(dialog.NewsGrid->model())->item(row, 0)->font().bold();
  }
  int me = 0;
};

TEST_F(NewsFeedDlgTest, MovingOntoAnItemReadsItAndRemovingDropsIt) {
  TNewsFeedDlg dialog;
  ASSERT_EQ(dialog.NewsGrid->model()->rowCount(), 2);
  EXPECT_TRUE(Bold(dialog, 0));
  // The newest item comes first, so row 1 is 'Older', the one that has a link.
  dialog.NewsGrid->setCurrentIndex(dialog.NewsGrid->model()->index(1, 0));
  EXPECT_FALSE(Bold(dialog, 1));
  EXPECT_EQ(Unread(), QStringLiteral("1"));
  EXPECT_TRUE(dialog.ViewArticle());
  EXPECT_EQ(openedUrls, QStringList{QStringLiteral("https://news.example/older")});
  dialog.NewsGrid->setCurrentIndex(dialog.NewsGrid->model()->index(0, 0));
  // 'Newer' was stored with a NULL link, so there is nothing to open.
  EXPECT_FALSE(dialog.ViewArticle());
  dialog.RemoveCurrent();
  EXPECT_EQ(dialog.NewsGrid->model()->rowCount(), 1);
  EXPECT_EQ(Unread(), QStringLiteral("0"));
}

TEST_F(NewsFeedDlgTest, AnotherUsersListIsRefused) {
  // 42501 is PostgreSQL's code for insufficient privilege: the server itself refuses user 1's list
  // to the reader's connection.
  EXPECT_EQ(FailureState(*dm->ADOConnection, QStringLiteral("SELECT * FROM \"NewsFeed_GetArticle_ByUserID\"(1)")),
            QStringLiteral("42501"));
}

} // namespace
