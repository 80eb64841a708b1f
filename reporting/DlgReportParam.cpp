/*
 * Asks for a report's parameters and then previews, prints, saves, exports, mails or attaches it,
 * for one record or for all selected ones. LoadReport() builds the parameter controls, the
 * document type choice and the export-only state, and reads DocumentTypeIDs, which must be set
 * before it. The buttons then lead to run() or attach(), which check the required parameters, mark
 * the button busy and call runOne() once or through runAll() for each key. All work is done by
 * ReportDM; a success closes the dialog, while a failure or a cancelled run leaves it open.
 */
#include "DlgReportParam.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMReport.h"
#include "DeclaredEnabling.h"
#include "DlgDocumentCategory.h"
#include "FormActions.h"
#include "MessageService.h"
#include "ReportWidgets.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

TReportParamDlg::TReportParamDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("ReportParamDlg"));
  setWindowTitle(QStringLiteral("Report"));
  TemplateOkBtn->hide();
  TemplateCancelBtn->setText(QStringLiteral("C&lose"));

  auto *body = new QVBoxLayout(Body());
  body->setContentsMargins(0, 0, 0, 0);
  ReportScrollBox = new QScrollArea(Body());
  ReportScrollBox->setObjectName(QStringLiteral("ReportScrollBox"));
  ReportScrollBox->setWidgetResizable(true);
  // Created without a parent, because the scroll area takes ownership in setWidget().
  m_params = new QWidget;
  auto *rows = new QVBoxLayout(m_params);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addStretch(1);
  ReportScrollBox->setWidget(m_params);
  // Stays hidden until LoadReport() finds a parameter the user has to fill in.
  ReportScrollBox->hide();
  body->addWidget(ReportScrollBox, 1);

  auto *buttons = new QHBoxLayout;
  PreviewBtn = NewNamedButton(Body(), "PreviewBtn", QStringLiteral("Preview"));
  PrintBtn = NewNamedButton(Body(), "PrintBtn", QStringLiteral("Print"));
  SaveBtn = NewNamedButton(Body(), "SaveBtn", QStringLiteral("Save"));
  ExportBtn = NewNamedButton(Body(), "ExportBtn", QStringLiteral("Export"));
  EmailBtn = NewNamedButton(Body(), "EmailBtn", QStringLiteral("Email"));
  AttachBtn = NewNamedButton(Body(), "AttachBtn", QStringLiteral("Attach"));
  for (QPushButton *b : {PreviewBtn, PrintBtn, SaveBtn, ExportBtn, EmailBtn, AttachBtn})
    buttons->addWidget(b);
  body->addLayout(buttons);

  auto *bottom = new QHBoxLayout;
  ProgressBar = new QProgressBar(Body());
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->hide();
  OneCheck = new QRadioButton(QStringLiteral("One"), Body());
  OneCheck->setObjectName(QStringLiteral("OneCheck"));
  OneCheck->setChecked(true);
  AllCheck = new QRadioButton(QStringLiteral("All"), Body());
  AllCheck->setObjectName(QStringLiteral("AllCheck"));
  CancelBtn = NewNamedButton(Body(), "CancelBtn", QStringLiteral("&Cancel"));
  CancelBtn->hide();
  bottom->addWidget(ProgressBar, 1);
  bottom->addWidget(OneCheck);
  bottom->addWidget(AllCheck);
  bottom->addWidget(CancelBtn);
  body->addLayout(bottom);

  DocumenttMenu = new QMenu(this);
  DocumenttMenu->setObjectName(QStringLiteral("DocumenttMenu"));

  const auto proc = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  ReportDetailSP = proc("ReportDetailSP", "sa_Report_GetDetail_ByReportID");
  ReportParamsSP = proc("ReportParamsSP", "sa_Report_GetReportParam_ByReportID");
  DocumentTypesSP = proc("DocumentTypesSP", "sa_Report_GetDocumentTypes");

  connect(PreviewBtn, &QPushButton::clicked, this, [this] { run(PreviewBtn, Output::Preview); });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { run(PrintBtn, Output::Print); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { run(SaveBtn, Output::Save); });
  connect(ExportBtn, &QPushButton::clicked, this, [this] { run(ExportBtn, Output::Export); });
  connect(EmailBtn, &QPushButton::clicked, this, [this] { run(EmailBtn, Output::Email); });
  // The tag is read at the click and not here, because LoadReport() sets it later, once it knows
  // the report has a single document type.
  connect(AttachBtn, &QPushButton::clicked, this, [this] { attach(AttachBtn->property("Tag").toInt()); });
  // The two radio buttons exclude each other, so this one toggles on each change of mode and
  // AllCheck needs no connection.
  connect(OneCheck, &QRadioButton::toggled, this, [this] { modeChanged(); });
  // Only sets the flag. runAll() looks at it between two records, so a record already being worked
  // on is finished.
  connect(CancelBtn, &QPushButton::clicked, this, [this] { Cancelled = true; });
  resize(520, 160);
  // An export-only report is only exported or mailed; "All" runs neither
  // a preview, an export nor a mail; a button is not pressed again while
  // its work runs.
  const auto idle = [this](QPushButton *button) { return m_busy != button; };
  const auto one = [this] { return OneCheck->isChecked(); };
  // The conditions read m_busy, m_exportOnly, the mode and DocumentTypesSP at the moment they are
  // applied, so code that changes one of these must call Enabling->Apply() afterwards. The helpers
  // idle and one are captured by copy, because the conditions outlive this constructor.
  Enabling = DeclareEnabling(
      this, {{.Target = PreviewBtn, .Also = [=, this] { return idle(PreviewBtn) && one() && !m_exportOnly; }},
             {.Target = PrintBtn, .Also = [=, this] { return idle(PrintBtn) && !m_exportOnly; }},
             {.Target = SaveBtn, .Also = [=, this] { return idle(SaveBtn) && !m_exportOnly; }},
             {.Target = AllCheck, .Also = [this] { return !m_exportOnly; }},
             {.Target = ExportBtn, .Also = [=, this] { return idle(ExportBtn) && one(); }},
             {.Target = EmailBtn, .Also = [=, this] { return idle(EmailBtn) && one(); }},
             {.Target = AttachBtn, .Also = [=, this] {
                return idle(AttachBtn) && !m_exportOnly && DocumentTypesSP->Active() && !DocumentTypesSP->IsEmpty();
              }}});
}

// A null button means no work is running and makes the idle test true for every button.
void TReportParamDlg::busyWith(QPushButton *button) {
  m_busy = button;
  Enabling->Apply();
}

// Expects one call per dialog: parameter rows, menu entries and height are added to what is
// already there. The result is that of RunGuarded(), so the caller can tell a failed load.
bool TReportParamDlg::LoadReport(qint64 reportId) {
  return RunGuarded(this, [&] {
    ReportID = reportId;
    OpenWith(*ReportDetailSP, {{"ReportID", reportId}});
    OpenWith(*ReportParamsSP, {{"ReportID", reportId}});
    for (ReportParamsSP->First(); !ReportParamsSP->Eof(); ReportParamsSP->Next()) {
      const QString name = ReportParamsSP->FieldByName(u"ParamName").AsString();
      // The record key is not asked for; ParameterString() puts it in front of the other
      // parameters.
      if (name == QLatin1String("@PrimaryID"))
        continue;
      ReportScrollBox->show();
      ReportDM->BuildParameterControls(
          this, m_params, ParamLabels, ParamControls, name, ReportParamsSP->FieldByName(u"ParamCaption").AsString(),
          ReportParamsSP->FieldByName(u"ParamType").AsString(),
          ReportParamsSP->FieldByName(u"LookupProcName").AsString(),
          ReportParamsSP->FieldByName(u"LookupFieldName").AsString(),
          ReportParamsSP->FieldByName(u"LookupSelected").AsString(),
          ReportParamsSP->FieldByName(u"Required").AsBoolean(), false);
    }
    // Rows go above the stretch that keeps them at the top.
    auto *rows = static_cast<QVBoxLayout *>(m_params->layout());
    // The constructor added the stretch first, so it sits at index 0. Taking it out and adding it
    // again puts it behind the rows; with no rows it simply goes back.
    if (QLayoutItem *stretch = rows->takeAt(0))
      rows->addItem(stretch);
    // Makes room for the controls: three of them add 24 * 3 + 2 + 20 = 94, so a height of 160
    // becomes 254. With no controls only the 2 is added.
    resize(width(), height() + 24 * int(ParamControls.size()) + 2 + (ParamControls.isEmpty() ? 0 : 20));

    // The type IDs travel as one comma-separated text: 3 and 7 become "3,7".
    QStringList kinds;
    for (int id : DocumentTypeIDs)
      kinds << QString::number(id);
    OpenWith(*DocumentTypesSP, {{"DocumentTypes", kinds.join(QLatin1Char(','))}});

    // A report without a detail row counts as not export-only; the emptiness test keeps the field
    // from being read then.
    m_exportOnly = !ReportDetailSP->IsEmpty() && ReportDetailSP->FieldByName(u"Export").AsBoolean();
    // Applied only after the document types are open and m_exportOnly is set, because the
    // conditions of the buttons read both.
    Enabling->Apply();
    // One type is attached directly on the click, several are offered as a menu. With none, the
    // enabling condition keeps the button off and nothing needs setting up.
    if (DocumentTypesSP->RecordCount() == 1) {
      DocumentTypesSP->First();
      AttachBtn->setProperty("Tag", DocumentTypesSP->FieldByName(u"DocumentTypeID").AsInteger());
    } else if (DocumentTypesSP->RecordCount() > 1) {
      // Drops the click connection made in the constructor. Otherwise a press that should only
      // open the menu would also call attach(), with a tag that was never set.
      AttachBtn->disconnect(this);
      AttachBtn->setMenu(DocumenttMenu);
      for (DocumentTypesSP->First(); !DocumentTypesSP->Eof(); DocumentTypesSP->Next()) {
        QAction *item = DocumenttMenu->addAction(DocumentTypesSP->FieldByName(u"DocumentTypeDesc").AsString());
        const int id = DocumentTypesSP->FieldByName(u"DocumentTypeID").AsInteger();
        item->setProperty("Tag", id);
        // The ID is captured by value, as the dataset has moved on to other rows by the time an
        // entry is chosen.
        connect(item, &QAction::triggered, this, [this, id] { DocumentTypeMenuClick(id); });
      }
    }
  });
}

// The comma is added only when there is something to follow it: key 42 gives "@PrimaryID=42"
// alone, or "@PrimaryID=42," and then the rest. The controls are read at each call, so this runs
// once for every record.
QString TReportParamDlg::ParameterString(qint64 key) {
  const QString rest = ReportDM->BuildParameterString(ParamControls);
  return QStringLiteral("@PrimaryID=%1").arg(key) + (rest.isEmpty() ? QString() : QLatin1Char(',') + rest);
}

void TReportParamDlg::modeChanged() { Enabling->Apply(); }

// The one place that turns an output into a call to ReportDM. The file name matters only to Save,
// and the document type and category only to Attach; other outputs ignore what is passed for them.
// The result decides whether the dialog closes and whether runAll() goes on.
bool TReportParamDlg::runOne(Output output, qint64 key, const QString &fileName, int documentTypeId,
                             qint64 categoryId) {
  const QString params = ParameterString(key);
  switch (output) {
  case Output::Preview:
    return ReportDM->PreviewReport(ReportID, params);
  case Output::Print:
    return ReportDM->PrintReport(ReportID, params);
  case Output::Save:
    return ReportDM->SaveReportToFile(ReportID, params, fileName);
  case Output::Export:
    return ReportDM->ExportReportCsv(ReportID, params);
  case Output::Email:
    return ReportDM->EmailReport(ReportID, params);
  case Output::Attach:
    return ReportDM->AttachReportDocument(ReportID, documentTypeId, categoryId, params, key);
  }
  return false;
}

// Required parameters are checked before the button is marked busy, so a missing one changes
// nothing. For Save the file is asked for once, even when many records follow.
void TReportParamDlg::run(QPushButton *pressed, Output output) {
  if (!ReportDM->CheckRequiredParameters(ParamControls, ParamLabels))
    return;
  busyWith(pressed);
  // Clears the busy button on every way out, including the early returns below and an exception.
  const auto done = qScopeGuard([this] { busyWith(nullptr); });
  QString fileName;
  if (output == Output::Save) {
    QString proposal;
    if (!RunGuarded(this, [&] { proposal = ReportDM->GetReportFileName(ReportID); }))
      return;
    fileName = AskSaveFileName(this, QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)"), proposal + QStringLiteral(".pdf"));
    if (fileName.isEmpty())
      return;
  }
  // A single run works on PrimaryID and does not look at SelectedIDs.
  if (!AllCheck->isChecked()) {
    if (runOne(output, PrimaryID, fileName, 0, 0))
      accept();
    return;
  }
  const QFileInfo info(fileName);
  // Gives each record its own file: "out/list.pdf" with key 42 becomes "out/list_42.pdf".
  // completeBaseName() cuts only the last extension, so "list.v2.pdf" becomes "list.v2_42.pdf".
  // For outputs other than Save the name is built from nothing and runOne() does not use it.
  const auto fileOf = [&](qint64 key) {
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_%1.pdf").arg(key);
  };
  runAll([&](qint64 key) { return runOne(output, key, fileOf(key), 0, 0); });
}

// Runs the keys in order and stops at the first failure or once Cancel is seen. What was done for
// earlier records stays done; the dialog closes only if every key succeeded.
void TReportParamDlg::runAll(const std::function<bool(qint64)> &runKey) {
  // With nothing selected, "All" falls back to the one current record.
  const std::vector<qint64> keys = SelectedIDs.empty() ? std::vector<qint64>{PrimaryID} : SelectedIDs;
  // The flag may still be set from an earlier run that was cancelled, and would stop this one
  // before its first record.
  Cancelled = false;
  CancelBtn->show();
  ProgressBar->show();
  ProgressBar->setRange(0, int(keys.size()));
  ProgressBar->setValue(0);
  bool all = true;
  for (qint64 key : keys) {
    // Cancelled is tested first, so no further record is started after the press. If the third of
    // five keys fails, the bar stays at 2. A press handled after the last record comes too late:
    // the loop is over and the run counts as complete.
    if (Cancelled || !runKey(key)) {
      all = false;
      break;
    }
    ProgressBar->setValue(ProgressBar->value() + 1);
    // Lets Cancel be pressed between two records.
    QApplication::processEvents();
  }
  CancelBtn->hide();
  if (all)
    accept();
}

void TReportParamDlg::DocumentTypeMenuClick(int documentTypeId) { attach(documentTypeId); }

// Reached from the button with its tag or from a menu entry with its own ID. Type and category are
// settled once, before the first record, and then hold for all of them.
void TReportParamDlg::attach(int documentTypeId) {
  if (!ReportDM->CheckRequiredParameters(ParamControls, ParamLabels))
    return;
  busyWith(AttachBtn);
  const auto done = qScopeGuard([this] { busyWith(nullptr); });
  TDocumentCategoryDlg picker(this);
  picker.setObjectName(QStringLiteral("DocumentCategoryDlg"));
  if (!RunGuarded(this, [&] {
        // DocumentCategoryID goes in as null and is read back from the result. If it is still null
        // there is no default, and the picker opens without a category set.
        const QVariant category =
            CommittedCall("sa_Report_GetDefaultDocumentCategory",
                          {{"ReportID", ReportID}, {"SearchForm", FormName}, {"DocumentCategoryID", QVariant()}})
                .Value("DocumentCategoryID");
        if (!category.isNull())
          picker.SetDocumentCategoryID(category.toLongLong());
      }))
    return;
  // Leaving the picker without accepting ends the whole action before any document is attached.
  if (picker.exec() != QDialog::Accepted)
    return;
  const qint64 categoryId = picker.GetDocumentCategoryID();
  if (!AllCheck->isChecked()) {
    if (runOne(Output::Attach, PrimaryID, QString(), documentTypeId, categoryId))
      accept();
    return;
  }
  runAll([&](qint64 key) { return runOne(Output::Attach, key, QString(), documentTypeId, categoryId); });
}
