/*
 * Edits one defect of a job asset on a connection that belongs to the caller. LoadJobAsset comes
 * first, since it keeps that connection, builds the documents tab and fills the risk lists;
 * OpenDefect or NewDefect then borrows the connection, begins the edit session and reads the row,
 * and SetReadOnly settles what the user may change. The defect's number in m_defectId ties these
 * together: the session reads it as the key of DefectSP, the insert hook writes it to a new row
 * and the documents link by it. The two risk labels follow the row, rated by the server when it
 * opens and again when one of the four risk choices changes.
 */
#include "DlgDefect.h"

#include "ADODataSet.h"
#include "AssetTestTagPage.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DocumentTypes.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "ResultOutput.h"
#include "StoredColour.h"
#include "Utf8.h"

#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace FormBuilder;

namespace {

// The standard defects of the asset, several chosen at once.
TPickerDecl StandardDefectPicker() {
  // Condition is named in Returns because pickStandardDefects reads that text from the picked
  // records; the key alone would not give the description its words.
  return {.ObjectName = S("DefectListDlg"),
          .Title = S("Defect List"),
          .Procedure = S("JobAsset_ListDefect_ByAssetID"),
          .ListName = S("JobAsset_ListDefectSP"),
          .GridName = S("DefectListGrid"),
          .KeyField = S("AssetTypeJSAID"),
          .Returns = {S("Condition")},
          .Columns = {{S("Name"), 160, S("Item")}, {S("Condition"), 360, S("Defect")}},
          .PicksSeveral = true,
          .Size = {600, 400}};
}

QLabel *RiskLabel(QWidget *parent, const char *name) {
  auto *label = new QLabel(parent);
  label->setObjectName(S(name));
  label->setAlignment(Qt::AlignCenter);
  // A label does not paint its own background by default, so without this the Window colour that
  // showRisk sets would not appear.
  label->setAutoFillBackground(true);
  label->setMinimumWidth(120);
  label->setFrameShape(QFrame::Panel);
  return label;
}

} // namespace

TDefectDlg::TDefectDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(S("TDefectDlg"));
  setWindowTitle(tr("Defect"));
  // The lookup lists are opened on the program's connection, while the defect itself is read
  // through the session on the connection it borrows.
  TADOConnection *main = MainDM->ADOConnection;
  LU_DefectCategorySP = NewStoredProc(this, "LU_DefectCategorySP", "LU_DefectCategory_All", main);
  LU_UnitOfMeasureSP = NewStoredProc(this, "LU_UnitOfMeasureSP", "LU_UnitOfMeasure_All", main);
  LU_MatrixConsequenceSP =
      NewStoredProc(this, "LU_MatrixConsequenceSP", "LU_MatrixConsequence_ByMatrixTypeID", main);
  LU_MatrixProbabilitySP =
      NewStoredProc(this, "LU_MatrixProbabilitySP", "LU_MatrixProbability_ByMatrixTypeID", main);

  // The key is a function, so a reread takes the m_defectId of that moment; the number must be set
  // before Reread. An id of 0 or less gives a null key instead of a number.
  DefectSP = Session->DeclareDependentList(
      S("JobAssetDefect_GetDetail_ByJobAssetDefectID"),
      {.Param = S("@JobAssetDefectID"), .Key = [this] { return m_defectId > 0 ? QVariant(m_defectId) : QVariant(); }});
  DefectSP->setObjectName(S("DefectSP"));
  Session->Own(DefectSP, tr("Defect"));
  // Runs inside the Append of NewDefect, so m_defectId must hold the new number by then. The job
  // asset and the asset are not known here; NewDefect sets them straight after.
  ChainEvent(DefectSP->AfterInsert, [this](TDataSet &defect) {
    defect.FieldByName(u"JobAssetDefectID").SetValue(m_defectId);
    defect.FieldByName(u"DefectDate").SetValue(QDateTime::currentDateTime());
    defect.FieldByName(u"ChargeRequired").SetValue(false);
  });
  // Rates the stored choices once the row is read; later changes by the user come through
  // fieldChanged below.
  ChainEvent(DefectSP->AfterOpen, [this](TDataSet &) { showRisks(); });
  // The signal carries a field's index, so the four risk fields are compared by index. They are
  // different fields, so one change matches at most once and rates both labels one time; a change
  // to the location or the cost asks the server nothing.
  connect(DefectSP, &TDataSet::fieldChanged, this, [this](int field) {
    for (const char16_t *risk : {u"ProbabilityID", u"ConsequenceID", u"ResidualProbabilityID", u"ResidualConsequenceID"})
      if (DefectSP->FieldByName(risk).Index() == field)
        showRisks();
  });

  TFieldBindings &bindings = *Session->BindingsFor(DefectSP);
  bindings.SetAutoEdit(true);
  TFormFields f(bindings, this);
  // The number is shown but not typed: it is the key the row and its documents hang on.
  const TBoundField id = f.Number(S("JobAssetDefectID"), S("Defect ID"), S("DefectIDEdit")).Disabled();
  const TBoundField date = f.Date(S("DefectDate"), S("Defect Date"), S("DefectDatePicker"));
  const TBoundField completed = f.Date(S("CompletedDate"), S("Completed Date"), S("CompletedDatePicker"));
  const TBoundField location = f.Text(S("Location"), S("Location"), S("LocationEdit"));
  const TBoundField category = f.Lookup(S("DefectCategoryID"), S("Category"), LU_DefectCategorySP,
                                        S("DefectCategoryID"), {S("DefectCategoryDesc")}, S("CategoryLuCmb"));
  const TBoundField size = f.Number(S("Size"), S("Size"), S("SizeEdit"));
  const TBoundField unit = f.Lookup(S("SizeUnitOfMeasureID"), S("Size Unit"), LU_UnitOfMeasureSP,
                                    S("UnitOfMeasureID"), {S("UnitOfMeasureDesc")}, S("SizeUnitLuCmb"));
  const TBoundField hours = f.Number(S("EstimatedHours"), S("Estimated Hours"), S("EstimatedHoursEdit"));
  const TBoundField cost = f.Money(S("EstimatedCost"), S("Estimated Cost"), S("EstimatedCostEdit"));
  const TBoundField year = f.Number(S("RepairRequiredYear"), S("Repair Required Year"), S("RepairRequiredYearEdit"));
  // The consequence and the residual consequence share one list, as the two probabilities do
  // below, so opening two lists in SetMatrixType serves four combos.
  const TBoundField consequence =
      f.Lookup(S("ConsequenceID"), S("Consequence"), LU_MatrixConsequenceSP, S("MatrixConsequenceID"),
               {S("ConsequenceDesc")}, S("ConsequenceLuCmb"));
  const TBoundField probability =
      f.Lookup(S("ProbabilityID"), S("Probability"), LU_MatrixProbabilitySP, S("MatrixProbabilityID"),
               {S("ProbabilityDesc")}, S("ProbabilityLuCmb"));
  const TBoundField residualConsequence =
      f.Lookup(S("ResidualConsequenceID"), S("Residual Consequence"), LU_MatrixConsequenceSP,
               S("MatrixConsequenceID"), {S("ConsequenceDesc")}, S("ResidualConsequenceLuCmb"));
  const TBoundField residualProbability =
      f.Lookup(S("ResidualProbabilityID"), S("Residual Probability"), LU_MatrixProbabilitySP,
               S("MatrixProbabilityID"), {S("ProbabilityDesc")}, S("ResidualProbabilityLuCmb"));
  const TBoundField charge = f.Check(S("ChargeRequired"), S("Charge Required"), S("ChargeRequiredCB"));
  const TBoundField permit = f.Check(S("PermitRequired"), S("Permit/Certificate Required"), S("PermitRequiredCB"));
  const TBoundField priced = f.Check(S("Priced"), S("Priced"), S("PricedCB"));
  const TBoundField desc = f.Memo(S("DefectDesc"), S("Defect Description"), S("DefectDescMemo"));
  DefectDescMemo = desc.As<QPlainTextEdit>();
  const TBoundField cause = f.Memo(S("DefectCause"), S("Defect Cause"), S("DefectCauseMemo"));
  DefectCauseMemo = cause.As<QPlainTextEdit>();
  const TBoundField comment = f.Memo(S("Comment"), S("Comment"), S("CommentMemo"));
  CommentMemo = comment.As<QPlainTextEdit>();
  // Inactive choices are not offered, but a stored one still shows.
  for (QWidget *list : {category.Editor, unit.Editor})
    if (auto *combo = qobject_cast<TLookupComboBox *>(list))
      combo->SetDropDownFilter(S("InActive=0 or InActive = null"));

  RiskLbl = RiskLabel(this, "RiskLbl");
  ResidualRiskLbl = RiskLabel(this, "ResidualRiskLbl");
  // Three fields a line, wrapped under one another on a small screen so
  // that no caption is cut; the three texts side by side below.
  DetailsPnl = FormBuilder::Header{id,          date,        completed, br, location, category,  br,
                                   size,        unit,        br,        hours,    cost,      year, br,
                                   consequence, probability, S("Risk"), RiskLbl,  br,
                                   residualConsequence,      residualProbability, S("Residual Risk"),
                                   ResidualRiskLbl,          br,        charge,   permit,    priced}
                   .Page(S("DetailsPnl"));
  auto *details = Column{DetailsPnl, Row{Column{desc}, Column{cause}, Column{comment}}}.Page(S("DefectDetailsTS"));
  DefectPageControl = new QTabWidget(this);
  DefectPageControl->setObjectName(S("DefectPageControl"));
  DefectPageControl->addTab(details, tr("Defect Details"));
  Column{DefectPageControl}.AttachTo(Body());
  ResultOutput::ApplyLookupComboRefresh(this, MainDM->GetProgramSetting(S("RefreshDropDownList")));
  // This governs DetailsPnl alone. The three memos stand outside that panel, so SetReadOnly has to
  // switch them itself.
  Enabling = DeclareEnabling(this, {{.Target = DetailsPnl, .In = InEditing}});
  resize(900, 560);
}

// The tab deletes its grid and lists itself, before the window's children
// go.
TDefectDlg::~TDefectDlg() { delete Document; }

// Must run before OpenDefect or NewDefect, which borrow the connection kept here and hand the
// defect's number to the document page built here.
void TDefectDlg::LoadJobAsset(TADOConnection *Connection, qint64 JobAssetID) {
  m_connection = Connection;
  buildDocumentPage(Connection);
  LU_DefectCategorySP->Open();
  LU_UnitOfMeasureSP->Open();
  // Read on the caller's connection: a job asset of its open edit counts.
  const TProcCall matrix =
      Call(*Connection, S("JobAssetDefect_GetMatrixType_ByJobAssetID"), {{S("JobAssetID"), JobAssetID}});
  // A null matrix type turns into 0, and both lists are then opened for type 0.
  SetMatrixType(matrix.Value(S("MatrixTypeID")).toInt());
}

void TDefectDlg::buildDocumentPage(TADOConnection *Connection) {
  // A second load keeps the page already built, with the connection it was built on, so no second
  // Documents tab appears.
  if (Document)
    return;
  DocumentTS = new QWidget;
  DocumentTS->setObjectName(S("DocumentTS"));
  DefectPageControl->addTab(DocumentTS, tr("Documents"));
  // On the caller's connection and in the dialog's edit: a link added here
  // goes with the defect's OK or Cancel, and with the job's Save or Cancel.
  Document = new TDocument(this, DocumentTS, dtJobAssetDefect, Connection, true, S("Document"));
  Session->Own(Document->LinksSP, tr("Documents"));
}

// Both lists are opened for the same type, so the probability and the consequence on offer belong
// to one matrix.
void TDefectDlg::SetMatrixType(int MatrixTypeID) {
  OpenWith(*LU_MatrixConsequenceSP, {{S("MatrixTypeID"), MatrixTypeID}});
  OpenWith(*LU_MatrixProbabilitySP, {{S("MatrixTypeID"), MatrixTypeID}});
}

void TDefectDlg::OpenDefect(qint64 JobAssetDefectID) {
  m_defectId = JobAssetDefectID;
  // The caller's connection, inside its open edit: the dialog's work is
  // kept under a savepoint of its own.
  Session->Borrow(m_connection);
  // The edit begins before the row is read, so what the dialog does from here on falls inside it.
  Session->Begin();
  Session->Reread(DefectSP);
  if (DefectSP->IsEmpty())
    throw Exception(tr("The defect %1 does not exist.").arg(JobAssetDefectID));
  if (Document)
    Document->SetPrimaryID(JobAssetDefectID);
}

// The number is drawn from the server before there is a row, so the documents can be linked to the
// defect while it is still unposted.
void TDefectDlg::NewDefect(qint64 JobAssetID, qint64 AssetID) {
  m_defectId = Call(*MainDM->ADOConnection, S("sa_GetNextID"), {{S("IDName"), S("JobAssetDefect")}})
                   .Value(S("IDValue"))
                   .toLongLong();
  Session->Borrow(m_connection);
  Session->Begin();
  // A freshly drawn number normally matches no stored row: this opens the list empty but with its
  // fields, which Append needs.
  Session->Reread(DefectSP);
  DefectSP->Append();
  DefectSP->FieldByName(u"JobAssetID").SetValue(JobAssetID);
  DefectSP->FieldByName(u"AssetID").SetValue(AssetID);
  if (Document)
    Document->SetPrimaryID(m_defectId);
  // Asked after the row is appended, because the picked texts go straight into its description,
  // and before the caller shows the dialog, so the user finds them already filled in.
  pickStandardDefects(AssetID);
}

// Leaving the picker by Cancel gives up the standard texts, not the new defect: the description is
// simply left for the user to write.
void TDefectDlg::pickStandardDefects(qint64 assetId) {
  TPickerDlg picker(StandardDefectPicker(), this, m_connection);
  picker.SetPickFilter({{S("AssetID"), assetId}});
  // An asset without standard defects brings up no empty picker.
  if (!picker.Rows() || picker.Rows()->IsEmpty())
    return;
  if (picker.exec() != QDialog::Accepted)
    return;
  QStringList chosen;
  for (const TPickedRecord &row : picker.PickedRecords())
    chosen << row.Value(S("Condition")).toString();
  // One condition a line: picking "Cracked" and "Loose" gives "Cracked", a line break, then
  // "Loose". With nothing chosen the field is not touched.
  if (!chosen.isEmpty())
    DefectSP->FieldByName(u"DefectDesc").SetValue(chosen.join(S("\r\n")));
}

// Call it after LoadJobAsset: before that there is no document page to receive the state. The
// value kept in m_readOnly also decides what OK does.
void TDefectDlg::SetReadOnly(bool Value) {
  m_readOnly = Value;
  Enabling->SetState(Value ? 0 : 2);
  // A read-only memo still lets its text be scrolled and copied, which a disabled one would not.
  for (QPlainTextEdit *memo : {DefectDescMemo, DefectCauseMemo, CommentMemo})
    memo->setReadOnly(Value);
  if (Document)
    Document->SetReadOnly(Value);
}

// False while no defect is open. AddDefect in the job's panel asks this after OK, while the dialog
// still exists, to tell its listener whether the new defect is already repaired.
bool TDefectDlg::IsCompleted() const {
  return DefectSP->Active() && !DefectSP->IsEmpty() && !DefectSP->FieldByName(u"CompletedDate").IsNull();
}

void TDefectDlg::showRisks() {
  showRisk(RiskLbl, u"ProbabilityID", u"ConsequenceID");
  showRisk(ResidualRiskLbl, u"ResidualProbabilityID", u"ResidualConsequenceID");
}

void TDefectDlg::showRisk(QLabel *label, const char16_t *probability, const char16_t *consequence) {
  const auto choice = [this](const char16_t *field) {
    // Without an open row both ids go as 0, and the label shows whatever the server answers for
    // that pair.
    return DefectSP->Active() && !DefectSP->IsEmpty() ? DefectSP->FieldByName(field).AsInteger() : 0;
  };
  // The server gets the two ids and not the defect, so choices that are not yet posted can be
  // rated.
  const TProcCall rating = Call(*MainDM->ADOConnection, S("Matrix_GetRiskDetail"),
                                {{S("ProbabilityID"), choice(probability)}, {S("ConsequenceID"), choice(consequence)}});
  label->setText(rating.Value(S("RiskDesc")).toString());
  // Starts from the label's own palette, so the roles other than these two keep their colours.
  QPalette colours = label->palette();
  colours.setColor(QPalette::Window, StoredColour(rating.Value(S("BackColor"))));
  colours.setColor(QPalette::WindowText, StoredColour(rating.Value(S("FontColor"))));
  label->setPalette(colours);
}

// Read only, OK closes like Cancel: nothing is posted, and a caller that tests for Accepted does
// not read its list again.
void TDefectDlg::OkClicked() {
  if (m_readOnly) {
    reject();
    return;
  }
  AcceptLine(*DefectSP, S("JobAssetDefect"));
}

void RegisterDefectViewer() {
  SetAssetDefectViewer([](QWidget *owner, TsaADOConnection *connection, qint64 JobAssetID, qint64 JobAssetDefectID) {
    TDefectDlg dialog(owner);
    // The order matters: the load supplies the connection that OpenDefect borrows, and builds the
    // document page that SetReadOnly locks.
    dialog.LoadJobAsset(connection, JobAssetID);
    dialog.OpenDefect(JobAssetDefectID);
    dialog.SetReadOnly(true);
    dialog.exec();
  });
}
