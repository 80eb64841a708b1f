/*
 * Shows and edits one training course, with the courses it requires, its documents and its
 * comments. The constructor sets the form's identity, declares the data sets, then the actions and
 * helpers that use them, and only then builds the pages and runs FormCreate. The course record
 * drives the dependent lists: its key selects the possible prerequisites, and its provider selects
 * the contacts. Prerequisites are rows of a child list edited in a grid, while the course's own
 * fields are bound editors on the same page.
 */
#include "FrmTrainingDetails.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {
// Used both as this form's object name and as the target of the prerequisite link, so the two
// cannot drift apart.
const QString kTrainingFormName = QStringLiteral("TTrainingDetailsFrm");
} // namespace

// The order matters: each step below uses members that an earlier one has set, and buildPages
// reads nearly all of them.
TTrainingDetailsFrm::TTrainingDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kTrainingFormName);
  FormCaption = S("Training Details");
  WindowCaption = S("Training");
  FormPrimaryField = S("TrainingID");
  TableName = S("Training");
  CaptionField = S("TrainingDesc");
  ConnectionName = S("Training");
  RemembersLastID = true;
  DeclareActionNoun(S("Training"));
  TrainingConnection = FormConnection;

  // Goes first because the child list, the link action and the pages are all given the data sets
  // it creates.
  declareData();
  // Ties the prerequisite rows to the course through TrainingID and supplies the add and delete
  // actions, including the question asked before a delete.
  Prerequisites = new TChildList(Session, TrainingPrereqSP,
                                 {.TableName = S("TrainingPrereq"),
                                  .KeyField = S("TrainingPrereqID"),
                                  .ParentField = S("TrainingID"),
                                  .NewActionName = S("AddTrainingPrereqAction"),
                                  .DeleteActionName = S("RemoveTrainingPrereqAction"),
                                  .NewText = S("Add"),
                                  .DeleteText = S("Remove"),
                                  .DeleteQuestion = S("Are you sure you want to delete this prerequisite?")});
  // The list's own actions under the form's names, not new ones. They are set before buildPages,
  // which passes the add action to the grid.
  AddTrainingPrereqAction = Prerequisites->NewAction;
  RemoveTrainingPrereqAction = Prerequisites->DeleteAction;
  // The key is PrereqTrainingID, not TrainingID: on a row saying that course 12 requires course 7,
  // the link opens course 7 and not the course already shown.
  OpenPrerequisiteAction = DeclareLinkAction(
      {.Name = S("OpenPrerequisiteAction"), .Text = S("Open Prerequisite"), .Category = S("PrereqGrid")},
      {.Form = kTrainingFormName,
       .KeyField = S("PrereqTrainingID"),
       .Right = S("OpenTrainingDetailsAction"),
       .Source = TrainingPrereqSP});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  // Created and given its contact list before buildPages, which calls AddPage on it.
  Comments = new TCommentLink(this);
  CommentSP = Comments->CommentSP;
  Comments->Contacts = DeclareLookup("ListCompanyContactSP", "Job_ListContact_All");
  buildPages();
  FormCreate();
  if (CreationFailed())
    return;
  // Reached only when creation succeeded. It comes after the pages exist, so the form starts on
  // Details whichever page was added last.
  DetailsPageControl->setCurrentWidget(DetailsTS);
}

TTrainingDetailsFrm::~TTrainingDetailsFrm() = default;

// TrainingDetailsSP is declared first because both dependent lists below take it as their source.
void TTrainingDetailsFrm::declareData() {
  TrainingDetailsSP = DeclareMainDataSet("TrainingDetailsSP", "Training_Details_ByTrainingID");
  TrainingPrereqSP = DeclareRecordDataSet("TrainingPrereqSP", "TrainingPrereq_Details_ByTrainingID");
  // The courses this one may require: the server leaves out those that
  // require it.
  ListTrainingPrereqSP = DeclareDependentList("ListTrainingPrereqSP", "Training_ListPrereq_ByTrainingID",
                                              {.Source = TrainingDetailsSP, .SourceField = S("TrainingID")});
  // The provider's people; a provider of one fills it.
  ListProviderContactSP = DeclareDependentList("ListProviderContactSP", "CompanyContact_List_ByCompanyID",
                                               {.Source = TrainingDetailsSP,
                                                .SourceField = S("ProviderCompanyID"),
                                                .Param = S("@CompanyID"),
                                                .FollowsField = true,
                                                .ClearOnChange = {S("ProviderContactID")},
                                                .FillOnlyCandidate = S("ProviderContactID"),
                                                .CandidateKey = S("CompanyContactID")});
  // Unlike the lists above, these three are declared without a source record, so they do not
  // depend on the course shown.
  ListIntervalSP = DeclareLookup("ListIntervalSP", "LU_Interval_List_All");
  ListWorkTypeSP = DeclareLookup("ListWorkTypeSP", "LU_WorkType_All");
  ListTrainerSP = DeclareLookup("ListTrainerSP", "Company_List_Trainer");
}

// Creates the pages in the order Details, documents, comments. It relies on the data sets, the
// child list's actions and the comment link made earlier in the constructor.
void TTrainingDetailsFrm::buildPages() {
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  TrainingDetailsPnl =
      Row{FormBuilder::Form{
              f.Text(S("TrainingDesc"), S("Description"), S("TrainingDescEdit")), br,
              f.Number(S("RepeatInterval"), S("Repeat Interval"), S("RepeatIntervalEdit")),
              f.Lookup(S("RepeatIntervalID"), {}, ListIntervalSP, S("IntervalID"), {S("IntervalDesc")},
                       S("RepeatIntervalLuCmb")),
              br,
              f.Lookup(S("WorkTypeID"), S("Work Type"), ListWorkTypeSP, S("WorkTypeID"), {S("WorkTypeDesc")},
                       S("WorkTypeLuCmb")),
              br,
              f.Lookup(S("ProviderCompanyID"), S("Provider"), ListTrainerSP, S("CompanyID"), {S("CompanyName")},
                       S("ProviderLuCmb"))
                  .LinksTo(S("ProviderLbl"), {.Form = S("TCompanyDetailsFrm"),
                                              .KeyField = S("ProviderCompanyID"),
                                              .Right = S("OpenCompanyDetailsAction")}),
              br,
              f.Lookup(S("ProviderContactID"), S("Contact"), ListProviderContactSP, S("CompanyContactID"),
                       {S("FullName")}, S("ProviderContactLuCmb"))
                  .LinksTo(S("ContactLbl"), {.Form = S("TCompanyDetailsFrm"),
                                             .KeyField = S("ProviderCompanyID"),
                                             .Right = S("OpenCompanyDetailsAction"),
                                             .Part = S("Contact"),
                                             .PartKeyField = S("ProviderContactID")})},
          FormBuilder::Form{f.Memo(S("Notes"), S("Notes"), S("NotesMemo"))}}
          .Page(S("TrainingDetailsPnl"));
  // One rule covers the whole panel, so an editor added to it needs no rule of its own. The grid
  // lies outside the panel and carries its own EditableIn.
  StateRules->Enable(TrainingDetailsPnl, InEditing);

  // The cell stores PrereqTrainingID but shows TrainingDesc, found by matching that key to
  // TrainingID in ListTrainingPrereqSP. New rows come through the child list's add action, the
  // same one its button uses.
  PrereqGrid = parts.Grid({.Name = S("PrereqGrid"),
                           .DataSet = TrainingPrereqSP,
                           .Columns = {{.FieldName = S("PrereqTrainingID"),
                                        .Width = 300,
                                        .Caption = S("Prerequisite"),
                                        .LookupList = ListTrainingPrereqSP,
                                        .LookupKey = S("TrainingID"),
                                        .LookupText = S("TrainingDesc"),
                                        .LookupRefresh = true}},
                           .EditableIn = InEditing,
                           .AppendRow = AddTrainingPrereqAction,
                           .Menu = {OpenPrerequisiteAction},
                           .FocusesNewRow = true});
  // The buttons are taken from the child list itself, so they sit between the course's fields and
  // the grid they act on.
  DetailsTS = Column{TrainingDetailsPnl, parts.ListButtons(*Prerequisites), PrereqGrid}.Page(S("DetailsTS"));
  AddDetailsPage(DetailsTS, S("Details"));

  // The kind marks these documents as belonging to training; the object also supplies the page
  // that shows them.
  Document = new TDocument(this, {.Kind = TrainingDocumentKind});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();

  // Bound to the course record like the other fields but placed in the status panel. That is
  // outside TrainingDetailsPnl, so the rule set there does not reach it and InEditing is given
  // again.
  const TBoundField inactive = f.Check(S("InActive"), S("Inactive"), S("InActiveCB"));
  AddToStatusPanel(inactive.Editor, InEditing);
}
