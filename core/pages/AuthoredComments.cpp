/*
 * Builds a page of comments that belong to a record, signs each new comment with the user's own
 * contact, and lets only its author change or delete it. The base class wraps the list's row
 * initialiser and hooks the data set's insert, open and scroll events, which all lead to one rule
 * that locks or frees the controls. That rule takes its state from a maintenance form or from what
 * a dialog passes to SetState. The optional lists and flags must be set before the page is laid
 * out, because the layout reads them once. The derived link adds a stored procedure keyed by the
 * form's record and, if asked, a filter row whose choices are read at each opening.
 */
#include "AuthoredComments.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FieldBinding.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "MenuStyle.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "TemplateFrmMaintenance.h"
#include "TemplateFrmMenuBase.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

TAuthoredComments::TAuthoredComments(TProjectTemplateMaintenanceFrm *form, TADOStoredProc *dataSet,
                                     TChildListDecl list, const QString &dateField)
    : TAuthoredComments(form, form->Session, form->StateRules, form, dataSet, std::move(list), dateField) {
  // Set before following the state rules, because applyRowRule ignores the state handed to the
  // callback and reads the form's own FormState through this pointer.
  m_form = form;
  form->StateRules->Follow([this](int) { applyRowRule(); });
}

// With no state rules and no form behind it, the page knows only the state last given to SetState,
// so the dialog has to call that whenever its state changes.
TAuthoredComments::TAuthoredComments(TTemplateMenuBaseDlg *dialog, TADOStoredProc *dataSet, TChildListDecl list,
                                     const QString &dateField)
    : TAuthoredComments(dialog, dialog->Session, nullptr, dialog->Body(), dataSet, std::move(list), dateField) {}

TAuthoredComments::TAuthoredComments(QWidget *window, TEditSession *session, TStateRules *rules,
                                     QWidget *partsOwner, TADOStoredProc *dataSet, TChildListDecl list,
                                     const QString &dateField)
    : QObject(window), m_window(window), m_session(session), m_rules(rules), m_partsOwner(partsOwner),
      m_dataSet(dataSet), m_dateField(dateField) {
  setObjectName(list.Noun + QStringLiteral("Authors"));
  // The caller's initialiser is kept and run last, so it finds the contact and date already filled
  // and may overwrite them. The wrapping must happen before the declaration is moved into
  // TChildList.
  const std::function<void(TDataSet &)> more = list.InitRow;
  list.InitRow = [this, more, dateField](TDataSet &ds) {
    ds.FieldByName(u"CompanyContactID").SetValue(OwnContact());
    // A date the row already carries is kept; only an empty one becomes the present moment.
    if (ds.FieldByName(dateField).IsNull())
      ds.FieldByName(dateField).SetValue(QDateTime::currentDateTime());
    if (more)
      more(ds);
  };
  List = new TChildList(session, dataSet, std::move(list));
  // Refuses the insert before a row exists, so a user without a contact is never left with a
  // half-made comment. Abort raises, which stops the insert after the message has been shown.
  ChainEvent(dataSet->BeforeInsert, [this](TDataSet &) {
    if (!OwnContact().isNull())
      return;
    MessageDlg(tr("Your login is not linked to a contact, so a comment could not be signed.\r\n\r\n"
                  "Ask an administrator to choose your contact on the user form."),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_window);
    Abort();
  });
  // Code that walks the rows with controls disabled skips the rule, which would otherwise reread
  // the author and reset the widgets at every step.
  const auto rule = [this](TDataSet &ds) {
    if (!ds.ControlsDisabled())
      applyRowRule();
  };
  ChainEvent(dataSet->AfterOpen, rule);
  ChainEvent(dataSet->AfterScroll, rule);
}

// Contacts, Types and ShowsImportant decide here which columns and editors exist, so setting them
// after this call changes nothing on the page.
void TAuthoredComments::LayOut(QWidget *page, const QString &dateCaption) {
  TPageParts parts(m_partsOwner, m_rules);
  std::vector<TGridColumn> columns = {{m_dateField, 130, dateCaption},
                                      {QStringLiteral("xCompanyContact"), 180, QStringLiteral("Entered By")}};
  if (Types)
    columns.push_back({.FieldName = QStringLiteral("CommentTypeID"),
                       .Width = 140,
                       .Caption = QStringLiteral("Type"),
                       .LookupList = Types,
                       .LookupKey = QStringLiteral("CommentTypeID"),
                       .LookupText = QStringLiteral("CommentTypeDesc")});
  if (ShowsImportant)
    columns.push_back({QStringLiteral("Important"), 70, QStringLiteral("Important")});
  Grid = parts.Grid({.Name = QStringLiteral("CommentGrid"), .DataSet = m_dataSet, .Columns = std::move(columns)});
  TFormFields f(*m_session->BindingsFor(m_dataSet), m_window);
  const TBoundField comment = f.Memo(QStringLiteral("Comment"), QStringLiteral("Comment"), QStringLiteral("CommentEdit"));
  Editor = qobject_cast<QPlainTextEdit *>(comment.Editor);
  // With a contact list the author is looked up by key; without one the name delivered in the row
  // is shown as text. The editor has the same object name both ways.
  const TBoundField author =
      Contacts ? f.Lookup(QStringLiteral("CompanyContactID"), QStringLiteral("Comment entered by"), Contacts,
                          QStringLiteral("CompanyContactID"), {QStringLiteral("FullName")},
                          QStringLiteral("CommentContactLuCmb"))
               : f.Text(QStringLiteral("xCompanyContact"), QStringLiteral("Comment entered by"),
                        QStringLiteral("CommentContactLuCmb"));
  // The author is shown but never chosen here: the row initialiser signs the comment.
  author.Editor->setEnabled(false);
  FormBuilder::Form header{author};
  TBoundField type;
  if (Types) {
    type = f.Lookup(QStringLiteral("CommentTypeID"), QStringLiteral("Type"), Types, QStringLiteral("CommentTypeID"),
                    {QStringLiteral("CommentTypeDesc")}, QStringLiteral("CommentTypeLuCmb"));
    TypeEditor = type.As<TLookupComboBox>();
    // Kept because applyRowRule locks the type through its binding, not through the widget.
    m_typeBinding = type.Binding;
    header = FormBuilder::Form{type, br, author};
  }
  if (ShowsImportant) {
    const TBoundField important =
        f.Check(QStringLiteral("Important"), QStringLiteral("Important"), QStringLiteral("ImportantCB"));
    ImportantCB = important.As<QCheckBox>();
    header = Types ? FormBuilder::Form{type, br, author, important} : FormBuilder::Form{author, important};
    // Black on white, an important comment on light red.
    new TRowColours(Grid, [list = QPointer<TDataSet>(m_dataSet), grid = Grid](int row, int) {
      // The data set is held by a guarded pointer and checked for being open, since the grid may
      // ask for colours when there are no rows to read. Such cells get the plain colours.
      TCellColours colours{Qt::black, Qt::white};
      if (!list || !list->Active())
        return colours;
      const int field = list->FieldByName(u"Important").Index();
      // Reads the row being painted rather than the current one; an empty flag counts as not
      // important.
      if (!list->IsNullAt(row, field) && list->ValueAt(row, field).toBool())
        colours.Background = LightenColor(Qt::red, ColorDepthClass(ScreenDepth(grid)));
      return colours;
    });
  }
  Row{Column{Row{parts.Button(List->NewAction), parts.Button(List->DeleteAction), st}, Grid},
      Column{header.Page(QStringLiteral("CommentHeaderPnl")), comment.Editor}}
      .AttachTo(page);
  // Events that came before the layout found no editors to lock, so the rule is applied once more
  // now that they exist.
  applyRowRule();
}

// Asks the database module once and remembers the answer, even a null one; the separate flag tells
// "no contact" from "not asked yet". A contact linked later is not noticed by this object.
QVariant TAuthoredComments::OwnContact() {
  if (!m_ownContactKnown) {
    m_ownContact = MainDM->GetCompanyContactID();
    m_ownContactKnown = true;
  }
  return m_ownContact;
}

void TAuthoredComments::SetState(int formState) {
  m_dialogState = formState;
  applyRowRule();
}

// A form's state wins over the stored one, so SetState has no effect on a page built for a form.
int TAuthoredComments::state() const { return m_form ? int(m_form->FormState) : m_dialogState; }

void TAuthoredComments::applyRowRule() {
  // Only the author changes or deletes a comment; a new one is the user's.
  const int formState = state();
  // Everything counts as the user's while the form itself is inserting, or while the current row
  // is a new one.
  bool mine = formState == fsInsert || m_dataSet->State() == TDataSetState::dsInsert;
  if (!mine && formState == fsEdit) {
    const bool none = !m_dataSet->Active() || m_dataSet->IsEmpty();
    const QVariant author = none ? QVariant() : m_dataSet->FieldByName(u"CompanyContactID").Value();
    // For a user with contact 12, a row by 12 is free, a row by 15 is locked, and a row without an
    // author is locked for everybody. An empty or closed list counts as the user's own.
    mine = none || (!author.isNull() && author == OwnContact());
  }
  // A form's state rules enable New and Delete and lock its editors in
  // browse; a dialog has none, so the page does.
  if (!m_form) {
    List->NewAction->setEnabled(formState != fsBrowse);
    if (formState == fsBrowse) {
      List->DeleteAction->setEnabled(false);
      if (Editor)
        Editor->setReadOnly(true);
    }
  }
  // The type is its author's like the text (in browse nothing is typed).
  if (m_typeBinding)
    m_typeBinding->SetReadOnly(!mine);
  if (ImportantCB)
    ImportantCB->setEnabled(formState != fsBrowse && mine);
  // Leaves the browse locks as they were set, by the form's state rules or by the dialog branch
  // above.
  if (formState == fsBrowse)
    return;
  List->DeleteAction->setEnabled(mine);
  if (Editor)
    Editor->setReadOnly(!mine);
}

// Runs while the base class's arguments are still being built, so it can rely on nothing but its
// parameters.
TADOStoredProc *TCommentLink::declareList(TProjectTemplateMaintenanceFrm *form, bool filtered) {
  TADOStoredProc *list = form->DeclareRecordDataSet(filtered ? QStringLiteral("Comment_GetDetails_ByFilter")
                                                             : QStringLiteral("Comment_GetDetails_ByPrimaryID"),
                                                    QStringLiteral("@PrimaryID"));
  list->setObjectName(QStringLiteral("CommentSP"));
  // The caption is passed at each opening, so the procedure gets the one the form has at that
  // time.
  ChainEvent(list->BeforeOpen, [form](TDataSet &ds) {
    SetInputs(static_cast<TADOStoredProc &>(ds), {{QStringLiteral("SearchCaption"), form->FormCaption}});
  });
  return list;
}

TCommentLink::TCommentLink(TProjectTemplateMaintenanceFrm *form, TCommentLinkDecl decl)
    : TAuthoredComments(form, declareList(form, decl.Filtered),
                        {.TableName = QStringLiteral("Comment"),
                         .KeyField = QStringLiteral("CommentID"),
                         .ParentField = QStringLiteral("PrimaryID"),
                         .Noun = QStringLiteral("Comment"),
                         .NewActionName = decl.NewActionName,
                         .DeleteActionName = decl.DeleteActionName,
                         .DeleteQuestion = decl.DeleteQuestion,
                         .Validated = false,
                         .InitRow =
                             [form](TDataSet &ds) {
                               // Ties the comment to the kind of form it was written on, found by
                               // the form's caption. This runs after the contact and date are set.
                               ds.FieldByName(u"TypeID").SetValue(MainDM->GetFormIDByCaption(form->FormCaption));
                               if (ds.FieldByName(u"Important").IsNull())
                                 ds.FieldByName(u"Important").SetValue(false);
                             }},
                        QStringLiteral("CommentDate")),
      m_linkForm(form), m_filtered(decl.Filtered) {
  CommentSP = List->DataSet();
  ShowsImportant = decl.Important;
  if (!m_filtered)
    return;
  // Every reading of the record's comments (and its count) is for the
  // filter as it stands: none chosen reads them all.
  ChainEvent(CommentSP->BeforeOpen, [this](TDataSet &ds) {
    // The combo boxes exist only once filterRow has run; until then a null key is passed. With
    // contact 7 chosen and no type, the inputs are 7 and null.
    const auto key = [](const TLookupComboBox *combo) { return combo ? combo->KeyValue() : QVariant(); };
    SetInputs(static_cast<TADOStoredProc &>(ds), {{QStringLiteral("CompanyContactID"), key(FilterContactLuCmb)},
                                                  {QStringLiteral("CommentTypeID"), key(FilterCommentTypeLuCmb)}});
  });
}

// Contacts and Types must be assigned before this call, as both the layout and the filter boxes
// take their lists from them.
QWidget *TCommentLink::AddPage() {
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("CommentTS"));
  if (m_filtered) {
    auto *comments = new QWidget(page);
    LayOut(comments, QStringLiteral("Date"));
    Column{filterRow(), comments}.AttachTo(page);
  } else {
    LayOut(page, QStringLiteral("Date"));
  }
  m_linkForm->AddDetailsPage(page, QStringLiteral("Comments"), CommentSP);
  return page;
}

QWidget *TCommentLink::filterRow() {
  const auto combo = [this](const QString &name, TDataSet *list, const QString &key, const QString &text) {
    auto *box = new TLookupComboBox(m_linkForm);
    box->setObjectName(name);
    // Clearing a box is how the user returns to an unfiltered reading.
    box->SetClearable(true);
    box->setMinimumWidth(160);
    if (list)
      box->SetListSource(list, key, {text});
    return box;
  };
  FilterContactLuCmb = combo(QStringLiteral("FilterContactLuCmb"), Contacts, QStringLiteral("CompanyContactID"),
                             QStringLiteral("FullName"));
  FilterCommentTypeLuCmb = combo(QStringLiteral("FilterCommentTypeLuCmb"), Types, QStringLiteral("CommentTypeID"),
                                 QStringLiteral("CommentTypeDesc"));
  SearchCommentBtn = new QPushButton(QStringLiteral("Search"), m_linkForm);
  SearchCommentBtn->setObjectName(QStringLiteral("SearchCommentBtn"));
  connect(SearchCommentBtn, &QPushButton::clicked, this, [this] { RunGuarded(m_linkForm, [this] { Search(); }); });
  auto *row = new QWidget(m_linkForm);
  row->setObjectName(QStringLiteral("CommentFilterPnl"));
  Row{QStringLiteral("Filter:"), QStringLiteral("Contact"), FilterContactLuCmb, QStringLiteral("Type"),
      FilterCommentTypeLuCmb, SearchCommentBtn, st}
      .AttachTo(row);
  return row;
}

void TCommentLink::Search() {
  TADOStoredProc &list = *CommentSP;
  // A comment still being typed is posted first, since closing the list would lose it. If the post
  // raises, the list is not closed and the row stays in editing.
  if (list.State() == TDataSetState::dsEdit || list.State() == TDataSetState::dsInsert)
    list.Post();
  // Without a stored record there is nothing to read, so the list is left as it is.
  if (m_linkForm->PrimaryID <= 0)
    return;
  // The filter values are handed over only in BeforeOpen, so the list has to be closed and opened
  // again for a new choice to count.
  list.Close();
  list.Open();
}

