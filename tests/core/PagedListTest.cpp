// A list read in pages on a real server: the first page on Open, the next
// ones appended as a grid scrolls (the rows shown stay where they are),
// finding and Last reading on until they have what they need, and sorting
// read again in the server's order over every row.

#include "DataAccessFixture.h"

#include "DataSetModel.h"
#include "TemplateFrmMenuBase.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace paged_list_test {

// Jobs 1..7, a page at a time, ordered by the column asked for and then by key.
const char *const kPagedJobs = R"SQL(
CREATE OR REPLACE FUNCTION "Job_Page"(
  "PageStart" integer DEFAULT 0, "PageSize" integer DEFAULT NULL, "PageOrder" text DEFAULT NULL)
RETURNS SETOF "Job" LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY EXECUTE format('SELECT r.* FROM "Job" r ORDER BY %s r."JobID" OFFSET $1 LIMIT $2',
                              coalesce("sa_PageOrderBy"('"Job"'::regtype, "Job_Page"."PageOrder") || ', ', ''))
  USING "Job_Page"."PageStart", "Job_Page"."PageSize";
END $$;
INSERT INTO "Job" ("JobID", "Description") VALUES (4, 'Clear gutter'), (5, 'Wash windows'), (6, 'Mow lawn'),
  (7, 'Zinc roof');
)SQL";

class PagedListTest : public DataAccessTest {
protected:
  void SetUp() override {
    DataAccessTest::SetUp();
    conn.Execute(QString::fromUtf8(kPagedJobs));
    jobs.SetConnection(&conn);
    jobs.SetProcedureName(QStringLiteral("Job_Page"));
    jobs.SetPageSize(3);
  }

  QList<int> ids() const {
    QList<int> result;
    for (int row = 0; row < jobs.RecordCount(); ++row)
      result << jobs.ValueAt(row, jobs.FieldByName(u"JobID").Index()).toInt();
    return result;
  }

  TADOStoredProc jobs;
};

TEST_F(PagedListTest, OpenReadsTheFirstPageAndEachFetchAppendsTheNextUntilTheLast) {
  jobs.Open();
  TDataSetModel model(&jobs);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
  EXPECT_EQ(model.rowCount(), 3);
  jobs.SetRecNo(2);
  ASSERT_TRUE(model.canFetchMore({}));

  model.fetchMore({});
  EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5, 6}));
  // The view hears of rows added below its own, not of a new list.
  EXPECT_EQ(resets.count(), 0);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
  EXPECT_EQ(inserted.at(0).at(2).toInt(), 5);
  EXPECT_EQ(model.rowCount(), 6);
  EXPECT_EQ(jobs.RecNo(), 2);
  EXPECT_EQ(jobs.FieldByName(u"JobID").AsInteger(), 2);

  model.fetchMore({});
  EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(model.canFetchMore({}));
  model.fetchMore({});
  EXPECT_EQ(jobs.RecordCount(), 7);

  // A count of the list counts all of it, not the page read last.
  SqlParams params;
  const QString count = jobs.CountQuery(params);
  EXPECT_EQ(QString::fromUtf8(conn.Exec(count, params).Value(0, 0)), QStringLiteral("7"));
}

TEST_F(PagedListTest, FindingAndLastReadOnUntilTheyHaveTheirRow) {
  jobs.Open();
  ASSERT_TRUE(jobs.Locate(QStringLiteral("Description"), QStringLiteral("Wash windows")));
  EXPECT_EQ(jobs.FieldByName(u"JobID").AsInteger(), 5);
  EXPECT_EQ(jobs.RecordCount(), 6); // no further than the page holding it
  EXPECT_FALSE(jobs.Locate(QStringLiteral("Description"), QStringLiteral("No such job")));
  EXPECT_EQ(jobs.RecordCount(), 7);

  jobs.Close();
  jobs.Open();
  jobs.Last();
  EXPECT_EQ(jobs.FieldByName(u"JobID").AsInteger(), 7);
  EXPECT_EQ(jobs.RecordCount(), 7);
}

TEST_F(PagedListTest, SortingReadsEveryRowAgainInTheServersOrder) {
  jobs.Open();
  TDataSetModel model(&jobs);
  // The title click: the first page of all the rows in that order, not the
  // rows held sorted among themselves.
  TTemplateMenuBaseFrm::SortStoredProc(jobs, QStringLiteral("Description"));
  EXPECT_EQ(jobs.Sort(), QStringLiteral("Description ASC"));
  EXPECT_EQ(ids(), (QList<int>{4, 2, 6}));
  EXPECT_EQ(jobs.RecNo(), 1);
  TTemplateMenuBaseFrm::SortStoredProc(jobs, QStringLiteral("Description"));
  EXPECT_EQ(ids(), (QList<int>{7, 5, 1}));
  model.fetchMore({});
  EXPECT_EQ(ids(), (QList<int>{7, 5, 1, 3, 6, 2}));
  EXPECT_EQ(model.SortColumn(), model.ColumnOf(QStringLiteral("Description")));
  EXPECT_EQ(model.SortOrder(), Qt::DescendingOrder);
}

TEST_F(PagedListTest, AnOrderThatNamesNoColumnIsRefusedByTheServer) {
  jobs.Open();
  EXPECT_THROW(jobs.SetSort(QStringLiteral("\"JobID\"; DROP TABLE \"Job\" DESC")), EDatabaseError);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("7"));
  EXPECT_TRUE(jobs.Active());
  EXPECT_EQ(jobs.Sort(), QString());
  // The title click keeps the order the list had.
  TTemplateMenuBaseFrm::SortStoredProc(jobs, QStringLiteral("Job ID"));
  EXPECT_TRUE(jobs.Active());
  EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
}

} // namespace paged_list_test
