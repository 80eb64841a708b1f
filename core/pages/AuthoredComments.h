#pragma once

#include "ChildList.h"

#include <QObject>
#include <QVariant>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;
class TADOStoredProc;
class TDataSet;
class TEditSession;
class TFieldBinding;
class TLookupComboBox;
class TProjectTemplateMaintenanceFrm;
class TStateRules;
class TTemplateMenuBaseDlg;

// Free-text comments of a record, each signed by its author (the contact
// of the user's login, in the rows' "CompanyContactID"): a new comment is
// the user's own, and only its author changes or deletes one. A login
// without a contact cannot sign, so it is told so instead of getting a row.
// On a record form the page follows the form's state; on a dialog, which
// has none, the state its caller tells it (SetState).
class TAuthoredComments : public QObject {
  Q_OBJECT
public:
  // list: the rows' child list; dateField is stamped with now when empty.
  TAuthoredComments(TProjectTemplateMaintenanceFrm *form, TADOStoredProc *dataSet, TChildListDecl list,
                    const QString &dateField);
  // On a dialog editing inside its caller's edit: the list is the dialog's
  // session's, and New, Delete and the memo follow SetState.
  TAuthoredComments(TTemplateMenuBaseDlg *dialog, TADOStoredProc *dataSet, TChildListDecl list,
                    const QString &dateField);

  TChildList *List = nullptr;
  // Made by LayOut: the list ("CommentGrid") and the comment's memo
  // ("CommentEdit", read only on another author's comment).
  QTableView *Grid = nullptr;
  QPlainTextEdit *Editor = nullptr;
  // When set before LayOut, a list of contacts (CompanyContactID,
  // FullName): the author is shown from it by the row's CompanyContactID,
  // so a new comment names its author before it is saved.
  TDataSet *Contacts = nullptr;
  // When set before LayOut, the comment types (CommentTypeID,
  // CommentTypeDesc): the list shows each comment's "Type", and a comment's
  // type is chosen in "CommentTypeLuCmb", by its author alone like its text.
  TDataSet *Types = nullptr;
  TLookupComboBox *TypeEditor = nullptr;
  // When set before LayOut, the rows' "Important" flag is shown: a column
  // and a check box beside the author (set by the author alone), and the
  // important comments' rows drawn on light red.
  bool ShowsImportant = false;
  QCheckBox *ImportantCB = nullptr;
  // Lays the page out on page: the comments by date and author with New
  // and Delete, and beside them the current one with its author.
  void LayOut(QWidget *page, const QString &dateCaption);
  // The contact of the logged-in user (null when the login has none).
  QVariant OwnContact();
  // A dialog's state: its caller's form state (0 browse, 1 insert, 2
  // edit); until told, the dialog edits. In browse nothing changes.
  void SetState(int formState);

private:
  TAuthoredComments(QWidget *window, TEditSession *session, TStateRules *rules, QWidget *partsOwner,
                    TADOStoredProc *dataSet, TChildListDecl list, const QString &dateField);
  void applyRowRule();
  int state() const;

  QWidget *m_window;
  TEditSession *m_session;
  // The record form whose state the page follows; null on a dialog.
  TProjectTemplateMaintenanceFrm *m_form = nullptr;
  // Where LayOut's grid and buttons go and the rules that enable them
  // (none on a dialog: the page enables its buttons itself).
  TStateRules *m_rules;
  QWidget *m_partsOwner;
  int m_dialogState = 2;
  TADOStoredProc *m_dataSet;
  QString m_dateField;
  QVariant m_ownContact;
  bool m_ownContactKnown = false;
  TFieldBinding *m_typeBinding = nullptr;
};

// What differs between the record forms that keep comments in the generic
// comment table: the names of the Add and Delete actions, which are the
// forms' rights.
struct TCommentLinkDecl {
  QString NewActionName = QStringLiteral("AddCommentAction");
  QString DeleteActionName = QStringLiteral("DeleteCommentAction");
  QString DeleteQuestion = QStringLiteral("Are you sure you want to delete this comment?");
  // The comments are read through "Comment_GetDetails_ByFilter", and the
  // page filters them by author and comment type (see TCommentLink).
  bool Filtered = false;
  // The comments can be marked important (see ShowsImportant).
  bool Important = false;
};

// The Comments tab of a record form over the generic comment table: rows
// of "Comment" tied to the record by the form (its ID found by the form's
// FormCaption) and the record's key, read and written in the record's
// edit, each signed by its author. The list, its rules and its page in one
// declaration; the rows are checked by their author rule alone, not by
// the table's validation rules.
class TCommentLink : public TAuthoredComments {
  Q_OBJECT
public:
  explicit TCommentLink(TProjectTemplateMaintenanceFrm *form, TCommentLinkDecl decl = {});

  // "Comment_GetDetails_ByPrimaryID" (or, filtered, "..._ByFilter") for
  // the form and the record.
  TADOStoredProc *CommentSP = nullptr;
  // Lays the page out and adds it to the form's details as "Comments (n)";
  // returns the page ("CommentTS").
  QWidget *AddPage();

  // A filtered page's filter, made by AddPage: the author (from Contacts)
  // and the comment type (from Types) the comments are read for, each
  // emptied with Delete (any), and "Search", which reads them again.
  TLookupComboBox *FilterContactLuCmb = nullptr;
  TLookupComboBox *FilterCommentTypeLuCmb = nullptr;
  QPushButton *SearchCommentBtn = nullptr;
  // Reads the comments again for the filter, a pending one posted first.
  void Search();

private:
  static TADOStoredProc *declareList(TProjectTemplateMaintenanceFrm *form, bool filtered);
  QWidget *filterRow();
  TProjectTemplateMaintenanceFrm *m_linkForm;
  bool m_filtered;
};

