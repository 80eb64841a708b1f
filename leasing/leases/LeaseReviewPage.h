#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QColor;
class QLabel;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TDataSet;
class TDocument;
class TLeaseFrm;

// A program option read as a flag ("True" or 1).
bool LeaseProgramFlag(const QString &option);

// The background of a review's rows by its status: 1 white, 2 green, any
// other blue (before lightening).
QColor ReviewStatusColour(int reviewStatusID);

// The account code a row's service type books to at the lease's site for
// its tenant (a review charge, a task); empty without a lease.
QString LeaseAccountCode(TLeaseFrm &form, const TDataSet &row);

// A column of the review summary: a field of the summary rows with its
// width, title and the group (the charge) it stands under.
struct TReviewSummaryColumn {
  QString Field;
  int Width = 0;
  QString Title;
  QString Group;
  enum class Kind { Text, Currency, Percent } Shows = Kind::Text;
};

// The summary's columns for its field names in order: the review date and
// status, then each field naming a charge's "Type", "Value" or "Percent"
// under that charge; other fields get no column.
std::vector<TReviewSummaryColumn> ReviewSummaryColumns(const QStringList &fieldNames);
// The same as the column list text, one "field\twidth\ttitle\tF\tgroup\r\n"
// line a column.
QString BuildReviewSummaryColumns(const QStringList &fieldNames);

// The lease form's "Review" tab: the lease's reviews with their charges,
// added one by one or one a year of the term, and the summary across them.
// All of it is edited in the lease's edit and its server work runs on the
// form's connection.
class TLeaseReviewPage : public QObject {
  Q_OBJECT
public:
  explicit TLeaseReviewPage(TLeaseFrm *form);

  TADOStoredProc *LeaseReviewSP = nullptr;
  TADOStoredProc *LeaseReviewChargeSP = nullptr;
  TADOStoredProc *LU_ReviewStatusSP = nullptr;
  TADOStoredProc *LU_ReviewTypeSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_AccountSP = nullptr;
  TChildList *Reviews = nullptr;
  QAction *AddReviewAction = nullptr;
  QAction *DeleteReviewAction = nullptr;
  // The job form on the review's job and on its fee job.
  QAction *OpenReviewJobAction = nullptr;
  QAction *OpenReviewFeeJobAction = nullptr;

  QTabWidget *ReviewTS = nullptr;
  QTabWidget *ReviewDetailPages = nullptr;
  QWidget *ReviewDetailTS = nullptr;
  QWidget *ReviewChargeTS = nullptr;
  // The documents of the review in view.
  QWidget *ReviewDocumentTS = nullptr;
  TDocument *ReviewDocument = nullptr;
  QAction *OpenReviewDocumentAction = nullptr;
  QWidget *ReviewSummaryTS = nullptr;
  QTableView *ReviewGrid = nullptr;
  QTableView *ReviewChargeGrid = nullptr;
  QTableView *ReviewSummaryGrid = nullptr;
  QWidget *ReviewPercentageEdit = nullptr;
  // The charge's account: chosen where the program option EditAccount is
  // on, otherwise the code its service type books to.
  QWidget *ReviewAccountLuCmb = nullptr;
  QLabel *ReviewAccountCodeLbl = nullptr;
  QWidget *ReviewServiceTypeLuCmb = nullptr;
  QWidget *PickReviewServiceTypeBtn = nullptr;
  QStandardItemModel *ReviewSummary = nullptr;

  // Adds a review on date, billing a fee or not; false when the review was
  // refused (its messages stand).
  bool AddReview(bool chargeFee, QDate date);
  // "Add Lease Review": a year after the last review, else at the start.
  void AddReviewActionExecute();
  // One review a year of the lease's term while it has none, when the
  // program option asks for them.
  void PopulateYearlyReviews();
  // One review a year from from to to (both days of the term), those of
  // dates the lease has already left out.
  void AddYearlyReviews(QDate from, QDate to);
  // Reads the summary again and lays it out.
  void ShowSummary();

private:
  void build();
  void declareRules();
  void deleteReview(class TDataSet &row);
  void chargePosted();
  void reviewTypeChosen();
  void showChargeCaption();
  void summaryDoubleClicked(int row);
  bool hasReviewOn(QDate date);

  TLeaseFrm *m_form;
  std::vector<qint64> m_summaryKeys;
  bool m_calculating = false;
};
