/*
 * Tests how the data module fills default values into a row and how it marks required editors that
 * are still empty. The job row lives in memory while the rules are rows in database tables, so a
 * test first writes its rules, then calls the module on the row, and finally checks the values,
 * the dataset's state, the messages and the editors' colours. The second fixture builds on the
 * first and binds editors to the same row, so it too starts with a status filled in and the
 * priority, date and cost empty.
 */
#include "ADODataSet.h"
#include "DataModuleFixture.h"
#include "FieldBindings.h"

#include <QApplication>
#include <QLineEdit>

// A job row in memory, as a record form holds it before the defaults apply.
class DefaultFieldsTest : public DataModuleTest {
protected:
  // Leaves one posted row in browse state with only JobID and Status filled. The tests depend on
  // both halves: Status shows that a filled field is kept, and the null fields are there to be
  // filled.
  void SetUp() override {
    DataModuleTest::SetUp();
    job.setObjectName(QStringLiteral("JobSP"));
    job.AddField(QStringLiteral("JobID"), TFieldType::ftInteger);
    job.AddField(QStringLiteral("Status"), TFieldType::ftString, 20);
    job.AddField(QStringLiteral("Priority"), TFieldType::ftInteger);
    job.AddField(QStringLiteral("Urgent"), TFieldType::ftBoolean);
    job.AddField(QStringLiteral("Raised"), TFieldType::ftDate);
    job.AddField(QStringLiteral("Cost"), TFieldType::ftCurrency);
    job.Open();
    job.Append();
    job.FieldByName(u"JobID").SetValue(1);
    job.FieldByName(u"Status").SetValue(QStringLiteral("Open"));
    job.Post();
  }
  // Rows of the defaults table: field, value, field's and table's display names.
  void Defaults(std::initializer_list<std::array<const char *, 4>> rows) const {
    // Numbering starts again at 1 on each call, so a test passes all its rows at once. The order
    // given is also the order of the numbers.
    int id = 0;
    for (const auto &r : rows) {
      // A null pointer becomes an SQL NULL, which is how a row goes without display names.
      const auto text = [](const char *s) { return s ? DataModuleTest::Text(QString::fromUtf8(s)) : SqlParam::Null(); };
      Sql(QStringLiteral("INSERT INTO \"sa_DefaultField\" (\"DefaultFieldID\", \"TableName\", \"FieldName\", \"Value\", "
                         "\"FieldDisplayName\", \"TableDisplayName\") VALUES ($1, 'Job', $2, $3, $4, $5)"),
          {Int(++id), text(r[0]), text(r[1]), text(r[2]), text(r[3])});
    }
  }
  TMemTable job;
};

// "status" is written in lower case on purpose: it must find the field Status and then leave it
// alone, because "Open" is already there.
TEST_F(DefaultFieldsTest, FillsOnlyEmptyFieldsAndPutsABrowsedRowInEdit) {
  Defaults({{"Priority", "3", nullptr, nullptr},
            {"status", "New", nullptr, nullptr},
            {"Urgent", "True", nullptr, nullptr},
            {"Raised", "2024-01-31", nullptr, nullptr},
            {"Cost", "12.50", nullptr, nullptr}});
  ASSERT_EQ(job.State(), TDataSetState::dsBrowse);
  dm->ApplyDefaultFields(job, QStringLiteral("Job"));
  // The module puts the row in edit to write to it and leaves it there, so posting or cancelling
  // is up to the caller.
  EXPECT_EQ(job.State(), TDataSetState::dsEdit);
  EXPECT_EQ(job.FieldByName(u"Priority").AsInteger(), 3);
  EXPECT_EQ(job.FieldByName(u"Status").AsString(), QStringLiteral("Open"));
  EXPECT_TRUE(job.FieldByName(u"Urgent").AsBoolean());
  EXPECT_EQ(job.FieldByName(u"Raised").AsDate(), QDate(2024, 1, 31));
  // A unit is a ten-thousandth, so 12.50 is 12.50 x 10000 = 125000 units.
  EXPECT_EQ(job.FieldByName(u"Cost").AsCurrency(), TMoney::FromUnits(125000));
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Last().toStdString();
  // The dataset the defaults are read from must be closed again after the call.
  EXPECT_FALSE(dm->DefaultFieldsSP->Active());
}

TEST_F(DefaultFieldsTest, ANewRowStaysInInsert) {
  Defaults({{"Priority", "2", nullptr, nullptr}});
  // Adds a second, unposted row. The module must write into it as it stands, without posting it or
  // changing its state.
  job.Append();
  dm->ApplyDefaultFields(job, QStringLiteral("Job"));
  EXPECT_EQ(job.State(), TDataSetState::dsInsert);
  EXPECT_EQ(job.FieldByName(u"Priority").AsInteger(), 2);
  // Another table's defaults do not apply.
  dm->ApplyDefaultFields(job, QStringLiteral("Site"));
  EXPECT_EQ(job.FieldByName(u"Priority").AsInteger(), 2);
}

// Of the five rows four are faulty, each in its own message and in the order of the rows. The
// valid one comes last, which shows that a faulty row does not stop the ones after it.
TEST_F(DefaultFieldsTest, UnknownFieldsAndBadValuesAreReportedAndTheRestApplies) {
  Defaults({{"Colour", "Red", "Colour Code", "Jobs"},
            {"Priority", "high", "Priority Level", "Jobs"},
            {"Zone", "North", nullptr, nullptr},
            {"Raised", "31/02/2024", "Date Raised", "Jobs"},
            {"Urgent", "True", "Urgent", "Jobs"}});
  dm->ApplyDefaultFields(job, QStringLiteral("Job"));
  const QList<TMessageRequest> shown = messages.Shown();
  ASSERT_EQ(shown.size(), 4);
  EXPECT_EQ(shown[0].text, QStringLiteral("Unknown field 'Colour Code' in table Jobs.\r\n\r\n"
                                          "Please check you default fields setup."));
  // An unknown field is reported as information, a value that cannot be converted as an error.
  EXPECT_EQ(shown[0].kind, TMsgDlgType::mtInformation);
  EXPECT_EQ(shown[1].text, QStringLiteral("'high' is not a valid value for field Priority Level in table Jobs.\r\n\r\n"
                                          "Please check your default fields setup."));
  EXPECT_EQ(shown[1].kind, TMsgDlgType::mtError);
  // This row has no display names, so the message falls back on the field's and the table's own
  // names, "Zone" and "Job".
  EXPECT_EQ(shown[2].text, QStringLiteral("Unknown field 'Zone' in table Job.\r\n\r\n"
                                          "Please check you default fields setup."));
  EXPECT_EQ(shown[3].text, QStringLiteral("'31/02/2024' is not a valid value for field Date Raised in table Jobs."
                                          "\r\n\r\nPlease check your default fields setup."));
  // A rejected value leaves its field null; "31/02/2024" is not turned into some nearby date.
  EXPECT_TRUE(job.FieldByName(u"Priority").IsNull());
  EXPECT_TRUE(job.FieldByName(u"Raised").IsNull());
  EXPECT_TRUE(job.FieldByName(u"Urgent").AsBoolean());
  EXPECT_FALSE(dm->DefaultFieldsSP->Active());
}

// A form with editors bound to the job row; Status and Priority must be
// filled before saving, Notes need not.
class MandatoryFieldsTest : public DefaultFieldsTest {
protected:
  // Two of the four rules must have no effect on a job: Cost is listed but not required to save,
  // and Raised is required, but for table 2, Visit. Any existing entry for Job is deleted first,
  // so that its number and rules are the ones given here.
  void SetUp() override {
    DefaultFieldsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
      DELETE FROM "sa_DataTable" WHERE "TableName" = 'Job';
      INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName") VALUES (1, 'Job', 'Jobs'), (2, 'Visit', 'Visits');
      INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName", "RequiredToSave")
      VALUES (1, 1, 'status', 'Status', true), (2, 1, 'Priority', 'Priority', true),
             (3, 1, 'Cost', 'Cost', false), (4, 2, 'Raised', 'Raised', true);
    )SQL"));
    bindings = new TFieldBindings(&job, &form);
    statusEdit = new QLineEdit(&form);
    priorityEdit = new QLineEdit(&form);
    costEdit = new QLineEdit(&form);
    raisedEdit = new QLineEdit(&form);
    bindings->Text(statusEdit, QStringLiteral("Status"));
    bindings->Number(priorityEdit, QStringLiteral("Priority"));
    bindings->Money(costEdit, QStringLiteral("Cost"));
    bindings->Text(raisedEdit, QStringLiteral("Raised"));
    // Paints every editor in a colour of the test's own. Afterwards an editor the check never
    // touched can be told from one it has set back to the normal colour.
    for (QLineEdit *e : {statusEdit, priorityEdit, costEdit, raisedEdit}) {
      QPalette p = e->palette();
      p.setColor(QPalette::Base, kUntouched);
      e->setPalette(p);
    }
  }
  static QColor base(const QWidget *w) { return w->palette().color(QPalette::Base); }
  static inline const QColor kUntouched{10, 20, 30};
  static inline const QColor kMissing{255, 170, 170};

  // The editors are children of this widget and are destroyed with it. The job row belongs to the
  // base class, so it outlives the form and the bindings on it.
  QWidget form;
  TFieldBindings *bindings = nullptr;
  QLineEdit *statusEdit = nullptr, *priorityEdit = nullptr, *costEdit = nullptr, *raisedEdit = nullptr;
};

TEST_F(MandatoryFieldsTest, MarksEmptyRequiredFieldsAndClearsFilledOnes) {
  // The application's default for this kind of widget, which is what an editor returns to when its
  // field is filled.
  const QColor window = QApplication::palette(statusEdit).color(QPalette::Base);
  EXPECT_FALSE(dm->CheckMandatoryFields(&form, job, QStringLiteral("Job")));
  // Status is filled, so its editor is actively reset: it shows the normal colour, not the one
  // painted in the set-up.
  EXPECT_EQ(base(statusEdit), window);
  EXPECT_EQ(base(priorityEdit), kMissing);
  EXPECT_EQ(base(costEdit), kUntouched) << "not required";
  EXPECT_EQ(base(raisedEdit), kUntouched) << "required only in another table";
  EXPECT_FALSE(dm->MandatoryFieldSP->Active());

  // The value is not posted; the check accepts what is in the row being edited.
  job.Edit();
  job.FieldByName(u"Priority").SetValue(2);
  EXPECT_TRUE(dm->CheckMandatoryFields(&form, job, QStringLiteral("Job")));
  EXPECT_EQ(base(priorityEdit), window);
}

// The other dataset has a Priority field too, and it is empty, but no editor on the form is bound
// to it. With no editor to mark, the check returns true.
TEST_F(MandatoryFieldsTest, EditorsOfAnotherDatasetAreLeftAlone) {
  TMemTable other;
  other.AddField(QStringLiteral("Priority"), TFieldType::ftInteger);
  other.Open();
  EXPECT_TRUE(dm->CheckMandatoryFields(&form, other, QStringLiteral("Job")));
  EXPECT_EQ(base(priorityEdit), kUntouched);
}
