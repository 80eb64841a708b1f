/*
 * Keeps a form's links by name and opens another record form on the key that a link's source row
 * holds. Links come in through Declare, or through Collect from the markers sitting under the
 * labels; Collect also starts following the source datasets, so that their changes reach Update. A
 * click travels from the caption's event filter through Of to Open, which checks Enabled before it
 * opens anything. Collect belongs after the fields are built and the record is set, since it looks
 * for markers and sources at that moment.
 */
#include "FieldLinks.h"

#include "DataSet.h"
#include "FormActions.h"
#include "FormRegistry.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

TFieldLinks::TFieldLinks(QWidget *form, std::function<bool(const QString &)> hasRight)
    : QObject(form), m_form(form), m_hasRight(std::move(hasRight)) {
  setObjectName(QStringLiteral("FieldLinks"));
}

// A name declared again gets the new link, but keeps its caption when none is given, and its
// action in either case.
void TFieldLinks::Declare(const QString &name, const TLinkDecl &link, QLabel *caption) {
  for (TEntry &entry : m_links)
    if (entry.Name == name) {
      entry.Link = link;
      if (caption)
        entry.Caption = caption;
      return;
    }
  m_links.push_back({name, link, caption, nullptr});
}

void TFieldLinks::Declare(const QString &name, const TLinkDecl &link, QAction *action) {
  // The caption is passed as null here, so a label declared earlier under this name stays and one
  // link serves both label and action.
  Declare(name, link);
  for (TEntry &entry : m_links)
    if (entry.Name == name)
      entry.Action = action;
}

void TFieldLinks::Collect() {
  for (TLinkCaption *marker : m_form->findChildren<TLinkCaption *>()) {
    auto *caption = qobject_cast<QLabel *>(marker->parent());
    // A link the form declared itself under the label's name wins over the field's marker.
    if (caption && !find(caption->objectName()))
      Declare(caption->objectName(), marker->Link(), caption);
  }
  // A caption looks clickable only to a user who may follow it.
  for (const TEntry &entry : m_links) {
    if (entry.Link.Right.isEmpty() || !entry.Caption)
      continue;
    const bool allowed = hasRight(entry.Link.Right);
    QFont font = entry.Caption->font();
    font.setUnderline(allowed);
    entry.Caption->setFont(font);
    if (allowed)
      entry.Caption->setCursor(Qt::PointingHandCursor);
    else
      entry.Caption->unsetCursor();
  }
  for (const TEntry &entry : m_links)
    if (entry.Link.EnabledWhen != TLinkEnabling::Always)
      follow(sourceOf(entry));
  Update();
}

// Several links may share a source; it is connected once, since each signal already refreshes the
// whole list.
void TFieldLinks::follow(TDataSet *source) {
  if (!source || m_followed.contains(source))
    return;
  m_followed << source;
  for (auto signal : {&TDataSet::dataSetReset, &TDataSet::stateChanged})
    connect(source, signal, this, [this] { Update(); });
  connect(source, &TDataSet::currentChanged, this, [this] { Update(); });
  connect(source, &TDataSet::fieldChanged, this, [this] { Update(); });
}

const TFieldLinks::TEntry *TFieldLinks::find(const QString &name) const {
  for (const TEntry &entry : m_links)
    if (entry.Name == name)
      return &entry;
  return nullptr;
}

TDataSet *TFieldLinks::sourceOf(const TEntry &entry) const {
  return entry.Link.Source ? entry.Link.Source : m_record.data();
}

bool TFieldLinks::hasRight(const QString &right) {
  const auto known = m_rights.constFind(right);
  if (known != m_rights.cend())
    return *known;
  // Without a callback each right counts as granted. The answer is kept for the life of this
  // object, so a right changed later is not noticed.
  const bool allowed = !m_hasRight || m_hasRight(right);
  m_rights.insert(right, allowed);
  return allowed;
}

bool TFieldLinks::Enabled(const QString &name) {
  const TEntry *entry = find(name);
  if (!entry || (!entry->Link.Right.isEmpty() && !hasRight(entry->Link.Right)))
    return false;
  if (!IsFormClassRegistered(entry->Link.Form))
    return false;
  const TDataSet *source = sourceOf(*entry);
  // A link without a record behind it opens nothing.
  if (!source || !source->Active() || source->IsEmpty())
    return false;
  const TField *key = source->FindField(entry->Link.KeyField);
  return key && !key->IsNull();
}

void TFieldLinks::Open(const QString &name) {
  // An Always caption takes clicks even without a key. Passing this check also means that the
  // source and its key field exist, which the lines below rely on.
  if (!Enabled(name))
    return;
  const TEntry *entry = find(name);
  const TDataSet *source = sourceOf(*entry);
  TOpenedForm form = OpenRecordFormOnRecord(entry->Link.Form, source->FindField(entry->Link.KeyField)->AsLargeInt(),
                                            entry->Link.AsChild);
  if (entry->Link.Part.isEmpty())
    return;
  const TField *part = source->FindField(entry->Link.PartKeyField);
  if (part && !part->IsNull())
    form.Goto(entry->Link.Part, part->AsLargeInt());
}

void TFieldLinks::Update() {
  for (const TEntry &entry : m_links) {
    if ((!entry.Caption && !entry.Action) || entry.Link.EnabledWhen == TLinkEnabling::Always)
      continue;
    const TDataSet *source = sourceOf(entry);
    // WithRecord looks at the row alone, so such a caption can be enabled while Open still refuses
    // for a missing right or key.
    const bool enabled = entry.Link.EnabledWhen == TLinkEnabling::WithKey
                             ? Enabled(entry.Name)
                             : source && source->Active() && !source->IsEmpty();
    if (entry.Caption)
      entry.Caption->setEnabled(enabled);
    if (entry.Action)
      entry.Action->setEnabled(enabled);
  }
}

QStringList TFieldLinks::Names() const {
  QStringList names;
  for (const TEntry &entry : m_links)
    names << entry.Name;
  return names;
}

TFieldLinks *TFieldLinks::Of(const QWidget *widget) {
  // The nearest ancestor that holds links wins, so a form nested in another uses its own.
  for (const QWidget *w = widget; w; w = w->parentWidget())
    if (auto *links = w->findChild<TFieldLinks *>(QString(), Qt::FindDirectChildrenOnly))
      return links;
  return nullptr;
}

// --- the caption of a field's link ----------------------------------------------------

TLinkCaption::TLinkCaption(QLabel *caption, const TLinkDecl &link) : QObject(caption), m_link(link) {
  // Underlined with a hand cursor until the form has read the right.
  QFont font = caption->font();
  font.setUnderline(true);
  caption->setFont(font);
  caption->setCursor(Qt::PointingHandCursor);
  caption->installEventFilter(this);
}

bool TLinkCaption::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
    return false;
  auto *caption = static_cast<QLabel *>(watched);
  const QString name = caption->objectName();
  RunGuarded(caption->window(), [caption, name] {
    if (TFieldLinks *links = TFieldLinks::Of(caption))
      links->Open(name);
  });
  // The release is used up here and the label does not see it; other events pass through.
  return true;
}
