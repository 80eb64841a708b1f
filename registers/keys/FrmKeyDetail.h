#pragma once

#include "TemplateFrmMaintenance.h"

#include <memory>

class QAction;
class QPlainTextEdit;
class QTableView;
class TADOStoredProc;
class TCommentLink;
class TChildList;
class TDocument;

// The keys register: a key with its copies, the locks it opens, the
// contacts who approve issuing it and those it is issued to. A copy can be
// issued only while fewer are out than the key has duplicates.
class TKeyDetailFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TKeyDetailFrm(QWidget *parent = nullptr);
  ~TKeyDetailFrm() override;

  static constexpr int KeyDocumentKind = 26;

  TsaADOConnection *KeyConnection = nullptr;
  TADOStoredProc *KeyDetailsSP = nullptr;
  TADOStoredProc *KeyLockSP = nullptr;
  TADOStoredProc *KeyApprovalContactSP = nullptr;
  TADOStoredProc *KeyContactSP = nullptr;
  TADOStoredProc *ListKeyContactSP = nullptr;
  TADOStoredProc *ListKeyApprovalContactSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TChildList *ApprovalContacts = nullptr;
  TChildList *Issues = nullptr;
  TChildList *Comments = nullptr;
  // The comments' shared rules: signed by their author, kept by them.
  TCommentLink *Authors = nullptr;
  TDocument *Document = nullptr;

  QWidget *KeyTopPnl = nullptr;
  QWidget *KeyLocksTS = nullptr;
  QWidget *KeyContactsTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *CommentGrid = nullptr;
  QPlainTextEdit *CommentMemo = nullptr;
  QTableView *LocksGrid = nullptr;
  QTableView *ApprovalContactGrid = nullptr;
  QTableView *KeyContactGrid = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  void FormCreate() override;

  // The rule of an issue about to be posted: without a return date it needs
  // a copy that is not out; asks whether to drop the row when none is left.
  bool CheckIssue(TDataSet &Issue);

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildPages();
  void buildCommentPage();
};

// Makes the keys register's form known by class name.
void RegisterKeyForms();
