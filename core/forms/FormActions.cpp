/*
 * Turns failures into text for the user, runs commands under one error policy, switches actions,
 * widgets and grids by form state, and writes row counts into tab captions. Work run through
 * RunGuarded ends a lost connection in TellConnectionTrouble and other failures in a box with
 * ErrorText's words. State rules are only recorded when declared and take effect at the next
 * Apply. Count settings live as dynamic properties on the page and its lists, so a caption can be
 * rebuilt from the page alone. CountOnlyRowsWhere has to be called before ShowCountOnTab, which
 * decides then whether to watch for changed rows.
 */
#include "FormActions.h"

#include "DataSet.h"
#include "DMMain.h"
#include "ConstraintText.h"
#include "Exceptions.h"
#include "GridLink.h"
#include "MessageService.h"

#include <QAction>
#include <QTabWidget>
#include <QTableView>

// Each state is the bit 1 << formState: edit (2) tests bit 4, which InEditing (2 | 4 = 6) contains
// and InBrowse (1) does not. The range is checked before the shift, since shifting by a negative
// count is undefined; a state outside 0 to 2 is in no set, not even InAnyState.
bool StateIn(TStateSet set, int formState) {
  return formState >= 0 && formState <= 2 && (set & (1 << formState)) != 0;
}


namespace {

// The server's own words for a lost connection ("no connection to the
// server", "terminating connection due to administrator command") say
// nothing to a user.
QString connectionTroubleText(const EDatabaseError &error) {
  // Without a main data module or a connection the name stays empty and the sentences are built
  // without it.
  const QString server = MainDM && MainDM->ADOConnection ? MainDM->ADOConnection->ServerName() : QString();
  // The connection could not be opened again: the server is away.
  if (error.SqlState() == QLatin1String("08001"))
    return QStringLiteral("The connection to the server ") + server +
           QStringLiteral(" has been lost and could not be re-established.\r\n\r\nPlease check your connection.");
  return QStringLiteral("The connection to the server ") + server +
         QStringLiteral(" was lost, so this could not be done. The program connects again when it is next used."
                        "\r\n\r\nPlease try again.");
}

} // namespace

// The pointer cast gives null instead of throwing, so an exception of another type can be passed
// in. On false the caller still has to show the failure, as RunGuarded does.
bool TellConnectionTrouble(const std::exception &error, QWidget *parent) {
  const auto *db = dynamic_cast<const EDatabaseError *>(&error);
  if (!db || !db->IsConnectionFailure())
    return false;
  MessageService::ShowConnectionTrouble({connectionTroubleText(*db), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, {}, parent});
  return true;
}

namespace {
// Controls below the form layer tell a lost server in the same words.
[[maybe_unused]] const bool g_tellerSet = (MessageService::SetConnectionTroubleTeller(&TellConnectionTrouble), true);
} // namespace

// The first case that fits decides, from the most specific to the plain what(). A lock refusal
// with another message than the two tested falls through, so its own text reaches the user.
QString ErrorText(const std::exception &error) {
  const auto *db = dynamic_cast<const EDatabaseError *>(&error);
  if (db && db->IsConnectionFailure())
    return connectionTroubleText(*db);
  if (db) {
    if (const QString plain = PlainConstraintText(*db); !plain.isEmpty())
      return plain;
  }
  // A wait for a lock that ran out has no words for the user; a refusal the
  // server's own functions raise names the record and its holder.
  if (db && db->SqlState() == QLatin1String("55P03") &&
      (db->Message().startsWith(QLatin1String("canceling statement due to lock timeout")) ||
       db->Message().startsWith(QLatin1String("could not obtain lock"))))
    return QObject::tr("The record is being changed by another user. Please try again in a moment.");
  // A statement cut off by its time-out, in the words the dialogs ask about.
  if (db && db->SqlState() == QLatin1String("57014"))
    return QStringLiteral("Query timeout expired");
  if (const auto *e = dynamic_cast<const Exception *>(&error))
    return e->Message();
  return QString::fromUtf8(error.what());
}

// Handlers are tried in order, so an abort is caught first and only makes the result false.
// Something thrown that is neither EAbort nor a std::exception still leaves this function.
bool RunGuarded(QWidget *owner, const std::function<void()> &work) {
  try {
    work();
    return true;
  } catch (const EAbort &) {
  } catch (const std::exception &e) {
    if (!TellConnectionTrouble(e, owner))
      MessageDlg(ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, owner);
  }
  return false;
}

// Takes only the name, texts, category and Run from the declaration; the states, the right and
// NeedsRecord are left to the caller. The action is a child of owner and is deleted with it.
QAction *MakeDeclaredAction(QWidget *owner, const TActionDecl &decl) {
  auto *action = new QAction(decl.Text, owner);
  action->setObjectName(decl.Name);
  if (!decl.ToolTip.isEmpty())
    action->setToolTip(decl.ToolTip);
  if (!decl.Category.isEmpty())
    action->setProperty("Category", decl.Category);
  owner->addAction(action);
  // Run is copied into the lambda because the declaration may be gone when the action is
  // triggered.
  if (decl.Run)
    QObject::connect(action, &QAction::triggered, owner,
                     [owner, run = decl.Run] { RunGuarded(owner, run); });
  return action;
}

// --- state rules ------------------------------------------------------------------------

void TStateRules::Enable(QAction *action, TStateSet in) {
  // The cast back is valid because the target is the very action given here. Once that action is
  // deleted the rule's QPointer is null and Apply skips it.
  m_rules.push_back({action, in, [](QObject *o, bool on) { static_cast<QAction *>(o)->setEnabled(on); }});
}

void TStateRules::Enable(QAction *action, TStateSet in, std::function<bool()> also) {
  // The extra condition is asked only when the state already allows the action, and only during
  // Apply: a change in what it tests shows at the next Apply.
  m_rules.push_back({action, in, [also = std::move(also)](QObject *o, bool on) {
                       static_cast<QAction *>(o)->setEnabled(on && also());
                     }});
}

void TStateRules::Enable(QWidget *widget, TStateSet in) {
  m_rules.push_back({widget, in, [](QObject *o, bool on) { static_cast<QWidget *>(o)->setEnabled(on); }});
}

void TStateRules::Editable(TGridLink *grid, TStateSet in) {
  m_rules.push_back(
      {grid, in, [](QObject *o, bool on) { static_cast<TGridLink *>(o)->SetEditable(on); }});
}

void TStateRules::Follow(std::function<void(int)> apply) { m_follow.push_back(std::move(apply)); }

// Rules run in the order of their declaration, so the last one wins for a target declared twice.
// Followers run after all rules and may override them.
void TStateRules::Apply(int formState) {
  for (const TRule &rule : m_rules)
    if (rule.Target)
      rule.Set(rule.Target, StateIn(rule.In, formState));
  for (const auto &apply : m_follow)
    apply(formState);
}

// --- counts on tabs ---------------------------------------------------------------------

namespace {

const char *const kCountCaption = "CountCaption";
const char *const kCountDataSets = "CountDataSets";
const char *const kUnreadRows = "UnreadRowCount";
const char *const kCountedField = "CountedField";
const char *const kCountedValue = "CountedValue";

} // namespace

void CountOnlyRowsWhere(TDataSet *list, const QString &field, const QVariant &value) {
  list->setProperty(kCountedField, field);
  list->setProperty(kCountedValue, value);
}

// A null list counts 0. A list that is not open gives the number left by SetUnreadRowCount, or 0
// when none was set, as a missing property converts to 0.
int ListRowCount(const TDataSet *list) {
  if (!list)
    return 0;
  if (!list->Active())
    return list->property(kUnreadRows).toInt();
  const TField *field = list->FindField(list->property(kCountedField).toString());
  if (!field)
    return list->RecordCount();
  // Values are compared as text, case included: a numeric 1 matches "1", so rows holding 1, 2 and
  // 1 give 2.
  const QString value = list->property(kCountedValue).toString();
  int count = 0;
  for (int row = 0; row < list->RecordCount(); ++row)
    if (list->ValueAt(row, field->Index()).toString() == value)
      ++count;
  return count;
}

QString CountedField(const TDataSet *list, QVariant *value) {
  *value = list->property(kCountedValue);
  return list->property(kCountedField).toString();
}

void SetUnreadRowCount(TDataSet *list, int rows) { list->setProperty(kUnreadRows, rows); }

QList<TDataSet *> CountedOnTab(const QWidget *page) {
  QList<TDataSet *> lists;
  for (QObject *list : page->property(kCountDataSets).value<QObjectList>())
    if (auto *ds = qobject_cast<TDataSet *>(list))
      lists << ds;
  return lists;
}

void UpdateCountOnTab(QWidget *page) {
  if (!page)
    return;
  int count = 0;
  for (const TDataSet *ds : CountedOnTab(page))
    count += ListRowCount(ds);
  // Only the suffix goes through arg(), so a "%1" within the caption itself stays untouched.
  const QString caption = page->property(kCountCaption).toString() + QStringLiteral(" (%1)").arg(count);
  page->setWindowTitle(caption);
  // The page's tab, when it sits in a tab widget (a stacked widget between).
  for (QWidget *w = page->parentWidget(); w; w = w->parentWidget())
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
      // The index is -1 when the page lies deeper inside a tab's page. The walk still stops at
      // this nearest tab widget, so an outer one never gets the caption.
      const int index = tabs->indexOf(page);
      if (index >= 0)
        tabs->setTabText(index, caption);
      break;
    }
}

void ShowCountOnTab(QWidget *page, const QString &caption, TDataSet *dataSet) {
  ShowCountOnTab(page, caption, QList<TDataSet *>{dataSet});
}

void ShowCountOnTab(QWidget *page, const QString &caption, const QList<TDataSet *> &dataSets) {
  page->setProperty(kCountCaption, caption);
  QObjectList lists;
  for (TDataSet *ds : dataSets)
    lists << ds;
  page->setProperty(kCountDataSets, QVariant::fromValue(lists));
  const QPointer<QWidget> guarded(page);
  const auto update = [guarded] { UpdateCountOnTab(guarded); };
  for (TDataSet *ds : dataSets) {
    QObject::connect(ds, &TDataSet::dataSetReset, page, update);
    QObject::connect(ds, &TDataSet::rowInserted, page, update);
    QObject::connect(ds, &TDataSet::rowRemoved, page, update);
    // A changed value can move a row into or out of the count only when the count is restricted to
    // a field's value.
    if (!ds->property(kCountedField).toString().isEmpty())
      QObject::connect(ds, &TDataSet::rowChanged, page, update);
  }
  update();
}
