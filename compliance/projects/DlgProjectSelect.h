#pragma once

#include "TemplateFrmMenuBase.h"

#include <QList>

class QLineEdit;
class QTableView;
class TADOStoredProc;

// "Projects": the projects that may become sub-projects of a project, by a
// part of their name; several may be chosen. Enter in the filter reads
// the list again rather than closing the dialog.
class TProjectSelectDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TProjectSelectDlg(QWidget *parent = nullptr);

  // The project the others would go under; reads the list.
  void SetCurrentProjectID(qint64 ProjectID);
  void RefreshProjectList();
  // The chosen projects in the order they were chosen.
  QList<qint64> SelectedProjectIDs() const;

  TADOStoredProc *ProjectListSP = nullptr;
  QLineEdit *ProjectNameEdit = nullptr;
  QTableView *ProjectListGrid = nullptr;

private:
  qint64 m_projectId = 0;
};
