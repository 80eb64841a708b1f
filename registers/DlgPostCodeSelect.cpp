#include "DlgPostCodeSelect.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TPostCodeSelectDlg::TPostCodeSelectDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("TPostCodeSelectDlg"));
  setWindowTitle(tr("Please select address"));
  PostcodeSP = NewStoredProc(this, "PostcodeSP", "LU_Postcode_Search", MainDM->ADOConnection);
  const auto filter = [this](const char *name) {
    auto *edit = new QLineEdit(Body());
    edit->setObjectName(QString::fromLatin1(name));
    connect(edit, &QLineEdit::editingFinished, this, [this] { RunGuarded(this, [this] { Search(); }); });
    return edit;
  };
  SuburbFilter = filter("SuburbFilter");
  PostcodeFilter = filter("PostcodeFilter");
  StateFilter = filter("StateFilter");
  PostcodeGrid = Parts().Grid({.Name = QStringLiteral("PostcodeGrid"),
                               .DataSet = PostcodeSP,
                               .Columns = {{QStringLiteral("Suburb"), 41 * 6, tr("Suburb")},
                                           {QStringLiteral("Postcode"), 26 * 6, tr("Postcode")},
                                           {QStringLiteral("State"), 26 * 6, tr("State")}}});
  // Each filter stands above its result column.
  const auto alignFilters = [this] {
    QLineEdit *edits[] = {SuburbFilter, PostcodeFilter, StateFilter};
    for (int c = 0; c < 3; ++c)
      edits[c]->setFixedWidth(PostcodeGrid->columnWidth(c));
  };
  connect(PostcodeGrid->horizontalHeader(), &QHeaderView::sectionResized, this, alignFilters);
  auto *layout = new QVBoxLayout(Body());
  layout->addWidget(FormBuilder::Row{SuburbFilter, PostcodeFilter, StateFilter, FormBuilder::st}.Emerge(Body()));
  layout->addWidget(PostcodeGrid);
  // Enter in a filter searches; it must not close the dialog.
  for (QPushButton *button : {TemplateOkBtn, TemplateCancelBtn}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  resize(560, 420);
  alignFilters();
  RunGuarded(this, [this] { Search(); });
}

void TPostCodeSelectDlg::Search() {
  PostcodeGrid->setUpdatesEnabled(false);
  PostcodeSP->Close();
  PostcodeSP->Parameters().ParamByName(u"@Postcode").SetValue(PostcodeFilter->text());
  PostcodeSP->Parameters().ParamByName(u"@Suburb").SetValue(SuburbFilter->text());
  PostcodeSP->Parameters().ParamByName(u"@State").SetValue(StateFilter->text());
  try {
    PostcodeSP->Open();
  } catch (...) {
    PostcodeGrid->setUpdatesEnabled(true);
    throw;
  }
  PostcodeGrid->setUpdatesEnabled(true);
}

void TPostCodeSelectDlg::LocateSuburb(const QString &Suburb, const QString &Postcode, const QString &State) {
  if (PostcodeSP->Active())
    PostcodeSP->Locate(QStringLiteral("Suburb;Postcode;State"), {Suburb, Postcode, State});
}

QString TPostCodeSelectDlg::current(const char16_t *field) const {
  if (!PostcodeSP->Active() || PostcodeSP->IsEmpty())
    return QString();
  return PostcodeSP->FieldByName(field).AsString();
}

QString TPostCodeSelectDlg::GetSuburb() const { return current(u"Suburb"); }
QString TPostCodeSelectDlg::GetPostcode() const { return current(u"Postcode"); }
QString TPostCodeSelectDlg::GetState() const { return current(u"State"); }

std::optional<TPickedAddress> PickAddress(QWidget *owner, const TPickedAddress &from) {
  TPostCodeSelectDlg picker(owner);
  picker.LocateSuburb(from.Suburb, from.Postcode, from.State);
  if (picker.exec() != QDialog::Accepted)
    return std::nullopt;
  return TPickedAddress{picker.GetSuburb(), picker.GetPostcode(), picker.GetState()};
}
