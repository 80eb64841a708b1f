/*
 * Drives the document form against a PostgreSQL database: a test puts its rows in with SQL, opens
 * the form with OpenForm, triggers its actions as a user would, and reads the tables back to see
 * what was stored. File and category dialogs are answered by a ModalSequence, which has to be
 * started before the action that opens them; message boxes take the answers queued in the
 * fixture's messages object beforehand. An edit runs from EditAction through a change to
 * SaveAction or CancelAction, and FormState shows whether each step took hold. Where one test runs
 * several cases in a loop, each case adds its own document, so what it counts is not mixed with an
 * earlier case.
 */
#include "DocumentsFixture.h"

#include "../core/ModalDriver.h"
#include "ADODataSet.h"
#include "DlgDocumentCategory.h"
#include "DlgViewDocument.h"
#include "FormRegistry.h"
#include "FrmDocumentDetails.h"
#include "MessageService.h"
#include "SubsystemHooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A file dialog answered with files of one folder, typed as a user would.
std::function<void(QFileDialog &)> ChooseFiles(const QString &folder, const QStringList &names) {
  // Both arguments are captured by value because the lambda runs later, when the dialog appears,
  // and the caller's temporaries are gone by then.
  return [folder, names](QFileDialog &box) {
    box.setDirectory(folder);
    QStringList quoted;
    for (const QString &name : names)
      quoted << QLatin1Char('"') + name + QLatin1Char('"');
    // A single name is selected by its full path. Several are typed into the name field in the
    // quoted form Qt splits into separate files, such as "alpha.txt" "gamma.txt"; these names are
    // relative, so the folder has to be set first.
    if (names.size() == 1)
      box.selectFile(QDir(folder).filePath(names.constFirst()));
    else if (auto *edit = box.findChild<QLineEdit *>())
      edit->setText(quoted.join(QLatin1Char(' ')));
    // QFileDialog declares accept as protected, so it is reached by name through the meta-object.
    QMetaObject::invokeMethod(&box, "accept");
  };
}

// Replaces the contact list with two fixed rows, so no contact tables have to be filled. The loan
// test relies on both: 7 is the borrower already there, whose name appears in the refusal, and 8
// is the new one.
const char *const kContacts = R"SQL(
CREATE OR REPLACE FUNCTION "CompanyContact_List"()
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql IMMUTABLE AS $$
  VALUES (7, 'Dana Reyes'::varchar, 'Acme'::varchar, false), (8, 'Lee Park'::varchar, 'Acme'::varchar, false)
$$;
)SQL";

// A record form the register opens a link's record on, as the registry
// sees it: it logs the record and the part it is moved to.
class TLinkedRecordTestFrm : public QWidget, public TRecordFormLink {
  Q_OBJECT
public:
  // Shared by all instances, because the test is not handed the form that the registry creates. It
  // keeps growing until it is cleared, so clear it before each opening that is to be checked.
  static QStringList &Log() {
    static QStringList log;
    return log;
  }
  void RunSearchOnOpen() override {}
  void SetPrimaryID(qint64 id) override { Log() << QStringLiteral("record %1").arg(id); }
  void SetFormState(int) override {}
  void RunToolbarActionSearch(int, bool, bool) override {}
  // Not part of the overridden interface: Q_INVOKABLE makes it callable by name through the
  // meta-object, which needs the Q_OBJECT above and the .moc include at the end.
  Q_INVOKABLE void GotoContact(qint64 id) { Log() << QStringLiteral("contact %1").arg(id); }
};

} // namespace

class DocumentDetailsFrmTest : public DocumentsTest {
protected:
  // The base has to be set up first, since Sql and dm are used right after it.
  void SetUp() override {
    DocumentsTest::SetUp();
    Sql(QString::fromUtf8(kContacts));
    // Edit locks name their holder by user name, so this one must differ from the name given to
    // LogInOther.
    dm->UserName = QStringLiteral("admin");
  }
  // Opens the form in browse state. With 0 no record is loaded, which suits tests that begin with
  // a search or an import; the key is 64 bits wide for the test with very large keys.
  TDocumentDetailsFrm *OpenForm(qint64 documentId) {
    auto *form = Keep(new TDocumentDetailsFrm);
    // EXPECT rather than ASSERT, because the fatal macros only compile in functions that return
    // void.
    EXPECT_FALSE(form->CreationFailed()) << messages.Last().toStdString();
    if (documentId > 0)
      form->SetPrimaryID(documentId);
    form->SetFormState(fsBrowse);
    return form;
  }

  // A second user with a data module and a session of their own.
  TMainDM *LogInOther(const QString &name) {
    // The key is drawn inside the INSERT and handed back by RETURNING, so the test never has to
    // guess a free user number.
    const int id = Scalar(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"SecurityLevel\") "
                                         "VALUES (\"sa_GetNextID\"('sa_User'), $1, 1) RETURNING \"UserID\""),
                          {Text(name)})
                       .toInt();
    auto other = std::make_unique<TMainDM>();
    other->ADOConnection->SetConnectionString(ConnStr());
    other->ADOConnection->Open();
    other->SetUserID(id);
    other->UserName = name;
    // Run on the new module's own connection, not on dm's, so that the session registered belongs
    // to the other user.
    other->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"($1)"), {Int(id)});
    // After the move the local pointer is null, so the result is read from the list. The list owns
    // the module, and the raw pointer stays good as long as its entry does.
    others.push_back(std::move(other));
    return others.back().get();
  }
};

// --- a new version of the file ----------------------------------------------------------

TEST_F(DocumentDetailsFrmTest, ImportingANewVersionKeepsTheOldNameAndBytesAsHistory) {
  struct Case {
    const char *title;
    const char *chosen;               // file picked in the open dialog
    std::initializer_list<int> answers; // to the different-name question
    bool chooseAgainThenCancel;       // No brings the dialog back: cancel it
    bool imported;
  };
  const Case cases[] = {
      {"same name, no question", "plan.txt", {}, false, true},
      {"other name, confirmed", "plan-v2.txt", {mrYes}, false, true},
      {"other name, refused, then cancelled", "plan-v2.txt", {mrNo}, true, false},
  };
  const QString folder = scratch.path();
  // Both files hold the same bytes, so the cases differ only in the chosen name and in the answer
  // given.
  WriteScratchFile(QStringLiteral("plan.txt"), "new bytes");
  WriteScratchFile(QStringLiteral("plan-v2.txt"), "new bytes");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    const int id = AddDocument(QStringLiteral("plan.txt"), "old bytes");
    // Gives the old version a date and a user that the running test could not produce. If the
    // history row were stamped at import time instead of copied, it would show today and user 1
    // rather than 2020-03-04 and 42.
    Sql(QStringLiteral("UPDATE \"Document\" SET \"DateEntered\" = '2020-03-04 05:06:07', \"EnteredBy\" = 42 "
                       "WHERE \"DocumentID\" = $1"),
        {Int(id)});
    TDocumentDetailsFrm *form = OpenForm(id);
    form->EditAction->trigger();
    ASSERT_EQ(form->FormState, fsEdit);
    messages.Clear();
    messages.Answer(c.answers);
    ModalSequence script;
    script.Then<QFileDialog>(ChooseFiles(folder, {QString::fromUtf8(c.chosen)}));
    // Refusing the other name reopens the file dialog, so the sequence needs a second step that
    // cancels it.
    if (c.chooseAgainThenCancel)
      script.Then<QFileDialog>([](QFileDialog &box) { box.reject(); });
    script.Start();
    form->ImportDocumentAction->trigger();
    EXPECT_TRUE(script.Done());
    // The number of boxes must equal the number of queued answers: none for the same name, one for
    // each case with another name.
    EXPECT_EQ(messages.Shown().size(), c.answers.size());
    // Saving also runs in the case that imported nothing; the form must still return to browsing
    // and give up its lock.
    form->SaveAction->trigger();
    ASSERT_EQ(form->FormState, fsBrowse) << messages.Last().toStdString();

    // The common tail of the history queries; each one puts its own SELECT list and FROM in front.
    const QString history = QStringLiteral("\"DocumentHistory\" WHERE \"DocumentID\" = $1");
    if (c.imported) {
      EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM ") + history, {Int(id)}), QStringLiteral("1"));
      EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentName\" FROM ") + history, {Int(id)}),
                QStringLiteral("plan.txt"));
      EXPECT_EQ(Scalar(QStringLiteral("SELECT convert_from(\"Document\", 'UTF8') FROM ") + history, {Int(id)}),
                QStringLiteral("old bytes"));
      EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DateEntered\"::text || '/' || \"EnteredBy\" FROM ") + history,
                       {Int(id)}),
                QStringLiteral("2020-03-04 05:06:07/42"));
      // The form's own history list has to show the row as well, without the form being opened
      // again.
      EXPECT_EQ(form->HistorySP->RecordCount(), 1);
      // For the confirmed rename this reads "plan-v2.txt/new bytes/1": the document takes the new
      // name and bytes and the current user, while the old ones live on in the history.
      EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentName\" || '/' || convert_from(\"Document\", 'UTF8') || '/' || "
                                      "\"EnteredBy\" FROM \"Document\" WHERE \"DocumentID\" = $1"),
                       {Int(id)}),
                QString::fromUtf8(c.chosen) + QStringLiteral("/new bytes/1"));
    } else {
      EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM ") + history, {Int(id)}), QStringLiteral("0"));
      EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentName\" || '/' || convert_from(\"Document\", 'UTF8') "
                                      "FROM \"Document\" WHERE \"DocumentID\" = $1"),
                       {Int(id)}),
                QStringLiteral("plan.txt/old bytes"));
    }
    // coalesce turns an empty lock into '', which equals a null QString, so this passes once the
    // lock is released.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(\"RecordLockedBy\", '') FROM \"Document\" "
                                     "WHERE \"DocumentID\" = $1"),
                     {Int(id)}),
              QString());
  }
}

TEST_F(DocumentDetailsFrmTest, CancelDropsTheNewVersionAndItsHistoryRow) {
  // The file has the same name as the document, so no question about a different name comes up and
  // no answer has to be queued.
  WriteScratchFile(QStringLiteral("memo.txt"), "second");
  const int id = AddDocument(QStringLiteral("memo.txt"), "first");
  TDocumentDetailsFrm *form = OpenForm(id);
  form->EditAction->trigger();
  ModalSequence script;
  script.Then<QFileDialog>(ChooseFiles(scratch.path(), {QStringLiteral("memo.txt")}));
  script.Start();
  form->ImportDocumentAction->trigger();
  ASSERT_TRUE(script.Done());
  // The history row shows in the form before anything is saved. That makes the zero count further
  // down meaningful: Cancel had a row to take back.
  EXPECT_EQ(form->HistorySP->RecordCount(), 1);
  form->CancelAction->trigger();
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"DocumentHistory\" WHERE \"DocumentID\" = $1"), {Int(id)}),
            QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT convert_from(\"Document\", 'UTF8') FROM \"Document\" "
                                   "WHERE \"DocumentID\" = $1"),
                   {Int(id)}),
            QStringLiteral("first"));
}

// --- many files at once -----------------------------------------------------------------

TEST_F(DocumentDetailsFrmTest, ImportFilesStoresEachFileButRefusesAnEmptyOne) {
  const int category = AddCategory(QStringLiteral("Plans"));
  QDir(scratch.path()).mkdir(QStringLiteral("in"));
  const QString folder = scratch.filePath(QStringLiteral("in"));
  WriteScratchFile(QStringLiteral("in/alpha.txt"), "alpha");
  WriteScratchFile(QStringLiteral("in/empty.txt"), "");
  WriteScratchFile(QStringLiteral("in/gamma.txt"), "gamma");
  TDocumentDetailsFrm *form = OpenForm(0);
  form->GoBtnClick();
  // The search finds nothing, but its dataset is open. The two rows counted at the end can
  // therefore only come from the import.
  ASSERT_TRUE(form->sa_SearchResults_DS->Active());
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 0);

  ModalSequence script;
  // The steps follow the order in which the action asks: first the category for all the files,
  // then the files themselves.
  script
      .Then<TDocumentCategoryDlg>([](TDocumentCategoryDlg &dialog) {
        // Plans is the only category, so the first top-level row is the one to choose.
        dialog.DocumentCategoryTV->setCurrentIndex(dialog.DocumentCategoryTV->model()->index(0, 0));
        dialog.TemplateOkBtn->click();
      })
      .Then<QFileDialog>(ChooseFiles(folder, {QStringLiteral("alpha.txt"), QStringLiteral("empty.txt"),
                                              QStringLiteral("gamma.txt")}));
  script.Start();
  messages.Clear();
  form->ImportMultipleDocAction->trigger();
  ASSERT_TRUE(script.Done());

  // The empty file stands between two good ones, so this and the next check show that it is
  // reported once and that the import goes on to the file after it.
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Document \"empty.txt\" failed to upload. Document is empty.")});
  // Each entry reads name=bytes/category/user/lock, where '-' means no lock is left. With category
  // 5 the first would be "alpha.txt=alpha/5/1/-".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"DocumentName\" || '=' || convert_from(\"Document\", 'UTF8') || "
                                   "'/' || \"DocumentCategoryID\" || '/' || \"EnteredBy\" || '/' || "
                                   "coalesce(\"RecordLockedBy\", '-'), ',' ORDER BY \"DocumentName\") FROM \"Document\"")),
            QStringLiteral("alpha.txt=alpha/%1/1/-,gamma.txt=gamma/%1/1/-").arg(category));
  // Unlike a new version, which moves the old bytes to the history, a first import writes the same
  // bytes to both the document and its history.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(h.\"DocumentName\" || '=' || convert_from(h.\"Document\", 'UTF8'), "
                                   "',' ORDER BY h.\"DocumentName\") FROM \"DocumentHistory\" h")),
            QStringLiteral("alpha.txt=alpha,gamma.txt=gamma"));
  // Both documents join the open result list without a new search, and the form ends up on the
  // last one imported.
  EXPECT_EQ(form->sa_SearchResults_DS->RecordCount(), 2);
  const QString last = Scalar(QStringLiteral("SELECT \"DocumentID\" FROM \"Document\" WHERE \"DocumentName\" = 'gamma.txt'"));
  EXPECT_EQ(form->PrimaryID, last.toInt());
  EXPECT_EQ(form->MainDataSet->FieldByName(u"DocumentName").AsString(), QStringLiteral("gamma.txt"));
}

// --- loans ------------------------------------------------------------------------------

TEST_F(DocumentDetailsFrmTest, ANewLoanIsRefusedWhileAnotherIsNotReturned) {
  struct Case {
    const char *title;
    const char *returned; // of the loan already there; null: still out
    bool added;
  };
  const Case cases[] = {
      {"earlier loan returned", "2024-02-01", true},
      {"earlier loan still out", nullptr, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    const int id = AddDocument(QStringLiteral("manual.pdf"), "pdf");
    // The cast fixes the parameter's type, so the same statement takes both a date text and a
    // null. A null DateReturned is what marks the loan as still out.
    Sql(QStringLiteral("INSERT INTO \"DocumentUsage\" (\"DocumentUsageID\", \"DocumentID\", \"CompanyContactID\", "
                       "\"DateUsed\", \"DateReturned\") VALUES (\"sa_GetNextID\"('DocumentUsage'), $1, 7, "
                       "'2024-01-01', $2::timestamp)"),
        {Int(id), c.returned ? Text(QString::fromUtf8(c.returned)) : SqlParam::Null()});
    TDocumentDetailsFrm *form = OpenForm(id);
    form->EditAction->trigger();
    ASSERT_EQ(form->FormState, fsEdit);
    messages.Clear();
    form->NewUsageAction->trigger();
    if (c.added) {
      EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Last().toStdString();
      // The action leaves a new row open for input; only the contact is filled in here, and saving
      // the form posts it.
      ASSERT_EQ(form->UsageSP->State(), TDataSetState::dsInsert);
      form->UsageSP->FieldByName(u"CompanyContactID").SetValue(8);
      form->SaveAction->trigger();
      // FILTER limits the date to contact 8, so the earlier loan of 2024-01-01 cannot satisfy the
      // check. The test never sets DateUsed, so today's date must have been filled in for the new
      // row. The expected text is "2/" and today.
      EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) || '/' || (max(\"DateUsed\") FILTER "
                                       "(WHERE \"CompanyContactID\" = 8))::date::text FROM \"DocumentUsage\" WHERE \"DocumentID\" = $1"),
                       {Int(id)}),
                QStringLiteral("2/") + QDate::currentDate().toString(Qt::ISODate));
    } else {
      EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("This document is currently being used byDana Reyes")});
      // The refusal comes before any row is inserted: the list still holds just the first loan.
      // The form itself stays in edit, which is why it is cancelled next.
      EXPECT_EQ(form->UsageSP->State(), TDataSetState::dsBrowse);
      EXPECT_EQ(form->UsageSP->RecordCount(), 1);
      form->CancelAction->trigger();
    }
    EXPECT_EQ(form->FormState, fsBrowse);
  }
}

// --- edit locks -------------------------------------------------------------------------

TEST_F(DocumentDetailsFrmTest, EditOfADocumentLockedByAnotherUserNamesTheHolder) {
  TMainDM *bob = LogInOther(QStringLiteral("bob"));
  // A lock left in the row, and one held right now by bob's open form.
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "bob is editing" : "lock written in the row");
    const int id = AddDocument(QStringLiteral("lease.docx"), "docx");
    if (live) {
      // The global is pointed at bob's module while his form is opened and put into edit, so that
      // the lock is taken in his name.
      MainDM = bob;
      TDocumentDetailsFrm *bobs = OpenForm(id);
      bobs->EditAction->trigger();
      // Restored before the assertion, because a failed ASSERT returns from the test at once and
      // would leave the global on bob.
      MainDM = dm.get();
      ASSERT_EQ(bobs->FormState, fsEdit);
    } else {
      // Only the column names bob here; he has no form open on this document. Both kinds of lock
      // must be refused with the same message.
      Sql(QStringLiteral("UPDATE \"Document\" SET \"RecordLockedBy\" = 'bob' WHERE \"DocumentID\" = $1"), {Int(id)});
    }
    TDocumentDetailsFrm *form = OpenForm(id);
    messages.Clear();
    form->EditAction->trigger();
    EXPECT_EQ(form->FormState, fsBrowse);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Can not edit record, record is edited by bob.")});
  }
}

// --- the files of the found documents into a folder -------------------------------------

TEST_F(DocumentDetailsFrmTest, SaveSearchResultDocumentsWritesBaseNamesAndAsksBeforeReplacing) {
  struct Doc {
    const char *name;
    const char *content;
    const char *url;
  };
  const Doc docs[] = {
      {"a/b/plain.txt", "plain", nullptr},   // folders in the name: base name only
      {"../escape.txt", "escape", nullptr},  // never outside the folder
      {"linked.txt", "linked", "https://example.org/x"},
      {"", "nameless", nullptr},
      {"keep.txt", "new keep", nullptr},     // exists: No keeps the old file
      {"swap.txt", "new swap", nullptr},     // exists: Yes replaces it
  };
  for (const Doc &d : docs)
    AddDocument(QString::fromUtf8(d.name), d.content, d.url ? QString::fromUtf8(d.url) : QString());
  // Two levels deep on purpose: a "../escape.txt" taken literally would land in out, still within
  // the scratch folder, where the test can look for it.
  QDir(scratch.path()).mkpath(QStringLiteral("out/inner"));
  const QString folder = scratch.filePath(QStringLiteral("out/inner"));
  WriteScratchFile(QStringLiteral("out/inner/keep.txt"), "old keep");
  WriteScratchFile(QStringLiteral("out/inner/swap.txt"), "old swap");

  TDocumentDetailsFrm *form = OpenForm(0);
  form->GoBtnClick();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 6);
  // Puts the cursor in the middle of the results. Saving has to walk through all of them, and the
  // last check wants the cursor back on this document.
  form->sa_SearchResults_DS->SetRecNo(3);
  const int before = form->sa_SearchResults_DS->FieldByName(u"DocumentID").AsInteger();

  messages.Clear();
  // Used in the order the boxes appear: No for keep.txt, Yes for swap.txt, Ok for the closing
  // message. This relies on keep.txt coming before swap.txt in the results.
  messages.Answer({mrNo, mrYes, mrOk});
  ModalSequence script;
  script.Then<QFileDialog>([folder](QFileDialog &box) {
    box.setDirectory(folder);
    QMetaObject::invokeMethod(&box, "accept");
  });
  script.Start();
  form->SaveSearchResultsAction->trigger();
  ASSERT_TRUE(script.Done());

  // Gives a marker text for a file that cannot be opened, so that a missing file is not mistaken
  // for an empty one.
  const auto read = [](const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
  };
  const QDir out(folder);
  EXPECT_EQ(read(out.filePath(QStringLiteral("plain.txt"))), QStringLiteral("plain"));
  EXPECT_EQ(read(out.filePath(QStringLiteral("escape.txt"))), QStringLiteral("escape"));
  EXPECT_FALSE(QFile::exists(scratch.filePath(QStringLiteral("out/escape.txt"))));
  EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("linked.txt"))));
  EXPECT_EQ(read(out.filePath(QStringLiteral("keep.txt"))), QStringLiteral("old keep"));
  EXPECT_EQ(read(out.filePath(QStringLiteral("swap.txt"))), QStringLiteral("new swap"));
  // plain, escape, keep and swap. The count also shows that neither the linked document nor the
  // nameless one was written under some other name.
  EXPECT_EQ(out.entryList(QDir::Files).size(), 4);
  ASSERT_EQ(messages.Texts().size(), 3);
  EXPECT_TRUE(messages.Texts().at(0).startsWith(QDir::toNativeSeparators(out.filePath(QStringLiteral("keep.txt")))));
  EXPECT_EQ(messages.Texts().at(2), QStringLiteral("Save Completed"));
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"DocumentID").AsInteger(), before);
}

// --- keys past the integer range --------------------------------------------------------

// Keys outgrow an integer: a document and its category keyed beyond its
// range are found by the register's search, read, given keywords and a new
// version, and opened; the records it is linked to, keyed beyond it too,
// open on their whole keys.
TEST_F(DocumentDetailsFrmTest, KeysPastTheIntegerRangeAreSearchedEditedOpenedAndFollowed) {
  // Both lie above 2147483647. Cut to 32 bits, the first would become -2147483648, so a narrowed
  // key shows up as a wrong number in the log.
  constexpr qint64 kCompany = Q_INT64_C(6442450944), kContact = Q_INT64_C(6442450945);
  KeysAfter(QStringLiteral("LU_DocumentCategory"), Q_INT64_C(4294967296));
  KeysAfter(QStringLiteral("Document"), Q_INT64_C(8589934592));
  const qint64 category = AddCategory(QStringLiteral("Plans"));
  const qint64 id = AddDocument(QStringLiteral("plan.txt"), "first");
  // A second document, so that finding one row proves the search really compares the key.
  AddDocument(QStringLiteral("other.txt"), "other");
  // This is 2^33 + 1, which cut to 32 bits would be 1. The assertion also confirms that KeysAfter
  // made the next key one more than the number given.
  ASSERT_EQ(id, Q_INT64_C(8589934593));
  Sql(QStringLiteral("UPDATE \"Document\" SET \"DocumentCategoryID\" = $2 WHERE \"DocumentID\" = $1"),
      {Int(id), Int(category)});
  Sql(QStringLiteral("INSERT INTO \"DocumentLink\" (\"DocumentID\", \"DocumentTypeID\", \"PrimaryID\") "
                     "VALUES ($1, 14, $2), ($1, 15, $3)"),
      {Int(id), Int(kCompany), Int(kContact)});
  RegisterFormClass(QStringLiteral("TCompanyDetailsFrm"), [] { return new TLinkedRecordTestFrm; });
  // The registry outlives the test. The guard takes the class out again even when a failed ASSERT
  // leaves early.
  const auto unregister = qScopeGuard([] { UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm")); });
  TDocumentDetailsFrm *form = OpenForm(0);
  QList<QUrl> opened;
  // Notes the address instead of starting a desktop program, and returns true to report success.
  dm->OpenUrl = [&opened](const QUrl &url) {
    opened << url;
    return true;
  };

  // The field has to be chosen before its value is typed; field 1 here belongs to Clauses[0].
  form->ChooseSearchField(1, QStringLiteral("Document ID"));
  form->Clauses[0].IntegerSearchStart->setText(QString::number(id));
  form->GoBtnClick();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 1);
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"DocumentID").AsLargeInt(), id);
  // The found record is loaded after a delay, so the form's fields are only read once the timer
  // has stopped.
  ASSERT_TRUE(QTest::qWaitFor([form] { return !form->ScrollTimer->isActive(); }, 60000));
  EXPECT_EQ(form->PrimaryID, id);
  EXPECT_EQ(form->MainDataSet->FieldByName(u"DocumentName").AsString(), QStringLiteral("plan.txt"));
  EXPECT_EQ(form->DocumentCategoryCmbDlg->text(), QStringLiteral("Plans"));
  QStringList links;
  for (form->LinkedSP->First(); !form->LinkedSP->Eof(); form->LinkedSP->Next())
    links << form->LinkedSP->FieldByName(u"PrimaryID").AsString();
  EXPECT_EQ(links, (QStringList{QString::number(kCompany), QString::number(kContact)}));

  WriteScratchFile(QStringLiteral("plan.txt"), "second");
  form->EditAction->trigger();
  ASSERT_EQ(form->FormState, fsEdit);
  form->KeywordMemo->setPlainText(QStringLiteral("roof, drains"));
  ModalSequence script;
  script.Then<QFileDialog>(ChooseFiles(scratch.path(), {QStringLiteral("plan.txt")}));
  script.Start();
  form->ImportDocumentAction->trigger();
  ASSERT_TRUE(script.Done());
  form->SaveAction->trigger();
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Last().toStdString();
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"Keyword\", ',' ORDER BY \"Keyword\") FROM \"DocumentKeyword\" "
                                  "WHERE \"DocumentID\" = $1"),
                   {Int(id)}),
            QStringLiteral("drains,roof"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT convert_from(\"Document\", 'UTF8') FROM \"DocumentHistory\" "
                                  "WHERE \"DocumentID\" = $1"),
                   {Int(id)}),
            QStringLiteral("first"));

  // Answers the question of what to do with the document without showing a dialog, so
  // OpenDocumentAction goes straight on to OpenUrl.
  SubsystemHooks::SetDocumentActionAsker([](const QString &) { return int(vdaOpen); });
  form->OpenDocumentAction->trigger();
  ASSERT_EQ(opened.size(), 1);
  // The address points to a local copy of the document, which has to hold the version just saved,
  // not the one now in the history.
  QFile written(opened.at(0).toLocalFile());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("second"));

  // A company opens on its key; a contact (no such one here, so on no
  // company) is gone to by its key.
  for (form->LinkedSP->First(); !form->LinkedSP->Eof(); form->LinkedSP->Next()) {
    TLinkedRecordTestFrm::Log().clear();
    form->OpenFormAction->trigger();
    // The action does not hand back the form it opens, so it is looked for among the top-level
    // windows and passed to Keep.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *linked = dynamic_cast<TLinkedRecordTestFrm *>(w))
        Keep(linked);
    // The first link is the company, logged as "record 6442450944". The second is the contact,
    // logged as "record 0" and then "contact 6442450945".
    const QStringList expected = form->LinkedSP->RecNo() == 1
                                     ? QStringList{QStringLiteral("record %1").arg(kCompany)}
                                     : QStringList{QStringLiteral("record 0"), QStringLiteral("contact %1").arg(kContact)};
    EXPECT_EQ(TLinkedRecordTestFrm::Log(), expected);
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

#include "DocumentDetailsFrmTest.moc"
