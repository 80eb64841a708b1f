/*
 * Tests a record form's documents tab end to end against a database: linking by drop or by pick,
 * refusals, the form's save and cancel, column layout and opening documents. A fixture inserts a
 * gadget row and opens a form on it, and dialogs are answered by callbacks armed just before the
 * action that opens them. Results are then checked twice, in the form's grid and caption and by
 * SQL that sees committed rows alone. Two form classes cover two ways to build the tab: one
 * creates it in FormCreate and forwards record and state to it, the other declares it before
 * FormCreate and overrides nothing.
 */
#include "../core/ModalDriver.h"
#include "ADODataSet.h"
#include "DlgDocumentCategory.h"
#include "DlgSelectDocument.h"
#include "DocumentTypes.h"
#include "DocumentsFixture.h"
#include "Documents.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "ResultOutput.h"
#include "TemplateFrmMaintenance.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A record table of the tests' own, its row procedure and a search over it.
const char *const kSchema = R"SQL(
CREATE TABLE "Gadget" (
  "GadgetID" bigint PRIMARY KEY,
  "Name" varchar(100),
  "InActive" boolean DEFAULT false,
  "RecordLockedBy" varchar(30)
);
CREATE FUNCTION "Gadget_Details_ByGadgetID"("GadgetID" bigint)
RETURNS SETOF "Gadget" LANGUAGE sql STABLE AS $$
  SELECT * FROM "Gadget" g WHERE g."GadgetID" = $1
$$;
CREATE FUNCTION "Gadget_Search"(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" integer, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS TABLE ("GadgetID" bigint, "Name" varchar) LANGUAGE sql STABLE AS $$
  SELECT g."GadgetID", g."Name" FROM "Gadget" g ORDER BY g."GadgetID"
$$;
)SQL";

// Its search definition, and its table among those validated.
const char *const kDefinitions = R"SQL(
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName") VALUES (41, 'Gadget', 'Gadget');
INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName") VALUES (41, 'Gadget Details', 'Gadget_Search');
INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
VALUES (41, 41, 'Name', 'Name', 'string', 1);
)SQL";

// A record form with a Documents tab of the given kind.
class TGadgetDetailsFrm : public TProjectTemplateMaintenanceFrm {
public:
  // The captions, key field and table are set before FormCreate runs at the end. That call is made
  // inside this class's own constructor, so it reaches the override below, and m_documentTypeId is
  // already initialised by then.
  explicit TGadgetDetailsFrm(int documentTypeId) : m_documentTypeId(documentTypeId) {
    FormCaption = QStringLiteral("Gadget Details");
    WindowCaption = QStringLiteral("Gadget");
    FormPrimaryField = QStringLiteral("GadgetID");
    TableName = QStringLiteral("Gadget");
    ConnectionName = QStringLiteral("Gadget");
    DeclareMainDataSet(QStringLiteral("Gadget_Details_ByGadgetID"));
    // The page has to exist before FormCreate, which hands it to TDocument as the place to build
    // the tab.
    DocumentTS = new QWidget;
    DocumentTS->setObjectName(QStringLiteral("DocumentTS"));
    AddDetailsPage(DocumentTS, QStringLiteral("Documents"));
    FormCreate();
  }

  // The base runs first because the tab is given FormConnection. When creation fails, Document
  // stays null, and the two setters below test for that.
  void FormCreate() override {
    TProjectTemplateMaintenanceFrm::FormCreate();
    if (CreationFailed())
      return;
    Document = std::make_unique<TDocument>(this, DocumentTS, m_documentTypeId, FormConnection, true,
                                           QStringLiteral("Document"));
  }
  // The form moves to the record before the tab does. Setting the same key again is meaningful
  // too: tests use it to post a pending row and read the list afresh.
  void SetPrimaryID(qint64 Value) override {
    TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
    if (Document)
      Document->SetPrimaryID(Value);
  }
  // The tab is writable in every state but fsBrowse, so an insert unlocks it just as an edit does.
  void SetFormState(int State) override {
    TProjectTemplateMaintenanceFrm::SetFormState(State);
    if (Document)
      Document->SetReadOnly(State == fsBrowse);
  }

  QWidget *DocumentTS = nullptr;
  // Being a member, the tab is destroyed before the base class part of the form, and so before Qt
  // deletes the child widgets it was built on.
  std::unique_ptr<TDocument> Document;

private:
  int m_documentTypeId;
};

// Fixture for a single form on a single gadget. Tests set up documents, call OpenGadget, act on
// form->Document and compare what the grid shows with what the database holds.
class DocumentTabTest : public DocumentsTest {
public:
  // GoogleTest runs this once per suite, and the fixtures derived from this one are suites of
  // their own, so the schema is created once for each. Its CREATE statements have no IF NOT EXISTS
  // and so need a database without a Gadget table.
  static void SetUpTestSuite() {
    DatabaseTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kSchema));
  }

protected:
  // The definition rows are inserted before every test, after the base fixture's own setup, while
  // the Gadget table is made once per suite. The category made here is the one DropOnGrid answers
  // with unless a test replaces it.
  void SetUp() override {
    DocumentsTest::SetUp();
    Sql(QString::fromUtf8(kDefinitions));
    category = AddCategory(QStringLiteral("Drawings"));
  }
  // The form goes before the base teardown, so it no longer uses the database while that runs. In
  // a test that opened no form the pointer is null, and deleting null does nothing.
  void TearDown() override {
    delete form.data();
    QApplication::processEvents();
    DocumentsTest::TearDown();
  }

  // The form on a new gadget, in browse, its Documents tab in front.
  TGadgetDetailsFrm &OpenGadget(int documentTypeId = dtCompany) {
    // The key comes from the same per-table counter that KeysAfter moves, so a test can decide
    // which key the gadget gets. Two of the four columns are given; InActive falls back to its
    // default and RecordLockedBy to null.
    gadget = Scalar(QStringLiteral("INSERT INTO \"Gadget\" VALUES (\"sa_GetNextID\"('Gadget'), 'g') "
                                   "RETURNING \"GadgetID\""))
                 .toLongLong();
    // The form has no parent and belongs to the fixture. TearDown deletes the one form this
    // pointer holds, so call OpenGadget once per test.
    form = new TGadgetDetailsFrm(documentTypeId);
    form->resize(900, 700);
    form->SetPrimaryID(gadget);
    form->SetFormState(fsBrowse);
    form->DetailsPageControl->setCurrentWidget(form->DocumentTS);
    QApplication::processEvents();
    return *form;
  }
  // The page is looked up by widget, not by position, so the caption is found wherever the tab
  // stands. It carries the link count, as in "Documents (2)".
  QString TabCaption() const {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->DocumentTS));
  }
  // Drops files on the tab's grid through the form, answering the category
  // question with the test's category (or cancelling it).
  void DropOnGrid(const QStringList &paths, bool chooseCategory = true) {
    QTableView *grid = form->Document->Grid;
    // The drop point is the centre of the grid's viewport in the form's coordinates, since the
    // drop is delivered to the form, which has to find the grid under it.
    const QPoint at = grid->viewport()->mapTo(form.data(), grid->viewport()->rect().center());
    // Armed before the drop because the dialog is modal and DropFiles does not return until it
    // closes. The lambda may capture by reference, as it runs while this function is still active.
    auto answer = OnNextModal<TDocumentCategoryDlg>([&](TDocumentCategoryDlg &d) {
      if (!chooseCategory) {
        d.reject();
        return;
      }
      d.SetDocumentCategoryID(category);
      d.accept();
    });
    // True means the tab took the drop, not that something was stored: the test that cancels the
    // category question passes through here as well. A failed ASSERT leaves this helper, not the
    // calling test.
    ASSERT_TRUE(form->FileDrop->DropFiles(paths, at));
  }
  // Answers the document picker with these documents.
  [[nodiscard]] static std::unique_ptr<QTimer> PickDocuments(QList<qint64> ids) {
    // The ids are captured by value because this function has returned by the time the dialog
    // opens. The caller must keep the returned timer alive across the action, since destroying a
    // QTimer stops it and the dialog would then wait unanswered; hence the nodiscard.
    return OnNextModal<TSelectDocumentDlg>([ids](TSelectDocumentDlg &d) {
      d.SelectedDocumentIDs = ids;
      d.accept();
    });
  }
  // Names of the committed links of this gadget and kind, sorted by name whatever order they were
  // made in. With no links string_agg gives null, which coalesce turns into an empty string, so
  // tests can compare with QString(). Links made in an edit that is not yet saved do not appear.
  QString LinkedNames() const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(d.\"DocumentName\", ',' ORDER BY d.\"DocumentName\"), '') "
                                 "FROM \"DocumentLink\" l JOIN \"Document\" d USING (\"DocumentID\") "
                                 "WHERE l.\"DocumentTypeID\" = $1 AND l.\"PrimaryID\" = $2"),
                  {Int(form->Document->DocumentTypeID()), Int(gadget)});
  }
  // Cells come in the grid's own row order, unlike LinkedNames, and an empty cell still leaves its
  // comma: a first row without a category reads ",Wide drawings".
  QString GridColumn(int column) const {
    QStringList cells;
    QAbstractItemModel *model = form->Document->Grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
      cells << model->index(row, column).data().toString();
    return cells.join(QLatin1Char(','));
  }

  qint64 category = 0;
  qint64 gadget = 0;
  // A QPointer turns null by itself if the form is destroyed elsewhere, so TearDown cannot delete
  // it twice.
  QPointer<TGadgetDetailsFrm> form;
};

// The form is in browse here, so there is no edit to wait for: the drop is committed at once and
// LinkedNames sees it without a save.
TEST_F(DocumentTabTest, TwoDroppedFilesAreStoredWithTheirBytesAndLinked) {
  OpenGadget();
  EXPECT_EQ(TabCaption(), QStringLiteral("Documents (0)"));
  // Names a file system allows but SQL text or a path would trip over.
  static const char pdfBytes[] = "%PDF-1.4\0\x01\xff binary";
  const QByteArray pdf(pdfBytes, sizeof pdfBytes - 1); // the NUL inside counts, the final one not
  // 70,003 bytes in all, more than a 16-bit length can count, so a cut-off or wrapped size would
  // show in the comparison below.
  const QByteArray text = QByteArray(70000, 'x') + "end";
  const QString first = WriteScratchFile(QStringLiteral("O'Brien \"plan\" v1.2.final.pdf"), pdf);
  const QString second = WriteScratchFile(QStringLiteral("Übersicht – Ωmega.txt"), text);

  // Both files are covered by the single category answer that DropOnGrid arms, which is why both
  // are expected in that category.
  DropOnGrid({first, second});

  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(LinkedNames(), QStringLiteral("O'Brien \"plan\" v1.2.final.pdf,Übersicht – Ωmega.txt"));
  for (const auto &[name, bytes] : {std::pair{QStringLiteral("O'Brien \"plan\" v1.2.final.pdf"), pdf},
                                    std::pair{QStringLiteral("Übersicht – Ωmega.txt"), text}}) {
    SCOPED_TRACE(name.toStdString());
    // Comparing hex text keeps the zero byte and the 0xff byte intact, where reading the column as
    // a string could cut or convert them.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT encode(\"Document\", 'hex') FROM \"Document\" WHERE \"DocumentName\" = $1"),
                     {Text(name)}),
              QString::fromLatin1(bytes.toHex()));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentCategoryID\" FROM \"Document\" WHERE \"DocumentName\" = $1"),
                     {Text(name)}),
              QString::number(category));
  }
  EXPECT_EQ(TabCaption(), QStringLiteral("Documents (2)"));
  EXPECT_EQ(GridColumn(0), QStringLiteral("O'Brien \"plan\" v1.2.final.pdf,Übersicht – Ωmega.txt"));
  EXPECT_EQ(GridColumn(1), QStringLiteral("Drawings,Drawings"));
}

// Keys outgrow an integer: a record keyed beyond its range gets a picked
// document and a dropped file, stored in a category keyed beyond it too,
// and lists them by name and category and opens them, read again.
TEST_F(DocumentTabTest, ARecordKeyedPastTheIntegerRangeLinksListsAndOpensItsDocuments) {
  // Each counter starts at a multiple of 2^32, so the next key is one above it: the gadget gets
  // 4294967297. Cut to 32 bits that would be 1, a plausible key, so the exact values are compared
  // further down.
  KeysAfter(QStringLiteral("Gadget"), Q_INT64_C(4294967296));
  KeysAfter(QStringLiteral("Document"), Q_INT64_C(8589934592));
  KeysAfter(QStringLiteral("LU_DocumentCategory"), Q_INT64_C(12884901888));
  // Replaces the category from SetUp, which got its key before the counter moved. DropOnGrid reads
  // this member when the dialog opens, so the dropped file lands in the new one.
  category = AddCategory(QStringLiteral("Wide drawings"));
  const qint64 picked = AddDocument(QStringLiteral("picked.pdf"), "p");
  OpenGadget();
  ASSERT_EQ(gadget, Q_INT64_C(4294967297));
  form->EditAction->trigger();
  ASSERT_EQ(form->FormState, fsEdit);
  {
    auto pick = PickDocuments({picked});
    form->Document->AddBtn->click();
  }
  DropOnGrid({WriteScratchFile(QStringLiteral("dropped.txt"), "dropped bytes")});
  form->SaveAction->trigger();
  ASSERT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(LinkedNames(), QStringLiteral("dropped.txt,picked.pdf"));
  // The picked document took 8589934593, so the dropped one is 8589934594. Its category is the
  // first after 12884901888.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentID\" || '/' || \"DocumentCategoryID\" FROM \"Document\" "
                                  "WHERE \"DocumentName\" = 'dropped.txt'")),
            QStringLiteral("8589934594/12884901889"));

  // Setting the same key again makes the tab read its list from the database, so the checks below
  // do not rest on rows left over from the edit.
  form->SetPrimaryID(gadget);
  EXPECT_EQ(form->Document->PrimaryID(), gadget);
  EXPECT_EQ(TabCaption(), QStringLiteral("Documents (2)"));
  // The grid lists picked.pdf first, in the order the documents were linked and not by name. It
  // was added without a category, so its cell in the next check is empty.
  EXPECT_EQ(GridColumn(0), QStringLiteral("picked.pdf,dropped.txt"));
  EXPECT_EQ(GridColumn(1), QStringLiteral(",Wide drawings"));
  QList<QUrl> opened;
  // Records the address instead of launching a viewer, and returns true to report success.
  dm->OpenUrl = [&opened](const QUrl &url) {
    opened << url;
    return true;
  };
  // The last row is dropped.txt. OpenLinkedDocument works on the current row, so the cursor has to
  // be moved there first.
  form->Document->LinksSP->Last();
  EXPECT_EQ(form->Document->CurrentDocumentID(), Q_INT64_C(8589934594));
  form->Document->OpenLinkedDocument();
  ASSERT_EQ(opened.size(), 1);
  // Opening writes the stored bytes to a local file and passes on its address; reading that file
  // back proves that the right document was fetched by its wide key.
  QFile written(opened.at(0).toLocalFile());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("dropped bytes"));
}

// One dropped file size and its expected outcome. The name becomes part of the test's name, so it
// must consist of letters, digits or underscores.
struct SizeCase {
  const char *name;
  qint64 size;
  const char *refusal; // null: stored
};

class DroppedFileSizeTest : public DocumentTabTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DroppedFileSizeTest, TheLimitIsExclusiveAndEmptyFilesAreRefused) {
  // With the setting at 1 the limit is 1 MB, or 1,048,576 bytes. A file of exactly that size is
  // refused and one of 1,048,575 bytes is stored.
  SettingDM->SetIntSetting(18, 1);
  OpenGadget();
  const QString big = WriteScratchFile(QStringLiteral("sized.bin"), QByteArray(GetParam().size, 'z'));
  const QString other = WriteScratchFile(QStringLiteral("other.txt"), "still stored");

  // The file under test goes first and an ordinary one second, so a refusal that stopped the whole
  // drop would show up as a missing other.txt.
  DropOnGrid({big, other});

  // A null refusal becomes an empty string, which stands for "stored" in the checks below: no
  // message, two links and two documents. Otherwise there is one message, and other.txt alone
  // remains.
  const QString refusal = QString::fromUtf8(GetParam().refusal ? GetParam().refusal : "");
  EXPECT_EQ(messages.Texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
  EXPECT_EQ(LinkedNames(), refusal.isEmpty() ? QStringLiteral("other.txt,sized.bin") : QStringLiteral("other.txt"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\"")), refusal.isEmpty() ? "2" : "1");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DroppedFileSizeTest,
    ::testing::Values(
        SizeCase{"AtTheLimit", 1048576,
                 "Document \"sized.bin\" failed to upload. Document size is too big. Max file size is 1 MB"},
        SizeCase{"OneByteUnder", 1048575, nullptr},
        SizeCase{"Empty", 0, "Document \"sized.bin\" failed to upload. Document is empty."}),
    [](const auto &info) { return std::string(info.param.name); });

// The question comes before any file is stored, and cancelling it applies to the whole drop.
TEST_F(DocumentTabTest, CancellingTheCategoryQuestionStoresNothing) {
  OpenGadget();
  DropOnGrid({WriteScratchFile(QStringLiteral("a.txt"), "a")}, false);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\"")), QStringLiteral("0"));
  EXPECT_EQ(TabCaption(), QStringLiteral("Documents (0)"));
}

// A tab with no record behind it (a master list with no row chosen) takes
// no dropped file: its link would belong to nothing.
TEST_F(DocumentTabTest, AFileDroppedWithoutARecordIsNotStored) {
  OpenGadget();
  form->SetPrimaryID(-1);
  QApplication::processEvents();
  bool asked = false;
  {
    // No dialog is expected, but an answer is armed anyway: if one did open, the test would record
    // it and fail instead of hanging on a modal window.
    auto answer = OnNextModal<TDocumentCategoryDlg>([&](TDocumentCategoryDlg &d) {
      asked = true;
      d.SetDocumentCategoryID(category);
      d.accept();
    });
    QTableView *grid = form->Document->Grid;
    // Called directly and not through DropOnGrid, which asserts that the drop was taken.
    form->FileDrop->DropFiles({WriteScratchFile(QStringLiteral("orphan.txt"), "o")},
                              grid->viewport()->mapTo(form.data(), grid->viewport()->rect().center()));
  }
  EXPECT_FALSE(asked);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\"")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"DocumentLink\"")), QStringLiteral("0"));
}

// The cancel pass runs first and must leave nothing behind, because the save pass expects exactly
// two links again. The passes pick different documents, so a link surviving the cancel would show
// by name.
TEST_F(DocumentTabTest, LinksMadeDuringAnEditGoWithTheHostsCancelAndStayWithItsSave) {
  const int kept = AddDocument(QStringLiteral("kept.pdf"), "k");
  const int picked = AddDocument(QStringLiteral("picked.pdf"), "p");
  OpenGadget();
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "cancel");
    form->EditAction->trigger();
    ASSERT_EQ(form->FormState, fsEdit);
    {
      auto pick = PickDocuments({save ? kept : picked});
      form->Document->AddBtn->click();
    }
    const QString dropped = WriteScratchFile(QStringLiteral("dropped.txt"), "d");
    DropOnGrid({dropped});
    // The caption counts the picked and the dropped document as the form sees them inside its
    // edit, while the SQL check after it sees neither.
    EXPECT_EQ(TabCaption(), QStringLiteral("Documents (2)"));
    // Nobody else sees them before the host saves.
    EXPECT_EQ(LinkedNames(), QString());
    (save ? form->SaveAction : form->CancelAction)->trigger();
    EXPECT_EQ(form->FormState, fsBrowse);
    EXPECT_EQ(LinkedNames(), save ? QStringLiteral("dropped.txt,kept.pdf") : QString());
    // Cancel takes back the stored document of the dropped file as well as its link.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\" WHERE \"DocumentName\" = 'dropped.txt'")),
              save ? "1" : "0");
    EXPECT_EQ(TabCaption(), save ? QStringLiteral("Documents (2)") : QStringLiteral("Documents (0)"));
  }
}

// The second pick holds b, which is already linked, between two new documents. It is passed over
// without a message and the other two are still added.
TEST_F(DocumentTabTest, AddLinksNewDocumentsSilentlySkippingLinkedOnes) {
  const int a = AddDocument(QStringLiteral("a.pdf"), "a");
  const int b = AddDocument(QStringLiteral("b.pdf"), "b");
  const int c = AddDocument(QStringLiteral("c.pdf"), "c");
  OpenGadget();
  {
    auto pick = PickDocuments({b});
    // Called directly because the form is in browse, where AddBtn is disabled and a click on it
    // would do nothing.
    form->Document->AddDocuments();
  }
  {
    auto pick = PickDocuments({a, b, c});
    form->Document->AddDocuments();
  }
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(LinkedNames(), QStringLiteral("a.pdf,b.pdf,c.pdf"));
  EXPECT_EQ(TabCaption(), QStringLiteral("Documents (3)"));
}

// PickDocument changes the document of the current link, where AddDocuments adds links. A
// duplicate is therefore reported here, not skipped, as there is nothing else to do with the
// single choice.
TEST_F(DocumentTabTest, PickingAnAlreadyLinkedDocumentIsRefusedAndChangesNothing) {
  const int a = AddDocument(QStringLiteral("a.pdf"), "a");
  const int b = AddDocument(QStringLiteral("b.pdf"), "b");
  OpenGadget();
  for (const int id : {a, b}) {
    auto pick = PickDocuments({id});
    form->Document->AddDocuments();
  }
  // Makes a's link the current one, so choosing b would give the gadget two links to the same
  // document.
  form->Document->LinksSP->Locate(QStringLiteral("DocumentID"), a);
  {
    auto pick = PickDocuments({b});
    form->Document->PickDocument();
  }
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("Document already exist.\r\nPlease select a different document and try again.")});
  EXPECT_EQ(LinkedNames(), QStringLiteral("a.pdf,b.pdf"));

  // A document not linked yet replaces the current link's.
  const int c = AddDocument(QStringLiteral("c.pdf"), "c");
  // Located again so that the replacement acts on a's link wherever the refusal left the cursor.
  // The result is b and c, with a gone.
  form->Document->LinksSP->Locate(QStringLiteral("DocumentID"), a);
  {
    auto pick = PickDocuments({c});
    form->Document->PickDocument();
  }
  EXPECT_EQ(LinkedNames(), QStringLiteral("b.pdf,c.pdf"));
}

TEST_F(DocumentTabTest, RemoveAsksAndKeepsTheDocumentInTheRegister) {
  const int a = AddDocument(QStringLiteral("a.pdf"), "a");
  OpenGadget();
  {
    auto pick = PickDocuments({a});
    form->Document->AddDocuments();
  }
  // No is answered first, so the link must still be there for the Yes. Had the first round removed
  // it, a second question would not be expected.
  for (const int answer : {int(mrNo), int(mrYes)}) {
    messages.Answer({answer});
    form->Document->RemoveLink();
  }
  EXPECT_EQ(messages.Texts(), (QStringList{QStringLiteral("Are you sure you want to delete this document?"),
                                           QStringLiteral("Are you sure you want to delete this document?")}));
  EXPECT_EQ(LinkedNames(), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\"")), QStringLiteral("1"));

  // A row still being inserted is cancelled without a question.
  messages.Clear();
  // Append leaves the new row in insert state, not yet posted, so RemoveLink has nothing stored to
  // delete and just cancels it, which brings the dataset back to browse.
  form->Document->LinksSP->Append();
  form->Document->RemoveLink();
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(form->Document->LinksSP->State(), TDataSetState::dsBrowse);
}

// A document kind with the column titles expected for it, in order, and the width of its Document
// column counted in average characters.
struct LayoutCase {
  const char *name;
  int kind;
  const char *titles;
  int documentChars;
};

class DocumentTabLayoutTest : public DocumentTabTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DocumentTabLayoutTest, TheFlagColumnDependsOnTheKind) {
  OpenGadget(GetParam().kind);
  QTableView *grid = form->Document->Grid;
  QStringList titles;
  for (int column = 0; column < grid->model()->columnCount(); ++column)
    titles << grid->model()->headerData(column, Qt::Horizontal).toString();
  EXPECT_EQ(titles.join(QLatin1Char(',')), QString::fromUtf8(GetParam().titles));
  // The Document column is second where a flag column leads and first where there is none, so it
  // is found by title.
  const int documentColumn = titles.indexOf(QStringLiteral("Document"));
  // The width follows the grid's font: 50 characters at an average of 7 pixels, for example, would
  // be 350.
  EXPECT_EQ(grid->columnWidth(documentColumn), GetParam().documentChars * grid->fontMetrics().averageCharWidth());
  // The form class never fills this list itself, so finding the kind in it shows that creating the
  // tab announces it to the form.
  EXPECT_EQ(form->DocumentTypeIDs, std::vector<int>{GetParam().kind});
}

// Without a flag column the Document column is wider, 60 characters instead of 50.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DocumentTabLayoutTest,
    ::testing::Values(LayoutCase{"Asset", dtAsset, "Required On Job,Document,Category,Entered Date", 50},
                      LayoutCase{"Job", dtJob, "Required On Site,Document,Category,Entered Date", 50},
                      LayoutCase{"Company", dtCompany, "Document,Category,Entered Date", 60}),
    [](const auto &info) { return std::string(info.param.name); });

// Ticking puts the row into edit without posting it, so the database still says f. Moving the form
// to a record, even the same one, posts the row before the list is read again.
TEST_F(DocumentTabTest, ATickedBoxIsWrittenWithTheNextRecordChange) {
  const int a = AddDocument(QStringLiteral("a.pdf"), "a");
  OpenGadget(dtAsset);
  {
    auto pick = PickDocuments({a});
    form->Document->AddDocuments();
  }
  // The form is in browse, which makes the tab read-only, so the tab is unlocked directly to let
  // the box be ticked.
  form->Document->SetReadOnly(false);
  QAbstractItemModel *model = form->Document->Grid->model();
  ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"RequireOnJob\" FROM \"DocumentLink\"")), QStringLiteral("f"));
  form->SetPrimaryID(gadget);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"RequireOnJob\" FROM \"DocumentLink\"")), QStringLiteral("t"));
  EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// OpenBtn stays enabled in browse because opening a document changes nothing.
TEST_F(DocumentTabTest, BrowseMakesTheGridReadOnlyAndDisablesAddAndRemove) {
  OpenGadget();
  EXPECT_FALSE(form->Document->AddBtn->isEnabled());
  EXPECT_FALSE(form->Document->RemoveBtn->isEnabled());
  EXPECT_TRUE(form->Document->OpenBtn->isEnabled());
  EXPECT_EQ(form->Document->Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  form->EditAction->trigger();
  EXPECT_TRUE(form->Document->AddBtn->isEnabled());
  EXPECT_TRUE(form->Document->RemoveBtn->isEnabled());
  EXPECT_NE(form->Document->Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The same record form with its Documents tab declared, behind a first page
// of its own, its lists read when their page shows.
class TDeclaredGadgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  explicit TDeclaredGadgetFrm(int documentTypeId) {
    FormCaption = QStringLiteral("Gadget Details");
    WindowCaption = QStringLiteral("Gadget");
    FormPrimaryField = QStringLiteral("GadgetID");
    TableName = QStringLiteral("Gadget");
    ConnectionName = QStringLiteral("Gadget");
    DeclareMainDataSet(QStringLiteral("Gadget_Details_ByGadgetID"));
    // Lists wait until their page is in front. GadgetTS is added first so that the Documents page
    // starts out hidden and the waiting can be observed.
    ReadListsWhenShown();
    GadgetTS = new QWidget;
    GadgetTS->setObjectName(QStringLiteral("GadgetTS"));
    AddDetailsPage(GadgetTS, QStringLiteral("Gadget"));
    // Created before FormCreate and without a page: the tab makes its own, reached through Page().
    // The form overrides neither SetPrimaryID nor SetFormState, so the base class has to keep the
    // tab in step.
    Document = new TDocument(this, {.Kind = documentTypeId});
    FormCreate();
  }

  QWidget *GadgetTS = nullptr;
  TDocument *Document = nullptr;
};

// Fixture for the declared form. It leaves the inherited form pointer null, so the inherited
// helpers that use it, such as DropOnGrid, LinkedNames, TabCaption and GridColumn, must not be
// called here; Caption, Names and Flags replace them.
class DeclaredDocumentPageTest : public DocumentTabTest {
protected:
  void TearDown() override {
    delete declared.data();
    QApplication::processEvents();
    DocumentTabTest::TearDown();
  }
  // Separate from Open, so that a test can insert links for the gadget before the form first reads
  // them.
  int NewGadget() {
    return Scalar(QStringLiteral("INSERT INTO \"Gadget\" VALUES (\"sa_GetNextID\"('Gadget'), 'g') "
                                 "RETURNING \"GadgetID\""))
        .toInt();
  }
  // Writes the link straight into the table, past the tab. The flag is left to its default, which
  // the tests read back as false.
  void Link(int documentId, int kind, int key) {
    Sql(QStringLiteral("INSERT INTO \"DocumentLink\" (\"DocumentID\", \"DocumentTypeID\", \"PrimaryID\") "
                       "VALUES ($1, $2, $3)"),
        {Int(documentId), Int(kind), Int(key)});
  }
  // Unlike OpenGadget, this leaves the form's first page in front, so the links are not read yet.
  TDeclaredGadgetFrm &Open(int kind, int key) {
    declared = new TDeclaredGadgetFrm(kind);
    declared->resize(900, 700);
    declared->SetPrimaryID(key);
    declared->SetFormState(fsBrowse);
    QApplication::processEvents();
    return *declared;
  }
  QString Caption() const {
    return declared->DetailsPageControl->tabText(declared->DetailsPageControl->indexOf(declared->Document->Page()));
  }
  QString Names() const {
    QStringList names;
    QAbstractItemModel *model = declared->Document->Grid->model();
    // For assets the flag column comes first and moves the name to column 1; for companies the
    // name is in column 0.
    const int column = declared->Document->DocumentTypeID() == dtAsset ? 1 : 0;
    for (int row = 0; row < model->rowCount(); ++row)
      names << model->index(row, column).data().toString();
    return names.join(QLatin1Char(','));
  }
  // Joining the flag to text spells it "true" or "false", where a boolean column selected by
  // itself comes back as t or f. The filter is by key alone, whatever the kind of link.
  QString Flags(int key) const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(d.\"DocumentName\" || '=' || l.\"RequireOnJob\", ',' "
                                 "ORDER BY d.\"DocumentName\"), '') FROM \"DocumentLink\" l JOIN \"Document\" d "
                                 "USING (\"DocumentID\") WHERE l.\"PrimaryID\" = $1"),
                  {Int(key)});
  }

  QPointer<TDeclaredGadgetFrm> declared;
};

// The first gadget has two company links, the second one. The extra site link on the second must
// not raise its count to 2.
TEST_F(DeclaredDocumentPageTest, FollowsTheRecordAndIsReadWhenItsPageFirstShows) {
  const int first = NewGadget(), second = NewGadget();
  const int a = AddDocument(QStringLiteral("a.pdf"), "a"), b = AddDocument(QStringLiteral("b.pdf"), "b");
  Link(a, dtCompany, first);
  Link(b, dtCompany, first);
  Link(b, dtCompany, second);
  // Another kind on the same key is not this tab's.
  Link(a, dtSite, second);
  TDeclaredGadgetFrm &f = Open(dtCompany, first);
  TDocument &tab = *f.Document;
  EXPECT_EQ(f.DocumentTypeIDs, std::vector<int>{dtCompany});
  EXPECT_EQ(tab.Page()->objectName(), QStringLiteral("DocumentTS"));
  EXPECT_EQ(tab.Grid->objectName(), QStringLiteral("DocumentGrid"));

  // Counted on the server while another page is in front, read when it shows.
  EXPECT_FALSE(tab.LinksSP->Active());
  EXPECT_EQ(Caption(), QStringLiteral("Documents (2)"));
  f.DetailsPageControl->setCurrentWidget(tab.Page());
  EXPECT_TRUE(tab.LinksSP->Active());
  EXPECT_EQ(Names(), QStringLiteral("a.pdf,b.pdf"));

  // Another record while the page shows: read at once.
  f.SetPrimaryID(second);
  EXPECT_EQ(Caption(), QStringLiteral("Documents (1)"));
  EXPECT_EQ(Names(), QStringLiteral("b.pdf"));
  EXPECT_EQ(tab.PrimaryID(), second);

  // And while it does not: waiting again.
  f.DetailsPageControl->setCurrentWidget(f.GadgetTS);
  // With the page hidden, a change of record closes the list instead of reading it, while the
  // caption is still counted afresh.
  f.SetPrimaryID(first);
  EXPECT_FALSE(tab.LinksSP->Active());
  EXPECT_EQ(Caption(), QStringLiteral("Documents (2)"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

TEST_F(DeclaredDocumentPageTest, IsReadOnlyInBrowseOnly) {
  TDeclaredGadgetFrm &f = Open(dtCompany, NewGadget());
  TDocument &tab = *f.Document;
  // Browse comes between edit and insert, so each is entered from a settled form. In the first
  // round the form is already in browse and no action is triggered; the third gets there by
  // Cancel.
  for (const int state : {int(fsBrowse), int(fsEdit), int(fsBrowse), int(fsInsert)}) {
    SCOPED_TRACE(state);
    if (state == fsEdit)
      f.EditAction->trigger();
    else if (state == fsInsert)
      f.NewAction->trigger();
    else if (f.FormState != fsBrowse)
      f.CancelAction->trigger();
    ASSERT_EQ(f.FormState, state);
    const bool browse = state == fsBrowse;
    EXPECT_EQ(tab.ReadOnly(), browse);
    EXPECT_EQ(tab.AddBtn->isEnabled(), !browse);
    EXPECT_EQ(tab.RemoveBtn->isEnabled(), !browse);
    EXPECT_TRUE(tab.OpenBtn->isEnabled());
  }
}

// A link added and a box ticked in an edit are the edit's: Save writes both
// (the box still pending in the grid), Cancel neither.
TEST_F(DeclaredDocumentPageTest, TakesPartInTheSessionsSaveAndCancel) {
  const int key = NewGadget();
  const int kept = AddDocument(QStringLiteral("kept.pdf"), "k");
  const int added = AddDocument(QStringLiteral("added.pdf"), "a");
  Link(kept, dtAsset, key);
  TDeclaredGadgetFrm &f = Open(dtAsset, key);
  TDocument &tab = *f.Document;
  f.DetailsPageControl->setCurrentWidget(tab.Page());
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "cancel");
    f.EditAction->trigger();
    ASSERT_EQ(f.FormState, fsEdit);
    {
      auto pick = PickDocuments({added});
      tab.AddBtn->click();
    }
    // Adding may have moved the cursor, so the kept link is made current again before its box is
    // ticked.
    ASSERT_TRUE(tab.LinksSP->Locate(QStringLiteral("DocumentID"), kept));
    QAbstractItemModel *model = tab.Grid->model();
    // RecNo counts from 1 and model rows from 0, so record 1 is row 0.
    ASSERT_TRUE(model->setData(model->index(tab.LinksSP->RecNo() - 1, 0), Qt::Checked, Qt::CheckStateRole));
    // Confirms that the tick is still pending in the grid when Save or Cancel is triggered, so it
    // is up to Save to post it.
    ASSERT_EQ(tab.LinksSP->State(), TDataSetState::dsEdit);
    (save ? f.SaveAction : f.CancelAction)->trigger();
    EXPECT_EQ(f.FormState, fsBrowse);
    EXPECT_EQ(Flags(key), save ? QStringLiteral("added.pdf=false,kept.pdf=true") : QStringLiteral("kept.pdf=false"));
    EXPECT_EQ(Caption(), save ? QStringLiteral("Documents (2)") : QStringLiteral("Documents (1)"));
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Stands in for the document register form: records the key it is opened on.
class TRegisterFormStub : public QWidget, public TRecordFormLink {
public:
  void RunSearchOnOpen() override {}
  void SetPrimaryID(qint64 primaryId) override { OpenedOn = primaryId; }
  void SetFormState(int) override {}
  void RunToolbarActionSearch(int, bool, bool) override {}
  // Static because the tab creates the form through the registered factory, so the test reads the
  // key without an instance. It is set to -1 before each case, and staying there means that no
  // form was opened on a record.
  static inline int OpenedOn = -1;
};

TEST_F(DocumentTabTest, OpenFormOpensTheRegisterOnTheCurrentDocumentWhenAllowedAndPresent) {
  const QString registerForm = QStringLiteral("TDocumentDetailsFrm");
  // Remembered so that the real registration can be put back at the end, and only if there was
  // one.
  const bool wasRegistered = IsFormClassRegistered(registerForm);
  std::vector<std::unique_ptr<QWidget>> opened;
  // The factory hands out a plain pointer while the vector keeps ownership, so the stubs live
  // until the test ends. It captures that local vector by reference and therefore has to be
  // unregistered before the test returns.
  RegisterFormClass(registerForm, [&opened] {
    opened.push_back(std::make_unique<TRegisterFormStub>());
    return opened.back().get();
  });
  const int a = AddDocument(QStringLiteral("a.pdf"), "a");
  const int b = AddDocument(QStringLiteral("b.pdf"), "b");
  OpenGadget();
  for (const int id : {a, b}) {
    auto pick = PickDocuments({id});
    form->Document->AddDocuments();
  }
  form->Document->LinksSP->Locate(QStringLiteral("DocumentID"), b);

  // A missing right row allows opening, as 1 does, and 2 denies it. The unregistered case must
  // stay last, because nothing registers the stub again after it. Where opening is refused, no
  // message is expected either.
  const struct {
    const char *name;
    int allow; // 0: no right row
    bool registered;
    int openedOn;
  } cases[] = {{"allowed", 1, true, b}, {"no right row", 0, true, b}, {"denied", 2, true, -1},
               {"not registered", 1, false, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TRegisterFormStub::OpenedOn = -1;
    // Clears the rights of the previous case; otherwise "no right row" would still find the one
    // set for "allowed".
    Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\""));
    const int level = 7;
    LogInAsNewUser(level);
    if (c.allow)
      SetRight(level, QStringLiteral("OpenDocumentDetailsAction"), c.allow);
    if (!c.registered)
      UnregisterFormClass(registerForm);
    form->Document->OpenDocumentDetails();
    EXPECT_EQ(TRegisterFormStub::OpenedOn, c.openedOn);
    EXPECT_EQ(messages.Texts(), QStringList());
    // Removes the user logged in for this case and keeps user 1, so the next case starts from the
    // same users.
    Sql(QStringLiteral("DELETE FROM \"sa_User\" WHERE \"UserID\" <> 1"));
  }
  // The checks in the loop are EXPECTs, which do not end the test, so this clean-up is reached
  // even when a case fails.
  UnregisterFormClass(registerForm);
  if (wasRegistered)
    RegisterDocumentForms();
}

} // namespace
