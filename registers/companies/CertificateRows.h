#pragma once

// The certificate and verification commands of a list whose rows carry a
// document of the register ("DocumentID") and a verification mark
// ("Verified", "VerifiedBy"): add and view the certificate, verify and
// unverify on the grid's menu. A verification is posted like any change of
// the row: inside the form's transaction while it edits (so Cancel undoes
// it), at once in browse.

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class TADOStoredProc;
class TDataSet;
class TProjectTemplateMaintenanceFrm;

struct TCertificateRowsDecl {
  // "Insurance" gives AddInsuranceCertificateAction,
  // ViewInsuranceCertificateAction, VerifyInsuranceAction and
  // UnverifyInsuranceAction.
  QString Noun{};
  // The grid whose menu holds Verify and Unverify.
  QString GridCategory{};
  // False while the rows are someone else's (read only).
  std::function<bool()> Available{};
  // Asked before a row is verified; false leaves it as it was.
  std::function<bool(TDataSet &)> ConfirmVerify{};
  // After a row was verified and posted.
  std::function<void(TDataSet &)> AfterVerify{};
};

// Lists only the rows whose status field is not "Expired" (null passes);
// the rows stay in the dataset. Declared before other handlers of its open.
void HideExpiredRows(TADOStoredProc *rows, const QString &statusField);

class TCertificateRows : public QObject {
  Q_OBJECT
public:
  TCertificateRows(TProjectTemplateMaintenanceFrm *form, TADOStoredProc *rows, TCertificateRowsDecl decl);

  QAction *AddCertificateAction = nullptr;
  QAction *ViewCertificateAction = nullptr;
  QAction *VerifyAction = nullptr;
  QAction *UnverifyAction = nullptr;

  // View, verify and unverify as the current row allows.
  void UpdateActions();
  void AddCertificate();
  void ViewCertificate();
  void SetVerified(bool verified);

private:
  bool hasRow() const;
  TProjectTemplateMaintenanceFrm *m_form;
  TADOStoredProc *m_rows;
  TCertificateRowsDecl m_decl;
};
