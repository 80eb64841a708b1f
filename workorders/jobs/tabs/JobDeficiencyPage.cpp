/*
 * Shows a job's deficiencies and lets standard texts be added to the current one. The constructor
 * joins the list, its bound controls and the enabling rules to the job form. DeficiencyLookup
 * opens the lookup dialog for the current asset, and the dialog's OK comes back through
 * AddLookupTexts, whose result decides whether the dialog closes. Both work on the form's current
 * deficiency row, so any typing in it must be settled before the lookup starts.
 */
#include "JobDeficiencyPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSet.h"
#include "DlgDeficiencyLookup.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Adds more to a text field; a field still null with nothing to add stays
// null.
void Append(TField &field, const QString &more) {
  // With this test a null field given "" stays null instead of becoming an empty string; given
  // "Replace" it becomes "Replace". Text already there is kept in front.
  if (field.IsNull() && more.isEmpty())
    return;
  field.SetValue(field.AsString() + more);
}

} // namespace

TJobDeficiencyPage::TJobDeficiencyPage(TJobDetailsFrm &form) : QObject(&form), m_form(form) {
  setObjectName(S("JobDeficiencyPage"));
  // Both procedures are needed, one for the job's rows and one for the lookup. With only one of
  // them the page acts as if neither were there.
  m_installed = MainDM->ProcedureInstalled(S("Job_GetDeficiency_ByJobID")) &&
                MainDM->ProcedureInstalled(S("JobAsset_ListDeficiency_ByAssetID"));
  // Read with the job and posted by its Save, inside its edit.
  JobDeficiencySP = m_installed ? form.DeclareRecordDataSet("JobDeficiencySP", "Job_GetDeficiency_ByJobID")
                                : NewStoredProc(this, "JobDeficiencySP", "Job_GetDeficiency_ByJobID", form.JobConnection);
  if (m_installed) {
    // Checked against the table's rules before it is posted.
    ChainEvent(JobDeficiencySP->BeforePost, [this](TDataSet &row) {
      // Abort leaves the handler by an exception, so a row that fails the rules is not posted and
      // RowChecked is not reached.
      if (!m_form.ValidateRow(row, S("JobDeficiency")))
        Abort();
      m_form.RowChecked();
    });
    // A cancelled row is never posted, so the form is told here that work on it has ended.
    ChainEvent(JobDeficiencySP->AfterCancel, [this](TDataSet &) { m_form.RowDone(); });
  }

  TPageParts parts = form.Parts();
  DeficiencyGrid = parts.Grid({.Name = S("DeficiencyGrid"),
                               .DataSet = JobDeficiencySP,
                               .Columns = {{S("Level"), 80, S("Level")},
                                           {S("Location"), 160, S("Location")},
                                           {S("PhotoID"), 90, S("Photo Ref.")}}});
  DeficiencyGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DeficiencyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

  TFormFields f(*form.BindingsFor(JobDeficiencySP), &form);
  // The place and the photo are the device's: the panel stays disabled in
  // every state of the form.
  JobDeficiencyDetailPnl = Header{f.Text(S("Level"), S("Level"), S("DeficiencyLevelEdit")), br,
                                  f.Text(S("Location"), S("Location"), S("DeficiencyLocationEdit")), br,
                                  f.Text(S("PhotoID"), S("Photo Ref."), S("DeficiencyPhotoIDEdit"))}
                               .Page(S("JobDeficiencyDetailPnl"));
  form.StateRules->Enable(JobDeficiencyDetailPnl, InNoState);
  const TBoundField jobDesc = f.Memo(S("JobDesc"), QString(), S("DeficiencyJobDescMemo"));
  const TBoundField deficiencyDesc = f.Memo(S("DeficiencyDesc"), QString(), S("DeficiencyDescMemo"));
  DeficiencyJobDescMemo = jobDesc.As<QPlainTextEdit>();
  DeficiencyDescMemo = deficiencyDesc.As<QPlainTextEdit>();
  DeficiencyPageControl = new QTabWidget;
  DeficiencyPageControl->setObjectName(S("DeficiencyPageControl"));
  DeficiencyPageControl->addTab(Column{jobDesc}.Page(S("DeficiencyJobDescTS")), S("Job Description"));
  DeficiencyPageControl->addTab(Column{deficiencyDesc}.Page(S("DeficiencyCommentTS")), S("Deficiency Comment"));

  DeficiencyLookupBtn = new QPushButton(S("Deficiency Lookup"));
  DeficiencyLookupBtn->setObjectName(S("DeficiencyLookupBtn"));
  // Errors raised while the lookup is prepared, such as a refused post of the typed texts, are
  // caught here and the dialog does not open.
  connect(DeficiencyLookupBtn, &QPushButton::clicked, this, [this] { RunGuarded(&m_form, [this] { DeficiencyLookup(); }); });

  TStateRightsTable &rules = *form.DeclareStateRights();
  for (QPlainTextEdit *memo : {DeficiencyJobDescMemo, DeficiencyDescMemo})
    rules.Add({.Target = memo, .In = InEditing, .RowOf = JobDeficiencySP, .Typing = true});
  // Only a deficiency there is takes the texts: the lookup never makes one.
  rules.Add({.Target = DeficiencyLookupBtn,
             .In = InEditing,
             .RowOf = JobDeficiencySP,
             .Also = [this] { return m_installed; }});

  DeficiencyTS = Row{Column{DeficiencyGrid, JobDeficiencyDetailPnl}, Column{Row{DeficiencyLookupBtn, st}, DeficiencyPageControl}}
                     .Page(S("DeficiencyTS"));
}

// Tests for itself that there is a deficiency to work on, since it is public and can be called
// without the button and its enabling rule.
void TJobDeficiencyPage::DeficiencyLookup() {
  TDataSet &deficiency = *JobDeficiencySP;
  if (!m_installed || !deficiency.Active() || deficiency.IsEmpty())
    return;
  // What was typed into the deficiency is kept before the lookup adds to
  // it, so that a refusal of the lookup's texts puts back only those.
  deficiency.CheckBrowseMode();
  TDataSet *assets = m_form.JobAssetSP;
  // Without a current asset the key stays null, and the dialog then opens with an empty list.
  const QVariant asset = assets && assets->Active() && !assets->IsEmpty() ? assets->FieldByName(u"AssetID").Value()
                                                                          : QVariant();
  TDeficiencyLookupDlg dialog(m_form.JobConnection, &m_form);
  dialog.LoadAsset(asset);
  // Set before exec, because OK would otherwise close the dialog without adding anything. The
  // callback's false keeps the dialog open for another choice.
  dialog.Chosen = [this](const QString &comment, const QString &action) { return AddLookupTexts(comment, action); };
  dialog.exec();
}

// Adds both texts and posts them as one change, so the row gets both or neither. The result is
// true only when the post went through without an error.
bool TJobDeficiencyPage::AddLookupTexts(const QString &comment, const QString &action) {
  TDataSet &deficiency = *JobDeficiencySP;
  if (!deficiency.Active() || deficiency.IsEmpty())
    return false;
  const bool kept = RunGuarded(&m_form, [&] {
    // The row is normally in browse here, because DeficiencyLookup has settled it. A row already
    // in edit is used as it is.
    if (deficiency.State() == TDataSetState::dsBrowse)
      deficiency.Edit();
    // The names cross over: the action goes to the job description and the comment to the
    // deficiency's own text. With JobDesc "Leak. " and the action "Replace seal", JobDesc becomes
    // "Leak. Replace seal".
    Append(deficiency.FieldByName(u"JobDesc"), action);
    Append(deficiency.FieldByName(u"DeficiencyDesc"), comment);
    deficiency.Post();
  });
  // A failed post leaves the row in edit with the added texts, and cancelling takes them out so
  // that a second OK does not add them twice. If Edit itself failed the row is still in browse and
  // there is nothing to cancel.
  if (!kept && deficiency.State() != TDataSetState::dsBrowse)
    deficiency.Cancel();
  return kept;
}
