// The job's attributes on the "Information" page: the values a job gives
// the attributes its type defines, under their categories, written into the
// job's list inside the job's edit, so Save commits them with the job and
// Cancel drops them.
#include "FrmJobDetails.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

constexpr int IdRole = Qt::UserRole;
constexpr int TypeRole = Qt::UserRole + 1;
constexpr int ValuesRole = Qt::UserRole + 2;
constexpr int DescriptionsRole = Qt::UserRole + 3;
constexpr int BooleanType = 2;

// An attribute with a list of values is chosen from its descriptions (or
// emptied); any other is typed.
class TAttributeDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QStringList descriptions = index.siblingAtColumn(0).data(DescriptionsRole).toStringList();
    if (descriptions.isEmpty())
      return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    combo->addItem(QString());
    combo->addItems(descriptions);
    return combo;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    if (auto *combo = qobject_cast<QComboBox *>(editor))
      combo->setCurrentText(index.data().toString());
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    if (auto *combo = qobject_cast<QComboBox *>(editor))
      model->setData(index, combo->currentText());
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }
};

// Sets a flag of the inspector while it is rebuilt or refreshed, so that
// the items it fills are not taken for the user's values.
struct TRebuilding {
  bool &flag;
  explicit TRebuilding(bool &f) : flag(f) { flag = true; }
  ~TRebuilding() { flag = false; }
};

} // namespace

void TJobDetailsFrm::buildAttributes() {
  JobFieldSP = DeclareRecordDataSet(S("Job_JobField_ByJobID"));
  JobFieldSP->setObjectName(S("JobFieldSP"));
  JobTypeFieldSP = NewStoredProc(this, "JobTypeFieldSP", "JobType_FieldDetail_ByJobTypeID", MainDM->ADOConnection);
  JobTypeFieldValueSP = NewStoredProc(this, "JobTypeFieldValueSP", "JobType_FieldValueDetail_ByJobTypeFieldID",
                                      MainDM->ADOConnection);

  AdditionalFieldInsp = new QTreeWidget(this);
  AdditionalFieldInsp->setObjectName(S("AdditionalFieldInsp"));
  AdditionalFieldInsp->setColumnCount(2);
  AdditionalFieldInsp->setHeaderHidden(true);
  AdditionalFieldInsp->header()->resizeSection(0, 147);
  AdditionalFieldInsp->setItemDelegate(new TAttributeDelegate(AdditionalFieldInsp));
  AdditionalFieldInsp->setEditTriggers(QAbstractItemView::AllEditTriggers);
  connect(AdditionalFieldInsp, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
    if (column == 1 && !m_attributesRebuilding)
      RunGuarded(this, [this, item] { StoreAttributeValue(item); });
  });
  AttributePnl = new QGroupBox(S("Attributes"), this);
  AttributePnl->setObjectName(S("AttributePnl"));
  auto *box = new QVBoxLayout(AttributePnl);
  box->addWidget(AdditionalFieldInsp);
  InformationTS->layout()->addWidget(AttributePnl);
  AttributePnl->hide();

  // Save stores the value still being typed first.
  DeclareSaveStep({.Name = S("Store the attribute being edited"),
                   .Phase = TSavePhase::BeforeValidation,
                   .Order = -1200,
                   .Run =
                       [this] {
                         QWidget *editor = QApplication::focusWidget();
                         if (AttributePnl->isVisible() && editor &&
                             AdditionalFieldInsp->viewport()->isAncestorOf(editor))
                           Q_EMIT AdditionalFieldInsp->itemDelegate()->commitData(editor);
                         return true;
                       }});
}

QTreeWidgetItem *TJobDetailsFrm::AttributeItem(int jobTypeFieldId) const {
  for (QTreeWidgetItemIterator it(AdditionalFieldInsp); *it; ++it)
    if ((*it)->data(0, IdRole).toInt() == jobTypeFieldId)
      return *it;
  return nullptr;
}

void TJobDetailsFrm::BuildAttributeInspector() {
  if (m_attributesRebuilding || !AdditionalFieldInsp)
    return;
  const TRebuilding rebuilding(m_attributesRebuilding);
  AdditionalFieldInsp->setUpdatesEnabled(false);
  struct Repaint {
    QWidget *view;
    ~Repaint() { view->setUpdatesEnabled(true); }
  } repaint{AdditionalFieldInsp};
  AdditionalFieldInsp->clear();
  JobTypeFieldSP->Close();
  const bool loaded = JobsSP->Active() && !JobsSP->IsEmpty();
  if (!loaded || JobsSP->FieldByName(u"JobTypeID").IsNull()) {
    AttributePnl->hide();
    return;
  }
  JobTypeFieldSP->Parameters().ParamByName(u"@JobTypeID").SetValue(JobsSP->FieldByName(u"JobTypeID").Value());
  JobTypeFieldSP->Open();
  if (JobTypeFieldSP->IsEmpty()) {
    AttributePnl->hide();
    return;
  }
  AttributePnl->show();
  QHash<QString, QTreeWidgetItem *> categories;
  const auto at = [this](int row, const char16_t *column) {
    return JobTypeFieldSP->ValueAt(row, JobTypeFieldSP->FieldByName(column).Index());
  };
  for (int row = 0; row < JobTypeFieldSP->RecordCount(); ++row) {
    const QString category = at(row, u"CategoryName").toString();
    QTreeWidgetItem *parent = nullptr;
    if (!category.isEmpty()) {
      parent = categories.value(category);
      if (!parent) {
        // A category holds its attributes and takes no value itself.
        parent = new QTreeWidgetItem(AdditionalFieldInsp, {category});
        parent->setFlags(Qt::ItemIsEnabled);
        parent->setExpanded(true);
        categories.insert(category, parent);
      }
    }
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(AdditionalFieldInsp);
    const int id = at(row, u"JobTypeFieldID").toInt();
    const int type = at(row, u"FieldTypeID").toInt();
    item->setText(0, at(row, u"FieldName").toString());
    item->setData(0, IdRole, id);
    item->setData(0, TypeRole, type);
    JobTypeFieldValueSP->Close();
    JobTypeFieldValueSP->Parameters().ParamByName(u"@JobTypeFieldID").SetValue(id);
    JobTypeFieldValueSP->Open();
    QStringList values, descriptions;
    for (int v = 0; v < JobTypeFieldValueSP->RecordCount(); ++v) {
      values << JobTypeFieldValueSP->ValueAt(v, JobTypeFieldValueSP->FieldByName(u"Value").Index()).toString();
      descriptions
          << JobTypeFieldValueSP->ValueAt(v, JobTypeFieldValueSP->FieldByName(u"ValueDescription").Index()).toString();
    }
    // A list of values wins over the check box of a Boolean.
    item->setData(0, ValuesRole, values);
    item->setData(0, DescriptionsRole, descriptions);
    if (values.isEmpty() && type == BooleanType)
      item->setCheckState(1, Qt::Unchecked);
  }
  if (JobFieldSP->Active()) {
    const int idColumn = JobFieldSP->FieldByName(u"JobTypeFieldID").Index();
    const int valueColumn = JobFieldSP->FieldByName(u"Value").Index();
    for (int row = 0; row < JobFieldSP->RecordCount(); ++row) {
      QTreeWidgetItem *item = AttributeItem(JobFieldSP->ValueAt(row, idColumn).toInt());
      if (!item)
        continue;
      const QString value = JobFieldSP->ValueAt(row, valueColumn).toString();
      const QStringList values = item->data(0, ValuesRole).toStringList();
      if (const qsizetype index = values.indexOf(value); index >= 0)
        item->setText(1, item->data(0, DescriptionsRole).toStringList().value(index));
      else if (item->data(1, Qt::CheckStateRole).isValid())
        item->setCheckState(1, value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? Qt::Checked
                                                                                              : Qt::Unchecked);
      else
        item->setText(1, value);
    }
  }
  enableAttributes();
}

void TJobDetailsFrm::enableAttributes() {
  if (!AdditionalFieldInsp)
    return;
  const bool rebuilding = m_attributesRebuilding;
  m_attributesRebuilding = true;
  for (QTreeWidgetItemIterator it(AdditionalFieldInsp); *it; ++it) {
    QTreeWidgetItem *item = *it;
    if (item->data(0, IdRole).toInt() <= 0)
      continue;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editing())
      flags |= item->data(1, Qt::CheckStateRole).isValid() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    item->setFlags(flags);
  }
  m_attributesRebuilding = rebuilding;
}

void TJobDetailsFrm::StoreAttributeValue(QTreeWidgetItem *item) {
  if (!editing() || !item || !(item->flags() & Qt::ItemIsEnabled) || !JobFieldSP->Active())
    return;
  const int id = item->data(0, IdRole).toInt();
  if (id <= 0)
    return;
  QString value = item->text(1);
  if (item->data(1, Qt::CheckStateRole).isValid())
    value = item->checkState(1) == Qt::Checked ? S("True") : S("False");
  else if (const qsizetype index = item->data(0, DescriptionsRole).toStringList().indexOf(value); index >= 0)
    value = item->data(0, ValuesRole).toStringList().value(index);
  try {
    if (JobFieldSP->Locate(S("JobTypeFieldID"), id)) {
      JobFieldSP->Edit();
    } else {
      JobFieldSP->Append();
      JobFieldSP->FieldByName(u"JobID").SetValue(PrimaryID);
      JobFieldSP->FieldByName(u"JobTypeFieldID").SetValue(id);
    }
    if (value.isEmpty())
      JobFieldSP->FieldByName(u"Value").Clear();
    else
      JobFieldSP->FieldByName(u"Value").SetValue(value);
    JobFieldSP->Post();
  } catch (const EAbort &) {
    throw;
  } catch (const std::exception &e) {
    // The value is not kept: the row goes back, the database says why.
    JobFieldSP->Cancel();
    MessageDlg(ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}
