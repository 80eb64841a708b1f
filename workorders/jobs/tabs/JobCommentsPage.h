#pragma once

#include <QObject>

class QAction;
class QPlainTextEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TAuthoredComments;
class TChildList;
class TJobDetailsFrm;
struct TChildListDecl;

// A job's comments wherever they are kept (the job form's tab, the view of
// a more-work job): rows of "JobComment" by the job's key, asked about
// before they are deleted.
TChildListDecl JobCommentListDecl();
// Lays them out on page; a new comment starts at its text.
void LayOutJobComments(TAuthoredComments &authors, QWidget *page);

// The job's comments ("Comments (n)"): each signed by its author, written
// inside the job's edit so that Save keeps them and Cancel drops them. A
// user changes and deletes only their own; the server holds to the same.
class TJobCommentsPage : public QObject {
  Q_OBJECT
public:
  explicit TJobCommentsPage(TJobDetailsFrm &form);

  QWidget *JobCommentsTS = nullptr;
  TADOStoredProc *JobCommentSP = nullptr;
  TADOStoredProc *ListCompanyContactSP = nullptr;
  TAuthoredComments *Authors = nullptr;
  TChildList *Comments = nullptr;
  QAction *NewCommentAction = nullptr;
  QAction *DeleteCommentAction = nullptr;
  QTableView *CommentGrid = nullptr;
  QPlainTextEdit *CommentEdit = nullptr;
};
