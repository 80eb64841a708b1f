#pragma once

#include "TemplateFrmMenuBase.h"

class QProgressBar;
class QTableView;
class TADOStoredProc;

// Writes every row of a database view the user may read to a CSV file.
class TExportDataDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TExportDataDlg(QWidget *parent = nullptr);

  // Exports the view to the file when the list of views names it; False
  // after saying why not.
  bool ExportView(const QString &owner, const QString &name, const QString &fileName);

  QTableView *ViewGrid = nullptr;
  QProgressBar *ProgressBar = nullptr;
  TADOStoredProc *ViewListSP = nullptr;

protected:
  void OkClicked() override;
};
