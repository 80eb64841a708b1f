/*
 * Edits one checklist record together with its ordered questions, where the yes and the no answer
 * can each lead to a later question. The constructor sets the base form's options, declares the
 * datasets and actions, builds the pages on them and only then calls FormCreate. OrderIndex
 * carries the sequence: a new question gets the highest value plus one, MoveQuestion swaps two
 * values and reads the rows again, and OffersNextQuestion compares them. The questions are read
 * twice by the same procedure, once for the grid and once as a read-only list for the drop-downs.
 */
#include "FrmSafetyCheck.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Used for the object name and for the registration below, so that the two cannot drift apart.
const QString kSafetyCheckFormName = QStringLiteral("TSafetyCheckFrm");

// The highest order in the list, 0 when it has none; a new question comes
// after it, so that a delete leaves no two questions of one place.
int HighestOrder(const TDataSet &questions, int skipRow) {
  const int order = questions.FieldByName(u"OrderIndex").Index();
  int highest = 0;
  // Rows without an order are passed over. Orders 1, 2 and 4 plus one null give 4, so the next
  // question gets 5 and the gap at 3 stays.
  for (int row = 0; row < questions.RecordCount(); ++row)
    if (row != skipRow && !questions.IsNullAt(row, order))
      highest = std::max(highest, questions.ValueAt(row, order).toInt());
  return highest;
}

} // namespace

TSafetyCheckFrm::TSafetyCheckFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kSafetyCheckFormName);
  FormCaption = S("Safety Check");
  WindowCaption = S("Safety Check");
  FormPrimaryField = S("SafetyCheckID");
  TableName = S("SafetyCheck");
  ConnectionName = S("safety check");
  RemembersLastID = true;
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  SwitchImageIndex = -1;
  SafetyCheckConnection = FormConnection;

  declareData();
  buildPages();
  FormCreate();
  if (CreationFailed())
    return;
}

void TSafetyCheckFrm::declareData() {
  SafetyCheckDetailSP = DeclareMainDataSet("SafetyCheckDetailSP", "SafetyCheck_Detail_SafetyCheckID");
  SafetyCheckQuestionSP = DeclareRecordDataSet("SafetyCheckQuestionSP", "SafetyCheck_QuestionDetail_SafetyCheckID");
  ListQuestionSP = DeclareRecordDataSet("ListQuestionSP", "SafetyCheck_QuestionDetail_SafetyCheckID");
  // Done after each open, so the fields are locked again whenever the list is read anew.
  ChainEvent(ListQuestionSP->AfterOpen, [](TDataSet &list) {
    for (int field = 0; field < list.FieldCount(); ++field)
      list.Fields(field).ReadOnly = true;
  });

  Questions = new TChildList(Session, SafetyCheckQuestionSP,
                             {.TableName = S("SafetyCheckQuestion"),
                              .KeyField = S("SafetyCheckQuestionID"),
                              .ParentField = S("SafetyCheckID"),
                              .Noun = S("Question"),
                              .NewActionName = S("AddQuestionAction"),
                              .DeleteActionName = S("RemoveQuestionAction"),
                              .NewText = S("Add"),
                              .DeleteText = S("Remove"),
                              .DeleteQuestion = S("Are you sure you want to delete this record?"),
                              .DeleteRefusal = S("Can not delete record. Record is in use or referenced."),
                              .InitRow =
                                  [](TDataSet &row) {
                                    // Only a null flag is set to false; a value the row already
                                    // carries is kept.
                                    for (const char16_t *flag : {u"YesRequireComment", u"NoRequireComment",
                                                                 u"YesMustStop", u"NoMustStop"})
                                      if (row.FieldByName(flag).IsNull())
                                        row.FieldByName(flag).SetValue(false);
                                    // RecNo counts from 1 and HighestOrder from 0, hence the minus
                                    // one. For a new row with RecNo 3, row 2 is skipped; if rows 0
                                    // and 1 hold 1 and 2, the new one gets 3.
                                    row.FieldByName(u"OrderIndex").SetValue(HighestOrder(row, row.RecNo() - 1) + 1);
                                  }});
  AddQuestionAction = Questions->NewAction;
  RemoveQuestionAction = Questions->DeleteAction;
  MoveQuestionUpAction = DeclareAction(
      {.Name = S("MoveQuestionUpAction"), .Text = S("Move Up"), .Run = [this] { MoveQuestion(-1); }});
  MoveQuestionDownAction = DeclareAction(
      {.Name = S("MoveQuestionDownAction"), .Text = S("Move Down"), .Run = [this] { MoveQuestion(1); }});
  // Each move needs the edit state and the right that bears the action's own object name.
  for (QAction *move : {MoveQuestionUpAction, MoveQuestionDownAction})
    DeclareStateRights()->Add({.Target = move, .In = InEditing, .Rights = {move->objectName()}});
}

void TSafetyCheckFrm::buildPages() {
  TFormFields top(*Fields, this);
  DetailPnl = FormBuilder::Form{top.Text(S("SafetyCheckName"), S("Check Name"), S("SafetyCheckNameEdit")), br,
                   top.Memo(S("Description"), S("Note"), S("DescriptionMemo")), br,
                   top.Memo(S("StopMessage"), S("Stopped Message"), S("StopMessageMemo"))}
                  .Page(S("DetailPnl"), TemplateDetailsPanel);
  StateRules->Enable(DetailPnl, InEditing);
  // Index 0 puts the panel above whatever the template already holds. If the template's layout is
  // no box layout the cast gives null and the panel is not inserted.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, DetailPnl);
  AddToStatusPanel(top.Check(S("InActive"), S("Inactive"), S("InActiveCB")).Editor, InEditing);

  // Builds the same column for the yes and the no answer. The cell stores a question's key and
  // shows its text.
  const auto nextQuestion = [this](const char *field) {
    return TGridColumn{.FieldName = S(field),
                       .Width = 300,
                       .Caption = S("Next Question"),
                       .LookupList = ListQuestionSP,
                       .LookupKey = S("SafetyCheckQuestionID"),
                       .LookupText = S("Question"),
                       .LookupRefresh = true,
                       .LookupOffers = [this](const QVariant &key, int row) { return OffersNextQuestion(key, row); }};
  };
  TPageParts parts = Parts();
  QuestionGrid = parts.Grid({.Name = S("QuestionGrid"),
                             .DataSet = SafetyCheckQuestionSP,
                             .Columns = {{S("Question"), 400, S("Question")},
                                         {S("YesRequireComment"), 90, S("Req. Comment")},
                                         nextQuestion("YesNextQuestionID"),
                                         {S("YesMustStop"), 50, S("Stop")},
                                         {S("NoRequireComment"), 90, S("Req. Comment")},
                                         nextQuestion("NoNextQuestionID"),
                                         {S("NoMustStop"), 50, S("Stop")}},
                             .EditableIn = InEditing,
                             .FocusesNewRow = true});
  // The grid keeps the checklist's order.
  QuestionGrid->setSortingEnabled(false);
  // The yes and no columns share their captions, so only their position tells which answer a
  // "Stop" or "Req. Comment" cell belongs to.
  QuestionGrid->horizontalHeader()->setSectionsMovable(false);
  QuestionTS = Column{Header{S("Safety Check Question"),
                             parts.ListButtons(*Questions)},
                      Row{Column{parts.Button(MoveQuestionUpAction, S("MoveQuestionUpBtn")),
                                 parts.Button(MoveQuestionDownAction, S("MoveQuestionDownBtn")), st},
                          QuestionGrid}}
                   .Page(S("QuestionTS"));
  AddDetailsPage(QuestionTS, S("Safety Check Question"));
}

// The row is the grid's question, given by number, and need not be the dataset's current one. A
// row out of range or a closed list offers nothing.
bool TSafetyCheckFrm::OffersNextQuestion(const QVariant &key, int row) const {
  if (!ListQuestionSP->Active() || row < 0 || row >= SafetyCheckQuestionSP->RecordCount())
    return false;
  const QVariant order = SafetyCheckQuestionSP->ValueAt(row, SafetyCheckQuestionSP->FieldByName(u"OrderIndex").Index());
  const int listKey = ListQuestionSP->FieldByName(u"SafetyCheckQuestionID").Index();
  const int listOrder = ListQuestionSP->FieldByName(u"OrderIndex").Index();
  // The comparison is strict, so a question never offers itself: the one with order 3 offers 4 and
  // 5, but not 2 or 3. A key the list does not hold is not offered.
  for (int at = 0; at < ListQuestionSP->RecordCount(); ++at)
    if (ListQuestionSP->ValueAt(at, listKey) == key)
      return ListQuestionSP->ValueAt(at, listOrder).toInt() > order.toInt();
  return false;
}

// Swaps two orders with two posts and then reads the rows again, as the rows in memory keep their
// old sequence until then.
void TSafetyCheckFrm::MoveQuestion(int step) {
  TDataSet &questions = *SafetyCheckQuestionSP;
  if (FormState == fsBrowse || !questions.Active() || questions.IsEmpty())
    return;
  // Finishes any edit under way first, so that the place read next is that of a settled row.
  questions.CheckBrowseMode();
  const int place = questions.FieldByName(u"OrderIndex").AsInteger();
  questions.Edit();
  // The neighbour's own order is never read. From orders 1, 2, 3, moving the second up writes 1 to
  // it and then 2 to the first. With a gap, as in 1 and 4, the second gets 3 and the first 4,
  // which still swaps them.
  questions.FieldByName(u"OrderIndex").SetValue(place + step);
  questions.Post();
  // On the first row up (the last down) the cursor stays, and the same row
  // gets its own place back.
  questions.MoveBy(step);
  // The key is taken before Requery, since the cursor's row cannot be relied on after it.
  const qint64 neighbour = questions.FieldByName(u"SafetyCheckQuestionID").AsLargeInt();
  questions.Edit();
  questions.FieldByName(u"OrderIndex").SetValue(place);
  questions.Post();
  questions.Requery();
  questions.Locate(S("SafetyCheckQuestionID"), neighbour);
}

// The form can be made by its class name only once this has run. The factory gives a new form
// without a parent on each call.
void RegisterSafetyCheckForms() {
  RegisterFormClass(kSafetyCheckFormName, [] { return new TSafetyCheckFrm; });
}
