#pragma once

#include <optional>

#include "TemplateFrmMenuBase.h"

class QLineEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TGridLink;

// Picks one service type from the whole list, narrowed by typing part of
// the code or of the description above its column. Callers: create it,
// SetServiceTypeID with the current key, exec; on OK read GetServiceTypeID.
class TServiceTypeSelectDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TServiceTypeSelectDlg(QWidget *parent = nullptr);

  // Puts the list on the service type; a key it does not hold leaves it on
  // its first row.
  void SetServiceTypeID(int ServiceTypeID);
  // The current row's key; 0 when the list shows no row.
  int GetServiceTypeID() const;

  TADOStoredProc *ServiceTypeSP = nullptr;
  QTableView *ServiceTypeGrid = nullptr;
  TGridLink *ServiceTypeGridLink = nullptr;
  QWidget *CodeCol = nullptr;
  QWidget *ServiceTypeCol = nullptr;
  QLineEdit *CodeSearchEdit = nullptr;
  QLineEdit *ServiceTypeSearchEdit = nullptr;
  // The grid position of the code column, which the code box stands over.
  int CodeColTag() const { return m_codeColTag; }

  // Filters the list by both boxes (active service types only, from the
  // first change on).
  void ServiceTypeSearchEditChange();

protected:
  void OkClicked() override;
  void showEvent(QShowEvent *event) override;

private:
  void ServiceTypeGridColWidthChanged();
  void ServiceTypeGridColumnMoved();

  int m_codeColTag = 0;
};

// Runs the service-type picker on the service type held (0: none): the
// one chosen, or nothing when the user cancelled.
std::optional<int> PickServiceType(QWidget *owner, int serviceTypeId);
