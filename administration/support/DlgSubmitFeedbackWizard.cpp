/*
 * Collects feedback, a feature request or a bug report page by page and hands it over as mail or
 * as a text file. m_enabled says which pages Next and Back stop at; typeChanged and SetBugReport
 * adjust it. Leaving the send page builds the message from the controls and delivers it, so the
 * finish page is reached after a delivery that succeeded, and Finish merely closes the dialog. The
 * functions in SupportFacts turn system data into blocks of text and keep no state. Two static
 * hooks can stand in for the save dialog and the mail program.
 */
#include "DlgSubmitFeedbackWizard.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DesktopOpen.h"
#include "Exceptions.h"
#include "Field.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "TemplateDMMain.h"
#include "Utf8.h"

#include <QButtonGroup>
#include <algorithm>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextEdit>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <libpq-fe.h>

namespace {

QString Title() { return QString::fromLatin1(TTemplateMainDM::ApplicationTitle); }

QString FileVersion() { return QCoreApplication::applicationVersion(); }

// The program's own exceptions carry their text as a QString; for other ones what() is read in the
// local 8-bit encoding.
QString WizardErrorText(const std::exception &e) {
  if (const auto *own = dynamic_cast<const Exception *>(&e))
    return own->Message();
  return QString::fromLocal8Bit(e.what());
}

// The value of a "name : value" line of /proc/cpuinfo's first processor.
QString CpuField(const QString &cpuinfo, const char *name) {
  // After the name only white space may come before the colon, so "model" finds the line "model :
  // 158" but not "model name : ...". With the multiline option ^ and $ match at each line, and the
  // first match belongs to the first processor listed. The name is escaped so that it is taken
  // literally.
  const QRegularExpression line(QStringLiteral("^%1\\s*:\\s*(.*)$").arg(QRegularExpression::escape(S(name))),
                                QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = line.match(cpuinfo);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace

// --- facts ---------------------------------------------------------------------------

namespace SupportFacts {

// Numbers outside the table are drawn to its ends: -1 gives "Unknown" and 9 gives the last entry.
QString KeyboardTypeName(int type) {
  static const char *const names[] = {"Unknown",
                                      "IBM PC/XT or compatible (83-key) keyboard",
                                      "Olivetti \"ICO\" (102-key) keyboard",
                                      "IBM PC/AT (84-key) or similar keyboard",
                                      "IBM enhanced (101- or 102-key) keyboard",
                                      "Nokia 1050 and similar keyboards",
                                      "Nokia 9140 and similar keyboards",
                                      "Japanese keyboard"};
  return S(names[std::clamp(type, 0, 7)]);
}

// Runs parallel to the table in KeyboardTypeName, with the same index and the same clamping: type
// 4 is the 101- or 102-key keyboard there and has "12" here. An entry added to one table needs its
// partner in the other, and a new upper bound in both.
QString FunctionKeysText(int type) {
  static const char *const keys[] = {"Unknown", "10", "12 (18)", "10", "12", "10", "24", "OEM"};
  return S(keys[std::clamp(type, 0, 7)]);
}

// Unlike the keyboard tables, a code out of range is not clamped but named "UNKNOWN";
// ProcessorBlock relies on that by passing -1.
QString ArchitectureName(int code) {
  static const char *const names[] = {"Intel", "MIPS", "ALPHA", "PPC"};
  return code >= 0 && code <= 3 ? S(names[code]) : S("UNKNOWN");
}

// Reports the version of libpq, the PostgreSQL client library, or an empty text when the library
// gives none.
QString GetAdoVersion() {
  const int version = PQlibVersion();
  if (version <= 0)
    return {};
  // From 10 on: major * 10000 + minor.
  return version >= 100000 ? QStringLiteral("%1.%2").arg(version / 10000).arg(version % 10000)
                           : QStringLiteral("%1.%2.%3").arg(version / 10000).arg(version / 100 % 100).arg(version % 100);
}

QString OperatingSystemLine() {
  // All three values go into one arg call, so a percent sign followed by a digit inside one of
  // them is not taken for a place marker.
  return QStringLiteral("%1 %2 (Build %3)")
      .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString ProcessorBlock(const QString &cpuinfo) {
  int processors = 0;
  // Counts the lines that begin with "processor", one for each logical processor. The iterator is
  // moved on by next() in the loop's last clause, so the body has only to count.
  for (auto it = QRegularExpression(QStringLiteral("^processor\\s*:"), QRegularExpression::MultilineOption)
                     .globalMatch(cpuinfo);
       it.hasNext(); it.next())
    ++processors;
  // Some systems number their processors differently or give no file at all; the count of threads
  // Qt considers ideal is used then.
  if (processors == 0)
    processors = QThread::idealThreadCount();
  const QString arch = QSysInfo::currentCpuArchitecture();
  // The codes index the table in ArchitectureName. "x86_64" gives 0, "power64" gives 3, and
  // "arm64" matches none and gives -1.
  const int code = arch.startsWith(QLatin1String("x86")) || arch.startsWith(QLatin1String("i386")) ? 0
                   : arch.startsWith(QLatin1String("mips"))                                         ? 1
                   : arch.startsWith(QLatin1String("alpha"))                                        ? 2
                   : arch.startsWith(QLatin1String("power"))                                        ? 3
                                                                                                    : -1;
  const QString vendor = CpuField(cpuinfo, "vendor_id");
  QStringList lines;
  lines << QStringLiteral("# Processors: %1").arg(processors);
  // On x86 the vendor named by the processor takes the place of the table's general name, provided
  // there is one. A field that is absent or not a number is printed as 0.
  lines << QStringLiteral("Type: %1 %2 model %3 Stepping %4")
               .arg(code == 0 && !vendor.isEmpty() ? vendor : ArchitectureName(code))
               .arg(CpuField(cpuinfo, "cpu family").toInt())
               .arg(CpuField(cpuinfo, "model").toInt())
               .arg(CpuField(cpuinfo, "stepping").toInt());
  lines << QStringLiteral("Speed: %1 MHz").arg(CpuField(cpuinfo, "cpu MHz").toDouble(), 0, 'f', 2);
  // The empty last entry makes the joined block end in a line break; BuildMessage adds one more,
  // which leaves a blank line before the next section.
  lines << QString();
  return lines.join(S("\r\n"));
}

QString LocaleBlock() {
  const QLocale locale = QLocale::system();
  QString layout = S("<unknown>");
  // Qt answers with the C locale when no input method tells its language, so that answer counts as
  // unknown and the placeholder stays.
  if (const QInputMethod *input = QGuiApplication::inputMethod(); input && input->locale() != QLocale::c())
    layout = input->locale().name();
  // The keyboard's type is not told by this system.
  const int type = 0;
  // Puts a fixed text in place of a setting the locale leaves empty, so that no quoted value in
  // the block is blank on that account.
  const auto or_ = [](const QString &value, const char *fallback) { return value.isEmpty() ? S(fallback) : value; };
  QStringList lines;
  // With type 0 the first line of the section reads "Type 0: Unknown with Unknown FKeys".
  lines << S("Keyboard") << S("--------")
        << QStringLiteral("Type %1: %2 with %3 FKeys").arg(type).arg(KeyboardTypeName(type), FunctionKeysText(type))
        << QStringLiteral("Layout: %1").arg(layout) << QString() << S("Locale Info") << S("-----------")
        << QStringLiteral("Number of Digits: '%1'").arg(S("."))
        << QStringLiteral("Leading Zero: '%1'").arg(S("0"))
        << QStringLiteral("List Separators: '%1'").arg(S("0"))
        << QStringLiteral("Grouping: '%1'").arg(S("0"))
        << QStringLiteral("Decimal Separator: '%1'").arg(or_(locale.decimalPoint(), "."))
        << QStringLiteral("Group Separator: '%1'").arg(or_(locale.groupSeparator(), ","))
        << QStringLiteral("Monetary Grouping: '%1'").arg(S("0"))
        << QStringLiteral("Monetary Decimal Separator: '%1'").arg(or_(locale.decimalPoint(), "0"))
        << QStringLiteral("Monetary Group Separator: '%1'").arg(or_(locale.groupSeparator(), "0"))
        << QStringLiteral("Short Date Format: '%1'").arg(or_(locale.dateFormat(QLocale::ShortFormat), "dd/mm/yyyy"))
        << QString();
  return lines.join(S("\r\n"));
}

} // namespace SupportFacts

// --- the wizard -----------------------------------------------------------------------

std::function<int(QFileDialog &)> TSubmitFeedbackWizardDlg::RunSaveDialog;
// Both hooks are empty unless set from outside. A set hook replaces the real call completely, and
// its result is treated just like that call's: here, whether the mail program started.
std::function<bool(const QString &, const QStringList &)> TSubmitFeedbackWizardDlg::StartMailProgram;

namespace {

struct TPageText {
  const char *Name;
  const char *Title;
  const char *Subtitle;
};

// Indexed by TPage, as are m_enabled and the widget stack, so a page added or moved must change
// place in all of them together. The description page has no subtitle here because showPage picks
// one by the type of feedback.
const TPageText kPages[] = {
    {"WelcomePage", "Welcome", "Welcome to the Submit Feedback Wizard"},
    {"FeedbackPage", "Feedback Type", "Select the type of feedback you would like to submit"},
    {"DescriptionPage", "Description", ""},
    {"ReplicationPage", "Bug Description", "Describe the nature of the Bug"},
    {"OptionsPage", "Additional Information", "Select addition information about your system"},
    {"SendTypePage", "Send Method", "Select how you would like to send the Report"},
    {"FinishPage", "Finish", "Submit Feedback Wizard Complete"},
};

} // namespace

TSubmitFeedbackWizardDlg::TSubmitFeedbackWizardDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(S("SubmitFeedbackWizardDlg"));
  setWindowTitle(S("Submit Feedback Wizard"));
  resize(560, 420);
  // These flags suit the type chosen at the start, plain feedback: the description page is shown
  // and the bug page skipped. They must be set here, because buildPages checks that radio button
  // before the signal is connected and typeChanged does not run for it.
  m_enabled = {true, true, true, false, true, true, true};
  buildPages();
  // Comes last, since it reads the flags and sets widgets that buildPages creates.
  showPage(WelcomePage);
}

void TSubmitFeedbackWizardDlg::buildPages() {
  PageTitle = new QLabel;
  PageTitle->setObjectName(S("PageTitle"));
  QFont bold = PageTitle->font();
  bold.setBold(true);
  PageTitle->setFont(bold);
  PageSubtitle = new QLabel;
  PageSubtitle->setObjectName(S("PageSubtitle"));
  Pages = new QStackedWidget;
  Pages->setObjectName(S("Pages"));
  // Must be called in the order of TPage: the stack numbers its widgets as they are added, and
  // showPage uses the page's value as that number.
  const auto page = [this](int index) {
    auto *w = new QWidget;
    w->setObjectName(S(kPages[index].Name));
    Pages->addWidget(w);
    return new QVBoxLayout(w);
  };

  auto *welcome = page(WelcomePage);
  auto *welcomeText = new QLabel(S("This Wizard will guide you through the steps of submitting feedback for Tavimor. "
                                   "Click Next to begin."));
  welcomeText->setWordWrap(true);
  welcome->addWidget(welcomeText);
  welcome->addStretch();

  auto *feedback = page(FeedbackPage);
  SupportType = new QButtonGroup(this);
  SupportType->setObjectName(S("SupportType"));
  // The group makes its buttons exclude one another and is given the id; the rest of the code asks
  // the buttons themselves which is checked.
  const auto radio = [](QButtonGroup *group, QVBoxLayout *layout, const char *name, const char *text, int id) {
    auto *r = new QRadioButton(S(text));
    r->setObjectName(S(name));
    group->addButton(r, id);
    layout->addWidget(r);
    return r;
  };
  FeedbackType = radio(SupportType, feedback, "FeedbackType", "I would like to give some Feedback", 0);
  FeatureType = radio(SupportType, feedback, "FeatureType", "I would like to request a Feature", 1);
  BugType = radio(SupportType, feedback, "BugType", "I want to report a Bug", 2);
  FeedbackType->setChecked(true);
  feedback->addStretch();
  // A change of choice toggles two buttons, the one left and the one taken. Reacting to the one
  // switched on is enough to set the pages once.
  connect(SupportType, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on)
      typeChanged();
  });

  auto *description = page(DescriptionPage);
  SupportDescription = new QTextEdit;
  SupportDescription->setObjectName(S("SupportDescription"));
  description->addWidget(SupportDescription);

  auto *replication = page(ReplicationPage);
  Reproducable = new QCheckBox(S("I can reproduce the Bug"));
  Reproducable->setObjectName(S("Reproducable"));
  Reproducable->setChecked(true);
  ReproducablePercent = new QSpinBox;
  ReproducablePercent->setObjectName(S("ReproducablePercent"));
  // The value is reported as a percentage, so the range is held to 0 to 100. BuildMessage uses it
  // only while the box beside it is checked.
  ReproducablePercent->setRange(0, 100);
  ReproducablePercent->setValue(100);
  auto *percentRow = new QHBoxLayout;
  percentRow->addWidget(Reproducable);
  percentRow->addWidget(ReproducablePercent);
  percentRow->addWidget(new QLabel(S("% of the time.")));
  percentRow->addStretch();
  replication->addLayout(percentRow);
  MachineSpecific = new QCheckBox(S("The Bug is machine specific"));
  MachineSpecific->setObjectName(S("MachineSpecific"));
  replication->addWidget(MachineSpecific);
  replication->addWidget(new QLabel(S("This is how the Bug occured:")));
  ReplicationSteps = new QPlainTextEdit;
  ReplicationSteps->setObjectName(S("ReplicationSteps"));
  replication->addWidget(ReplicationSteps);

  auto *options = page(OptionsPage);
  options->addWidget(new QLabel(S("Include the following information about my system")));
  // All the boxes start checked, so the system details are included unless the user takes them
  // out.
  const auto tick = [options](const char *name, const char *text) {
    auto *c = new QCheckBox(S(text));
    c->setObjectName(S(name));
    c->setChecked(true);
    options->addWidget(c);
    return c;
  };
  LocaleInformation = tick("LocaleInformation", "Locale Information");
  MDAC = tick("MDAC", "MDAC Version");
  CPUInformation = tick("CPUInformation", "CPU Information");
  OperatingSystem = tick("OperatingSystem", "Operating System");
  SQLVersion = tick("SQLVersion", "MS SQL Server Version");
  options->addStretch();

  auto *sendType = page(SendTypePage);
  SendMethodGroup = new QButtonGroup(this);
  SendMethodGroup->setObjectName(S("SendMethodGroup"));
  SendByMail = radio(SendMethodGroup, sendType, "SendByMail", "Generate e-mail automatically", 0);
  SendToFile = radio(SendMethodGroup, sendType, "SendToFile", "Save to file for manual sending", 1);
  SendByMail->setChecked(true);
  sendType->addStretch();

  auto *finish = page(FinishPage);
  auto *finishText = new QLabel(S("The Submit Feedback Wizard is now complete. Thank you for helping us to improve "
                                  "the quality of this product."));
  finishText->setWordWrap(true);
  finish->addWidget(finishText);
  finish->addStretch();

  const auto button = [](const char *name, const char *text) {
    auto *b = new QPushButton(S(text));
    b->setObjectName(S(name));
    // Push buttons in a QDialog are automatic defaults, so Enter could press whichever has the
    // focus. Turning that off leaves the choice of default button to showPage.
    b->setAutoDefault(false);
    return b;
  };
  StartBtn = button("StartBtn", "To &Start Page");
  LastBtn = button("LastBtn", "To &Last Page");
  BackBtn = button("BackBtn", "< &Back");
  NextBtn = button("NextBtn", "&Next >");
  FinishBtn = button("FinishBtn", "&Finish");
  CancelBtn = button("CancelBtn", "Cancel");
  HelpBtn = button("HelpBtn", "&Help");
  // The message is built on the way through the send page: the shortcuts
  // past it are not offered, nor a help page.
  for (QPushButton *b : {StartBtn, LastBtn, HelpBtn})
    b->hide();
  connect(BackBtn, &QPushButton::clicked, this, [this] { Back(); });
  connect(NextBtn, &QPushButton::clicked, this, [this] { Next(); });
  // Nothing is sent here: the message already went out when Next left the send page.
  connect(FinishBtn, &QPushButton::clicked, this, [this] { accept(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(HelpBtn);
  buttons->addStretch();
  for (QPushButton *b : {StartBtn, BackBtn, NextBtn, LastBtn, FinishBtn, CancelBtn})
    buttons->addWidget(b);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(PageTitle);
  layout->addWidget(PageSubtitle);
  layout->addWidget(Pages, 1);
  layout->addLayout(buttons);
}

// A report that is not empty makes this a bug report: the type is fixed, its page is skipped, and
// BuildMessage changes the recipient and subject and appends the text. An empty one replaces the
// stored text and leaves type and pages as they are.
void TSubmitFeedbackWizardDlg::SetBugReport(const QString &report) {
  m_bugReport = report;
  if (report.isEmpty())
    return;
  BugType->setChecked(true);
  // Checking the button emits a signal only if it was not checked already; the direct call sets
  // the pages in either case.
  typeChanged();
  m_enabled[FeedbackPage] = false;
}

// Exactly one of the two pages is enabled after this: bugs are described on the replication page,
// feedback and feature requests on the description page.
void TSubmitFeedbackWizardDlg::typeChanged() {
  const bool bug = BugType->isChecked();
  m_enabled[ReplicationPage] = bug;
  m_enabled[DescriptionPage] = !bug;
}

TSubmitFeedbackWizardDlg::TPage TSubmitFeedbackWizardDlg::CurrentPage() const { return TPage(Pages->currentIndex()); }

bool TSubmitFeedbackWizardDlg::PageEnabled(TPage page) const { return m_enabled[size_t(page)]; }

void TSubmitFeedbackWizardDlg::showPage(TPage page) {
  Pages->setCurrentIndex(page);
  PageTitle->setText(S(kPages[page].Title));
  QString subtitle = S(kPages[page].Subtitle);
  // The choice is read each time the page is shown, so going back and changing the type also
  // changes this line.
  if (page == DescriptionPage)
    subtitle = FeatureType->isChecked() ? S("Enter the description of the feature you would like to see")
                                        : S("Enter your feedback");
  PageSubtitle->setText(subtitle);
  // Next and Finish take turns, as button shown and as the one Enter presses, so that one of them
  // is the default on every page.
  const bool last = page == FinishPage;
  NextBtn->setVisible(!last);
  FinishBtn->setVisible(last);
  NextBtn->setDefault(!last);
  FinishBtn->setDefault(last);
  // Looks for the first enabled page up to this one; Back is offered only beyond it. On the
  // welcome page that is the page itself, 0 > 0 is false, and Back is greyed out.
  int first = WelcomePage;
  while (first < page && !m_enabled[size_t(first)])
    ++first;
  BackBtn->setEnabled(page > first);
}

void TSubmitFeedbackWizardDlg::Next() {
  const TPage from = CurrentPage();
  if (from == FinishPage)
    return;
  // Delivery happens on the way out of this page. If it fails or the user cancels the save dialog,
  // the wizard stays here and another method can be tried.
  if (from == SendTypePage && !send())
    return;
  int to = from + 1;
  // Skips disabled pages but stops at the finish page whatever its flag. For a bug, Next on page 1
  // passes page 2 and shows 3; with a bug report set it goes from 0 past 1 and 2 straight to 3.
  while (to < FinishPage && !m_enabled[size_t(to)])
    ++to;
  showPage(TPage(to));
}

void TSubmitFeedbackWizardDlg::Back() {
  // On the welcome page this is -1: the loop does not run, so the flags are not read out of range,
  // and the last test keeps the page unchanged.
  int to = CurrentPage() - 1;
  while (to > WelcomePage && !m_enabled[size_t(to)])
    --to;
  if (to >= WelcomePage)
    showPage(TPage(to));
}

void TSubmitFeedbackWizardDlg::BuildMessage() {
  // This concerns a report handed in through SetBugReport, not the Bug button: a bug the user
  // describes unprompted still goes to the general address with the ordinary subject.
  const bool bugReport = !m_bugReport.isEmpty();
  Recipient = S(bugReport ? SupportAddress : GeneralAddress);
  Subject = S(bugReport ? "Unexpected Exception for " : "Support Request for ") + Title() + S(" Version : ") +
            FileVersion();
  // Each entry of lines gets one line break when Body is put together below. An entry that already
  // ends in this one therefore leaves a blank line after it, which is how sections are set apart
  // while a heading stays next to its underline.
  const QString end = S("\r\n");
  QStringList lines;
  if (FeedbackType->isChecked())
    lines << S("Support Type : Feedback") + end;
  else if (FeatureType->isChecked())
    lines << S("Support Type : Feature Request") + end;
  else if (BugType->isChecked())
    lines << S("Support Type : Bug") + end;
  else
    lines << S("Support Type : Unknown") + end;
  lines << S("Support Description") << S("-------------------") + end
        << SupportDescription->toPlainText() + end;
  if (BugType->isChecked()) {
    lines << S("Bug Details") << S("-----------");
    lines << (Reproducable->isChecked()
                  ? S("Reproducable : Yes - ") + QString::number(ReproducablePercent->value()) + S("% of the time") + end
                  : S("Reproducable : No") + end);
    lines << S("Machine Specific : ") + S(MachineSpecific->isChecked() ? "True" : "False") + end;
    // The steps are left out when the bug cannot be reproduced, even if some were typed.
    if (Reproducable->isChecked())
      lines << S("Bug Replication Steps") << S("---------------------") + end << ReplicationSteps->toPlainText() + end;
  }
  if (SQLVersion->isChecked()) {
    // Asks the server over the main connection, so this step can fail. An exception leaves
    // BuildMessage before Body is rebuilt, and send reports it.
    TADOQuery query;
    query.setObjectName(S("SQLVersionQry"));
    query.SetConnection(MainDM->ADOConnection);
    query.SetSQL(S("SELECT version() AS \"SQLVersion\""));
    query.Open();
    lines << S("SQL Server Version") << S("------------------") << query.FieldByName(u"SQLVersion").AsString() + end;
  }
  if (OperatingSystem->isChecked())
    lines << S("Operation System") << S("----------------") << SupportFacts::OperatingSystemLine() + end;
  if (CPUInformation->isChecked()) {
    QFile cpuinfo(S("/proc/cpuinfo"));
    // A file that cannot be opened yields an empty text, which ProcessorBlock accepts; the section
    // is then less detailed but does not stop the message.
    const QString text = cpuinfo.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(cpuinfo.readAll()) : QString();
    lines << S("CPU Information") << S("---------------") << SupportFacts::ProcessorBlock(text);
  }
  if (MDAC->isChecked())
    lines << S("MDAC Version") << S("------------") << SupportFacts::GetAdoVersion() + end;
  if (LocaleInformation->isChecked())
    lines << SupportFacts::LocaleBlock();
  if (bugReport)
    lines << S("Exception Log File") << S("------------------") << m_bugReport + end;
  // The body is rebuilt from nothing on each call, so going back and sending again does not repeat
  // earlier text.
  Body.clear();
  for (const QString &line : lines)
    Body += line + end;
}

bool TSubmitFeedbackWizardDlg::send() {
  try {
    // Recipient, Subject and Body must be filled before either way of delivery reads them. An
    // error here is shown and counts as not sent, which keeps Next on the page.
    BuildMessage();
  } catch (const std::exception &e) {
    MessageDlg(S("Error Preparing Message\r\n\r\n") + WizardErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  return SendByMail->isChecked() ? sendByMail() : saveToFile();
}

bool TSubmitFeedbackWizardDlg::sendByMail() {
  QStringList arguments{S("--utf8"), S("--subject"), Subject, S("--body"), Body};
  // The crash report also goes as a file, for mail programs that take one.
  if (!m_bugReport.isEmpty()) {
    // The process number in the name keeps two running copies of the program from writing to the
    // same file, while a second attempt by one of them replaces its own.
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(S("tavimor-exception-%1.txt").arg(QCoreApplication::applicationPid()));
    QSaveFile file(path);
    // The file is attached only after it was completely written and committed. If that fails the
    // mail goes ahead without it, since Body contains the report as well.
    if (file.open(QIODevice::WriteOnly) && file.write(m_bugReport.toUtf8()) >= 0 && file.commit())
      arguments << S("--attach") << path;
  }
  // xdg-email expects the address after the options, so it is added last.
  arguments << Recipient;
  bool started = false;
  // The hook comes first, then xdg-email if it is installed, and a mailto link as the last resort.
  // The link has no attachment and relies on the report in Body.
  if (StartMailProgram) {
    started = StartMailProgram(S("xdg-email"), arguments);
  } else if (const QString program = QStandardPaths::findExecutable(S("xdg-email")); !program.isEmpty()) {
    started = QProcess::startDetached(program, arguments);
  } else {
    QUrl mail;
    mail.setScheme(S("mailto"));
    mail.setPath(Recipient);
    QUrlQuery query;
    // Encoded before it enters the query, so that characters with a meaning in a URL stay part of
    // the text: "a & b" becomes "a%20%26%20b" and the ampersand does not start a new item.
    query.addQueryItem(S("subject"), QString::fromUtf8(QUrl::toPercentEncoding(Subject)));
    query.addQueryItem(S("body"), QString::fromUtf8(QUrl::toPercentEncoding(Body)));
    mail.setQuery(query);
    started = MainDM && MainDM->OpenUrl ? MainDM->OpenUrl(mail) : OpenOnDesktop(mail);
  }
  // True means that a program was launched, not that the user sent the mail from it.
  if (!started)
    MessageDlg(S("No mail program could be started. Install one (and xdg-utils), or choose \"Save to file for "
                 "manual sending\"."),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  return started;
}

bool TSubmitFeedbackWizardDlg::saveToFile() {
  QFileDialog dialog(this, S("Save"));
  dialog.setObjectName(S("SaveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(S("txt"));
  dialog.setNameFilters({S("Text File (*.txt)"), S("All Files (*.*)")});
  dialog.selectFile(S("SubmitFeedback.txt"));
  const int answer = RunSaveDialog ? RunSaveDialog(dialog) : dialog.exec();
  // Cancelling is not an error: no message appears, and the false result leaves the wizard on the
  // send page.
  if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  const QString path = dialog.selectedFiles().constFirst();
  // QSaveFile writes to a temporary file and puts it in place at commit, so an existing file of
  // that name keeps its content if any of the steps fails.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(Body.toUtf8()) < 0 || !file.commit()) {
    // Both values are filled in by one arg call, so a path that itself contains "%2" is not
    // altered by the error text.
    MessageDlg(S("The message could not be saved to %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  return true;
}

// --- registration ---------------------------------------------------------------------

void RegisterSupportForms() {
  // The wizard made here starts without a bug report; one is supplied by calling SetBugReport on
  // it.
  RegisterFormClass(S("TSubmitFeedbackWizardDlg"), [] { return static_cast<QWidget *>(new TSubmitFeedbackWizardDlg); });
}
