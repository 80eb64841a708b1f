/*
 * Edits a survey, its questions as a tree, and the answers and defects of the question in focus.
 * The tree and SurveyQuestionSP show the same questions, tied by the key kept in each node:
 * focusing a node moves the dataset, and adding, removing or dropping a question changes both.
 * Top-level nodes are read with the survey, sub-questions only when their node is first opened, so
 * code that walks the tree sees loaded nodes only. While m_syncingTree is set, a change of node
 * made by code does not move the dataset. SaveQuestionOrder turns node positions into stored order
 * when the survey is saved.
 */
#include "FrmSurveyDetail.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <functional>

using namespace FormBuilder;

namespace {

const QString kSurveyFormName = QStringLiteral("TSurveyDetailFrm");

// The highest order among the rows of a list whose field parent holds
// parentKey (null: rows whose field is null), 0 when none; the row skipped
// is the one being added. A new row comes after it, so that a delete leaves
// no two rows of one place.
int SurveyHighestOrder(const TDataSet &rows, int skipRow, const QString &parentField = {},
                 const QVariant &parentKey = {}) {
  const int order = rows.FieldByName(u"OrderIndex").Index();
  // Without a parent field the index is -1 and all rows count, which suits a list that belongs to
  // one question already.
  const int parent = parentField.isEmpty() ? -1 : rows.FieldByName(parentField).Index();
  int highest = 0;
  for (int row = 0; row < rows.RecordCount(); ++row) {
    if (row == skipRow || rows.IsNullAt(row, order))
      continue;
    if (parent >= 0) {
      const bool isNull = rows.IsNullAt(row, parent);
      // A null parent key matches only rows without a parent. Take a top-level row with order 1
      // and two rows below question 7 with orders 1 and 2: a null key gives 1, key 7 gives 2.
      if (parentKey.isNull() ? !isNull : (isNull || rows.ValueAt(row, parent).toLongLong() != parentKey.toLongLong()))
        continue;
    }
    highest = std::max(highest, rows.ValueAt(row, order).toInt());
  }
  return highest;
}

// "ReferenceNo - Question", or the question alone without a reference.
QString SurveyNodeCaption(const QString &referenceNo, const QString &question) {
  return referenceNo.isEmpty() ? question : referenceNo + QStringLiteral(" - ") + question;
}

// Starts at the node's parent, so a node is not its own ancestor. A null node has none.
bool SurveyNodeIsAncestor(const QTreeWidgetItem *ancestor, const QTreeWidgetItem *node) {
  for (const QTreeWidgetItem *up = node ? node->parent() : nullptr; up; up = up->parent())
    if (up == ancestor)
      return true;
  return false;
}

} // namespace

// --- the tree -----------------------------------------------------------

TQuestionTree::TQuestionTree(TSurveyDetailFrm &form) : m_form(form) {
  setObjectName(S("QuestionTV"));
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // Qt's internal move would rearrange the nodes by itself; dropEvent below takes its place so
  // that the question's row changes first.
  setDragDropMode(QAbstractItemView::InternalMove);
}

// Selection is single, so the node a drag starts from is also the current one.
QTreeWidgetItem *TQuestionTree::draggedItem() const { return currentItem(); }

// Refuses drags from other widgets, and all drags while the form is not being edited.
void TQuestionTree::dragEnterEvent(QDragEnterEvent *event) {
  if (event->source() == this && m_form.FormState != fsBrowse)
    event->acceptProposedAction();
  else
    event->ignore();
}

// Asks again at each move, so the cursor shows whether the node below it would take the drop. Over
// empty space the target is null, which CanDropOn refuses.
void TQuestionTree::dragMoveEvent(QDragMoveEvent *event) {
  QTreeWidgetItem *target = itemAt(event->position().toPoint());
  if (event->source() == this && m_form.CanDropOn(draggedItem(), target))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TQuestionTree::dropEvent(QDropEvent *event) {
  QTreeWidgetItem *target = itemAt(event->position().toPoint());
  // The tree moves its nodes itself once the question row took its new
  // parent; the view's own move never runs.
  event->setDropAction(Qt::IgnoreAction);
  // The event counts as handled, yet the drag does not end as a move. On a move Qt's view would
  // remove the dragged rows itself and take out the node DropQuestion has just placed.
  event->accept();
  if (event->source() == this)
    m_form.DropQuestion(draggedItem(), target);
}

// --- the form -----------------------------------------------------------

TSurveyDetailFrm::TSurveyDetailFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kSurveyFormName);
  FormCaption = S("Survey Details");
  WindowCaption = S("Survey");
  FormPrimaryField = S("SurveyID");
  TableName = S("Survey");
  ConnectionName = S("Survey");
  RemembersLastID = true;
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  SwitchImageIndex = -1;
  SurveyConnection = FormConnection;

  // The pages bind to datasets and actions, so these are declared first; FormCreate then works on
  // the finished form.
  declareData();
  buildPages();
  FormCreate();
  if (CreationFailed())
    return;
}

void TSurveyDetailFrm::declareData() {
  SurveyDetailSP = DeclareMainDataSet("SurveyDetailSP", "Survey_Details_BySurveyID");
  SurveyQuestionSP = DeclareRecordDataSet("SurveyQuestionSP", "Survey_QuestionDetail_BySurveyID");
  // The same rows as SurveyQuestionSP, read a second time as the list behind the "Next Question"
  // cells and locked after each open.
  ListQuestionSP = DeclareRecordDataSet("ListQuestionSP", "Survey_QuestionDetail_BySurveyID");
  ChainEvent(ListQuestionSP->AfterOpen, [](TDataSet &list) {
    for (int field = 0; field < list.FieldCount(); ++field)
      list.Fields(field).ReadOnly = true;
  });
  // Answers and defects are details of the current question and change with it, so moving the
  // question row is enough to show the right ones.
  QuestionAnswerSP = DeclareDetailDataSet("QuestionAnswerSP", "Survey_AnswerDetail_BySurveyQuestionID",
                                          SurveyQuestionSP, "SurveyQuestionID");
  QuestionDefectSP = DeclareDetailDataSet("QuestionDefectSP", "Survey_DefectDetail_BySurveyQuestionID",
                                          SurveyQuestionSP, "SurveyQuestionID");
  // These two procedures only feed the tree. They use the form's connection, as the calls that
  // fill answers and store the order do, so they can see questions posted in the edit under way.
  GetParentQuestionSP =
      NewStoredProc(this, "GetParentQuestionSP", "Survey_GetParentQuestion_BySurveyID", SurveyConnection);
  GetChildQuestionSP =
      NewStoredProc(this, "GetChildQuestionSP", "Survey_GetChildQuestion_BySurveyID", SurveyConnection);
  AnswerTypeSP = DeclareLookup("AnswerTypeSP", "LU_SurveyAnswerType_All");
  MatrixTypeSP = DeclareLookup("MatrixTypeSP", "LU_MatrixType_All");
  DefectCostSP = DeclareLookup("DefectCostSP", "LU_SurveyDefectCost_All");
  ServiceTypeSP = DeclareLookup("ServiceTypeSP", "LU_ServiceType_All");
  ServiceProviderSP = DeclareLookup("ServiceProviderSP", "Company_List_SupplierServiceProvider");
  // Every provider, so that an answer's retired one still shows; its
  // drop-down, read again each time, offers the active ones.
  ServiceProviderSP->Parameters().ParamByName(u"InActive").SetValue(true);

  Questions = new TChildList(Session, SurveyQuestionSP,
                             {.TableName = S("SurveyQuestion"),
                              .KeyField = S("SurveyQuestionID"),
                              .ParentField = S("SurveyID"),
                              .Noun = S("Question"),
                              .NewActionName = S("AddQuestionAction"),
                              .DeleteActionName = S("RemoveQuestionAction"),
                              .NewText = S("Question"),
                              .DeleteText = S("Remove"),
                              .DeleteQuestion = S("Are you sure you want to delete this record?"),
                              .DeleteRefusal = S("Can not delete question. Question is in use."),
                              .InitRow =
                                  [this](TDataSet &row) {
                                    // RecNo counts from 1, rows from 0; -1 means the new row has
                                    // no number yet.
                                    const int self = row.RecNo() - 1;
                                    // Counts the other questions, sub-questions included, and adds
                                    // one. With four questions and the new row already counted
                                    // this is 5 - 1 + 1 = 5; with the new row not yet counted it
                                    // is 4 - 0 + 1 = 5.
                                    if (row.FieldByName(u"ReferenceNo").IsNull())
                                      row.FieldByName(u"ReferenceNo")
                                          .SetValue(QString::number(row.RecordCount() - (self >= 0 ? 1 : 0) + 1));
                                    // Set only while addSubQuestion is asking for a row. Otherwise
                                    // the parent stays null and the question is a top-level one.
                                    const QVariant parent = m_newParent ? QVariant(*m_newParent) : QVariant();
                                    if (m_newParent)
                                      row.FieldByName(u"ParentID").SetValue(*m_newParent);
                                    // The place is sought among questions of the same parent only.
                                    // It holds until the survey is saved, when SaveQuestionOrder
                                    // numbers the nodes again from 0.
                                    row.FieldByName(u"OrderIndex")
                                        .SetValue(SurveyHighestOrder(row, self, S("ParentID"), parent) + 1);
                                    if (row.FieldByName(u"InActive").IsNull())
                                      row.FieldByName(u"InActive").SetValue(false);
                                  }});
  AddQuestionAction = Questions->NewAction;
  RemoveQuestionAction = Questions->DeleteAction;
  // After the list's own work: the node of the question added, or gone.
  connect(AddQuestionAction, &QAction::triggered, this, [this] {
    // For a sub-question, addSubQuestion makes the node itself, below the right parent.
    if (!m_newParent)
      addQuestionNode();
  });
  connect(RemoveQuestionAction, &QAction::triggered, this, [this] { questionRemoved(); });
  AddSubQuestionAction = DeclareAction({.Name = S("AddSubQuestionAction"),
                                        .Text = S("Sub Question"),
                                        .Run = [this] { addSubQuestion(); },
                                        .EnabledIn = InEditing});
  // Besides state, right and a current row, the database is asked whether the question may go.
  // This condition can be tested often, which is why CanDeleteCurrentQuestion keeps its last
  // answer.
  DeclareStateRights()->Add({.Target = RemoveQuestionAction,
                             .In = InEditing,
                             .Rights = {S("RemoveQuestionAction")},
                             .RowOf = SurveyQuestionSP,
                             .Also = [this] { return CanDeleteCurrentQuestion(); }});

  Answers = new TChildList(Session, QuestionAnswerSP,
                           {.TableName = S("SurveyQuestionAnswer"),
                            .KeyField = S("SurveyQuestionAnswerID"),
                            .ParentField = S("SurveyQuestionID"),
                            .Noun = S("Answer"),
                            .NewActionName = S("AddAnswerAction"),
                            .DeleteActionName = S("RemoveAnswerAction"),
                            .NewText = S("Add"),
                            .DeleteText = S("Remove"),
                            .DeleteQuestion = S("Are you sure you want to delete this record?"),
                            .Master = SurveyQuestionSP,
                            .MasterKey = S("SurveyQuestionID"),
                            .InitRow =
                                [](TDataSet &row) {
                                  if (row.FieldByName(u"DefectRequired").IsNull())
                                    row.FieldByName(u"DefectRequired").SetValue(false);
                                  // No parent field is needed, as the dataset holds the answers of
                                  // the current question alone.
                                  row.FieldByName(u"OrderIndex").SetValue(SurveyHighestOrder(row, row.RecNo() - 1) + 1);
                                }});
  AddAnswerAction = Answers->NewAction;
  RemoveAnswerAction = Answers->DeleteAction;
  Defects = new TChildList(Session, QuestionDefectSP,
                           {.TableName = S("SurveyQuestionDefect"),
                            .KeyField = S("SurveyQuestionDefectID"),
                            .ParentField = S("SurveyQuestionID"),
                            .Noun = S("Defect"),
                            .NewActionName = S("AddDefectAction"),
                            .DeleteActionName = S("RemoveDefectAction"),
                            .NewText = S("Add"),
                            .DeleteText = S("Remove"),
                            .DeleteQuestion = S("Are you sure you want to delete this record?"),
                            .Master = SurveyQuestionSP,
                            .MasterKey = S("SurveyQuestionID")});
  AddDefectAction = Defects->NewAction;
  RemoveDefectAction = Defects->DeleteAction;
  MoveAnswerUpAction =
      DeclareAction({.Name = S("MoveAnswerUpAction"), .Text = S("Up"), .Run = [this] { MoveAnswer(-1); }});
  MoveAnswerDownAction =
      DeclareAction({.Name = S("MoveAnswerDownAction"), .Text = S("Down"), .Run = [this] { MoveAnswer(1); }});
  for (QAction *move : {MoveAnswerUpAction, MoveAnswerDownAction})
    DeclareStateRights()->Add({.Target = move, .In = InEditing, .Rights = {move->objectName()}});
  ExpandAllAction = DeclareAction({.Name = S("ExpandAllAction"), .Text = S("Expand All"), .Run = [this] {
                                     QuestionTV->setUpdatesEnabled(false);
                                     const auto restore = qScopeGuard([this] { QuestionTV->setUpdatesEnabled(true); });
                                     // Opening a node reads its sub-questions, opened in their turn.
                                     const std::function<void(QTreeWidgetItem *)> open = [&](QTreeWidgetItem *node) {
                                       // Expanding emits itemExpanded, whose handler reads the
                                       // sub-questions before this call returns, so the loop below
                                       // already counts them.
                                       node->setExpanded(true);
                                       for (int child = 0; child < node->childCount(); ++child)
                                         open(node->child(child));
                                     };
                                     for (int top = 0; top < QuestionTV->topLevelItemCount(); ++top)
                                       open(QuestionTV->topLevelItem(top));
                                   }});
  CollapseAllAction = DeclareAction(
      {.Name = S("CollapseAllAction"), .Text = S("Collapse All"), .Run = [this] { QuestionTV->collapseAll(); }});

  // Moving to a question: its kind decides the pages, and whether it may
  // be removed is asked again.
  ChainEvent(SurveyQuestionSP->AfterScroll, [this](TDataSet &) { ApplyAnswerType(); });
  ChainEvent(SurveyQuestionSP->AfterOpen, [this](TDataSet &) { ApplyAnswerType(); });
  // A posted question or answer may change whether a question can be deleted. Setting the key to
  // -1, which stands for no question, forces a new enquiry.
  ChainEvent(SurveyQuestionSP->AfterPost, [this](TDataSet &) { m_canDeleteKey = -1; });
  ChainEvent(QuestionAnswerSP->AfterPost, [this](TDataSet &) { m_canDeleteKey = -1; });
  DeclareFieldChange(SurveyQuestionSP, {S("AnswerTypeID")}, [this] { ApplyAnswerType(); });
  // The node shows the question as it is typed (its reference comes back
  // when the tree is read again).
  DeclareFieldChange(SurveyQuestionSP, {S("Question")}, [this] {
    // The dataset can be on another row than the tree for a moment, so the text is set only if the
    // node's key is that of the current question.
    if (QTreeWidgetItem *node = QuestionTV->currentItem();
        node && node->data(0, TQuestionTree::KeyRole).toLongLong() ==
                    SurveyQuestionSP->FieldByName(u"SurveyQuestionID").AsLargeInt())
      node->setText(0, SurveyQuestionSP->FieldByName(u"Question").AsString());
  });
  // Writes the order as part of the save, so dragging nodes about makes no order calls in between.
  // The step returns true each time and can stop a save only by an exception.
  DeclareSaveStep({.Name = S("Question order"),
                   .Phase = TSavePhase::BeforeValidation,
                   .Order = 100,
                   .Run =
                       [this] {
                         SaveQuestionOrder();
                         return true;
                       },
                   .NamedInErrors = false});
}

void TSurveyDetailFrm::buildPages() {
  TFormFields top(*Fields, this);
  SurveyPnl = FormBuilder::Form{top.Text(S("Name"), S("Survey"), S("SurveyNameEdit")),
                                top.Text(S("ReferenceNo"), S("Reference No"), S("ReferenceNoEdit")), br,
                                top.Number(S("Threshold"), S("Threshold (%)"), S("ThresholdEdit")),
                                top.Lookup(S("MatrixTypeID"), S("Risk Matrix"), MatrixTypeSP, S("MatrixTypeID"),
                                           {S("MatrixTypeDesc")}, S("MatrixTypeCmb")),
                                br,
                                top.Lookup(S("SurveyDefectCostID"), S("Defect Cost"), DefectCostSP,
                                           S("SurveyDefectCostID"), {S("SurveyDefectCostDesc")},
                                           S("SurveyDefectCostCmb"))}
                  .Page(S("SurveyPnl"), TemplateDetailsPanel);
  StateRules->Enable(SurveyPnl, InEditing);
  // Puts the survey's fields above whatever the template's box layout already holds; with any
  // other layout the cast is null and the panel is not inserted.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, SurveyPnl);
  AddToStatusPanel(top.Check(S("InActive"), S("Inactive"), S("InActiveCB")).Editor, InEditing);

  QuestionTV = new TQuestionTree(*this);
  // The first opening of a node reads its sub-questions. While addSubQuestion runs, the parent has
  // already been read and the new node must not bring on another read.
  connect(QuestionTV, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
    if (!m_addingSubQuestion)
      RunGuarded(this, [&] { loadChildren(node); });
  });
  // Qt also reports a null node when the tree is emptied, and reports changes made by code;
  // neither may move the question row.
  connect(QuestionTV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
    if (!m_syncingTree && node)
      RunGuarded(this, [&] { nodeFocused(node); });
  });

  // Bound to the current question, not the survey. Both have a ReferenceNo and a Threshold, so the
  // editors need different object names.
  TFormFields question(*BindingsFor(SurveyQuestionSP), this);
  const TBoundField questionNo = question.Text(S("ReferenceNo"), S("Question No"), S("QuestionNoEdit"));
  QuestionNoEdit = questionNo.As<QLineEdit>();
  const TBoundField maxValue = question.Number(S("MaxValue"), S("Max Value"), S("MaxValueEdit"));
  const TBoundField threshold = question.Number(S("Threshold"), S("Threshold (%)"), S("QuestionThresholdEdit"));
  MaxValueEdit = maxValue.Editor;
  QuestionThresholdEdit = threshold.Editor;
  const TBoundField answerType =
      question
          .Lookup(S("AnswerTypeID"), S("Answer Type"), AnswerTypeSP, S("SurveyAnswerTypeID"),
                  {S("SurveyAnswerTypeDesc")}, S("AnswerTypeCmb"))
          .WhenChosen(
              [this](const QVariant &kind) {
                // Clearing the answer type leaves the stored answers as they are.
                if (kind.isNull())
                  return;
                // The question must be stored before its answers are.
                if (SurveyQuestionSP->State() == TDataSetState::dsInsert)
                  SurveyQuestionSP->Post();
                // The procedure writes the answers in the database, so the answer dataset knows
                // nothing of them until the requery that follows.
                Call(*SurveyConnection, S("Survey_Question_PopulateAnswer"),
                     {{S("SurveyQuestionID"), SurveyQuestionSP->FieldByName(u"SurveyQuestionID").Value()},
                      {S("AnswerTypeID"), kind}});
                QuestionAnswerSP->Requery();
                ApplyAnswerType();
              },
              InEditing);
  const TBoundField questionText = question.Memo(S("Question"), S("Question"), S("QuestionMemo"));
  // The node shows the question as it is typed.
  if (auto *memo = questionText.As<QPlainTextEdit>())
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
      // Works from the memo's own text, so the node changes with each key press, before the field
      // has taken the new text.
      QTreeWidgetItem *node = QuestionTV->currentItem();
      // The memo showing a row again says what the row holds: only typing differs.
      if (FormState != fsBrowse && node && SurveyQuestionSP->Active() && !SurveyQuestionSP->IsEmpty() &&
          node->data(0, TQuestionTree::KeyRole).toLongLong() ==
              SurveyQuestionSP->FieldByName(u"SurveyQuestionID").AsLargeInt() &&
          memo->toPlainText() != SurveyQuestionSP->FieldByName(u"Question").AsString())
        node->setText(0, memo->toPlainText());
    });
  QuestionTS = FormBuilder::Form{questionNo, br, questionText, br,
                                 answerType, br, maxValue, threshold, br,
                                 question.Check(S("InActive"), S("Inactive"), S("QuestionInActiveCB")), br,
                                 question.Memo(S("Explanation"), S("Explanation"), S("ExplanationMemo"))}
                   .Page(S("QuestionTS"));

  TPageParts parts = Parts();
  AnswerGrid = parts.Grid({.Name = S("AnswerGrid"),
                           .DataSet = QuestionAnswerSP,
                           .Columns = {{S("SurveyAnswerDesc"), 200, S("Answer")},
                                       {S("DefectRequired"), 90, S("Defect Required")},
                                       {.FieldName = S("NextQuestionID"),
                                        .Width = 250,
                                        .Caption = S("Next Question"),
                                        .LookupList = ListQuestionSP,
                                        .LookupKey = S("SurveyQuestionID"),
                                        .LookupText = S("Question"),
                                        .LookupRefresh = true,
                                        .LookupOffers =
                                            [this](const QVariant &key, int) {
                                              // Never the question itself.
                                              return key.toLongLong() !=
                                                     SurveyQuestionSP->FieldByName(u"SurveyQuestionID").AsLargeInt();
                                            }},
                                       {.FieldName = S("ServiceTypeID"),
                                        .Width = 150,
                                        .Caption = S("Service Type"),
                                        .LookupList = ServiceTypeSP,
                                        .LookupKey = S("ServiceTypeID"),
                                        .LookupText = S("ServiceTypeDesc")},
                                       {.FieldName = S("SupplierID"),
                                        .Width = 180,
                                        .Caption = S("Service Provider"),
                                        .LookupList = ServiceProviderSP,
                                        .LookupKey = S("CompanyID"),
                                        .LookupText = S("CompanyName"),
                                        .LookupRefresh = true}},
                           .EditableIn = InEditing,
                           .FocusesNewRow = true});
  // MoveAnswer steps to the next or previous row and takes it for the neighbour in order, so the
  // rows must not be sorted by a column.
  AnswerGrid->setSortingEnabled(false);
  DefectGrid = parts.Grid({.Name = S("DefectGrid"),
                           .DataSet = QuestionDefectSP,
                           .Columns = {{S("DefectDesc"), 500, S("Defect Description")}},
                           .EditableIn = InEditing,
                           .FocusesNewRow = true});
  DefectGrid->setSortingEnabled(false);
  AnswerTS = Column{Row{parts.ListButtons(*Answers, {MoveAnswerUpAction, MoveAnswerDownAction})}, AnswerGrid}.Page(
      S("AnswerTS"));
  DefectTS = Column{Row{parts.ListButtons(*Defects)}, DefectGrid}.Page(S("DefectTS"));
  QuestionPageControl = new QTabWidget;
  QuestionPageControl->setObjectName(S("QuestionPageControl"));
  QuestionPageControl->addTab(QuestionTS, S("Question"));
  QuestionPageControl->addTab(AnswerTS, S("Answer"));
  QuestionPageControl->addTab(DefectTS, S("Defect"));
  // Only the question page follows the editing state here. The answer and defect grids carry their
  // own EditableIn, so those pages can still be looked at outside an edit.
  StateRules->Enable(QuestionTS, InEditing);

  AddBtn = new QToolButton;
  AddBtn->setObjectName(S("AddBtn"));
  AddBtn->setText(S("Add"));
  // The button has no action of its own; a click opens the menu with the two kinds of question.
  AddBtn->setPopupMode(QToolButton::InstantPopup);
  auto *addMenu = new QMenu(AddBtn);
  addMenu->addAction(AddQuestionAction);
  addMenu->addAction(AddSubQuestionAction);
  AddBtn->setMenu(addMenu);
  StateRules->Enable(AddBtn, InEditing);
  QuestionPnl = Row{Column{Row{AddBtn, parts.Button(RemoveQuestionAction, S("RemoveQuestionBtn")),
                               parts.Button(ExpandAllAction, S("ExpandAllBtn")),
                               parts.Button(CollapseAllAction, S("CollapseAllBtn")), st},
                           QuestionTV},
                    QuestionPageControl}
                    .Page(S("QuestionPnl"));
  AddDetailsPage(QuestionPnl, S("Questions"));
  // The pages are settled again at each change of form state, not only when the question changes.
  StateRules->Follow([this](int) { ApplyAnswerType(); });
  // A rating has a maximum and a threshold; a dynamic answer a maximum.
  const auto answerIs = [this](QStringList kinds) {
    // The list of kinds is copied into the condition, because the condition is kept and called
    // long after this function has returned.
    return [this, kinds] { return kinds.contains(CurrentControlType()); };
  };
  DeclareStateRights()->Add(
      {{.Target = MaxValueEdit, .RowOf = SurveyQuestionSP, .Also = answerIs({S("RATING"), S("DYNAMIC")})},
       {.Target = QuestionThresholdEdit, .RowOf = SurveyQuestionSP, .Also = answerIs({S("RATING")})}});
}

// The base form has to open the record first: the tree depends on SurveyDetailSP being open and on
// PrimaryID.
void TSurveyDetailFrm::OpenRecord(qint64 key) {
  TProjectTemplateMaintenanceFrm::OpenRecord(key);
  LoadQuestionTree();
}

void TSurveyDetailFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // The survey schedules pick surveys by name: a new survey has one, empty
  // until it is typed.
  if (DataSet.FieldByName(u"Name").IsNull())
    DataSet.FieldByName(u"Name").SetValue(QStringLiteral(""));
}

// Makes a node that belongs to no tree yet; the caller must add it to one. Beside its text it
// carries the question's key, the order as last stored, whether it is dynamic and whether its
// sub-questions have been read.
QTreeWidgetItem *TSurveyDetailFrm::makeNode(qint64 id, const QString &referenceNo, const QString &question, int order,
                                            bool dynamic) const {
  auto *node = new QTreeWidgetItem;
  node->setText(0, SurveyNodeCaption(referenceNo, question));
  node->setData(0, TQuestionTree::KeyRole, id);
  node->setData(0, TQuestionTree::OrderRole, order);
  node->setData(0, TQuestionTree::DynamicRole, dynamic);
  // The first opening of the node will read its sub-questions.
  node->setData(0, TQuestionTree::LoadedRole, false);
  // Whether it has sub-questions is known once it is opened.
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  node->setFlags(node->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
  return node;
}

void TSurveyDetailFrm::LoadQuestionTree() {
  const QTreeWidgetItem *focused = QuestionTV->currentItem();
  // Keeps the key and not the node, because clear() below deletes all the nodes.
  const std::optional<qint64> remembered =
      focused ? std::optional<qint64>(focused->data(0, TQuestionTree::KeyRole).toLongLong()) : std::nullopt;
  // Clearing the tree and setting its current node would otherwise call nodeFocused and move the
  // question row in the middle of the rebuild. The guard lifts the flag on each way out.
  m_syncingTree = true;
  QuestionTV->setUpdatesEnabled(false);
  const auto restore = qScopeGuard([this] {
    QuestionTV->setUpdatesEnabled(true);
    m_syncingTree = false;
  });
  QuestionTV->clear();
  // Without a survey the tree stays empty.
  if (!SurveyDetailSP->Active() || SurveyDetailSP->IsEmpty())
    return;
  TADOStoredProc &top = *GetParentQuestionSP;
  OpenWith(top, {{S("SurveyID"), PrimaryID}});
  QTreeWidgetItem *again = nullptr;
  for (top.First(); !top.Eof(); top.Next()) {
    QTreeWidgetItem *node = makeNode(top.FieldByName(u"SurveyQuestionID").AsLargeInt(),
                                     top.FieldByName(u"ReferenceNo").AsString(),
                                     top.FieldByName(u"Question").AsString(), top.FieldByName(u"OrderIndex").AsInteger(),
                                     top.FieldByName(u"IsDynamic").AsBoolean());
    QuestionTV->addTopLevelItem(node);
    // Only top-level nodes exist at this point, so a sub-question that had the focus is not found
    // again and no node is made current here.
    if (remembered && node->data(0, TQuestionTree::KeyRole).toLongLong() == *remembered)
      again = node;
  }
  // The focus handler is held off, so the dataset is moved to the question by hand.
  if (again) {
    QuestionTV->setCurrentItem(again);
    SurveyQuestionSP->Locate(S("SurveyQuestionID"), *remembered);
  }
}

// Reads the sub-questions of a node once; later calls return at once, which makes it harmless to
// call for a node already opened.
void TSurveyDetailFrm::loadChildren(QTreeWidgetItem *node) {
  if (!node || node->data(0, TQuestionTree::LoadedRole).toBool())
    return;
  node->setData(0, TQuestionTree::LoadedRole, true);
  TADOStoredProc &children = *GetChildQuestionSP;
  // The parameter is called SurveyID, but what it gets here is the key of the parent question.
  OpenWith(children, {{S("SurveyID"), node->data(0, TQuestionTree::KeyRole).toLongLong()}});
  QuestionTV->setUpdatesEnabled(false);
  const auto restore = qScopeGuard([this] { QuestionTV->setUpdatesEnabled(true); });
  // Sub-questions are never marked dynamic; that flag is read for top-level questions only.
  for (children.First(); !children.Eof(); children.Next())
    node->addChild(makeNode(children.FieldByName(u"SurveyQuestionID").AsLargeInt(),
                            children.FieldByName(u"ReferenceNo").AsString(),
                            children.FieldByName(u"Question").AsString(),
                            children.FieldByName(u"OrderIndex").AsInteger(), false));
  // Now that the node is known to have no sub-questions, the arrow that makeNode put on it goes.
  if (node->childCount() == 0)
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Walks the nodes read so far. A question below a node never opened gives null, though it exists
// in the dataset.
QTreeWidgetItem *TSurveyDetailFrm::NodeOf(qint64 questionId) const {
  for (QTreeWidgetItemIterator it(QuestionTV); *it; ++it)
    if ((*it)->data(0, TQuestionTree::KeyRole).toLongLong() == questionId)
      return *it;
  return nullptr;
}

// For a node whose row is already the current one. Without the flag, nodeFocused would run, and
// its CheckBrowseMode would end the insert of a question that has only just been added.
void TSurveyDetailFrm::focusNode(QTreeWidgetItem *node) {
  m_syncingTree = true;
  const auto restore = qScopeGuard([this] { m_syncingTree = false; });
  QuestionTV->setCurrentItem(node);
}

void TSurveyDetailFrm::nodeFocused(QTreeWidgetItem *node) {
  // The row moving posts the question, answer and defect being edited.
  SurveyQuestionSP->CheckBrowseMode();
  // The scroll this causes also brings the question's answers and defects and sets the pages for
  // its kind.
  SurveyQuestionSP->Locate(S("SurveyQuestionID"), node->data(0, TQuestionTree::KeyRole).toLongLong());
}

// The page is brought to the front first, as an editor on a hidden tab cannot take the focus.
void TSurveyDetailFrm::focusQuestionNo() {
  QuestionPageControl->setCurrentWidget(QuestionTS);
  if (QuestionNoEdit)
    QuestionNoEdit->setFocus();
}

void TSurveyDetailFrm::addQuestionNode() {
  TDataSet &row = *SurveyQuestionSP;
  // The action may have ended without a new row; then there is nothing to show.
  if (row.State() != TDataSetState::dsInsert)
    return;
  QTreeWidgetItem *node =
      makeNode(row.FieldByName(u"SurveyQuestionID").AsLargeInt(), row.FieldByName(u"ReferenceNo").AsString(),
               row.FieldByName(u"Question").AsString(), row.FieldByName(u"OrderIndex").AsInteger(), false);
  // A question just made has no sub-questions to read, so it counts as loaded and shows no arrow.
  node->setData(0, TQuestionTree::LoadedRole, true);
  node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  // Goes to the end of the top level, which matches the order it was given, the highest plus one.
  QuestionTV->addTopLevelItem(node);
  focusNode(node);
  focusQuestionNo();
}

// Adds a question below the current node in three steps: the parent's sub-questions are read, the
// row is inserted with the parent's key, and the node is hung in place. InitRow and this function
// meet in m_newParent.
void TSurveyDetailFrm::addSubQuestion() {
  QTreeWidgetItem *parent = QuestionTV->currentItem();
  // Without a current node there is no parent, and an ordinary top-level question is added.
  if (!parent) {
    AddQuestionAction->trigger();
    return;
  }
  // Its sub-questions read first, so that the new one comes after them.
  if (!parent->isExpanded())
    parent->setExpanded(true);
  // The expanded signal comes only when the state changes, so a node that was already open is
  // covered here. If the signal has done the reading, this returns at once.
  loadChildren(parent);
  const qint64 parentId = parent->data(0, TQuestionTree::KeyRole).toLongLong();
  // Sits on the parent's row, so that the row posted first is the one shown.
  SurveyQuestionSP->CheckBrowseMode();
  // Read by InitRow during NewRow. The inner block clears it directly afterwards, also on an
  // exception, so that the next ordinary question does not end up below this parent.
  m_newParent = parentId;
  {
    const auto restore = qScopeGuard([this] { m_newParent.reset(); });
    Questions->NewRow();
  }
  TDataSet &row = *SurveyQuestionSP;
  if (row.State() != TDataSetState::dsInsert)
    return;
  m_addingSubQuestion = true;
  const auto restore = qScopeGuard([this] { m_addingSubQuestion = false; });
  QuestionTV->setUpdatesEnabled(false);
  // The caption has no reference number here, so the node shows the question text alone until the
  // tree is read again.
  QTreeWidgetItem *node = makeNode(row.FieldByName(u"SurveyQuestionID").AsLargeInt(), {},
                                   row.FieldByName(u"Question").AsString(), row.FieldByName(u"OrderIndex").AsInteger(),
                                   false);
  node->setData(0, TQuestionTree::LoadedRole, true);
  node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  // A parent that had no sub-questions lost its arrow in loadChildren and needs it back.
  parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  parent->addChild(node);
  parent->setExpanded(true);
  focusNode(node);
  QuestionTV->setUpdatesEnabled(true);
  focusQuestionNo();
}

// Runs after each use of the remove action, whether or not the question was deleted.
void TSurveyDetailFrm::questionRemoved() {
  QTreeWidgetItem *node = QuestionTV->currentItem();
  if (!node)
    return;
  const qint64 key = node->data(0, TQuestionTree::KeyRole).toLongLong();
  const int keyField = SurveyQuestionSP->FieldByName(u"SurveyQuestionID").Index();
  // If the row is still there, the user declined or the delete was refused, and the node stays.
  for (int row = 0; row < SurveyQuestionSP->RecordCount(); ++row)
    if (SurveyQuestionSP->ValueAt(row, keyField).toLongLong() == key)
      return;
  // Deleting the node takes its sub-nodes with it and makes the tree choose another current one.
  // The handler is held off until the node is gone; then the dataset is moved to the new current
  // node, if there is one.
  m_syncingTree = true;
  delete node;
  m_syncingTree = false;
  if (QTreeWidgetItem *now = QuestionTV->currentItem())
    RunGuarded(this, [&] { nodeFocused(now); });
}

// Asked at each drag move and once more at the drop, so it only looks and changes nothing.
bool TSurveyDetailFrm::CanDropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const {
  if (!dragged || !target || dragged == target || FormState == fsBrowse)
    return false;
  // A sub-question of a dynamic question stays with it.
  const QTreeWidgetItem *parent = dragged->parent();
  // Holds for direct sub-questions of a top-level node only, since only those nodes can be marked
  // dynamic.
  if (parent && !parent->parent() && parent->data(0, TQuestionTree::DynamicRole).toBool())
    return false;
  // Placed after one of its own sub-questions it would hang below itself.
  return !SurveyNodeIsAncestor(dragged, target);
}

// Puts the dragged question directly after the target, as its sibling and not below it. The row is
// changed first; the nodes follow only if that worked.
bool TSurveyDetailFrm::DropQuestion(QTreeWidgetItem *dragged, QTreeWidgetItem *target) {
  if (!CanDropOn(dragged, target))
    return false;
  const qint64 key = dragged->data(0, TQuestionTree::KeyRole).toLongLong();
  // Null when the target is at the top level; the question then loses its parent.
  QTreeWidgetItem *newParent = target->parent();
  // Stays false if the row is not found or the post throws, and the tree is then left as it was.
  bool moved = false;
  RunGuarded(this, [&] {
    TDataSet &row = *SurveyQuestionSP;
    row.CheckBrowseMode();
    if (!row.Locate(S("SurveyQuestionID"), key))
      return;
    row.Edit();
    if (newParent)
      row.FieldByName(u"ParentID").SetValue(newParent->data(0, TQuestionTree::KeyRole).toLongLong());
    else
      row.FieldByName(u"ParentID").Clear();
    try {
      row.Post();
    } catch (...) {
      // A failed post can leave the row in edit with the new parent in it. It is cancelled so the
      // old parent returns, and the exception goes on to RunGuarded.
      if (row.State() != TDataSetState::dsBrowse)
        row.Cancel();
      throw;
    }
    moved = true;
  });
  if (!moved)
    return false;
  m_syncingTree = true;
  const auto restore = qScopeGuard([this] { m_syncingTree = false; });
  // A node taken out of the tree loses its open state, so it is noted here and set again
  // afterwards.
  const bool expanded = dragged->isExpanded();
  QTreeWidgetItem *oldParent = dragged->parent();
  if (oldParent)
    oldParent->removeChild(dragged);
  else
    QuestionTV->takeTopLevelItem(QuestionTV->indexOfTopLevelItem(dragged));
  // Only top-level nodes carry whether they are dynamic.
  if (newParent) {
    dragged->setData(0, TQuestionTree::DynamicRole, false);
    // The target's index is taken after the dragged node has left. With A, B, C and A dropped on
    // C, the nodes are B and C, C has index 1, and A goes in at 2. An index taken earlier would
    // give 3, past the end.
    newParent->insertChild(newParent->indexOfChild(target) + 1, dragged);
  } else {
    QuestionTV->insertTopLevelItem(QuestionTV->indexOfTopLevelItem(target) + 1, dragged);
  }
  dragged->setExpanded(expanded);
  // Done under the sync flag: the dataset is already on this question.
  QuestionTV->setCurrentItem(dragged);
  return true;
}

// Walks the tree from the top down and stores each node's position among its siblings, counted
// from 0. Returns how many questions were written.
int TSurveyDetailFrm::SaveQuestionOrder() {
  int written = 0;
  const std::function<void(QTreeWidgetItem *, int)> store = [&](QTreeWidgetItem *node, int place) {
    const int stored = node->data(0, TQuestionTree::OrderRole).toInt();
    // Only changed places cost a call. If C is dragged to the front of A, B, C stored as 0, 1, 2,
    // all three are written; if B and C change places, A is left alone.
    if (stored < 0 || stored != place) {
      Call(*SurveyConnection, S("Survey_Question_UpdateOrderIndex"),
           {{S("SurveyQuestionID"), node->data(0, TQuestionTree::KeyRole).toLongLong()}, {S("OrderIndex"), place}});
      // The node remembers what was stored, so a second save writes only what has moved since.
      node->setData(0, TQuestionTree::OrderRole, place);
      ++written;
    }
    // A node never opened has no child nodes here, so the stored order of its sub-questions is not
    // touched.
    for (int child = 0; child < node->childCount(); ++child)
      store(node->child(child), child);
  };
  for (int top = 0; top < QuestionTV->topLevelItemCount(); ++top)
    store(QuestionTV->topLevelItem(top), top);
  return written;
}

// Finds the control type of the current question's answer type. The result is empty if there is no
// question, no type chosen, or a type the lookup does not hold; callers treat that as a kind
// without extra fields or pages.
QString TSurveyDetailFrm::CurrentControlType() const {
  if (!SurveyQuestionSP->Active() || SurveyQuestionSP->IsEmpty() || !AnswerTypeSP->Active())
    return {};
  const QVariant kind = SurveyQuestionSP->FieldByName(u"AnswerTypeID").Value();
  if (kind.isNull())
    return {};
  const int key = AnswerTypeSP->FieldByName(u"SurveyAnswerTypeID").Index();
  const int control = AnswerTypeSP->FieldByName(u"ControlType").Index();
  // Searches by row number and leaves the lookup's cursor alone. The text is trimmed and put in
  // capitals, so " list " compares equal to LIST.
  for (int row = 0; row < AnswerTypeSP->RecordCount(); ++row)
    if (AnswerTypeSP->ValueAt(row, key).toInt() == kind.toInt())
      return AnswerTypeSP->ValueAt(row, control).toString().trimmed().toUpper();
  return {};
}

void TSurveyDetailFrm::ApplyAnswerType() {
  // The dataset events that call this are set up in declareData, before buildPages makes the page
  // control.
  if (!QuestionPageControl)
    return;
  const QString control = CurrentControlType();
  const bool list = control == QLatin1String("LIST");
  // Only a LIST question has answers and defects to edit; for other kinds, and with no question,
  // both pages are disabled.
  QuestionPageControl->setTabEnabled(QuestionPageControl->indexOf(AnswerTS), list);
  QuestionPageControl->setTabEnabled(QuestionPageControl->indexOf(DefectTS), list);
}

// Swaps the order of the current answer and its neighbour within one question, by two posts and a
// fresh read.
void TSurveyDetailFrm::MoveAnswer(int step) {
  TDataSet &answers = *QuestionAnswerSP;
  if (FormState == fsBrowse || !answers.Active() || answers.IsEmpty())
    return;
  // An answer being typed is posted first, so the swap starts from a settled row.
  answers.CheckBrowseMode();
  const int place = answers.FieldByName(u"OrderIndex").AsInteger();
  answers.Edit();
  // Moving the first of 1, 2, 3 down writes 2 to it; the cursor then steps on and the second
  // answer gets 1. The step relies on the rows keeping their loaded sequence until Requery.
  answers.FieldByName(u"OrderIndex").SetValue(place + step);
  answers.Post();
  // On the first row up (the last down) the cursor stays, and the same row
  // gets its own place back.
  answers.MoveBy(step);
  const qint64 neighbour = answers.FieldByName(u"SurveyQuestionAnswerID").AsLargeInt();
  answers.Edit();
  answers.FieldByName(u"OrderIndex").SetValue(place);
  answers.Post();
  answers.Requery();
  answers.Locate(S("SurveyQuestionAnswerID"), neighbour);
}

// Tells whether the remove action may be offered for the current question, asking the database
// only when the question has changed or something was posted.
bool TSurveyDetailFrm::CanDeleteCurrentQuestion() {
  TDataSet &row = *SurveyQuestionSP;
  if (!row.Active() || row.IsEmpty())
    return false;
  // A row still being inserted is not stored yet, so the database has nothing to say about it.
  if (row.State() == TDataSetState::dsInsert)
    return true;
  if (FormState == fsBrowse)
    return false;
  const qint64 key = row.FieldByName(u"SurveyQuestionID").AsLargeInt();
  // One answer is kept at a time. Question 12 is asked about once while it stays current; going to
  // 15 asks again, and so does coming back to 12.
  if (key != m_canDeleteKey) {
    // Asked in the edit, so that sub-questions and answers added in it count.
    m_canDelete = Call(*SurveyConnection, S("Survey_CheckCanDelete"), {{S("SurveyQuestionID"), key}})
                      .Value(S("CanDelete"))
                      .toBool();
    m_canDeleteKey = key;
  }
  return m_canDelete;
}

// Has to run before the survey form can be opened by its class name; each request then gets a new
// form without a parent.
void RegisterSurveyDetailForms() {
  RegisterFormClass(kSurveyFormName, [] { return new TSurveyDetailFrm; });
}
