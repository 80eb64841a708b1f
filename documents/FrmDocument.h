#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QTableView;
class QToolButton;
class QWidget;
class TADOConnection;
class TADOStoredProc;
class TDocumentLinkModel;
struct TTVQFileDropObject;

// The Documents tab of a record form: the documents linked to the host's
// current record (kind DocumentTypeID, key PrimaryID). It builds its
// controls on the tab sheet it is given and works on the host's connection,
// so in insert and edit every link change goes with the host's Save or
// Cancel. Hosts create it in FormCreate after the inherited one (so the
// form's file drop and grid menu reach its grid) and call SetPrimaryID on
// every record change and SetReadOnly on every state change.
class TDocument : public QObject {
  Q_OBJECT
public:
  TDocument(QWidget *Owner, QWidget *TabSheet, int DocumentTypeID, TADOConnection *Connection, bool IsPrimary,
            const QString &Name);
  ~TDocument() override;

  void SetPrimaryID(int Value);
  void SetReadOnly(bool Value);
  // Posts a pending edit or insert of the links.
  void Post();
  // Cancels a pending edit or insert of the links.
  void Cancel();
  // The document register on the current link's document, when the user
  // may open it and the register form exists.
  void OpenDocumentDetails();

  // --- handlers of the tab's controls
  void AddDocuments();
  void RemoveLink();
  void ViewLinkedDocument();
  void OpenLinkedDocument();
  void UploadDroppedFiles(QObject *Sender, std::unique_ptr<TTVQFileDropObject> Target);
  void PickDocument();

  int DocumentTypeID() const { return m_documentTypeId; }
  int PrimaryID() const { return m_primaryId; }
  // The current link's document; 0 when there is none.
  int CurrentDocumentID() const;

  TADOStoredProc *LinkListSP = nullptr;
  TADOStoredProc *LinksSP = nullptr;
  TADOStoredProc *CheckExistSP = nullptr;
  QWidget *ButtonPanel = nullptr;
  QToolButton *AddBtn = nullptr;
  QToolButton *RemoveBtn = nullptr;
  QToolButton *OpenBtn = nullptr;
  QTableView *Grid = nullptr;

private:
  bool alreadyLinked(int documentId);
  // Re-reads the link list and the links, keeping the current link.
  void reloadLinks();
  // Stores one dropped file with its link; throws on failure.
  bool storeDroppedFile(const QString &path, int categoryId);

  QPointer<QWidget> m_owner;
  QPointer<QWidget> m_tabSheet;
  QString m_hostClassName;
  QString m_name;
  int m_documentTypeId;
  int m_primaryId = 0;
  bool m_readOnly = false;
  TADOConnection *m_connection;
  TDocumentLinkModel *m_model = nullptr;
};
