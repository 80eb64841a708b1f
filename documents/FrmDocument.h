#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QTableView;
class QToolButton;
class TStateRightsTable;
class QWidget;
class TADOConnection;
class TADOStoredProc;
class TDataSet;
class TDocumentLinkModel;
class TProjectTemplateMaintenanceFrm;
struct TTVQFileDropObject;

// A Documents tab as a record form declares it.
struct TDocumentPageDecl {
  // The record kind (DocumentTypeID).
  int Kind = 0;
  // Prefixes the names of the tab's parts ("Document", "ContactDocument").
  QString Name = QStringLiteral("Document");
  // Whether the kind goes to the form's DocumentTypeIDs (its reports).
  bool IsPrimary = true;
  // The sheet the tab is built on; null: a page named Name + "TS" is added
  // to the form's pages where the declaration stands.
  QWidget *Page = nullptr;
  // The record the links belong to: the form's record, or the current row
  // of Master (its field MasterKey), a contact of the company say.
  TDataSet *Master = nullptr;
  QString MasterKey{};
};

// The Documents tab of a record form: the documents linked to the host's
// current record (kind DocumentTypeID, key PrimaryID). It builds its
// controls on the tab sheet it is given and works on the host's connection,
// so in insert and edit every link change goes with the host's Save or
// Cancel.
//
// A record form declares it in one line in its constructor
// (new TDocument(this, {.Kind = ...})): its lists are then the form's
// session's, following the record (or the master's row), read when the page
// first shows where the form reads lists so, counted on the tab until then,
// posted by Save, cancelled by Cancel, and read only in browse.
//
// A window that is not a record form builds it by hand after its own
// creation (so the form's file drop and grid menu reach its grid) and calls
// SetPrimaryID on every record change and SetReadOnly on every state change.
class TDocument : public QObject {
  Q_OBJECT
public:
  TDocument(QWidget *Owner, QWidget *TabSheet, int DocumentTypeID, TADOConnection *Connection, bool IsPrimary,
            const QString &Name);
  // Declared on a record form, which owns it.
  TDocument(TProjectTemplateMaintenanceFrm *Form, TDocumentPageDecl Decl);
  ~TDocument() override;

  // By hand only: the declared tab follows its record by itself.
  void SetPrimaryID(qint64 Value);
  void SetReadOnly(bool Value);
  bool ReadOnly() const { return m_readOnly; }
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
  // The key of the record whose links show (0 before the first).
  qint64 PrimaryID() const;
  // The current link's document; 0 when there is none.
  qint64 CurrentDocumentID() const;

  TADOStoredProc *LinkListSP = nullptr;
  TADOStoredProc *LinksSP = nullptr;
  QWidget *ButtonPanel = nullptr;
  QToolButton *AddBtn = nullptr;
  QToolButton *RemoveBtn = nullptr;
  QToolButton *OpenBtn = nullptr;
  QTableView *Grid = nullptr;
  // The sheet the tab is built on.
  QWidget *Page() const { return m_tabSheet; }

private:
  TStateRightsTable *m_enabling = nullptr;
  void buildControls(QWidget *TabSheet, bool IsPrimary);
  bool alreadyLinked(qint64 documentId);
  // Re-reads the link list and the links, keeping the current link.
  void reloadLinks();
  // Stores one dropped file with its link; throws on failure.
  bool storeDroppedFile(const QString &path, qint64 categoryId);

  QPointer<QWidget> m_owner;
  QPointer<QWidget> m_tabSheet;
  QString m_hostClassName;
  QString m_name;
  int m_documentTypeId;
  bool m_readOnly = false;
  // The lists are the form's session's (declared) rather than the tab's.
  bool m_declared = false;
  TADOConnection *m_connection;
  TDocumentLinkModel *m_model = nullptr;
  QPointer<TADOStoredProc> m_links;
};

class QAction;

// A record form's "Open Document" command: opens the document current on the
// form's Documents tab (document, which the form may make after declaring
// the command), for a user with the right to open documents. category:
// the grid whose menu offers it; empty: none. name: the command's name, by
// which its right is granted.
QAction *DeclareOpenDocumentAction(TProjectTemplateMaintenanceFrm &form, TDocument *const &document,
                                   const QString &category = QStringLiteral("DocumentGrid"),
                                   const QString &name = QStringLiteral("OpenDocumentDetailAction"));
