// The booking service form on a real server: a service typed and saved
// through the widgets with its colour, an item a booking ordered that the
// database will not let go, and an attribute added under an item still
// being typed.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "BookingForms.h"
#include "FrmBookingServiceDetails.h"
#include "MessageService.h"

#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Service 51 "Catering" with items 511 (ordered by booking 901) and 512.
const char *const kServiceData = R"SQL(
INSERT INTO "LU_BookingService" ("LUBookingServiceID", "BookingServiceDesc") VALUES (51, 'Catering');
INSERT INTO "LU_BookingServiceItem" ("LUBookingServiceItemID", "LUBookingServiceID", "ItemName") VALUES
  (511, 51, 'Morning tea'), (512, 51, 'Lunch');
INSERT INTO "Resource" ("ResourceID", "ResourceName") VALUES (601, 'Room A');
INSERT INTO "Booking" ("BookingID", "StartDate", "EndDate") VALUES (901, '2030-01-07 09:00', '2030-01-07 10:00');
INSERT INTO "BookingResource" ("BookingResourceID", "BookingID", "ResourceID") VALUES (9011, 901, 601);
INSERT INTO "BookingServiceItem" ("BookingServiceItemID", "BookingResourceID", "LUBookingServiceItemID", "Quantity")
VALUES (90111, 9011, 511, 12);
)SQL";

class BookingServiceFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kServiceData));
    RegisterBookingForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    for (const char *name : {"TBookingDetailsFrm", "TResourceDetailsFrm", "TBookingServiceDetailsFrm"})
      UnregisterFormClass(QString::fromLatin1(name));
    RecordFormTest::TearDown();
  }
  TBookingServiceDetailsFrm *OpenOn(qint64 key) {
    return Open<TBookingServiceDetailsFrm>(QStringLiteral("TBookingServiceDetailsFrm"), key);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// New, the name typed, a colour chosen, Save: stored as the program's
// colours are (red in the lowest byte) and shown on the button.
TEST_F(BookingServiceFrmTest, ANewServiceTypedWithItsColourIsStored) {
  TBookingServiceDetailsFrm *form = OpenOn(51);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("BookingServiceDescEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("Flowers"));
  QTest::keyClick(name, Qt::Key_Tab);
  form->SetFontColour(QColor(255, 0, 0));
  EXPECT_EQ(form->ChangeFontColorBtn->property("fontColour").value<QColor>(), QColor(255, 0, 0));
  const qint64 key = form->PrimaryID;
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', \"BookingServiceDesc\", \"FontColor\") FROM \"LU_BookingService\" "
                                  "WHERE \"LUBookingServiceID\" = $1"),
                   {Int(key)}),
            QStringLiteral("Flowers:255"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Service - Flowers"));
  EXPECT_EQ(form->ChangeFontColorBtn->property("fontColour").value<QColor>(), QColor(255, 0, 0));
}

// An ordered item stays with the refusal; one never ordered goes.
TEST_F(BookingServiceFrmTest, AnItemABookingOrderedIsRefusedAndKept) {
  TBookingServiceDetailsFrm *form = OpenOn(51);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  for (const int item : {511, 512}) {
    ASSERT_TRUE(form->ServiceItemSP->Locate(QStringLiteral("LUBookingServiceItemID"), item));
    messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to delete selected service item?"),
                    mrYes);
    if (item == 511)
      messages.Expect(TMsgDlgType::mtInformation,
                      QStringLiteral("Can not delete selected service item, service item is in use."));
    form->DeleteItemAction->trigger();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"LUBookingServiceItemID\"::text, ',') FROM \"LU_BookingServiceItem\"")),
            QStringLiteral("511"));
}

// Adding an attribute while an item is being typed posts the item first;
// both are kept by Save.
TEST_F(BookingServiceFrmTest, AnAttributeAddedUnderANewItemIsStoredWithIt) {
  TBookingServiceDetailsFrm *form = OpenOn(51);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->NewItemAction->trigger();
  form->ServiceItemSP->FieldByName(u"ItemName").SetValue(QStringLiteral("Afternoon tea"));
  form->AddAttributeAction->trigger();
  EXPECT_EQ(form->ServiceItemSP->State(), TDataSetState::dsBrowse);
  ASSERT_EQ(form->ServiceAttribSP->State(), TDataSetState::dsInsert) << Said();
  form->ServiceAttribSP->FieldByName(u"FieldName").SetValue(QStringLiteral("Dietary needs"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(i.\"ItemName\" || ':' || f.\"FieldName\", ',') "
                                  "FROM \"LU_BookingServiceItem\" i JOIN \"LU_BookingServiceItemField\" f "
                                  "USING (\"LUBookingServiceItemID\")")),
            QStringLiteral("Afternoon tea:Dietary needs"));
}

} // namespace
