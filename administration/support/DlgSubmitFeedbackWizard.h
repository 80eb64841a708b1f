#pragma once

#include "CrashReport.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTextEdit;

// Facts about this machine for a support message, each as the message
// shows it.
namespace SupportFacts {
// The keyboard type's name and its function keys' text; values above 7
// are read as 7.
QString KeyboardTypeName(int type);
QString FunctionKeysText(int type);
// "Intel", "MIPS", "ALPHA", "PPC" for 0 to 3; "UNKNOWN" otherwise.
QString ArchitectureName(int code);
// The version of the database client library (libpq), "15.4"; empty when
// it cannot be told.
QString GetAdoVersion();
// "<system> <kernel> (Build <build>)" from the running system.
QString OperatingSystemLine();
// The processor block from /proc/cpuinfo (its text given for tests).
QString ProcessorBlock(const QString &cpuinfo);
// The keyboard and locale block of the user's default locale.
QString LocaleBlock();
} // namespace SupportFacts

// "Submit Feedback Wizard": the user's feedback, feature request or bug
// report with facts about the machine, composed into a support message
// that goes to the mail program (xdg-email) or into a text file. Given a
// crash report it becomes a bug report addressed to support that ends with
// the report.
class TSubmitFeedbackWizardDlg : public QDialog, public TBugReportReceiver {
  Q_OBJECT
public:
  enum TPage { WelcomePage, FeedbackPage, DescriptionPage, ReplicationPage, OptionsPage, SendTypePage, FinishPage };
  static constexpr const char *GeneralAddress = "feedback@tavimor.example";
  static constexpr const char *SupportAddress = "support@tavimor.example";

  explicit TSubmitFeedbackWizardDlg(QWidget *parent = nullptr);

  void SetBugReport(const QString &report) override;
  const QString &BugReport() const { return m_bugReport; }

  QStackedWidget *Pages = nullptr;
  QLabel *PageTitle = nullptr;
  QLabel *PageSubtitle = nullptr;
  QRadioButton *FeedbackType = nullptr;
  QRadioButton *FeatureType = nullptr;
  QRadioButton *BugType = nullptr;
  QButtonGroup *SupportType = nullptr;
  QTextEdit *SupportDescription = nullptr;
  QCheckBox *Reproducable = nullptr;
  QSpinBox *ReproducablePercent = nullptr;
  QCheckBox *MachineSpecific = nullptr;
  QPlainTextEdit *ReplicationSteps = nullptr;
  QCheckBox *LocaleInformation = nullptr;
  QCheckBox *MDAC = nullptr;
  QCheckBox *CPUInformation = nullptr;
  QCheckBox *OperatingSystem = nullptr;
  QCheckBox *SQLVersion = nullptr;
  QRadioButton *SendByMail = nullptr;
  QRadioButton *SendToFile = nullptr;
  QButtonGroup *SendMethodGroup = nullptr;
  QPushButton *StartBtn = nullptr;
  QPushButton *LastBtn = nullptr;
  QPushButton *BackBtn = nullptr;
  QPushButton *NextBtn = nullptr;
  QPushButton *FinishBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *HelpBtn = nullptr;

  // The message as last built.
  QString Recipient;
  QString Subject;
  QString Body;

  TPage CurrentPage() const;
  bool PageEnabled(TPage page) const;
  // Next and Back, skipping disabled pages; leaving the send page with
  // Next builds and sends the message, and stays when that fails.
  void Next();
  void Back();
  // Composes the message from the pages (the recipient, subject, body).
  void BuildMessage();

  // The file dialog of "Save to file"; tests answer it (empty: runs it).
  static std::function<int(QFileDialog &)> RunSaveDialog;
  // Starts the mail program with its arguments; tests take its place.
  // Empty: xdg-email, or the desktop's mailto: handler without it.
  static std::function<bool(const QString &program, const QStringList &arguments)> StartMailProgram;

private:
  void buildPages();
  void typeChanged();
  void showPage(TPage page);
  bool send();
  bool sendByMail();
  bool saveToFile();

  QString m_bugReport;
  std::vector<bool> m_enabled;
};

void RegisterSupportForms();
