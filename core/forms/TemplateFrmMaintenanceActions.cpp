// Commands of a record form defined outside its code: database form actions
// (buttons and Actions menu items), the Reports menu and the search rows of
// the main window's tool-bar actions.
#include "TemplateFrmMaintenance.h"

#include "ADODataSet.h"
#include "Catalog.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "DlgInput.h"
#include "Exceptions.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ReportMenu.h"
#include "SubsystemHooks.h"

#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>


namespace {

// Turns rows read from the database into menu items, panel buttons and search conditions of a
// record form, and runs what stands behind them. BuildActionMenu leaves ActionListSP open, and
// each enabled database command carries its FormActionID in the Tag property. A click goes to
// FormActionClick, which moves ActionListSP to the row with that id; ExecuteFormAction then reads
// its instructions from that current row. Until the list has been opened, clicks do nothing.
// Reports and loop actions both walk the result grid through forEachResultRow, while a tool-bar
// search fills the form's search clauses and can start the search.
const char *const kTag = "Tag";

// An object without the property yields 0, so 0 marks what is no enabled database command:
// separators, the form's own actions and disabled rows.
qint64 tagOf(const QObject *o) { return o ? o->property(kTag).toLongLong() : 0; }

// Result-grid rows in their current order (the user's sorting and filter),
// with the current row and the grid's updates given back afterwards, also
// when the work fails.
template <class F> void forEachResultRow(TDataSet &results, F &&work) {
  // With closed results the work is not called at all, so a caller collecting keys ends up with
  // none.
  if (!results.Active())
    return;
  const TBookmark start = results.GetBookmark();
  results.DisableControls();
  const auto restore = [&] {
    // The work can change the result rows, so the starting row may be gone; the cursor is then
    // left where it is, but the grid's updates are still switched on again.
    if (results.BookmarkValid(start))
      results.GotoBookmark(start);
    results.EnableControls();
  };
  // The first failing row ends the walk; the error goes on to the caller once the grid is
  // restored.
  try {
    for (results.First(); !results.Eof(); results.Next())
      work();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// A tool-bar search date: the system's short date (or ISO); empty leaves
// the picker empty, anything else is a conversion error.
QDate toolbarDate(const QString &text) {
  if (text.trimmed().isEmpty())
    return QDate();
  const QDate date = TDateEdit::Parse(text.trimmed(), QLocale::system());
  // The error leaves RunToolbarActionSearch half way: clauses filled before this one keep their
  // values, and the search is not started.
  if (!date.isValid())
    throw Exception(QObject::tr("'%1' is not a valid date").arg(text));
  return date;
}

} // namespace

// --- building the menus -----------------------------------------------------------------

void TProjectTemplateMaintenanceFrm::FillReportMenu() {
  // metaObject() is virtual, so this is the class name of the concrete form, under which its menu
  // entries are looked up.
  const QString formName = QString::fromLatin1(metaObject()->className());
  RunGuarded(this, [&] { AddReportMenuItems(*ReportMenu, formName, [this](QAction *item) { RunReport(item); }); });
  connect(ReportMenu, &QMenu::aboutToShow, this, &TProjectTemplateMaintenanceFrm::ReportMenuPopup);
}

// Puts the form's own commands first and the database commands after them, either in the menu or
// as buttons on the panel. Calling it twice would add the database commands a second time.
void TProjectTemplateMaintenanceFrm::BuildActionMenu() {
  // The form's own commands of category "ActionButton" come first.
  for (QAction *a : actions())
    if (a->property("Category").toString() == QLatin1String("ActionButton") && a->isVisible())
      ActionMenu->addAction(a);

  // Stays open after the menu is built, because FormActionClick looks up the clicked action in it.
  // ActionProcSP is separate so that running an action does not disturb the current row here.
  ActionListSP = new TADOStoredProc(this);
  ActionListSP->setObjectName(QStringLiteral("ActionListSP"));
  ActionListSP->SetConnection(MainDM->ADOConnection);
  ActionListSP->SetProcedureName(QStringLiteral("sa_FormAction_ByForm"));
  ActionProcSP = new TADOStoredProc(this);
  ActionProcSP->setObjectName(QStringLiteral("ActionProcSP"));
  ActionProcSP->SetConnection(MainDM->ADOConnection);
  RunGuarded(this, [&] {
    OpenWith(*ActionListSP, {{"FormName", QString::fromLatin1(metaObject()->className())}});
    // The separator is added only when there are commands on both sides of it.
    if (!ActionMenu->isEmpty() && !ActionListSP->IsEmpty())
      ActionMenu->addSeparator();
    for (ActionListSP->First(); !ActionListSP->Eof(); ActionListSP->Next()) {
      const int id = ActionListSP->FieldByName(u"FormActionID").AsInteger();
      const QString caption = ActionListSP->FieldByName(u"Caption").AsString();
      // A disabled command is still shown, but gets neither a click handler nor a Tag. Without the
      // Tag, ActionMenuPopup passes over it and cannot enable it again.
      const bool enabled = !ActionListSP->FieldByName(u"Disabled").AsBoolean();
      QObject *command = nullptr;
      if (ActionListSP->FieldByName(u"OwnButton").AsBoolean()) {
        auto *button = new QPushButton(caption, ActionListPnl);
        button->setObjectName(QStringLiteral("FormActionBtn%1").arg(id));
        button->setToolTip(caption);
        button->setEnabled(enabled);
        static_cast<QBoxLayout *>(ActionListPnl->layout())->addWidget(button, 0, Qt::AlignLeft);
        if (enabled)
          connect(button, &QPushButton::clicked, this, [this, button] { FormActionClick(button); });
        command = button;
      } else {
        QAction *item = ActionMenu->addAction(caption);
        item->setObjectName(QStringLiteral("FormActionItem%1").arg(id));
        item->setEnabled(enabled);
        if (enabled)
          connect(item, &QAction::triggered, this, [this, item] { FormActionClick(item); });
        command = item;
      }
      // For example, an enabled row with FormActionID 12 gets Tag 12, which the click uses to find
      // the row again.
      if (enabled)
        command->setProperty(kTag, id);
    }
    // The stretch after the last button takes up the spare room, so the buttons stay together at
    // the start of the panel.
    if (auto *box = qobject_cast<QBoxLayout *>(ActionListPnl->layout()))
      box->addStretch(1);
  });
  connect(ActionMenu, &QMenu::aboutToShow, this, &TProjectTemplateMaintenanceFrm::ActionMenuPopup);
  // Only menu entries count here: a form whose actions all have their own button shows no Actions
  // button.
  ActionBtn->setVisible(!ActionMenu->isEmpty());
}

// --- running form actions ---------------------------------------------------------------

// Database commands need a loaded record and no edit in progress. A form
// without a record (key 0, or -1 before the first load) has none to run for.
static bool canRunFor(const TProjectTemplateMaintenanceFrm &form) {
  return form.FormState == fsBrowse && form.PrimaryID > 0;
}

// Runs at each opening, since the form's state and record change between openings. The form's own
// actions have no Tag and keep the state they set themselves.
void TProjectTemplateMaintenanceFrm::ActionMenuPopup() {
  for (QAction *item : ActionMenu->actions())
    if (tagOf(item) > 0)
      item->setEnabled(canRunFor(*this));
}

void TProjectTemplateMaintenanceFrm::ReportMenuPopup() {
  for (QAction *item : ReportMenu->actions())
    if (tagOf(item) > 0)
      item->setEnabled(canRunFor(*this));
}

// Finds the clicked action's row and decides which records it runs for: the one shown, or each row
// of the search results.
void TProjectTemplateMaintenanceFrm::FormActionClick(QObject *Sender) {
  // Checked again here because the buttons on the panel are not covered by ActionMenuPopup and
  // stay enabled during an edit.
  if (!canRunFor(*this) || !ActionListSP || !ActionListSP->Active())
    return;
  RunGuarded(this, [&] {
    // Besides checking that the id exists, this makes the action's row current, and the rest of
    // the call depends on that.
    if (!ActionListSP->Locate(QStringLiteral("FormActionID"), tagOf(Sender)))
      return;
    if (!ActionListSP->FieldByName(u"Loop").AsBoolean()) {
      ExecuteFormAction(PrimaryID);
      return;
    }
    // Any answer but Yes does not cancel the action; it runs for the shown record only.
    if (MessageDlg(tr("Loop action, run for each record in search results?"), TMsgDlgType::mtConfirmation,
                   TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != TModalResult::mrYes) {
      ExecuteFormAction(PrimaryID);
      return;
    }
    // Names the column of the search results that holds the key to pass on; without it there is
    // nothing to loop over.
    const QString primaryField = ActionListSP->FieldByName(u"PrimaryField").AsString();
    if (primaryField.isEmpty())
      return;
    // The whole action runs per row, so its confirmation and input prompt, if switched on, come up
    // for each row too.
    forEachResultRow(*sa_SearchResults_DS, [&] {
      ExecuteFormAction(sa_SearchResults_DS->FieldByName(primaryField).AsLargeInt());
    });
    MessageDlg(tr("Loop executed successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  });
}

// Runs the action on which ActionListSP stands, for the given key. The key may be replaced on the
// way by the one the procedure returns, and the final refresh then uses the new one.
void TProjectTemplateMaintenanceFrm::ExecuteFormAction(qint64 key) {
  TDataSet &row = *ActionListSP;
  const QString caption = row.FieldByName(u"Caption").AsString();
  // Refusing skips everything below, the refresh included; within a loop it skips only this row.
  if (row.FieldByName(u"Confirm").AsBoolean() &&
      MessageDlg(tr("Are you sure you want to execute action ") + caption + QStringLiteral("?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) != TModalResult::mrOk)
    return;

  QString answer;
  if (row.FieldByName(u"InputPrompt").AsBoolean()) {
    const QString label = row.FieldByName(u"PromptLabel").AsString();
    TInputDlg dialog(this);
    dialog.SetPrompt(label, label);
    if (dialog.exec() == QDialog::Accepted)
      answer = dialog.GetText();
  }

  const QString procName = row.FieldByName(u"StoredProc").AsString().trimmed();
  // An action may have no procedure; then only the edit or refresh step at the end applies.
  if (!procName.isEmpty()) {
    // WriteChangeHistory stores this time. No edit preceded the action, so its own start is used.
    BeginEditDate = QDateTime::currentDateTime();
    // The name is data: it must name a function the catalogue knows, which
    // is then called quoted.
    try {
      // Only the part before a semicolon is looked up: "CloseOrder;1" is checked as "CloseOrder".
      MainDM->ADOConnection->Cat().Proc(procName.section(QLatin1Char(';'), 0, 0));
    } catch (const EDatabaseError &e) {
      // 42883 is PostgreSQL's code for an undefined function. It is reworded to name the procedure
      // and the action; other database errors pass on unchanged.
      if (e.SqlState() == QLatin1String("42883"))
        throw EDatabaseError(tr("The procedure \"%1\" of the action \"%2\" does not exist.").arg(procName, caption),
                             e.SqlState());
      throw;
    }
    // These three parameters are optional for a procedure, so each is passed only if the procedure
    // declares it.
    const bool hasMessage = MainDM->CheckParameterExists(procName, QStringLiteral("@Message"));
    const bool hasInput = MainDM->CheckParameterExists(procName, QStringLiteral("@InputPrompt"));
    const bool hasNewID = MainDM->CheckParameterExists(procName, QStringLiteral("@NewPrimaryID"));

    // One object serves all actions. Its parameters are cleared because those of the previous
    // action, such as an input text, would otherwise remain for a procedure that does not take
    // them.
    ActionProcSP->Close();
    ActionProcSP->SetProcedureName(procName);
    TADOStoredProc &proc = *ActionProcSP;
    proc.Parameters().Clear();
    SetInputs(proc, {{"UserID", MainDM->UserID}, {"PrimaryID", key}});
    // Passed as null, because the procedure fills it in; the value is read back after the call.
    // The same goes for NewPrimaryID.
    if (hasMessage)
      SetInputs(proc, {{"Message", QVariant()}});
    if (hasInput)
      SetInputs(proc, {{"InputPrompt", answer}});
    if (hasNewID)
      SetInputs(proc, {{"NewPrimaryID", QVariant()}});
    proc.ExecProc();
    // Comes before the new key is taken over, so the history row names the record the form held
    // while the procedure ran.
    WriteChangeHistory(*this);

    // A procedure that creates a record can send the form to it: if it returns 57, the form loads
    // 57. Null leaves the form where it is.
    if (hasNewID) {
      const QVariant newID = proc.Parameters().FindParam(u"@NewPrimaryID")->Value();
      if (!newID.isNull()) {
        key = newID.toLongLong();
        SetPrimaryID(key);
        RefreshSearchResultRow();
      }
    }
    if (hasMessage) {
      const QString message = proc.Parameters().FindParam(u"@Message")->Value().toString();
      if (!message.isEmpty())
        MessageDlg(message, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    }
  }

  // Editing takes precedence: with both flags set, the refresh is not carried out.
  if (row.FieldByName(u"EditAfterExecute").AsBoolean()) {
    SetFormState(fsEdit);
  } else if (row.FieldByName(u"RefreshAfterExecute").AsBoolean()) {
    SetPrimaryID(key);
    RefreshSearchResultRow();
  }
}

// --- reports ----------------------------------------------------------------------------

void TProjectTemplateMaintenanceFrm::RunReport(QAction *Sender) {
  // Holds the keys of all result rows in grid order, not just highlighted ones. It stays empty if
  // the form names no primary field or the results are closed.
  std::vector<qint64> selected;
  RunGuarded(this, [&] {
    if (!FormPrimaryField.isEmpty())
      forEachResultRow(*sa_SearchResults_DS, [&] {
        selected.push_back(sa_SearchResults_DS->FieldByName(FormPrimaryField).AsLargeInt());
      });
    // Until the reporting subsystem plugs in, report items do nothing.
    if (const auto &runReport = SubsystemHooks::ReportRunner())
      runReport(Sender, PrimaryID, selected, DocumentTypeIDs, QString::fromLatin1(metaObject()->className()));
  });
}

// --- tool-bar searches ------------------------------------------------------------------

void TProjectTemplateMaintenanceFrm::RunToolbarActionSearch(int toolbarActionId, bool newAfterOpen,
                                                             bool executeSearch) {
  if (CreationFailed())
    return;
  // A new record needs no search, so the stored conditions are not even read.
  if (newAfterOpen) {
    NewAction->trigger();
    return;
  }
  // Created at the first search and kept for later ones; the connection is set again on each run.
  if (!ToolbarActionSearchSP) {
    ToolbarActionSearchSP = new TADOStoredProc(this);
    ToolbarActionSearchSP->setObjectName(QStringLiteral("ToolbarActionSearchSP"));
    ToolbarActionSearchSP->SetProcedureName(QStringLiteral("sa_ToolbarAction_ListSearch_ByActionID"));
  }
  TADOStoredProc &sp = *ToolbarActionSearchSP;
  sp.SetConnection(MainDM->ADOConnection);
  OpenWith(sp, {{"ToolbarActionID", toolbarActionId}});
  // Closes the procedure on every way out, including a date that cannot be converted.
  struct Closer {
    TADOStoredProc &sp;
    ~Closer() { sp.Close(); }
  } closer{sp};

  int n = 0;
  // At most three conditions are used; further rows are ignored. The count starts at 1, so row 2
  // fills Clauses[1].
  for (sp.First(); !sp.Eof() && n < 3; sp.Next()) {
    ++n;
    // The first row uses the clause already there; later ones need another clause before a field
    // can be chosen in it.
    if (n > 1)
      AddSearchFilterBtnClick();
    ChooseSearchField(n, sp.FieldByName(u"ProcName").AsString());
    SetSearchCondition(n, sp.FieldByName(u"ConditionID").AsInteger());
    // Reads back the field just chosen, whose type decides which editors take the values. If there
    // is none, the row is skipped, but its clause number stays used.
    const TSearchFieldDef *field = CurrentSearchField(n);
    if (!field)
      continue;
    TSearchClause &c = Clauses[n - 1];
    const QString value1 = sp.FieldByName(u"Value1").AsString();
    const QString value2 = sp.FieldByName(u"Value2").AsString();
    const QString type = field->FieldType.toLower();
    if (type == QLatin1String("string")) {
      c.StringSearch->setText(value1);
    } else if (type == QLatin1String("bit")) {
      c.BitSearch->setCurrentText(value1);
    } else if (type == QLatin1String("lookup")) {
      // A stored key may contain the placeholder @UserID in any letter case, which stands for the
      // current company contact: with contact 42, "@userid" becomes "42".
      QString key = value1;
      if (key.contains(QLatin1String("@UserID"), Qt::CaseInsensitive))
        key.replace(QRegularExpression(QStringLiteral("@userid"), QRegularExpression::CaseInsensitiveOption),
                    QString::number(MainDM->GetCompanyContactID().toInt()));
      c.LookupSearch->SetKeyValue(key.isEmpty() ? QVariant() : QVariant(key));
    } else if (type == QLatin1String("datetime")) {
      c.DateSearchStart->SetDate(toolbarDate(value1));
      c.DateSearchEnd->SetDate(toolbarDate(value2));
    } else if (type == QLatin1String("number")) {
      c.IntegerSearchStart->setText(value1);
      c.IntegerSearchEnd->setText(value2);
    }
  }
  if (executeSearch)
    ExecuteSearch->trigger();
}
