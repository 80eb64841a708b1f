/*
 * Builds the comments tab of the job form from a shared authored-comments helper. The comment rows
 * are declared as one of the form's record data sets, while the contacts that give the authors'
 * names are read separately on the main connection. The list declaration and the layout are free
 * functions, so another view of job comments can use them without this page.
 */
#include "JobCommentsPage.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FrmJobDetails.h"
#include "Utf8.h"

#include <QAction>
#include <QPlainTextEdit>

TJobCommentsPage::TJobCommentsPage(TJobDetailsFrm &form) : QObject(&form) {
  setObjectName(S("JobCommentsPage"));
  JobCommentSP = form.DeclareRecordDataSet("JobCommentSP", "Job_GetComment_ByJobID");
  Authors = new TAuthoredComments(&form, JobCommentSP, JobCommentListDecl(), S("CommentDate"));
  Comments = Authors->List;
  NewCommentAction = Comments->NewAction;
  DeleteCommentAction = Comments->DeleteAction;
  NewCommentAction->setToolTip(S("Insert Comment"));
  DeleteCommentAction->setToolTip(S("Delete Comment"));
  // The authors by name, as "Comment entered by" shows them.
  ListCompanyContactSP = NewStoredProc(this, "ListCompanyContactSP", "Job_ListContact_All", MainDM->ADOConnection);
  // Opened once, when the page is built, so contacts added later show only after it is read again.
  ListCompanyContactSP->Open();
  Authors->Contacts = ListCompanyContactSP;
  JobCommentsTS = new QWidget;
  JobCommentsTS->setObjectName(S("JobCommentsTS"));
  LayOutJobComments(*Authors, JobCommentsTS);
  CommentGrid = Authors->Grid;
  CommentEdit = Authors->Editor;
}

TChildListDecl JobCommentListDecl() {
  return {.TableName = S("JobComment"),
          .KeyField = S("JobCommentID"),
          .ParentField = S("JobID"),
          .Noun = S("Comment"),
          .DeleteQuestion = S("Are you sure you want to delete this comment?")};
}

void LayOutJobComments(TAuthoredComments &authors, QWidget *page) {
  authors.LayOut(page, S("Date"));
  QPlainTextEdit *memo = authors.Editor;
  // Chained rather than assigned, so handlers already on AfterInsert still run.
  ChainEvent(authors.List->DataSet()->AfterInsert, [memo](TDataSet &) { memo->setFocus(); });
}
