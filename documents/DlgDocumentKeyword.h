#pragma once

#include "TemplateFrmMenuBase.h"

class QAction;
class QListWidget;
class QMenu;
class TADOStoredProc;

// A tick list of every keyword in use, for adding keywords to a document.
class TDocumentKeywordDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TDocumentKeywordDlg(QWidget *parent = nullptr);

  QListWidget *KeywordLB = nullptr;
  QMenu *KeywordMenu = nullptr;
  QAction *CheckAllAction = nullptr;
  QAction *UncheckAllAction = nullptr;
  TADOStoredProc *KeywordListSP = nullptr;

  // Ticks each keyword of the comma-separated text found in the list.
  void SetKeywords(const QString &Text);
  // The ticked keywords in list order, joined with ", ".
  QString GetKeywords() const;
  void CheckAll(bool checked);
};
