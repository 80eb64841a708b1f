#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class TADOConnection;
class TADOStoredProc;
class TDeclaredEnabling;
class TDocument;

// "Defect": one defect of a job asset with its risk before and after
// treatment. It works inside its caller's transaction under a savepoint of
// its own, like the cost line dialogs: OK leaves the defect posted in the
// caller's edit, Cancel undoes exactly what the dialog did. The risk texts
// and colours are the server's rating of each chosen pair.
class TDefectDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TDefectDlg(QWidget *parent = nullptr);
  ~TDefectDlg() override;

  // Binds the defect to the caller's connection and reads the job asset's
  // risk matrix.
  void LoadJobAsset(TADOConnection *Connection, qint64 JobAssetID);
  void SetMatrixType(int MatrixTypeID);
  void OpenDefect(qint64 JobAssetDefectID);
  // A new defect of the job asset, described by the standard defects the
  // user picks when its asset has any.
  void NewDefect(qint64 JobAssetID, qint64 AssetID);
  void SetReadOnly(bool Value);
  bool IsCompleted() const;
  qint64 DefectID() const { return m_defectId; }

  TADOStoredProc *DefectSP = nullptr;
  TADOStoredProc *LU_DefectCategorySP = nullptr;
  TADOStoredProc *LU_UnitOfMeasureSP = nullptr;
  TADOStoredProc *LU_MatrixConsequenceSP = nullptr;
  TADOStoredProc *LU_MatrixProbabilitySP = nullptr;

  QTabWidget *DefectPageControl = nullptr;
  QWidget *DetailsPnl = nullptr;
  QPlainTextEdit *DefectDescMemo = nullptr;
  QPlainTextEdit *DefectCauseMemo = nullptr;
  QPlainTextEdit *CommentMemo = nullptr;
  QLabel *RiskLbl = nullptr;
  QLabel *ResidualRiskLbl = nullptr;
  // Built by LoadJobAsset, on the caller's connection.
  QWidget *DocumentTS = nullptr;
  TDocument *Document = nullptr;
  TDeclaredEnabling *Enabling = nullptr;

protected:
  void OkClicked() override;

private:
  void showRisk(QLabel *label, const char16_t *probability, const char16_t *consequence);
  void showRisks();
  void pickStandardDefects(qint64 assetId);
  void buildDocumentPage(TADOConnection *Connection);

  TADOConnection *m_connection = nullptr;
  qint64 m_defectId = 0;
  bool m_readOnly = false;
};

// The asset form's defects open here, read only, on the asset form's
// connection.
void RegisterDefectViewer();
