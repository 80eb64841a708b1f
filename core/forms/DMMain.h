#pragma once

#include "Money.h"
#include "TemplateDMMain.h"

#include <QDateTime>
#include <QTimer>
#include <QVariant>
#include <functional>

class QImage;
class QLabel;
class QSize;
class QTemporaryDir;
class QUrl;
class TField;
class QLibrary;
class QWidget;
class TIdleMonitorLibrary;

// The application data module: one instance, the global MainDM, created
// first at start-up and reached by every form.
class TMainDM : public TTemplateMainDM {
  Q_OBJECT
public:
  explicit TMainDM(QObject *parent = nullptr);
  ~TMainDM() override;

  // Set while loading when this process is a second instance that must stop.
  bool Closing = false;
  // The guard found another instance running: stop, unless this start is
  // the restart after an update (the switch UPDATED).
  void ApplicationInstancesRejected(const QStringList &arguments);

  // --- procedures of the services below, on the main connection
  TADOStoredProc *DefaultFieldsSP = nullptr;
  TADOStoredProc *MandatoryFieldSP = nullptr;
  TADOStoredProc *sa_UserDetailsSP = nullptr;
  TADOStoredProc *ContactDetailSP = nullptr;

  // --- start-up
  // Replaces the program files from the database when its version differs
  // and updating is allowed. True: files replaced, restart; Continue False:
  // start-up stops.
  bool CheckVersionAndUpdate(bool &Continue);
  void TrackLogin();

  // --- records and fields
  void ApplyDefaultFields(TDataSet &dataSet, const QString &tableName);
  bool CheckMandatoryFields(QWidget *form, TDataSet &dataSet, const QString &tableName);

  // --- rights
  bool HasMainFrmRight(const QString &actionName);
  void SetLinkLabelAccess(QLabel *caption, const QString &actionName);
  int GetFormIDByCaption(const QString &formCaption);

  // --- the logged-in user's contact
  QVariant GetCompanyContactID();
  bool GetIsController();
  QString GetContactName();

  // --- tax and accounting
  int GetCompanyTaxCodeID(int companyId);
  double GetCompanyTaxRate(int companyId);
  int GetCompanyTenantTaxCodeID(int companyTenantId);
  double GetCompanyTenantTaxRate(int companyTenantId);
  bool HasAccountingPackage();
  int GetAccountingPackage();
  bool HasPriorityImage();
  QString CalculateAccountCode(int serviceTypeId, int siteId, int supplierId, int debtorId);
  bool CheckWebServiceStatus(const QString &formCaption, const QString &actionName, qint64 recordId);
  void UpdateWebServiceStatus(const QString &formCaption, const QString &actionName, qint64 recordId, int result);
  bool CheckWebServiceTransmission(const QString &formCaption, const QString &actionName, qint64 recordId);

  // --- other services
  bool CheckParameterExists(const QString &procedure, const QString &parameter);
  QDateTime GetProgramDateSetting(const QString &columnName);
  void SetProgramDateSetting(const QString &columnName, const QDateTime &value);
  static bool IsBitSet(quint32 value, int bit);
  int GetHintVisibleTime();
  void SetHintVisibleTime(int milliseconds) { m_hintTime = milliseconds; }
  void OpenMapLink(int siteId, int buildingId, int roomId);
  static bool IsValidEmailAddress(const QString &text);

  // --- documents, pictures and imports (DMMainDocuments.cpp)
  // The program's private temporary folder (mode 0700, made on first use,
  // removed with the data module), ending with "/".
  QString GetTempFolder();
  // Opens, prints (5) or saves (7) a stored document; askAction lets the
  // user choose first, otherwise it opens (6).
  void OpenDocument(qint64 documentId, bool askAction);
  // An empty blob clears the picture; otherwise JPEG, else bitmap.
  void LoadImageFromBlob(const TField &blob, QLabel *picture);
  // The picture as JPEG, shrunk to the ImageWidth/ImageHeight options.
  QByteArray ImageToJpegStream(const QImage &picture);
  QByteArray ImageToJpegStream(const QLabel *picture);
  static QSize ScaledImageSize(QSize picture, int maxWidth, int maxHeight);
  void ImportReportFile();
  void ImportPostcodes();
  // Opens connection on the main connection's database as the logged-in
  // user (a main connection not logged in leaves it anonymous), for work
  // that needs a transaction of its own: an idle connection of the login
  // when there is one (FormConnections), else a new one.
  void OpenUserConnection(TADOConnection &connection);
  // Ends the use of a connection from OpenUserConnection: kept for the next
  // one when it may be, closed otherwise; an open transaction is rolled back.
  void GiveBackUserConnection(TADOConnection &connection);
  // Lends a record form's connection the main connection to read through,
  // and a session of its own as the logged-in user only for the length of
  // each transaction (see TADOConnection::SetSessionLender): a program at
  // rest holds its main connection alone, one more per window editing.
  TSessionLender FormSessionLender();
  // Opens a file or web address in the desktop's program; unset:
  // OpenOnDesktop (xdg-open). The print program gets the file as its argument.
  std::function<bool(const QUrl &)> OpenUrl;
  QString PrintProgram = QStringLiteral("lp");
  // Slices a stored file is read in; a setting for tests and benchmarks.
  int DocumentChunkSize = 4 * 1024 * 1024;

  // --- money
  TMoney RoundCurrency(TMoney amount);
  QString FormatCurrency(TMoney amount) const;

  // --- idle handling
  bool IdleMonitorLoaded = false;
  int IdleTime = 15;      // minutes before edits are cancelled
  int CloseIdleTime = 60; // minutes before the main window closes
  // Interval 10 s, off at creation; the main window starts it after login.
  QTimer *IdleTimer = CreateIdleTimer();
  void IdleTimerTimer();
  // Start-up: when the library is in the program folder, installs its input
  // watch and sets IdleMonitorLoaded when all its entry points are there.
  void LoadIdleMonitor();
  bool IdleMonitor();
  // All bits set when the library cannot be loaded.
  quint32 GetLastKeyboardTime();
  quint32 GetLastMouseTime();
  bool InstallIdleMonitor();
  bool UninstallIdleMonitor();
  // The current tick count the library's times are measured against; empty
  // means the monotonic clock the library stamps with.
  std::function<quint32()> CurrentTick;
  // Set by the main window: its child windows in window order (record forms
  // or the sub-windows holding them), and closing the main window.
  std::function<QList<QWidget *>()> ChildWindows;
  std::function<void()> CloseMainWindow;

private:
  std::shared_ptr<QTemporaryDir> m_documentTempDir;
  QTimer *CreateIdleTimer();
  static void FreeIdleMonitorLibrary(TIdleMonitorLibrary *library);
  // Uninstalls and unloads the library when the data module goes.
  std::unique_ptr<TIdleMonitorLibrary, void (*)(TIdleMonitorLibrary *)> m_idleLibrary{
      nullptr, &FreeIdleMonitorLibrary};
  int m_hintTime = 0;
  QString m_roundingType;
};

extern TMainDM *MainDM;

// MainDM's CommittedCall: on the main connection, outside every form's edit.
TProcCall CommittedCall(const QString &procedure, TProcCall::Inputs inputs = {});
