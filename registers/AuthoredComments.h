#pragma once

#include "ChildList.h"

#include <QObject>
#include <QVariant>

class QPlainTextEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TDataSet;
class TProjectTemplateMaintenanceFrm;

// Free-text comments of a record, each signed by its author (the contact
// of the user's login, in the rows' "CompanyContactID"): a new comment is
// the user's own, and only its author changes or deletes one. A login
// without a contact cannot sign, so it is told so instead of getting a row.
class TAuthoredComments : public QObject {
  Q_OBJECT
public:
  // list: the rows' child list; dateField is stamped with now when empty.
  TAuthoredComments(TProjectTemplateMaintenanceFrm *form, TADOStoredProc *dataSet, TChildListDecl list,
                    const QString &dateField);

  TChildList *List = nullptr;
  // Made by LayOut: the list ("CommentGrid") and the comment's memo
  // ("CommentEdit", read only on another author's comment).
  QTableView *Grid = nullptr;
  QPlainTextEdit *Editor = nullptr;
  // Lays the page out on page: the comments by date and author with New
  // and Delete, and beside them the current one with its author.
  void LayOut(QWidget *page, const QString &dateCaption);
  // The contact of the logged-in user (null when the login has none).
  QVariant OwnContact();

private:
  void applyRowRule();

  TProjectTemplateMaintenanceFrm *m_form;
  TADOStoredProc *m_dataSet;
  QString m_dateField;
  QVariant m_ownContact;
  bool m_ownContactKnown = false;
};
