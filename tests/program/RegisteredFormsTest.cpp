#include "ADODataSet.h"
#include "DocumentTypes.h"
#include "FrmDocument.h"
#include "ProgramForms.h"
#include "RecordFormFixture.h"
#include "ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <map>
#include <memory>

namespace {

// Every form the program registers, as the program registers them.
class RegisteredFormsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    before = RegisteredFormClasses();
    RegisterProgramForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    for (const QString &className : RegisteredFormClasses())
      if (!before.contains(className))
        UnregisterFormClass(className);
    RecordFormTest::TearDown();
  }
  // Creates each registered record form in turn and hands it to check.
  template <class Check> void ForEachRecordForm(Check check) {
    int seen = 0;
    for (const QString &className : RegisteredFormClasses()) {
      std::unique_ptr<QWidget> widget(CreateRegisteredForm(className));
      auto *form = dynamic_cast<TProjectTemplateMaintenanceFrm *>(widget.get());
      if (!form)
        continue;
      SCOPED_TRACE(className.toStdString());
      ASSERT_FALSE(form->CreationFailed());
      check(className, *form);
      ++seen;
    }
    EXPECT_GE(seen, 2) << "the program's record forms are registered";
  }
  int Count(const QString &sql, const QStringList &values) {
    SqlParams params;
    for (const QString &value : values)
      params.push_back(Text(value));
    return Scalar(sql, params).toInt();
  }

  QStringList before;
};

// Validation, edit locks, history and documents find a record form's rows
// through its table's entry.
TEST_F(RegisteredFormsTest, EveryRecordFormsTableIsListed) {
  ForEachRecordForm([this](const QString &, TProjectTemplateMaintenanceFrm &form) {
    ASSERT_FALSE(form.TableName.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"sa_DataTable\" WHERE \"TableName\" = $1"), {form.TableName}),
              1)
        << form.TableName.toStdString();
  });
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Security Maintenance administers exactly the actions it finds in the
// table; a form's action missing there could only ever be allowed.
TEST_F(RegisteredFormsTest, EveryRecordFormsActionsCanBeAdministered) {
  ForEachRecordForm([this](const QString &className, TProjectTemplateMaintenanceFrm &form) {
    const QStringList names = form.DeclaredActionNames();
    EXPECT_GE(names.size(), 4);
    for (const QString &name : names) {
      EXPECT_NE(form.findChild<QAction *>(name), nullptr) << name.toStdString();
      EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"sa_SecurityAction\" "
                                     "WHERE \"FormName\" = $1 AND \"ActionName\" = $2"),
                      {className, name}),
                1)
          << name.toStdString();
    }
  });
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The Documents tab each record form declares on its record: the kind of
// its links and whether the form reads it only when its page shows.
struct TDocumentPageCase {
  int Kind;
  bool WaitsForPage;
};
const std::map<QString, TDocumentPageCase> kDocumentPages = {
    {QStringLiteral("TAssetDetailsFrm"), {dtAsset, true}},
    {QStringLiteral("TAssetTypeDetailsFrm"), {dtAssetType, true}},
    {QStringLiteral("TBookingDetailsFrm"), {dtBooking, false}},
    {QStringLiteral("TBuildingPermitFrm"), {dtBuildingPermit, false}},
    {QStringLiteral("TCompanyDetailsFrm"), {dtCompany, true}},
    {QStringLiteral("TDeliveryDocketDetailsFrm"), {dtDeliveryDocket, false}},
    {QStringLiteral("TInventoryDetailsFrm"), {dtInventoryItem, false}},
    {QStringLiteral("TJobDetailsFrm"), {dtJob, false}},
    {QStringLiteral("TKeyDetailFrm"), {dtKey, false}},
    {QStringLiteral("TLeaseFrm"), {dtLease, false}},
    {QStringLiteral("TProjectDetailFrm"), {dtProject, false}},
    {QStringLiteral("TPurchaseInvoiceFrm"), {dtPurchaseInvoice, false}},
    {QStringLiteral("TPettyCashFrm"), {dtPettyCash, false}},
    {QStringLiteral("TPurchaseOrderDetailsFrm"), {dtPurchaseOrder, false}},
    {QStringLiteral("TResourceDetailsFrm"), {dtResource, false}},
    {QStringLiteral("TSaleInvoiceFrm"), {dtSaleInvoice, false}},
    {QStringLiteral("TScheduleDetailsFrm"), {dtSchedule, false}},
    {QStringLiteral("TSiteDetailsFrm"), {dtSite, true}},
    {QStringLiteral("TStoreDetailsFrm"), {dtStore, false}},
    {QStringLiteral("TTrainingDetailsFrm"), {dtTraining, false}},
};

// The record's documents, counted on the tab, read (at once or when the page
// shows) for the record in view and read only in browse, on every form that
// declares the tab.
TEST_F(RegisteredFormsTest, EveryDocumentsTabFollowsItsRecord) {
  const int first = 900001, second = 900002;
  QStringList seen;
  ForEachRecordForm([&](const QString &className, TProjectTemplateMaintenanceFrm &form) {
    TDocument *tab = nullptr;
    for (TDocument *candidate : form.findChildren<TDocument *>())
      if (candidate->Page()->objectName() == QStringLiteral("DocumentTS"))
        tab = candidate;
    if (!tab)
      return;
    seen << className;
    const auto expected = kDocumentPages.find(className);
    ASSERT_NE(expected, kDocumentPages.end()) << "a Documents tab not in the table";
    const int kind = expected->second.Kind;
    Sql(QStringLiteral("DELETE FROM \"DocumentLink\""));
    for (const auto &[name, keys] : {std::pair{"a.pdf", QList<int>{first}}, std::pair{"b.pdf", QList<int>{first, second}}}) {
      const int id = Scalar(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\") "
                                           "VALUES (\"sa_GetNextID\"('Document'), $1) RETURNING \"DocumentID\""),
                            {Text(QString::fromLatin1(name))})
                         .toInt();
      for (const int key : keys)
        Sql(QStringLiteral("INSERT INTO \"DocumentLink\" (\"DocumentID\", \"DocumentTypeID\", \"PrimaryID\") "
                           "VALUES ($1, $2, $3)"),
            {Text(QString::number(id)), Text(QString::number(kind)), Text(QString::number(key))});
    }
    EXPECT_NE(std::find(form.DocumentTypeIDs.begin(), form.DocumentTypeIDs.end(), kind), form.DocumentTypeIDs.end());
    QTabWidget *pages = form.DetailsPageControl;
    const auto caption = [&] { return pages->tabText(pages->indexOf(tab->Page())); };
    pages->setCurrentIndex(pages->indexOf(tab->Page()) == 0 ? 1 : 0);
    ASSERT_NE(pages->currentWidget(), tab->Page());

    form.SetPrimaryID(first);
    form.SetFormState(fsBrowse);
    EXPECT_EQ(caption(), QStringLiteral("Documents (2)"));
    EXPECT_EQ(tab->LinksSP->Active(), !expected->second.WaitsForPage);
    EXPECT_TRUE(tab->ReadOnly());
    EXPECT_FALSE(tab->AddBtn->isEnabled());
    pages->setCurrentWidget(tab->Page());
    EXPECT_TRUE(tab->LinksSP->Active());
    EXPECT_EQ(tab->Grid->model()->rowCount(), 2);

    form.SetPrimaryID(second);
    EXPECT_EQ(caption(), QStringLiteral("Documents (1)"));
    EXPECT_EQ(tab->Grid->model()->rowCount(), 1);
    EXPECT_EQ(tab->PrimaryID(), second);
  });
  QStringList declared;
  for (const auto &[className, page] : kDocumentPages)
    declared << className;
  seen.sort();
  EXPECT_EQ(seen, declared);
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The program's windows other than its record forms (dialogs, settings,
// administration), opened on a small screen: each fits it whole, or
// scrolls its controls rather than squeezing them.
// The free area of an 800x600 screen.
const QRect kSmallScreen(0, 0, 800, 600);

// What a window shown on the screen gets wrong: reaching past the screen,
// or smaller than its layout needs (its controls squeezed over one another
// or cut off).
QStringList Misfits(const QWidget &window, const QRect &screen) {
  QStringList wrong;
  const QRect outer = window.frameGeometry();
  // A maximized window takes whatever screen it is on; what it holds must
  // fit the small one.
  if (window.isMaximized()) {
    if (const QLayout *layout = window.layout();
        layout && (layout->totalMinimumSize().width() > screen.width() ||
                   layout->totalMinimumSize().height() > screen.height()))
      wrong << QStringLiteral("maximized, its controls need %1x%2")
                   .arg(layout->totalMinimumSize().width())
                   .arg(layout->totalMinimumSize().height());
    return wrong;
  }
  if (!screen.contains(outer))
    wrong << QStringLiteral("%1x%2 at %3,%4 past the screen")
                 .arg(outer.width())
                 .arg(outer.height())
                 .arg(outer.x())
                 .arg(outer.y());
  if (const QLayout *layout = window.layout()) {
    const QSize needs = layout->totalMinimumSize();
    if (window.width() < needs.width() || window.height() < needs.height())
      wrong << QStringLiteral("%1x%2 where its controls need %3x%4")
                   .arg(window.width())
                   .arg(window.height())
                   .arg(needs.width())
                   .arg(needs.height());
  }
  return wrong;
}

TEST_F(RegisteredFormsTest, EveryOtherWindowFitsASmallScreenOrScrolls) {
  int seen = 0;
  for (const QString &className : RegisteredFormClasses()) {
    QPointer<QWidget> window(CreateRegisteredForm(className));
    ASSERT_FALSE(window.isNull()) << className.toStdString();
    // Record forms open inside the main window; their own tests fit them.
    if (dynamic_cast<TProjectTemplateMaintenanceFrm *>(window.data())) {
      delete window.data();
      continue;
    }
    SCOPED_TRACE(className.toStdString());
    // As the program fits every window it shows to its screen.
    window->show();
    TScreenFit::Fit(window, kSmallScreen);
    for (int round = 0; round < 5; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
    }
    EXPECT_EQ(Misfits(*window, kSmallScreen), QStringList());
    ++seen;
    delete window.data();
  }
  EXPECT_GE(seen, 10) << "the program's dialogs are registered";
  EXPECT_EQ(messages.Texts(), QStringList());
}

} // namespace
