#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TChildList;

// The booking service form: a kind of service ordered with a booked
// resource, the colour it is shown in, its items (cost, who provides and
// controls it, its account) with their pictures, and each item's
// attributes. Edited in one transaction of the form's own connection.
class TBookingServiceDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TBookingServiceDetailsFrm(QWidget *parent = nullptr);
  ~TBookingServiceDetailsFrm() override;

  TsaADOConnection *ServiceConnection = nullptr;
  TADOStoredProc *ServiceDetailsSP = nullptr;
  TADOStoredProc *ServiceItemSP = nullptr;
  TADOStoredProc *ServiceAttribSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *ListServiceTypeSP = nullptr;
  TChildList *Items = nullptr;
  TChildList *Attributes = nullptr;

  QWidget *HeaderPnl = nullptr;
  QWidget *DetailsTS = nullptr;
  QTableView *ResourceGrid = nullptr;
  QTableView *wwDBGrid1 = nullptr;
  QLabel *ItemPicture = nullptr;
  QPushButton *ChangeFontColorBtn = nullptr;
  QAction *ChangeFontColorAction = nullptr;
  QAction *NewItemAction = nullptr;
  QAction *DeleteItemAction = nullptr;
  QAction *AddAttributeAction = nullptr;
  QAction *RemoveAttributeAction = nullptr;
  QAction *OpenItemPictureAction = nullptr;
  QAction *ClearItemPictureAction = nullptr;

  // The colour chosen for the service (the colour dialog's choice).
  void SetFontColour(const QColor &colour);
  // The picture in file stored in the current item.
  void LoadItemPicture(const QString &fileName);

protected:
  void OpenRecord(qint64 key) override;

private:
  void declareData();
  void buildPages();
  void showFontColour();
  void showItemPicture();
};

void RegisterBookingServiceForms();
