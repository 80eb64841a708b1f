#pragma once

#include "Money.h"
#include "TemplateFrmMaintenance.h"

#include <QStyledItemDelegate>

class QAction;
class QCheckBox;
class QImage;
class QLabel;
class QLineEdit;
class QTableView;
class TADOStoredProc;
class TChildList;
class TCommentLink;
class TDocument;

// "Petty Cash": a contact's claim for money spent out of pocket, whose
// lines are the contact's cost lines ticked "Include". A claim saves only
// while its included lines add up to its amount. Who recommends and
// approves is recorded by the server for the session's user, and an
// approval the claim outgrows is withdrawn there. Lines carry receipt
// photos, from a file or the camera.
class TPettyCashFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TPettyCashFrm(QWidget *parent = nullptr);
  ~TPettyCashFrm() override;

  static constexpr int PettyCashDocumentKind = 22;

  TsaADOConnection *PettyCashConnection = nullptr;
  TADOStoredProc *ClaimDetailSP = nullptr;
  TADOStoredProc *CostDetailSP = nullptr;
  TADOStoredProc *ListContactSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_TaxCodeSP = nullptr;
  TADOStoredProc *LU_PaymentTypeSP = nullptr;
  // The numbers of the sale invoices that billed the lines listed.
  TADOStoredProc *SaleInvoiceNoSP = nullptr;
  TChildList *Costs = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;

  QWidget *ClaimHeaderPnl = nullptr;
  QWidget *StatusPnl = nullptr;
  QLineEdit *ClaimAmountEdit = nullptr;
  QCheckBox *ApprovePettyCashClaimCB = nullptr;
  QTableView *CostGrid = nullptr;
  QLabel *ClaimTotalLbl = nullptr;
  QLabel *ChargeTotalLbl = nullptr;

  QAction *AddCostAction = nullptr;
  QAction *DeleteCostAction = nullptr;
  QAction *ViewPhotoAction = nullptr;
  QAction *AddPhotoAction = nullptr;
  QAction *CapturePictureAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  // The included lines' gross costs and net charges.
  TMoney ClaimedTotal() const { return m_claimed; }
  TMoney ChargeTotal() const { return m_charge; }
  bool CanApprove() const { return m_canApprove; }
  // Stores a picture (one captured) as the current line's receipt photo
  // (a JPEG).
  void StorePhoto(const QImage &picture);

protected:
  void SetPrimaryID(qint64 Value) override;
  void SetFormState(int State) override;
  void InitNewRecord(TDataSet &DataSet) override;
  bool CheckRecord() override;

private:
  void declareData();
  void buildPages();
  void initLine(TDataSet &line);
  void includeChanged();
  void recomputeTotals();
  void checkApproval();
  void capturePicture();
  void addPhoto();
  TMoney m_claimed;
  TMoney m_charge;
  bool m_canApprove = false;
  bool m_totalling = false;
};

// A cell of the lines shown and never typed (a sale invoice's number shown
// by the line's key).
class TPettyCashShownDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// "Photo": ticked where the line has a receipt (a document key above 0).
class TPettyCashPhotoDelegate : public TPettyCashShownDelegate {
public:
  using TPettyCashShownDelegate::TPettyCashShownDelegate;
  // The tick the cell of the line's document shows.
  static Qt::CheckState Shown(const QModelIndex &index);

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Makes the petty cash form known by class name.
void RegisterPettyCashForms();
