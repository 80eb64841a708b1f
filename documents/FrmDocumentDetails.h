#pragma once

#include "TemplateFrmMaintenance.h"

#include <QStringList>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TADOStoredProc;

// The document register ("Library"): every stored document with its
// category, description, content types, keywords, links, loans and earlier
// versions of its file. Besides the usual record work it imports a new
// version of the file, imports many files at once, opens the record behind
// a link and writes the files of the found documents into a folder.
class TDocumentDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TDocumentDetailsFrm(QWidget *parent = nullptr);

  // --- datasets on the form's connection
  TADOStoredProc *ContentTypeSP = nullptr; // Document_ContentType_ByDocumentID
  TADOStoredProc *KeywordSP = nullptr;     // Document_GetKeyword_ByDocumentID
  TADOStoredProc *UsageSP = nullptr;       // DocumentUsage_Details_ByDocumentID
  TADOStoredProc *LinkedSP = nullptr;      // Document_ListLinked
  TADOStoredProc *HistorySP = nullptr;     // DocumentHistory_Details_ByDocumentID
  TADOStoredProc *DocumentSP = nullptr;    // Document_GetDocument_ByDocumentID: the file
  TADOStoredProc *HistoryDocumentSP = nullptr;
  // --- on the main connection
  TADOStoredProc *DetailsSP = nullptr;   // Document_Details_ByDocumentID
  TADOStoredProc *CategoryLU = nullptr;  // LU_DocumentCategory_All
  TADOStoredProc *ContentTypeLU = nullptr;
  TADOStoredProc *UserLU = nullptr;
  TADOStoredProc *ContactLU = nullptr;   // CompanyContact_List, once the contacts exist

  // --- controls
  QLineEdit *DocumentCategoryCmbDlg = nullptr;
  QPushButton *DocumentCategoryBtn = nullptr;
  QPushButton *ImportBtn = nullptr;
  QTreeWidget *ContentTypeTV = nullptr;
  QPlainTextEdit *KeywordMemo = nullptr;
  QPushButton *AddKeywordBtn = nullptr;
  QTableView *UsageGrid = nullptr;   // the links ("Usage")
  QTableView *ContactGrid = nullptr; // the loans ("Contact")
  QPushButton *NewUsageBtn = nullptr;
  QPushButton *DeleteUsageBtn = nullptr;
  QTableView *HistoryGrid = nullptr;
  QWidget *ContentTypeTS = nullptr;
  QWidget *UsageTS = nullptr;
  QWidget *ContactTS = nullptr;
  QWidget *HistoryTS = nullptr;

  // --- actions
  QAction *ImportDocumentAction = nullptr;
  QAction *NewUsageAction = nullptr;
  QAction *DeleteUsageAction = nullptr;
  QAction *AddKeywordAction = nullptr;
  QAction *OpenDocumentAction = nullptr;
  QAction *ImportMultipleDocAction = nullptr;
  QAction *SaveSearchResultsAction = nullptr;
  QAction *OpenFormAction = nullptr;
  QAction *OpenHistoryDocumentAction = nullptr;

  void FillContentTypes();
  void LoadKeywords();
  void StoreKeywords();
  void PostDetails();

  void DocumentCategoryCmbDlgCustomDlg();
  void ImportDocumentActionExecute();
  void ImportMultipleDocActionExecute();
  void AddKeywordActionExecute();
  void NewUsageActionExecute();
  void DeleteUsageActionExecute();
  void OpenDocumentActionExecute();
  void OpenHistoryDocumentActionExecute();
  void OpenFormActionExecute();
  void SaveSearchResultsActionExecute();

  // The record form that opens a link of a kind, how it is keyed, and the
  // method that moves it to the linked row (kinds 8 and 15).
  struct TLinkTarget {
    QString FormClass;
    bool OnParent = false;
    const char *GotoMethod = nullptr;
  };
  static TLinkTarget LinkTarget(int documentTypeId);

protected:
  void OpenRecord(qint64 key) override;
  bool CheckRecord() override;
  void InitNewRecord(TDataSet &DataSet) override;
  void LookupsOpened() override;

private:
  void buildDetails();
  void updateCategoryText();
  void contentTypeChanged(QTreeWidgetItem *item);
  void applyContentTypeTicks();
  QByteArray readFile(const QString &path, bool checkUpload);
  void insertHistory(qint64 key, const QString &name, const QByteArray &content, const QVariant &dateEntered,
                     const QVariant &enteredBy);

  bool m_fillingTypes = false;
};
