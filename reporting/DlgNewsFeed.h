#pragma once

#include "TemplateFrmMenuBase.h"

class QPushButton;
class QStandardItemModel;
class QTableView;
class TADOStoredProc;

// The logged-in user's news items: unread ones in bold, marked read when
// the user moves onto them, opened in the browser (web links only) and
// removed from the list.
class TNewsFeedDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TNewsFeedDlg(QWidget *parent = nullptr);

  void RefreshList();
  // Opens the current item's link when it is an http or https address.
  bool ViewArticle();
  void RemoveCurrent();

  QTableView *NewsGrid = nullptr;
  QPushButton *ViewArticleBtn = nullptr;
  QPushButton *RemoveNewsBtn = nullptr;
  TADOStoredProc *NewsSP = nullptr;

private:
  void currentChanged(int row);
  QStandardItemModel *m_model = nullptr;
};
