// The e-mail template editor on its own transaction, and the merge-field
// lists the field picker offers.

#include "../core/ModalDriver.h"
#include "ReportingFixture.h"

#include "ADODataSet.h"
#include "DlgEmailTemplate.h"
#include "DlgSelectDocument.h"
#include "DlgSelectFields.h"
#include "DialogRoads.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

namespace {

// The document picker answered with these documents.
std::unique_ptr<QTimer> PickTemplateDocuments(QList<qint64> ids) {
  // The list is captured by value because the lambda runs only after this function has returned.
  // Keep the returned timer alive until the click that opens the picker has come back: destroying
  // a QTimer stops it, and then nobody would answer the modal dialog.
  return OnNextModal<TSelectDocumentDlg>([ids](TSelectDocumentDlg &picker) {
    picker.SelectedDocumentIDs = ids;
    picker.accept();
  });
}

// Seeds two templates and three documents for each test. The dialog lists 'Job closed' first, so
// its record 1 is template 2 and SetRecNo(2) goes to template 1. Tests that add attachments
// straight after opening therefore attach to template 2.
class EmailTemplateTest : public ReportingTest {
protected:
  void SetUp() override {
    ReportingTest::SetUp();
    Sql(QStringLiteral("INSERT INTO \"EmailTemplate\" (\"EmailTemplateID\", \"Name\", \"Subject\", \"Message\") "
                       "VALUES (1, 'Job issued', 'Job issued', 'Hello'), (2, 'Job closed', 'Closed', 'Bye')"));
    Sql(QStringLiteral("INSERT INTO \"LU_DocumentCategory\" (\"DocumentCategoryID\", \"DocumentCategoryDesc\") "
                       "VALUES (80, 'Terms')"));
    // No attachment rows are seeded, so whatever a test finds in EmailTemplateAttachment was put
    // there through the dialog.
    Sql(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentCategoryID\", \"DocumentName\") "
                       "VALUES (81, 80, 'Terms.pdf'), (82, 80, 'Rates.pdf'), (83, 80, 'Map.pdf')"));
  }
  // What the stored templates hold, seen from another connection.
  QString Stored() const {
    // Gives one line such as "Job issued/Job issued/Hello;Job closed/Closed/Bye | 2:83", with
    // templates by id and attachments as template:document in the order of their own ids. With no
    // attachments string_agg yields NULL, which concat treats as empty, so the line then ends in "
    // | ". Work in a transaction still open on the dialog's side does not show here.
    return Scalar(QStringLiteral(
        "SELECT concat(string_agg(concat_ws('/', t.\"Name\", t.\"Subject\", t.\"Message\"), ';' ORDER BY t.\"EmailTemplateID\"), "
        "' | ', (SELECT string_agg(concat(a.\"EmailTemplateID\", ':', a.\"DocumentID\"), ',' "
        "ORDER BY a.\"EmailTemplateAttachmentID\") FROM \"EmailTemplateAttachment\" a)) FROM \"EmailTemplate\" t"));
  }
  // The document picker answered with these documents.
  static std::unique_ptr<QTimer> PickDocuments(QList<qint64> ids) { return PickTemplateDocuments(std::move(ids)); }
  // Reads the names from the data set rather than the grid, without moving its current record.
  // Rows here count from 0, whereas RecNo and SetRecNo count from 1.
  static QStringList Attached(const TEmailTemplateDlg &dialog) {
    QStringList names;
    for (int row = 0; row < dialog.AttachmentSP->RecordCount(); ++row)
      names << dialog.AttachmentSP->DisplayTextAt(row, dialog.AttachmentSP->FieldByName(u"DocumentName").Index());
    return names;
  }
};


// Changes both kinds of data, an attachment list and a text, and leaves the edited template before
// cancelling. By then the edit has been posted, so Cancel has to undo written rows and not merely
// throw away what is in the controls.
TEST_F(EmailTemplateTest, CancelTakesBackEditedTextsAndAttachments) {
  ASSERT_EQ(Stored(), QStringLiteral("Job issued/Job issued/Hello;Job closed/Closed/Bye | "));
  TEmailTemplateDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Email Template"));
  ASSERT_EQ(dialog.EmailListSP->RecordCount(), 2);
  // Fixes the starting record, on which the later steps depend: the attachments and the new
  // subject belong to 'Job closed', and record 2 is the untouched 'Job issued'.
  EXPECT_EQ(dialog.EmailListSP->FieldByName(u"Name").AsString(), QStringLiteral("Job closed"));
  {
    const auto driver = PickDocuments({81, 82});
    dialog.AddAttachmentBtn->click();
  }
  EXPECT_EQ(Attached(dialog), (QStringList{QStringLiteral("Terms.pdf"), QStringLiteral("Rates.pdf")}));
  dialog.SubjectEdit->setText(QStringLiteral("Closed at last"));
  // Moving to the other template posts the edit and shows that one's list.
  dialog.EmailListSP->SetRecNo(2);
  EXPECT_TRUE(Attached(dialog).isEmpty());
  EXPECT_EQ(dialog.SubjectEdit->text(), QStringLiteral("Job issued"));
  dialog.TemplateCancelBtn->click();
  // The same text as at the start shows that neither the posted subject nor the two attachments
  // were committed.
  EXPECT_EQ(Stored(), QStringLiteral("Job issued/Job issued/Hello;Job closed/Closed/Bye | "));
}

// Runs add, replace and remove in one session, then inserts merge fields into the message, and
// looks at the database only after OK. The attachments go from 81, 82 to 81, 83 and end as 83
// alone.
TEST_F(EmailTemplateTest, OkStoresTextsFieldsAndAttachmentChanges) {
  TEmailTemplateDlg dialog;
  {
    const auto driver = PickDocuments({81, 82});
    dialog.AddAttachmentBtn->click();
  }
  // The second attachment is replaced, the first removed.
  dialog.AttachmentSP->SetRecNo(2);
  {
    const auto driver = PickDocuments({83});
    dialog.ReplaceAttachmentBtn->click();
  }
  // Replacing must leave the cursor on the replaced row. The next step moves to record 1 on
  // purpose, so that Terms.pdf is removed and the new Map.pdf stays.
  EXPECT_EQ(dialog.AttachmentSP->RecNo(), 2);
  dialog.AttachmentSP->SetRecNo(1);
  dialog.RemoveAttachmentBtn->click();
  EXPECT_EQ(Attached(dialog), QStringList{QStringLiteral("Map.pdf")});
  EXPECT_EQ(dialog.AttachmentGrid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Category"));

  // Two fields of the template's record, at the cursor, in the order picked.
  QTextCursor cursor = dialog.MessageMemo->textCursor();
  // Position 2 in "Bye" lies between "By" and "e", so text put in at the cursor can be told from
  // text added at either end.
  cursor.setPosition(2);
  dialog.MessageMemo->setTextCursor(cursor);
  {
    const auto driver = OnNextModal<TSelectFieldsDlg>([](TSelectFieldsDlg &picker) {
      EXPECT_EQ(picker.FieldListKind(), sfEmailTemplate);
      // Row 1 is selected before row 0, the reverse of their order in the grid. The message then
      // reads CallerLocation before CallerName, which it would not if the fields were taken from
      // top to bottom.
      for (int row : {1, 0})
        picker.FieldGrid->selectionModel()->select(picker.FieldGrid->model()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
      picker.accept();
    });
    dialog.InsertFieldBtn->click();
  }
  EXPECT_EQ(dialog.MessageMemo->toPlainText(), QStringLiteral("By<<CallerLocation>><<CallerName>>e"));
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Only template 2 has changed, and 83 is its one attachment: 81 was removed and 82 replaced
  // before anything was committed.
  EXPECT_EQ(Stored(), QStringLiteral("Job issued/Job issued/Hello;Job closed/Closed/By<<CallerLocation>><<CallerName>>e | 2:83"));
}

// A pick of several documents is not all or nothing: it stops at the first one refused and keeps
// those already added.
TEST_F(EmailTemplateTest, ARefusedDocumentIsToldAndTheOnesBeforeItStay) {
  TEmailTemplateDlg dialog;
  // Nothing to remove or replace: nothing happens.
  dialog.RemoveAttachmentBtn->click();
  dialog.ReplaceAttachmentBtn->click();
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not add document. "));
  {
    // No document 99999 is seeded. It stands in the middle so that both sides are tested: 81 is
    // attached before the refusal, and 82, though it exists, is no longer tried.
    const auto driver = PickDocuments({81, 99999, 82});
    dialog.AddAttachmentBtn->click();
  }
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Can not add document. ")));
  EXPECT_EQ(Attached(dialog), QStringList{QStringLiteral("Terms.pdf")});
  dialog.TemplateOkBtn->click();
  // The refusal must not spoil the transaction either, since OK still has to commit the attachment
  // of 81.
  EXPECT_TRUE(Stored().endsWith(QStringLiteral(" | 2:81")));
}

// A template offers what a reader of the e-mail understands: the names of
// the records a job points at, not their keys.
TEST_F(EmailTemplateTest, TemplateFieldsNameTheRecordsInsteadOfTheirKeys) {
  TSelectFieldsDlg picker;
  // The template is set before the kind, and the grid is read right after the kind is set, so that
  // call has to find the template's id already in place.
  picker.EmailTemplateID = 1;
  picker.SetFieldListKind(sfEmailTemplate);
  QStringList fields;
  for (int row = 0; row < picker.FieldGrid->model()->rowCount(); ++row)
    fields << picker.FieldGrid->model()->index(row, 0).data().toString();
  for (const char *name : {"ClientCompany.CompanyName", "Site.SiteName", "IssuedToCompany.CompanyName",
                           "JobStatus.JobStatusDescription", "JobDesc"})
    EXPECT_TRUE(fields.contains(QString::fromLatin1(name))) << name << " in " << fields.join(QLatin1Char(' ')).toStdString();
  for (const char *key : {"JobID", "ClientCompanyID", "SiteID", "JobStatusID", "RecordLockedBy"})
    EXPECT_FALSE(fields.contains(QString::fromLatin1(key))) << key;
}

// The lists of fields the picker offers: the columns of a record's table,
// none while that table is not installed, and the e-mail pictures by name.
struct FieldListCase {
  // Becomes the last part of the test's name, so it has to be unique in the list and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char *label;
  int kind;
  int emailTemplateId;
  const char *first; // null: an empty list
};

class MergeFieldLists : public EmailTemplateTest, public ::testing::WithParamInterface<FieldListCase> {};

TEST_P(MergeFieldLists, OfferTheFieldsOfTheirRecords) {
  Sql(QStringLiteral("INSERT INTO \"EmailResource\" (\"EmailResourceID\", \"ResourceName\") VALUES (5, 'Logo')"));
  // The merge table name holds a double quote and a second statement. Template 3 has to give an
  // empty list, so the name must not reach the database as SQL.
  Sql(QStringLiteral("INSERT INTO \"EmailTemplate\" (\"EmailTemplateID\", \"Name\", \"MergeTableName\") "
                     "VALUES (3, 'Not a table', 'Job\"; DROP TABLE \"Job')"));
  const FieldListCase &c = GetParam();
  TSelectFieldsDlg picker;
  picker.EmailTemplateID = c.emailTemplateId;
  picker.SetFieldListKind(c.kind);
  // An empty list still has a model with no rows; the row counts below would otherwise go through
  // a null pointer.
  ASSERT_NE(picker.FieldGrid->model(), nullptr);
  if (!c.first) {
    EXPECT_EQ(picker.FieldGrid->model()->rowCount(), 0);
    return;
  }
  ASSERT_GT(picker.FieldGrid->model()->rowCount(), 0);
  EXPECT_EQ(picker.FieldGrid->model()->index(0, 0).data().toString(), QString::fromUtf8(c.first));
}

// The two empty cases differ: template 3 exists but names no table, while 77 is not in the
// database at all. Kinds that do not depend on a template pass 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MergeFieldLists,
    ::testing::Values(FieldListCase{"ScheduleFields", sfSchedule, 0, "ScheduleID"},
                      FieldListCase{"ContractFields", sfContract, 0, "ContractID"},
                      FieldListCase{"TemplateOfJobs", sfEmailTemplate, 1, "CallerName"},
                      FieldListCase{"TemplateNamingNoTable", sfEmailTemplate, 3, nullptr},
                      FieldListCase{"UnknownTemplate", sfEmailTemplate, 77, nullptr},
                      FieldListCase{"Pictures", sfEmailResource, 0, "Logo"}),
    [](const auto &info) { return std::string(info.param.label); });

// A subject typed into a template, or a document attached, then the lists
// let go of it (another template chosen, the list read again) or not, then
// OK or Cancel: it is stored exactly when the user said OK. The dialog has
// no pages.
struct TemplateList {
  const char *label;
  // Plain function pointers are enough because the lambdas below capture nothing; whatever they
  // need they reach through the dialog.
  void (*type)(TEmailTemplateDlg &);
  void (*reread)(TEmailTemplateDlg &);
  const char *typed; // how many typed rows the database holds
};

// Each query matches only the typed value, so its count is 0 before OK and 1 after. The message
// text goes in at the start of the memo, making "Typed Bye", which is what LIKE 'Typed %' looks
// for.
const TemplateList kTemplateLists[] = {
    {"Subject",
     [](TEmailTemplateDlg &dialog) {
       // Selecting first makes the keys replace "Closed", so the subject is exactly "Typed". Key
       // clicks also raise the signals of real typing, such as textEdited, which setText does not.
       dialog.SubjectEdit->selectAll();
       QTest::keyClicks(dialog.SubjectEdit, QStringLiteral("Typed"));
     },
     [](TEmailTemplateDlg &dialog) {
       dialog.EmailListSP->Close();
       dialog.EmailListSP->Open();
     },
     "SELECT count(*) FROM \"EmailTemplate\" WHERE \"Subject\" = 'Typed'"},
    {"Message", [](TEmailTemplateDlg &dialog) { dialog.MessageMemo->insertPlainText(QStringLiteral("Typed ")); },
     [](TEmailTemplateDlg &dialog) {
       dialog.EmailListSP->Close();
       dialog.EmailListSP->Open();
     },
     "SELECT count(*) FROM \"EmailTemplate\" WHERE \"Message\" LIKE 'Typed %'"},
    {"Attachments",
     [](TEmailTemplateDlg &dialog) {
       const auto driver = PickTemplateDocuments({83});
       dialog.AddAttachmentBtn->click();
     },
     [](TEmailTemplateDlg &dialog) { dialog.RefreshAttachments(); },
     "SELECT count(*) FROM \"EmailTemplateAttachment\" WHERE \"DocumentID\" = 83"},
};

// Pairs each list with each way of leaving it, so a new entry in kTemplateLists is tried on all of
// them without further code.
class TemplateNoLossTest : public EmailTemplateTest,
                           public ::testing::WithParamInterface<std::tuple<TemplateList, TDialogRoad>> {};

TEST_P(TemplateNoLossTest, WhatIsTypedIsKeptByOkAndDroppedByCancel) {
  const auto &[list, road] = GetParam();
  TEmailTemplateDlg dialog;
  // Changing the row below goes to record 2, which leaves the edited row only if the dialog starts
  // on record 1.
  ASSERT_EQ(dialog.EmailListSP->RecNo(), 1);
  list.type(dialog);
  // ChangePage is filtered out where the suite is instantiated and does nothing here; its case
  // keeps the switch complete for the enumeration.
  switch (road.Step) {
  case TDialogRoad::None:
  case TDialogRoad::ChangePage: break;
  case TDialogRoad::ChangeRow: dialog.EmailListSP->SetRecNo(2); break;
  case TDialogRoad::Reread: list.reread(dialog); break;
  }
  EXPECT_EQ(Scalar(QString::fromLatin1(list.typed)), QStringLiteral("0")) << "nothing is committed before OK";
  (road.Ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  EXPECT_EQ(dialog.result(), int(road.Ok ? QDialog::Accepted : QDialog::Rejected));
  EXPECT_EQ(Scalar(QString::fromLatin1(list.typed)), road.Ok ? QStringLiteral("1") : QStringLiteral("0"));
  // Both buttons have to close without asking or telling the user anything, even after a change.
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Lists, TemplateNoLossTest,
                         ::testing::Combine(::testing::ValuesIn(kTemplateLists),
                                            ::testing::ValuesIn(DialogRoadsWithout({TDialogRoad::ChangePage}))),
                         [](const auto &info) {
                           return DialogRoadName(std::get<0>(info.param).label, std::get<1>(info.param));
                         });

} // namespace
