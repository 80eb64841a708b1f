#pragma once

#include "TemplateFrmMenuBase.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TDeclaredEnabling;
class QTabWidget;
class QTableView;
class QTreeWidget;
class TADOStoredProc;
class TDataSet;
class TFieldBindings;
class TLookupComboBox;
class TMemTable;
class TsaADOConnection;

// The program-wide configuration: the options row, the server's jobs and
// the program-wide settings, edited on a connection of the dialog's own in
// one transaction from the first change to OK (commit) or Cancel
// (rollback). A section tree on the left chooses the page.
class TApplicationDetailsDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TApplicationDetailsDlg(QWidget *parent = nullptr);
  ~TApplicationDetailsDlg() override;

  int exec() override;

  // The page of the chosen tree node.
  void SectionTreeChange();
  // The scanner memo's last character into "ScanEndChar" (an empty memo
  // keeps the stored one).
  void CaptureScanCharacter();
  // The check lists packed by the server into their options.
  void SaveJobVisibleField();
  void SaveJobMandatoryField();
  void SaveAlertState();
  // "Jobs & Alerts": the two server jobs, changed in the dialog's
  // transaction, and the alert list generated now.
  void CreateJobBtnClick();
  void CreateAlertJobBtnClick();
  void RunAlertBtnClick();

  // The page of the chosen package; Great Plains' database checked.
  void AccountingPackageCmbChange();

  // Financial years: a new one, and closing one that has ended.
  void PopulateFinancialYearBtnClick();
  void AddFinYearBtnClick();
  void Button1Click();
  void AddPublicHolidayBtnClick();
  void RemovePublicHolidayClick();

  // Pictures: the company logo and the job-priority image stored as chosen,
  // the web logo as a JPEG within the options' image size. Each file is
  // checked to be a picture within the server's size limit first.
  void NewCertificateBtnClick();
  void UploadJobPriorityImageBtnClick();
  void UnloadWebLogoBtnClick();
  // E-mail images: added from a picture file under a name safe in HTML,
  // removed after a question.
  void AddEmailResourceBtnClick();
  void RemoveEmailResourceBtnClick();
  // Image references chosen from the images, inserted at the signature's
  // caret; the images are read in the dialog's transaction, new ones too.
  void InsertEmailResourceFieldBtnClick();
  // Sign-on: the directory panel follows "Enable AD Authentication", its
  // page the directory type.
  void ADAuthenticationCBClick();
  void ADTypeLuCmbCloseUp();

  QLabel *ComanyLogoImg = nullptr;
  QPushButton *NewCertificateBtn = nullptr;
  QLabel *JobPriorityImagePreview = nullptr;
  QPushButton *UploadJobPriorityImageBtn = nullptr;
  QLabel *WebLogoPic = nullptr;
  QPushButton *UnloadWebLogoBtn = nullptr;
  TADOStoredProc *EmailResourceSP = nullptr;
  QTableView *ResourceGrid = nullptr;
  QPushButton *AddEmailResourceBtn = nullptr;
  QPushButton *RemoveEmailResourceBtn = nullptr;
  QPushButton *InsertEmailResourceFieldBtn = nullptr;
  QCheckBox *ADAuthenticationCB = nullptr;
  QWidget *DirectoryPanel = nullptr;
  TDeclaredEnabling *Enabling = nullptr;
  TLookupComboBox *ADTypeLuCmb = nullptr;
  QStackedWidget *DirectoryTypePageCtrl = nullptr;
  QComboBox *TimesheetIntervalCmb = nullptr;

  TsaADOConnection *PlendrikConnection = nullptr;
  TADOStoredProc *ListFinancialYearSP = nullptr;
  TADOStoredProc *PublicHolidaySP = nullptr;
  QTableView *FinancialYearGrid = nullptr;
  QTableView *PublicHolidayGrid = nullptr;
  QPushButton *PopulateFinancialYearBtn = nullptr;
  QPushButton *AddFinYearBtn = nullptr;
  QPushButton *CloseFinancialYearBtn = nullptr;
  QPushButton *AddPublicHolidayBtn = nullptr;
  QPushButton *RemovePublicHolidayBtn = nullptr;
  TADOStoredProc *EmailSettingSP = nullptr;
  TFieldBindings *EmailSettingFields = nullptr;
  TADOStoredProc *DatabaseListQry = nullptr;
  TLookupComboBox *AccountingPackageCmb = nullptr;
  QStackedWidget *AccountingPackagePageCtrl = nullptr;
  QPlainTextEdit *EmailSignature = nullptr;
  TADOStoredProc *PlendrikSP = nullptr;
  TFieldBindings *PlendrikFields = nullptr;
  QTreeWidget *SectionTree = nullptr;
  QStackedWidget *PageControl = nullptr;

  QListWidget *JobVisibleFieldList = nullptr;
  QListWidget *JobMandatoryFieldList = nullptr;
  QListWidget *AlertStateList = nullptr;
  QPlainTextEdit *BarcodeCaptureEdit = nullptr;
  QCheckBox *PasswordLengthCB = nullptr;
  QCheckBox *PasswordCaseCB = nullptr;
  QCheckBox *PasswordNumberCB = nullptr;
  QSpinBox *JobStatusIntervalEdit = nullptr;
  QPushButton *CreateJobBtn = nullptr;
  QPushButton *CreateAlertJobBtn = nullptr;
  QPushButton *RunAlertBtn = nullptr;
  QLabel *TabletWebBaseURLLbl = nullptr;
  // Write-only: empty keeps the stored password.
  QLineEdit *SMTPPasswordEdit = nullptr;
  // "Document": each record form with documents and its default category,
  // read into a table of the dialog's own and written on OK.
  TADOStoredProc *DocumentFormQry = nullptr;
  TMemTable *DocumentFormSP = nullptr;
  QTableView *DocumentFormGrid = nullptr;
  TLookupComboBox *WebStartPageCmb = nullptr;
  TLookupComboBox *TimeZoneLuCmb = nullptr;
  // The "Lease" page: the lease defaults, and the CPI settings with the
  // index figures of the one selected.
  QTabWidget *LeasePageCtrl = nullptr;
  TADOStoredProc *CPISettingSP = nullptr;
  TADOStoredProc *CPIIndexSP = nullptr;
  QTableView *CPISettingGrid = nullptr;
  QTableView *CPIIndexGrid = nullptr;
  QPushButton *AddCPIBtn = nullptr;
  QPushButton *DeleteCPIBtn = nullptr;
  QPushButton *CalculateReviewChargeBtn = nullptr;
  void AddCPIBtnClick();
  void DeleteCPIBtnClick();
  void CalculateReviewChargeBtnClick();
  // The "Booking" page: the calendar's options, and on "Booking Time" the
  // week days' default times and the closed times, edited in the dialog's
  // transaction like the rest of it.
  QTabWidget *BookingPageCtrl = nullptr;
  TADOStoredProc *BookingDaySP = nullptr;
  TADOStoredProc *BookingClosedTimeSP = nullptr;
  QTableView *BookingDayGrid = nullptr;
  QTableView *BookingClosedTimeGrid = nullptr;
  QPushButton *AddBookingClosedTimeBtn = nullptr;
  QPushButton *RemoveBookingClosedTimeBtn = nullptr;
  void AddBookingClosedTimeBtnClick();
  void RemoveBookingClosedTimeBtnClick();

protected:
  void OkClicked() override;
  void CancelClicked() override;

private:
  // A program-wide setting edited on a page, written on OK in the dialog's
  // transaction.
  struct TRegistryEntry {
    enum Kind { Bool, Int, String, Lookup, Secret, Numeric } kind;
    QString section;
    QString name;
    QWidget *control;
  };
  // One page of the tree: its node caption, name and form.
  QFormLayout *addPage(const QString &node, const char *name);
  QCheckBox *check(QFormLayout *page, const QString &caption, const char *column);
  QLineEdit *number(QFormLayout *page, const QString &caption, const char *column);
  QLineEdit *text(QFormLayout *page, const QString &caption, const char *column);
  TLookupComboBox *lookup(QFormLayout *page, const QString &caption, const char *column, TADOStoredProc *list,
                          const char *key, const char *shown);
  // A column of a few fixed values, shown by caption.
  TLookupComboBox *choice(QFormLayout *page, const QString &caption, const char *column,
                          const std::vector<std::pair<int, QString>> &items);
  QCheckBox *registryBool(QFormLayout *page, const QString &caption, const char *name);
  QSpinBox *registryInt(QFormLayout *page, const QString &caption, const char *name, int min, int max);
  QLineEdit *registryString(QFormLayout *page, const QString &caption, const char *name);
  // A key of a lookup list, stored as its integer (0 when none is chosen).
  TLookupComboBox *registryLookup(QFormLayout *page, const QString &caption, const char *name, TADOStoredProc *list,
                                  const char *key, const char *shown);
  // A secret: masked, never read back, written only when typed.
  QLineEdit *registrySecret(QFormLayout *page, const QString &caption, const char *section, const char *name);
  static void heading(QFormLayout *page, const QString &text);
  // Deletes the current row after the question is answered Yes; an empty
  // list asks nothing.
  void deleteAfterAsking(TDataSet &rows, const QString &question);
  // A picture file chosen in a dialog named name; empty when none is.
  QString choosePicture(const char *name, const QStringList &filters);
  void showPictures();
  TADOStoredProc *list(const char *name, const char *procedure);
  QListWidget *checkList(const char *name, const QStringList &items);

  void buildPages();
  void buildLeasePage(TADOStoredProc *jobTypes, TADOStoredProc *priorities);
  void buildBookingPage(TADOStoredProc *jobTypes, TADOStoredProc *priorities);
  // The index figures of the CPI setting selected, a pending edit posted.
  void showCPIIndex();
  void openData();
  void openDocumentForms();
  // The categories changed in the document grid, in the dialog's transaction.
  void saveDocumentForms();
  void loadRegistry();
  void unpackFlags();
  void showPackagePage();
  void writeRegistry();
  static std::vector<bool> checks(const QListWidget *list);

  std::vector<TRegistryEntry> m_registry;
  std::vector<TADOStoredProc *> m_lists;
  // Lists read on the dialog's connection.
  std::vector<TADOStoredProc *> m_dialogLists;
  std::vector<TMemTable *> m_choices;
  // Each form's category as read (form class -> category), to write only
  // what changed.
  QHash<QString, QVariant> m_formCategories;
  bool m_opened = false;
};

void RegisterApplicationSettingsForms();
