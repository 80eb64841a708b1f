#include "LoginFixture.h"
#include "Exceptions.h"
#include "FormRegistry.h"
#include "TaskPane.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Two views, four statuses (three shown in the task pane, two in progress),
// a client with two sites, a second client, a service provider with a
// technician, two controllers, five jobs, and one record of each invoice and
// order kind.
const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (1, 'Acme Clients'), (2, 'Beta Client'), (10, 'Sparks Electrical');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (100, 1, 'Ann', 'Lee'), (101, 2, 'Bob', 'Ray'), (110, 10, 'Tom', 'Watt');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (20, 'Harbour Tower', 1), (21, 'Mill Lane', 2);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (30, 20, 'North Wing');
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'Open', 1), (2, 'Closed', 2);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "FontColor",
                            "BackgroundColor", "VisibleTree", "InProgress") VALUES
  (1, 1, 'New', 1, 255, 65535, true, true),
  (2, 2, 'Issued', 1, 0, 16777215, true, true),
  (3, 3, 'Complete', 2, 0, 16777215, true, false),
  (4, 4, 'Archived', 2, 0, 16777215, false, false);
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "ControlledBy", "SiteID", "BuildingSiteID",
                   "IssuedToCompanyID", "IssuedToContactID", "CallerName", "CallerLocation") VALUES
  (1001, 1, 1, 100, 20, 30, 10, 110, 'Jane', 'Lobby'),
  (1002, 1, 1, 100, 20, NULL, NULL, NULL, '-', NULL),
  (1003, 2, 2, 101, 21, NULL, 10, NULL, 'Carl', NULL),
  (1004, 3, 1, 100, 20, NULL, NULL, NULL, 'Dora', NULL),
  (1005, 4, 1, 100, 20, NULL, NULL, NULL, 'Ed', NULL);

INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc", "OrderNo") VALUES
  (1, 'Draft', 1), (2, 'Sent', 2);
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID", "InvoiceDate")
  VALUES (501, 'INV-1', 1, 1, '2026-03-05');
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus", "OrderNo") VALUES
  (1, 'Raised', 1), (2, 'Closed', 2);
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID",
                             "DateCreated") VALUES (601, 'PO-1', 2, 10, '2026-04-01'), (602, 'PO-2', 2, 10, '2026-04-02');
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc", "OrderNo") VALUES
  (1, 'Received', 1);
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate") VALUES (701, 'SUP-9', 1, 10, '2026-05-06');

INSERT INTO "Document" ("DocumentID", "DocumentName", "IncludeInTaskPane", "URL") VALUES
  (801, 'Boiler manual.pdf', true, NULL), (802, 'Lift certificate.pdf', true, NULL),
  (803, 'Boiler photo.jpg', true, NULL), (804, '100% check.xlsx', true, 'https://example.com/check'),
  (809, 'Boiler invoice.pdf', false, NULL);
)SQL";

// Captions of invoices and orders end in such a date, so the expected text is built from the
// locale instead of being spelled out. The case tables below call this while static objects are
// initialised, so it uses the default locale as it stands before main runs.
QString ShortDate(int y, int m, int d) { return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat); }

// A record form that notes what the task pane asked of it.
class TTestRecordFrm : public QWidget, public TRecordFormLink {
public:
  explicit TTestRecordFrm(QString className) : m_className(std::move(className)) {}
  static QStringList &Log() {
    // One list shared by all instances, because the pane creates the forms through the registry
    // and a test holds no pointer to them. It outlives a single test: SetUp clears it, and a test
    // that opens forms in several steps clears it in between.
    static QStringList log;
    return log;
  }
  // Each request adds one line headed by the class name, so the log shows the order of the calls
  // too. Opening job 1002, for example, leaves "TJobDetailsFrm PrimaryID 1002" followed by
  // "TJobDetailsFrm state 0".
  void RunSearchOnOpen() override { Log() << m_className + QStringLiteral(" search"); }
  void SetPrimaryID(qint64 id) override { Log() << m_className + QStringLiteral(" PrimaryID %1").arg(id); }
  void SetFormState(int state) override { Log() << m_className + QStringLiteral(" state %1").arg(state); }
  void RunToolbarActionSearch(int, bool, bool) override {}
  void SearchByValue(const QString &field, const QVariant &value) override {
    Log() << m_className + QStringLiteral(" search %1 = %2").arg(field, value.toString());
  }

private:
  QString m_className;
};

// Renames a function for the test's life, so calls of it fail on the server.
class FunctionHidden {
public:
  // The signature, such as (bigint), is placed after the quoted name so that the server picks that
  // one overload. Hold the object in a local variable: the function is missing from here until the
  // variable goes out of scope, which also happens when an ASSERT leaves the test early.
  FunctionHidden(const DataModuleTest &, std::function<void(const QString &)> sql, QString signature, QString name)
      : m_sql(std::move(sql)), m_signature(std::move(signature)), m_name(std::move(name)) {
    m_sql(QStringLiteral("ALTER FUNCTION \"%1\"%2 RENAME TO \"%1_hidden\"").arg(m_name, m_signature));
  }
  // Gives the function its name back through m_sql, which calls into the fixture, so the fixture
  // must still be able to run SQL. A test's local objects are destroyed before its TearDown, which
  // keeps that order.
  ~FunctionHidden() {
    m_sql(QStringLiteral("ALTER FUNCTION \"%1_hidden\"%2 RENAME TO \"%1\"").arg(m_name, m_signature));
  }

private:
  std::function<void(const QString &)> m_sql;
  QString m_signature;
  QString m_name;
};

class TaskPaneTest : public DataModuleTest {
protected:
  // The order counts: the base rows are stored and the user is set before the pane is built. The
  // pane is shown at a fixed size because the mouse helpers click at the positions of rows, and
  // one test reads which row lies at the top of the viewport.
  void SetUp() override {
    DataModuleTest::SetUp();
    Sql(QString::fromUtf8(kData));
    dm->SetUserID(1);
    pane = std::make_unique<TTaskPane>();
    pane->resize(300, 600);
    pane->show();
    TTestRecordFrm::Log().clear();
  }
  void TearDown() override {
    // The form registry outlives a test, so a class left registered would let a later test open
    // forms it expects not to exist. TCompanyDetailsFrm is not in this list because the one test
    // that registers it, the loop over kOpenCases, unregisters each class itself.
    for (const char *name : {"TJobDetailsFrm", "TSaleInvoiceFrm", "TPurchaseOrderDetailsFrm", "TPurchaseInvoiceFrm"})
      UnregisterFormClass(QLatin1String(name));
    // The forms opened by the pane are top-level widgets that no test variable owns, so they are
    // found by type and deleted here. topLevelWidgets() returns a list of its own, so deleting a
    // form does not disturb the loop.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (dynamic_cast<TTestRecordFrm *>(w))
        delete w;
    // The pane goes before the base class tears down, the reverse of SetUp, so it is never left
    // standing on a data module that has already gone.
    pane.reset();
    DataModuleTest::TearDown();
  }

  // A wrong name is reported as a failure at this point, but the null result is still handed back,
  // since EXPECT does not end the test.
  TTaskTreeView *Tree(const char *name) const {
    auto *tree = pane->findChild<TTaskTreeView *>(QLatin1String(name));
    EXPECT_NE(tree, nullptr) << name;
    return tree;
  }
  // An invalid parent index means the root, so Children(tree, {}) lists the top level. What is
  // listed is what the model holds now: a node whose children have not been read gives an empty
  // list, which one of the refresh tests relies on.
  static QStringList Children(TTaskTreeView *tree, const QModelIndex &parent) {
    QStringList out;
    for (int r = 0; r < tree->model()->rowCount(parent); ++r)
      out << tree->model()->index(r, 0, parent).data().toString();
    return out;
  }
  // The node reached by captions from the root; empty: the root.
  static QModelIndex Find(TTaskTreeView *tree, const QStringList &path) {
    // A default index stands for the root, so the first caption is looked up among the top nodes.
    // Captions must match whole, with their counts: once a job is added, "Open (3)" is no longer
    // found and the path has to say "Open (4)".
    QModelIndex at;
    for (const QString &caption : path) {
      const QModelIndexList found =
          tree->model()->match(tree->model()->index(0, 0, at), Qt::DisplayRole, caption, 1, Qt::MatchExactly);
      // The search is not recursive, and a hit whose parent is not the node reached so far is
      // refused as well, so a caption that occurs in several branches cannot lead into the wrong
      // one. The failure names the missing caption and the node above it.
      if (found.isEmpty() || found.first().parent() != at) {
        ADD_FAILURE() << "no node " << caption.toStdString() << " below " << at.data().toString().toStdString();
        return {};
      }
      at = found.first();
    }
    return at;
  }
  // Expands each node of the path in turn, as a user opening the branches.
  static QModelIndex ExpandPath(TTaskTreeView *tree, const QStringList &path) {
    // The path is looked up again from the root at each step, because a node's children exist only
    // after the step before has expanded it. An empty path returns the invalid index that stands
    // for the root; a failed lookup returns an invalid index too, so callers that care compare the
    // result with the path.
    QModelIndex at;
    for (int i = 0; i < path.size(); ++i) {
      at = Find(tree, path.mid(0, i + 1));
      if (!at.isValid())
        return {};
      tree->ExpandNode(at);
    }
    return at;
  }
  // Every expanded node's caption, in display order.
  static QStringList ExpandedNodes(TTaskTreeView *tree, const QModelIndex &parent = {}) {
    // Descends only into expanded nodes, so a node left expanded below a collapsed one is not
    // reported. With "Open (3)" and "New (2)" expanded the result is the flat list of both, the
    // parent first.
    QStringList out;
    for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
      const QModelIndex i = tree->model()->index(r, 0, parent);
      if (tree->isExpanded(i))
        out << i.data().toString() << ExpandedNodes(tree, i);
    }
    return out;
  }
  void SqlText(const QString &sql) const { Sql(sql); }
  // The object is returned as a temporary and becomes the caller's variable directly, without a
  // copy, so the name is given back once. The lambda refers to this fixture, which outlives the
  // test body.
  FunctionHidden Hide(const QString &name, const QString &signature) const {
    return FunctionHidden(*this, [this](const QString &s) { SqlText(s); }, signature, name);
  }
  void DoubleClick(TTaskTreeView *tree, const QModelIndex &index) {
    // The row is scrolled into view first, because its rectangle is given in viewport coordinates
    // and a click outside the viewport would miss it. The events go to the viewport, the widget in
    // which a tree view receives the mouse. For a tree other than the jobs tree, the tests bring
    // its page to the front beforehand.
    tree->scrollTo(index);
    const QPoint at = tree->visualRect(index).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  }
  static void RegisterTestForm(const QString &className) {
    // The class name is captured by value, since the registry keeps the factory and calls it after
    // this function has returned.
    RegisterFormClass(className, [className] { return new TTestRecordFrm(className); });
  }

  std::unique_ptr<TTaskPane> pane;
};

// ---------------------------------------------------------------- levels

struct LevelCase {
  const char *label;
  const char *tree;
  QStringList path; // nodes expanded from the root down
  QStringList children;
};

// Must stay defined above kLevelCases: both are static objects of the same source file,
// initialised in the order they are written, and the table copies this list.
const QStringList kJob1001Lines{"Caller: Jane", "Client: Acme Clients", "Site: Harbour Tower", "Location: Lobby",
                                "Issued To: Sparks Electrical", "Technician: Tom Watt"};

// The counts follow from the base rows. "Open (3)" is jobs 1001 to 1003, and "Closed (1)" is 1004
// alone, because 1005 has a status with VisibleTree false. Controllers, clients and suppliers
// count jobs in progress, so Acme Clients shows 2 although four jobs are its own. Detail lines
// leave out what the nodes above already say: no client and site in the clients tree, no "Issued
// To" in the suppliers tree.
const LevelCase kLevelCases[] = {
        LevelCase{"jobs_views", "JobsByStatusTV", {}, {"Open (3)", "Closed (1)"}},
        LevelCase{"jobs_statuses", "JobsByStatusTV", {"Open (3)"}, {"New (2)", "Issued (1)"}},
        LevelCase{"jobs_hidden_status_left_out", "JobsByStatusTV", {"Closed (1)"}, {"Complete (1)"}},
        LevelCase{"jobs_of_status", "JobsByStatusTV", {"Open (3)", "New (2)"}, {"1001", "1002"}},
        LevelCase{"jobs_details", "JobsByStatusTV", {"Open (3)", "New (2)", "1001"}, kJob1001Lines},
        LevelCase{"controllers", "ControllersTV", {}, {"Ann Lee (2)", "Bob Ray (1)"}},
        LevelCase{"controller_views", "ControllersTV", {"Ann Lee (2)"}, {"Open (2)"}},
        LevelCase{"controller_statuses", "ControllersTV", {"Ann Lee (2)", "Open (2)"}, {"New (2)"}},
        LevelCase{"controller_jobs", "ControllersTV", {"Ann Lee (2)", "Open (2)", "New (2)"}, {"1001", "1002"}},
        LevelCase{"controller_details", "ControllersTV", {"Ann Lee (2)", "Open (2)", "New (2)", "1001"}, kJob1001Lines},
        LevelCase{"clients", "ClientsTV", {}, {"Acme Clients (2)", "Beta Client (1)"}},
        LevelCase{"client_sites", "ClientsTV", {"Acme Clients (2)"}, {"Harbour Tower (2)"}},
        LevelCase{"client_buildings", "ClientsTV", {"Acme Clients (2)", "Harbour Tower (2)"},
                  {"North Wing (1)", "(No Building) (1)"}},
        LevelCase{"client_statuses", "ClientsTV", {"Acme Clients (2)", "Harbour Tower (2)", "(No Building) (1)"},
                  {"New (1)"}},
        LevelCase{"client_jobs", "ClientsTV",
                  {"Acme Clients (2)", "Harbour Tower (2)", "(No Building) (1)", "New (1)"}, {"1002"}},
        LevelCase{"client_details_four_lines", "ClientsTV",
                  {"Acme Clients (2)", "Harbour Tower (2)", "North Wing (1)", "New (1)", "1001"},
                  {"Caller: Jane", "Location: Lobby", "Issued To: Sparks Electrical", "Technician: Tom Watt"}},
        LevelCase{"suppliers", "SuppliersTV", {}, {"Sparks Electrical (2)"}},
        LevelCase{"supplier_statuses", "SuppliersTV", {"Sparks Electrical (2)"}, {"New (1)", "Issued (1)"}},
        LevelCase{"supplier_jobs", "SuppliersTV", {"Sparks Electrical (2)", "Issued (1)"}, {"1003"}},
        LevelCase{"supplier_details_without_issued_to", "SuppliersTV", {"Sparks Electrical (2)", "New (1)", "1001"},
                  {"Caller: Jane", "Client: Acme Clients", "Site: Harbour Tower", "Location: Lobby",
                   "Technician: Tom Watt"}},
        LevelCase{"sale_invoice_statuses", "SaleInvoiceTV", {}, {"Draft (1)", "Sent (0)"}},
        LevelCase{"sale_invoices", "SaleInvoiceTV", {"Draft (1)"},
                  {"INV-1 (Acme Clients - " + ShortDate(2026, 3, 5) + ")"}},
        LevelCase{"purchase_order_statuses", "PurchaseOrderTV", {}, {"Raised (0)", "Closed (2)"}},
        LevelCase{"purchase_orders", "PurchaseOrderTV", {"Closed (2)"},
                  {"PO-1 (Sparks Electrical - " + ShortDate(2026, 4, 1) + ")",
                   "PO-2 (Sparks Electrical - " + ShortDate(2026, 4, 2) + ")"}},
        LevelCase{"purchase_invoices", "PurchaseInvoiceTV", {"Received (1)"},
                  {"SUP-9 (Sparks Electrical - " + ShortDate(2026, 5, 6) + ")"}}};

// The cases share one database state, so they run in one test: each starts
// from freshly read roots.
TEST_F(TaskPaneTest, EachLevelReadsItsProcedureWithTheKeysAbove) {
  for (const LevelCase &c : kLevelCases) {
    SCOPED_TRACE(c.label);
    TTaskTreeView *tree = Tree(c.tree);
    // Reading the roots again for each case keeps the expected captions independent of the case
    // before, whose nodes may still be expanded in the same tree.
    pane->RefreshTaskPane();
    const QModelIndex node = ExpandPath(tree, c.path);
    // Tells the root from a failed lookup, since both are invalid indexes. Without it a path that
    // was not found would compare the top level with the children expected further down.
    ASSERT_EQ(node.isValid(), !c.path.isEmpty());
    EXPECT_EQ(Children(tree, node), c.children);
  }
}

TEST_F(TaskPaneTest, ViewsAndControllerViewsExpandAsTheyAreAdded) {
  pane->RefreshTaskPane();
  // No node was expanded by the test: the views of the jobs tree open on their own when they are
  // added. Controllers stay closed, but opening one adds its views already expanded, so "New (2)"
  // can be read below "Open (2)" without another step.
  EXPECT_EQ(ExpandedNodes(Tree("JobsByStatusTV")), (QStringList{"Open (3)", "Closed (1)"}));
  TTaskTreeView *controllers = Tree("ControllersTV");
  EXPECT_EQ(ExpandedNodes(controllers), QStringList());
  controllers->ExpandNode(Find(controllers, {"Ann Lee (2)"}));
  EXPECT_EQ(ExpandedNodes(controllers), (QStringList{"Ann Lee (2)", "Open (2)"}));
  EXPECT_EQ(Children(controllers, Find(controllers, {"Ann Lee (2)", "Open (2)"})), QStringList{"New (2)"});
}

TEST_F(TaskPaneTest, StatusNodesPaintInTheirColoursOtherNodesInTheTreesOwn) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  const QModelIndex status = Find(jobs, {"Open (3)", "New (2)"});
  // The stored colours hold red in the lowest byte, then green, then blue. FontColor 255 is
  // therefore pure red, and BackgroundColor 65535, which is 255 + 255 * 256, has red and green
  // full and gives yellow.
  EXPECT_EQ(status.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(status.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  jobs->ExpandNode(status);
  // An invalid value for a colour role leaves the choice to the view, which is how jobs and views
  // keep the tree's own colours.
  EXPECT_FALSE(Find(jobs, {"Open (3)", "New (2)", "1001"}).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(Find(jobs, {"Open (3)"}).data(Qt::ForegroundRole).isValid());

  TTaskTreeView *suppliers = Tree("SuppliersTV");
  const QModelIndex supplierStatus = ExpandPath(suppliers, {"Sparks Electrical (2)"});
  EXPECT_EQ(Find(suppliers, {"Sparks Electrical (2)", "New (1)"}).data(Qt::BackgroundRole).value<QColor>(),
            QColor(255, 255, 0));
  EXPECT_TRUE(supplierStatus.isValid());
}

// ---------------------------------------------------------------- detail lines

struct DetailCase {
  const char *label;
  std::optional<QString> caller;
  std::optional<QString> client;   // a company's name; nullopt: no client
  std::optional<QString> site;     // a site's name; nullopt: no site
  std::optional<QString> location;
  std::optional<QString> issuedTo; // a company's name; nullopt: none
  QStringList lines;
};

// The rules differ by field. A caller of "-" is left out, with blanks around it too, but an empty
// caller is shown. A client named "-", an empty site name and an empty location give no line,
// whereas an empty company name still gives "Issued To: ". Blanks around a real caller are kept,
// so " Jo " appears with two blanks after the colon.
const DetailCase kDetailCases[] = {
        DetailCase{"dash_caller", "-", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}},
        DetailCase{"spaced_dash_caller", " - ", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}},
        DetailCase{"empty_caller", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {"Caller: "}},
        DetailCase{"null_caller", std::nullopt, "Acme Two", std::nullopt, std::nullopt, std::nullopt,
                   {"Client: Acme Two"}},
        DetailCase{"dash_client", "Jo", "-", std::nullopt, std::nullopt, std::nullopt, {"Caller: Jo"}},
        DetailCase{"empty_site", "Jo", std::nullopt, "", std::nullopt, std::nullopt, {"Caller: Jo"}},
        DetailCase{"named_site", "Jo", std::nullopt, "Depot", std::nullopt, std::nullopt, {"Caller: Jo", "Site: Depot"}},
        DetailCase{"empty_location", "Jo", std::nullopt, std::nullopt, "", std::nullopt, {"Caller: Jo"}},
        DetailCase{"location", std::nullopt, std::nullopt, std::nullopt, "Roof", std::nullopt, {"Location: Roof"}},
        DetailCase{"empty_issued_to", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", {"Issued To: "}},
        DetailCase{"caller_with_blanks_kept", " Jo ", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                   {"Caller:  Jo "}}};

TEST_F(TaskPaneTest, ADetailLineAppearsOnlyWhenItsFieldSaysSomething) {
  auto opt = [](const std::optional<QString> &v) { return v ? Text(*v) : SqlParam::Null(); };
  for (const DetailCase &c : kDetailCases) {
    SCOPED_TRACE(c.label);
    // Company and site rows are inserted only for values that are not NULL. When one is skipped,
    // the subselect over its RETURNING finds no row and yields NULL, so the job is stored without
    // that link. The parameters are numbered client, caller, site, location, issued to, which is
    // not the order of the fields in DetailCase.
    Sql(QStringLiteral(R"SQL(
      WITH client AS (INSERT INTO "Company" ("CompanyID", "CompanyName")
                      SELECT 50, $1::text WHERE $1::text IS NOT NULL RETURNING "CompanyID"),
           supplier AS (INSERT INTO "Company" ("CompanyID", "CompanyName")
                        SELECT 51, $5::text WHERE $5::text IS NOT NULL RETURNING "CompanyID"),
           site AS (INSERT INTO "Site" ("SiteID", "SiteName")
                    SELECT 52, $3::text WHERE $3::text IS NOT NULL RETURNING "SiteID")
      INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "CallerLocation", "ClientCompanyID", "SiteID",
                         "IssuedToCompanyID")
      VALUES (2000, 2, $2, $4, (SELECT "CompanyID" FROM client), (SELECT "SiteID" FROM site),
              (SELECT "CompanyID" FROM supplier)))SQL"),
        {opt(c.client), opt(c.caller), opt(c.site), opt(c.location), opt(c.issuedTo)});
    pane->RefreshTaskPane();
    TTaskTreeView *jobs = Tree("JobsByStatusTV");
    // The job has status 2, so it raises the base counts by one each: "Open (3)" becomes "Open
    // (4)" and "Issued (1)" becomes "Issued (2)".
    const QModelIndex job = ExpandPath(jobs, {"Open (4)", "Issued (2)", "2000"});
    EXPECT_EQ(Children(jobs, job), c.lines);
    // Each case uses the same ids again, so its rows must be gone before the next one. The job is
    // deleted before the companies and the site it points at.
    Sql(QStringLiteral(R"SQL(DELETE FROM "Job" WHERE "JobID" = 2000;
                             DELETE FROM "Company" WHERE "CompanyID" IN (50, 51);
                             DELETE FROM "Site" WHERE "SiteID" = 52)SQL"));
  }
}

TEST_F(TaskPaneTest, ExpandingAJobTwiceReadsItTwiceAndShowsItOnce) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  // A persistent index keeps pointing at the job while rows below it are removed and added again.
  const QPersistentModelIndex job = ExpandPath(jobs, {"Open (3)", "New (2)", "1001"});
  ASSERT_EQ(Children(jobs, job), kJob1001Lines);
  Sql(QStringLiteral(R"SQL(UPDATE "Job" SET "CallerName" = 'Janet' WHERE "JobID" = 1001)SQL"));
  jobs->collapse(job);
  // The second expansion has to replace the lines, not add to them: the result is six lines with
  // "Caller: Janet", neither the old text nor twelve lines.
  jobs->ExpandNode(job);
  QStringList expected = kJob1001Lines;
  expected[0] = QStringLiteral("Caller: Janet");
  EXPECT_EQ(Children(jobs, job), expected);
}

TEST_F(TaskPaneTest, ExpandingByTheViewLoadsTheLevel) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  const QModelIndex status = Find(jobs, {"Open (3)", "New (2)"});
  // This is the view's own expand(), as the arrow beside a node uses it, not ExpandNode. Loading
  // must hang on the node being expanded, or a user would open an empty branch.
  jobs->expand(status);
  EXPECT_EQ(Children(jobs, status), (QStringList{"1001", "1002"}));
}

// ---------------------------------------------------------------- refresh keeping state

TEST_F(TaskPaneTest, RefreshKeepsExpandedAndFocusedNodesWhoseCountsChanged) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  jobs->setCurrentIndex(ExpandPath(jobs, {"Open (3)", "New (2)", "1001"}));
  Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (1006, 1, 'Fay'))SQL"));

  pane->RefreshTaskPanePage(pane->JobsPage);

  // The new job changes the captions to "Open (4)" and "New (3)", yet both stay expanded, so nodes
  // are recognised by their keys and not by their text.
  EXPECT_EQ(ExpandedNodes(jobs), (QStringList{"Open (4)", "New (3)", "1001", "Closed (1)"}));
  EXPECT_EQ(Children(jobs, Find(jobs, {"Open (4)", "New (3)"})), (QStringList{"1001", "1002", "1006"}));
  EXPECT_EQ(jobs->currentIndex().data().toString(), QStringLiteral("1001"));
  // The path key reads as one group of four numbers per level: the level, then the view, status
  // and job keys, with 0 where a key does not apply yet. Here that is 0:1:0:0 for the view,
  // 1:1:1:0 for the status and 2:1:1:1001 for the job. Counts are not part of it, which is why it
  // survives a refresh that changes them.
  EXPECT_EQ(jobs->NodePathKey(jobs->currentIndex()), QStringLiteral("0:1:0:0:1:1:1:0:2:1:1:1001"));
}

TEST_F(TaskPaneTest, AStatusThatDisappearedLeavesNothingExpandedAndItsJobsUnread) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  jobs->setCurrentIndex(ExpandPath(jobs, {"Open (3)", "Issued (1)", "1003"}));
  // Hiding status 2 takes its node out of the tree and job 1003 out of the view's count, so "Open
  // (3)" becomes "Open (2)". The focus and the expansion that belonged to the missing node must
  // not move to a neighbour.
  Sql(QStringLiteral(R"SQL(UPDATE "LU_JobStatus" SET "VisibleTree" = false WHERE "JobStatusID" = 2)SQL"));

  pane->RefreshTaskPanePage(pane->JobsPage);

  EXPECT_EQ(ExpandedNodes(jobs), (QStringList{"Open (2)", "Closed (1)"}));
  // "New (2)" has the place of the first status, but it was never expanded, so its jobs must not
  // have been read on behalf of the one that vanished.
  EXPECT_EQ(Children(jobs, Find(jobs, {"Open (2)", "New (2)"})), QStringList());
  EXPECT_FALSE(jobs->currentIndex().isValid());
}

TEST_F(TaskPaneTest, RefreshKeepsTheNodeAtTheTop) {
  // Sixty more jobs make "New" hold 62 and "Open" 63, which leaves enough rows below 3020 to
  // scroll it to the top. The ASSERT confirms that position before the refresh, so that the check
  // afterwards means something.
  Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID") SELECT g, 1 FROM generate_series(3000, 3059) g)SQL"));
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  const QModelIndex status = ExpandPath(jobs, {"Open (63)", "New (62)"});
  jobs->scrollTo(Find(jobs, {"Open (63)", "New (62)", "3020"}), QAbstractItemView::PositionAtTop);
  ASSERT_EQ(jobs->indexAt(QPoint(1, 1)).data().toString(), QStringLiteral("3020"));
  ASSERT_TRUE(status.isValid());

  pane->RefreshTaskPanePage(pane->JobsPage);

  EXPECT_EQ(jobs->indexAt(QPoint(1, 1)).data().toString(), QStringLiteral("3020"));
}

TEST_F(TaskPaneTest, ChoosingAnotherPageRefreshesItKeepingItsState) {
  pane->RefreshTaskPane();
  TTaskTreeView *clients = Tree("ClientsTV");
  ExpandPath(clients, {"Acme Clients (2)"});
  Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID")
                           VALUES (1007, 2, 1, 20))SQL"));
  // Nothing but the click asks for a refresh here. Job 1007 belongs to Acme Clients at Harbour
  // Tower and is in progress, so both counts go from 2 to 3 while the client stays expanded.
  pane->findChild<QToolButton *>(QStringLiteral("ClientsBarBtn"))->click();
  EXPECT_EQ(pane->ActivePage(), pane->ClientsPage);
  EXPECT_EQ(ExpandedNodes(clients), (QStringList{"Acme Clients (3)"}));
  EXPECT_EQ(Children(clients, Find(clients, {"Acme Clients (3)"})), QStringList{"Harbour Tower (3)"});
}

// ---------------------------------------------------------------- pages

// Fourteen more issued jobs, odd ones Beta Client's at Mill Lane controlled by
// Bob Ray and issued to Sparks Electrical, even ones Acme Clients' without a
// controller's or provider's filter in common with them; and more records of
// each invoice and order kind.
const char *const kPagingData = R"SQL(
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "ControlledBy", "SiteID", "IssuedToCompanyID")
SELECT g, 2, CASE WHEN g % 2 = 1 THEN 2 ELSE 1 END, CASE WHEN g % 2 = 1 THEN 101 ELSE 100 END,
       CASE WHEN g % 2 = 1 THEN 21 ELSE 20 END, CASE WHEN g % 2 = 1 THEN 10 END
FROM generate_series(1101, 1114) g;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID")
SELECT g, 'INV-' || g, CASE WHEN g % 4 = 0 THEN 2 ELSE 1 END, 1 FROM generate_series(511, 519) g;
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID")
SELECT g, 'PO-' || g, 2, 10 FROM generate_series(611, 616) g;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID")
SELECT g, 'SUP-' || g, 1, 10 FROM generate_series(711, 713) g;
)SQL";

// The pages are joined one after another by the test, and a "More..." row is expected behind each
// page but the last. The label becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct PagingCase {
  const char *label;
  const char *tree;
  QStringList path; // the node whose children come in pages
  int pageSize;
  std::vector<std::vector<qint64>> pages; // the record keys each page adds
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// PagingCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const PagingCase &c, std::ostream *os) { *os << c.label; }

class TaskPanePaging : public TaskPaneTest, public ::testing::WithParamInterface<PagingCase> {
protected:
  // Adds its rows after the base rows, so each count in these cases is a sum: 14 more issued jobs
  // turn "Issued (1)" into "Issued (15)" and "Open (3)" into "Open (17)".
  void SetUp() override {
    TaskPaneTest::SetUp();
    Sql(QString::fromUtf8(kPagingData));
  }
};

// The record key of each row below the node; -1 for a "More..." row.
std::vector<qint64> Keys(TTaskTreeView *tree, const QModelIndex &node) {
  std::vector<qint64> out;
  for (int r = 0; r < tree->model()->rowCount(node); ++r) {
    const TTaskNodeData *d = tree->TreeModel()->NodeData(tree->model()->index(r, 0, node));
    // Rows without node data are the "More..." rows. The last key field is the key of the record
    // itself, the ones before it being those of the levels above.
    out.push_back(d ? d->KeyFields().last() : -1);
  }
  return out;
}

// Double-clicks the "More..." row until none is left: each page follows the
// rows shown, by key, within the node's filters.
TEST_P(TaskPanePaging, ALargeNodeShowsAPageAndAMoreRowThatReadsTheNext) {
  const PagingCase &c = GetParam();
  TTaskTreeView *tree = Tree(c.tree);
  // Set before the nodes are expanded, because the first page is already read by the expansion.
  tree->PageSize = c.pageSize;
  pane->RefreshTaskPane();
  pane->StatsBar->SetActivePage(tree);
  // Kept persistent, because rows are added below this node by each page that follows.
  const QPersistentModelIndex node = ExpandPath(tree, c.path);
  ASSERT_TRUE(node.isValid());
  std::vector<qint64> shown;
  for (size_t page = 0; page < c.pages.size(); ++page) {
    SCOPED_TRACE(page);
    // The first page came with the expansion. After that the last row is the "More..." row, and
    // the double-click puts the next page in its place. With a page size of 3 the sale invoices go
    // from 501, 511, 513 and -1 to 501, 511, 513, 514, 515, 517 and -1.
    if (page > 0)
      DoubleClick(tree, tree->model()->index(tree->model()->rowCount(node) - 1, 0, node));
    shown.insert(shown.end(), c.pages[page].begin(), c.pages[page].end());
    std::vector<qint64> expected = shown;
    if (page + 1 < c.pages.size())
      expected.push_back(-1);
    EXPECT_EQ(Keys(tree, node), expected);
  }
}

// Two cases sit on the edge: 15 jobs in pages of 5, and 2 jobs in a page of 2. Both end on a full
// page and must show no "More..." row, since nothing follows. The Bob Ray, Beta Client and Sparks
// Electrical cases hold 1003 and the odd jobs only, so their pages step over the even keys without
// coming up short.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskPanePaging,
    ::testing::Values(
        PagingCase{"jobs_of_status", "JobsByStatusTV", {"Open (17)", "Issued (15)"}, 4,
                   {{1003, 1101, 1102, 1103}, {1104, 1105, 1106, 1107}, {1108, 1109, 1110, 1111}, {1112, 1113, 1114}}},
        PagingCase{"jobs_of_status_filling_its_last_page", "JobsByStatusTV", {"Open (17)", "Issued (15)"}, 5,
                   {{1003, 1101, 1102, 1103, 1104}, {1105, 1106, 1107, 1108, 1109}, {1110, 1111, 1112, 1113, 1114}}},
        PagingCase{"jobs_of_status_exactly_one_page", "JobsByStatusTV", {"Open (17)", "New (2)"}, 2, {{1001, 1002}}},
        PagingCase{"controller_jobs", "ControllersTV", {"Bob Ray (8)", "Open (8)", "Issued (8)"}, 3,
                   {{1003, 1101, 1103}, {1105, 1107, 1109}, {1111, 1113}}},
        PagingCase{"client_jobs", "ClientsTV", {"Beta Client (8)", "Mill Lane (8)", "(No Building) (8)", "Issued (8)"}, 3,
                   {{1003, 1101, 1103}, {1105, 1107, 1109}, {1111, 1113}}},
        PagingCase{"supplier_jobs", "SuppliersTV", {"Sparks Electrical (9)", "Issued (8)"}, 7,
                   {{1003, 1101, 1103, 1105, 1107, 1109, 1111}, {1113}}},
        PagingCase{"sale_invoices", "SaleInvoiceTV", {"Draft (8)"}, 3, {{501, 511, 513}, {514, 515, 517}, {518, 519}}},
        PagingCase{"purchase_orders", "PurchaseOrderTV", {"Closed (8)"}, 3, {{601, 602, 611}, {612, 613, 614}, {615, 616}}},
        PagingCase{"purchase_invoices", "PurchaseInvoiceTV", {"Received (4)"}, 2, {{701, 711}, {712, 713}}}),
    [](const ::testing::TestParamInfo<PagingCase> &info) { return std::string(info.param.label); });

// Keys outgrow an integer: records keyed past its range, as the key names
// hand them out, are read a page at a time, each page starting after the
// last key shown, and a record opens on its whole key.
TEST_F(TaskPaneTest, RecordsKeyedPastTheIntegerRangePageOnAndOpen) {
  // The counter starts one below the largest 32-bit integer, so the first key handed out is
  // 2147483647 itself and the next one is already beyond it. The pages therefore cross the border
  // inside one node.
  Sql(QStringLiteral(R"SQL(INSERT INTO "sa_NextID" ("IDName", "IDValue") VALUES ('PurchaseOrder', 2147483646))SQL"));
  std::vector<qint64> made;
  for (int i = 0; i < 5; ++i) {
    made.push_back(dm->GetNextID(QStringLiteral("PurchaseOrder")));
    Sql(QStringLiteral(R"SQL(INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID",
                              "SupplierCompanyID", "DateCreated") VALUES (%1, 'PO-%1', 2, 10, '2026-04-03'))SQL")
            .arg(made.back()));
  }
  ASSERT_EQ(made, (std::vector<qint64>{Q_INT64_C(2147483647), Q_INT64_C(2147483648), Q_INT64_C(2147483649),
                                        Q_INT64_C(2147483650), Q_INT64_C(2147483651)}));

  TTaskTreeView *tree = Tree("PurchaseOrderTV");
  tree->PageSize = 3;
  pane->RefreshTaskPane();
  pane->StatsBar->SetActivePage(tree);
  const QPersistentModelIndex node = ExpandPath(tree, {"Closed (7)"});
  ASSERT_TRUE(node.isValid());
  // Two base orders and the five new ones make "Closed (7)". With three rows to a page the
  // "More..." row stands at index 3, then at index 6, and after the last page index 6 is order
  // 2147483651.
  EXPECT_EQ(Keys(tree, node), (std::vector<qint64>{601, 602, Q_INT64_C(2147483647), -1}));
  DoubleClick(tree, tree->model()->index(3, 0, node));
  EXPECT_EQ(Keys(tree, node), (std::vector<qint64>{601, 602, Q_INT64_C(2147483647), Q_INT64_C(2147483648),
                                                   Q_INT64_C(2147483649), Q_INT64_C(2147483650), -1}));
  // This page starts after a key beyond the integer range.
  DoubleClick(tree, tree->model()->index(6, 0, node));
  EXPECT_EQ(Keys(tree, node), (std::vector<qint64>{601, 602, Q_INT64_C(2147483647), Q_INT64_C(2147483648),
                                                   Q_INT64_C(2147483649), Q_INT64_C(2147483650),
                                                   Q_INT64_C(2147483651)}));

  RegisterTestForm(QStringLiteral("TPurchaseOrderDetailsFrm"));
  DoubleClick(tree, tree->model()->index(6, 0, node));
  EXPECT_EQ(TTestRecordFrm::Log(), (QStringList{"TPurchaseOrderDetailsFrm PrimaryID 2147483651",
                                                "TPurchaseOrderDetailsFrm state 0"}));

  // Jobs too: the key name "Job" hands out keys past the range, a status's
  // jobs page on after one, and a job opens on its whole key.
  Sql(QStringLiteral(R"SQL(INSERT INTO "sa_NextID" ("IDName", "IDValue") VALUES ('Job', 2147483646))SQL"));
  std::vector<qint64> jobs;
  for (int i = 0; i < 3; ++i) {
    jobs.push_back(dm->GetNextID(QStringLiteral("Job")));
    Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID") VALUES (%1, 1))SQL").arg(jobs.back()));
  }
  TTaskTreeView *jobTree = Tree("JobsByStatusTV");
  jobTree->PageSize = 3;
  pane->RefreshTaskPane();
  pane->StatsBar->SetActivePage(jobTree);
  const QPersistentModelIndex status = ExpandPath(jobTree, {"Open (6)", "New (5)"});
  ASSERT_TRUE(status.isValid());
  // Jobs 1001 and 1002 and the first new job fill the page. The next page has to start after
  // 2147483647, the largest value an integer parameter could carry, and return two keys beyond it.
  EXPECT_EQ(Keys(jobTree, status), (std::vector<qint64>{1001, 1002, Q_INT64_C(2147483647), -1}));
  DoubleClick(jobTree, jobTree->model()->index(3, 0, status));
  EXPECT_EQ(Keys(jobTree, status), (std::vector<qint64>{1001, 1002, Q_INT64_C(2147483647), Q_INT64_C(2147483648),
                                                        Q_INT64_C(2147483649)}));
  // The log still holds the two lines of the purchase order opened above.
  TTestRecordFrm::Log().clear();
  RegisterTestForm(QStringLiteral("TJobDetailsFrm"));
  DoubleClick(jobTree, jobTree->model()->index(4, 0, status));
  EXPECT_EQ(TTestRecordFrm::Log(), (QStringList{"TJobDetailsFrm PrimaryID 2147483649", "TJobDetailsFrm state 0"}));
}

// ---------------------------------------------------------------- the reads behind the levels

// On top of the pages' jobs: an inactive in-progress status in an inactive
// view holding a job of Ann Lee's at North Wing issued to Sparks Electrical
// without a technician, and a new job of hers without a site. Tom Watt
// controls no job.
const char *const kReadData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo", "InActive") VALUES (3, 'Parked', 3, true);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "VisibleTree",
                            "InProgress", "InActive") VALUES (5, 5, 'On Hold', 3, false, true, true);
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "ControlledBy", "SiteID", "BuildingSiteID",
                   "IssuedToCompanyID") VALUES (1115, 5, 1, 100, 20, 30, 10), (1116, 1, 1, 100, NULL, NULL, NULL);
)SQL";

// The statement returns one row with one text. The aggregates carry no ORDER BY, so the expected
// text fixes the order in which the function returns its rows as well as the rows themselves.
struct PaneReadCase {
  const char *label;
  const char *sql; // one text of the rows read, in the order given
  const char *expected;
};

void PrintTo(const PaneReadCase &c, std::ostream *os) { *os << c.label; }

class TaskPaneReads : public TaskPaneTest, public ::testing::WithParamInterface<PaneReadCase> {
protected:
  // Loads three layers of rows, and the expected figures count over all of them. Ann Lee has ten
  // jobs in view 1: 1001, 1002, 1116 and the seven even ones from 1102 to 1114; job 1115 stands
  // alone in view 3.
  void SetUp() override {
    TaskPaneTest::SetUp();
    Sql(QString::fromUtf8(kPagingData));
    Sql(QString::fromUtf8(kReadData));
  }
};

// Each read runs in the user's session, as the tree runs it.
TEST_P(TaskPaneReads, EachReadFindsTheJobsOfItsKeysOnly) {
  const PaneReadCase &c = GetParam();
  const PgResult r = dm->ADOConnection->Exec(QString::fromUtf8(c.sql));
  ASSERT_EQ(r.Rows(), 1);
  EXPECT_EQ(r.IsNull(0, 0) ? QStringLiteral("<none>") : QString::fromUtf8(r.Value(0, 0)), QLatin1String(c.expected));
}

// The alias list names the result columns by position, so the same text serves functions whose own
// column names differ. The status functions return two more columns, hence the separate macro. The
// commas of a call lie inside a raw string literal, so it still counts as one macro argument.
#define COUNTS(f) "SELECT string_agg(t.k || ':' || t.n, ' ') FROM " f " AS t(k, d, n)"
#define STATUS_COUNTS(f) "SELECT string_agg(t.k || ':' || t.n, ' ') FROM " f " AS t(k, d, n, fc, bc)"
#define JOBS(f) "SELECT string_agg(t.\"JobID\"::text, ' ') FROM " f " AS t"

// Controller reads keep to jobs in progress, so 1004 is missing from Ann Lee's list, yet asking
// for status 3 by name returns it. AfterID is exclusive and pages run by key across statuses:
// after 1112 come 1114, 1115 and 1116, which have statuses 2, 5 and 1. A SiteID or SiteBuildingID
// of 0 asks for the jobs without one, as with job 1116, and is also the key reported for them.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskPaneReads,
    ::testing::Values(
        PaneReadCase{"controller_views_with_an_inactive_one",
                 COUNTS(R"("StatusBar_Jobs_ByViewByController"("ControllerID" => 100))"), "1:10 3:1"},
        PaneReadCase{"controller_without_jobs_has_no_views",
                 COUNTS(R"("StatusBar_Jobs_ByViewByController"("ControllerID" => 110))"), "<none>"},
        PaneReadCase{"controller_statuses_of_a_view",
                 STATUS_COUNTS(R"("StatusBar_Status_ForJobViewIDForControllerID"("JobViewID" => 1, "ControllerID" => 100))"),
                 "1:3 2:7"},
        PaneReadCase{"controller_statuses_of_an_inactive_view",
                 STATUS_COUNTS(R"("StatusBar_Status_ForJobViewIDForControllerID"("JobViewID" => 3, "ControllerID" => 100))"),
                 "5:1"},
        PaneReadCase{"controller_without_jobs_has_no_statuses",
                 STATUS_COUNTS(R"("StatusBar_Status_ForJobViewIDForControllerID"("JobViewID" => 1, "ControllerID" => 110))"),
                 "<none>"},
        PaneReadCase{"controller_jobs_of_every_status",
                 JOBS(R"("StatusBar_Job_InProgress"("ControllerID" => 100))"),
                 "1001 1002 1102 1104 1106 1108 1110 1112 1114 1115 1116"},
        PaneReadCase{"controller_page_crossing_statuses_past_finished_jobs",
                 JOBS(R"("StatusBar_Job_InProgress"("ControllerID" => 100, "AfterID" => 1001, "MaxRows" => 2))"),
                 "1002 1102"},
        PaneReadCase{"controller_last_page_from_three_statuses",
                 JOBS(R"("StatusBar_Job_InProgress"("ControllerID" => 100, "AfterID" => 1112, "MaxRows" => 3))"),
                 "1114 1115 1116"},
        PaneReadCase{"controller_page_past_the_last_job",
                 JOBS(R"("StatusBar_Job_InProgress"("ControllerID" => 100, "AfterID" => 1116, "MaxRows" => 3))"),
                 "<none>"},
        PaneReadCase{"controller_without_jobs_has_no_jobs",
                 JOBS(R"("StatusBar_Job_InProgress"("ControllerID" => 110, "MaxRows" => 3))"), "<none>"},
        PaneReadCase{"one_status_whether_in_progress_or_not",
                 JOBS(R"("StatusBar_Job_InProgress"("ControllerID" => 100, "JobStatusID" => 3))"), "1004"},
        PaneReadCase{"client_sites_and_jobs_without_one",
                 COUNTS(R"("StatusBar_Site_ByClientID"("ClientID" => 1))"), "20:10 0:1"},
        PaneReadCase{"client_buildings_of_a_site",
                 COUNTS(R"("StatusBar_SiteBuilding_ByClientIDSiteID"("ClientID" => 1, "SiteID" => 20))"), "30:2 0:8"},
        PaneReadCase{"client_buildings_without_a_site",
                 COUNTS(R"("StatusBar_SiteBuilding_ByClientIDSiteID"("ClientID" => 1, "SiteID" => 0))"), "0:1"},
        PaneReadCase{"client_statuses_of_a_building",
                 STATUS_COUNTS(R"("StatusBar_JobStatus_InProgress"("ClientID" => 1, "SiteID" => 20, "SiteBuildingID" => 30))"),
                 "1:1 5:1"},
        PaneReadCase{"client_page_without_a_building",
                 JOBS(R"("StatusBar_Job_InProgress"("ClientID" => 1, "SiteID" => 20, "SiteBuildingID" => 0,
                                                    "AfterID" => 1002, "MaxRows" => 4))"),
                 "1102 1104 1106 1108"},
        PaneReadCase{"client_jobs_without_a_site",
                 JOBS(R"("StatusBar_Job_InProgress"("ClientID" => 1, "SiteID" => 0))"), "1116"},
        PaneReadCase{"supplier_statuses",
                 STATUS_COUNTS(R"("StatusBar_JobStatus_InProgress"("SupplierID" => 10))"), "1:1 2:8 5:1"},
        PaneReadCase{"supplier_page_of_one_status",
                 JOBS(R"("StatusBar_Job_InProgress"("SupplierID" => 10, "JobStatusID" => 2, "AfterID" => 1105,
                                                    "MaxRows" => 2))"),
                 "1107 1109"},
        PaneReadCase{"technician_jobs",
                 JOBS(R"("StatusBar_Job_InProgress"("SupplierID" => 10, "SupplierContactID" => 110))"), "1001"}),
    [](const ::testing::TestParamInfo<PaneReadCase> &info) { return std::string(info.param.label); });

#undef COUNTS
#undef STATUS_COUNTS
#undef JOBS

TEST_F(TaskPaneTest, ALargeStatusShowsItsFirstFiveHundredJobs) {
  Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID") SELECT g, 1 FROM generate_series(3001, 4200) g)SQL"));
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  const QModelIndex status = ExpandPath(jobs, {"Open (1203)", "New (1202)"});
  // The page size is left as the tree sets it: 500 records and one "More..." row. Jobs 1001 and
  // 1002 come first, so index 499 is the 498th generated job, 3001 + 497 = 3498.
  ASSERT_EQ(jobs->model()->rowCount(status), 501);
  EXPECT_EQ(jobs->model()->index(499, 0, status).data().toString(), QStringLiteral("3498"));
  EXPECT_TRUE(jobs->TreeModel()->IsMoreRow(jobs->model()->index(500, 0, status)));
}

TEST_F(TaskPaneTest, TheMoreRowIsNoRecordAndEnterReadsTheNextPageToo) {
  // The job form is registered so that a "More..." row wrongly taken for a record would show up in
  // the log. With the class unknown, the empty log would prove nothing.
  RegisterTestForm(QStringLiteral("TJobDetailsFrm"));
  Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID") VALUES (1006, 1))SQL"));
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  // One job to a page. Together with job 1006 the status holds three jobs, which leaves a
  // "More..." row for the double-click and another for the Enter key.
  jobs->PageSize = 1;
  const QModelIndex status = ExpandPath(jobs, {"Open (4)", "New (3)"});
  const QModelIndex more = jobs->model()->index(1, 0, status);
  ASSERT_EQ(more.data().toString(), QStringLiteral("More..."));
  EXPECT_FALSE(jobs->model()->hasChildren(more));
  EXPECT_EQ(jobs->NodePathKey(more), jobs->NodePathKey(status) + QStringLiteral(":more"));

  // The status commands do not apply to it.
  jobs->setCurrentIndex(status);
  // The menu is first opened on the status, which enables both commands. That way the disabled
  // state checked below comes from the "More..." row and was not simply there from the start.
  pane->JobPaneMenuPopup();
  jobs->setCurrentIndex(more);
  pane->JobPaneMenuPopup();
  EXPECT_FALSE(pane->SearchJobStatusAction->isEnabled());
  EXPECT_FALSE(pane->UpdateJobStatusAction->isEnabled());

  // A double-click reads the next page, opens no form and moves the focus
  // to the first row read; Enter on the next "More..." row does the same.
  DoubleClick(jobs, more);
  // The page just read takes the place of the "More..." row, so index 1 is now job 1002 and the
  // new "More..." row has moved to index 2.
  EXPECT_EQ(Children(jobs, status), (QStringList{"1001", "1002", "More..."}));
  EXPECT_EQ(jobs->currentIndex().data().toString(), QStringLiteral("1002"));
  EXPECT_EQ(TTestRecordFrm::Log(), QStringList());
  jobs->setCurrentIndex(jobs->model()->index(2, 0, status));
  QTest::keyClick(jobs, Qt::Key_Return);
  EXPECT_EQ(Children(jobs, status), (QStringList{"1001", "1002", "1006"}));
  EXPECT_EQ(jobs->currentIndex().data().toString(), QStringLiteral("1006"));
  EXPECT_EQ(TTestRecordFrm::Log(), QStringList());
}

TEST_F(TaskPaneTest, RefreshReadsAgainThePagesShownAndKeepsTheFocusOnALaterPage) {
  Sql(QString::fromUtf8(kPagingData));
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  jobs->PageSize = 4;
  const QModelIndex status = ExpandPath(jobs, {"Open (17)", "Issued (15)"});
  // Two pages of four are now shown, from 1003 to 1107, and the focus is put on 1106, which lies
  // on the second.
  jobs->LoadNextPage(jobs->model()->index(4, 0, status));
  jobs->setCurrentIndex(Find(jobs, {"Open (17)", "Issued (15)", "1106"}));
  Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID") VALUES (1099, 2))SQL"));

  pane->RefreshTaskPanePage(pane->JobsPage);

  // The refresh reads as many rows as were shown, eight, from the start of the list. Job 1099 now
  // comes second, which pushes 1107 behind the "More..." row, and 1106 keeps the focus as the last
  // job shown.
  EXPECT_EQ(Children(jobs, Find(jobs, {"Open (18)", "Issued (16)"})),
            (QStringList{"1003", "1099", "1101", "1102", "1103", "1104", "1105", "1106", "More..."}));
  EXPECT_EQ(jobs->currentIndex().data().toString(), QStringLiteral("1106"));
}

TEST_F(TaskPaneTest, AnErrorReadingTheNextPageKeepsTheRowsAndTheMoreRow) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  jobs->PageSize = 1;
  const QModelIndex status = ExpandPath(jobs, {"Open (3)", "New (2)"});
  const FunctionHidden hidden =
      Hide(QStringLiteral("StatusBar_Jobs_ForJobStatusID"), QStringLiteral("(bigint, integer, bigint, integer)"));
  // LoadNextPage is called directly, so the exception reaches the test without having to pass
  // through Qt's event delivery. The "More..." row has to survive the error, because it is the way
  // to ask for the page again.
  EXPECT_THROW(jobs->LoadNextPage(jobs->model()->index(1, 0, status)), EDatabaseError);
  EXPECT_EQ(Children(jobs, status), (QStringList{"1001", "More..."}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(jobs->updatesEnabled());
}

// ---------------------------------------------------------------- rights and timer

struct PaneRightsCase {
  const char *label;
  QStringList denied;
  bool anyVisible;
  const char *activeButton; // nullptr: none of the seven
};

class TaskPaneRights : public TaskPaneTest, public ::testing::WithParamInterface<PaneRightsCase> {};

TEST_P(TaskPaneRights, PagesShowByRightAndTheFirstVisibleIsActive) {
  const PaneRightsCase &c = GetParam();
  // One label is replaced and one is emptied. An empty label is taken as it is, so the jobs button
  // ends up without text and does not fall back to a default.
  Sql(QStringLiteral(R"SQL(UPDATE "Plendrik" SET "TaskPaneClientLabel" = 'Customers', "TaskPaneJobLabel" = '')SQL"));
  // The actions may be among the program's own rows already.
  for (const QString &action : c.denied) {
    Sql(QStringLiteral(R"SQL(
      INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName")
      VALUES ("sa_GetNextID"('sa_SecurityAction'), 'TMainFrm', $1) ON CONFLICT DO NOTHING)SQL"),
        {Text(action)});
    // The right is stored for the security level of user 1, as rights belong to levels and not to
    // users. An Allow of 2 denies the action. These rows must be there before ApplyPageRights
    // reads the rights.
    Sql(QStringLiteral(R"SQL(
      INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
      SELECT u."SecurityLevel", a."ActionID", 2 FROM "sa_SecurityAction" a, "sa_User" u
      WHERE u."UserID" = 1 AND a."FormName" = 'TMainFrm' AND a."ActionName" = $1)SQL"),
        {Text(action)});
  }
  pane->ApplyPageRights();
  EXPECT_EQ(pane->AnyPageVisible(), c.anyVisible);
  if (c.activeButton) {
    EXPECT_EQ(pane->StatsBar->PageButton(pane->StatsBar->IndexOf(pane->ActivePage()))->objectName(),
              QLatin1String(c.activeButton));
  }
  auto *clients = pane->findChild<QToolButton *>(QStringLiteral("ClientsBarBtn"));
  EXPECT_EQ(clients->text(), QStringLiteral("Customers"));
  EXPECT_EQ(pane->findChild<QToolButton *>(QStringLiteral("JobsByViewShapeBtn"))->text(), QString());
  // isVisibleTo asks whether the button would be seen if the pane were, so the answer depends on
  // the right alone and not on the state of the window.
  EXPECT_EQ(clients->isVisibleTo(pane.get()), !c.denied.contains(QStringLiteral("ViewClientBarAction")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskPaneRights,
    ::testing::Values(
        PaneRightsCase{"all_allowed", {}, true, "JobsByViewShapeBtn"},
        PaneRightsCase{"first_two_denied", {"ViewJobBarAction", "ViewControllerBarAction"}, true, "ClientsBarBtn"},
        PaneRightsCase{"all_denied",
                   {"ViewJobBarAction", "ViewControllerBarAction", "ViewClientBarAction", "ViewServiceProviderBarAction",
                    "ViewSaleInvoiceBarAction", "ViewPurchaseOrderBarAction", "ViewPurchaseInvoiceBarAction"},
                   false,
                   nullptr}),
    [](const ::testing::TestParamInfo<PaneRightsCase> &info) { return std::string(info.param.label); });

// Waits for a condition, in short steps. The minute is a cap that only
// keeps a fault from holding the test.
bool WaitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 60000); }

TEST_F(TaskPaneTest, AZeroIntervalNeverTicksUntilAnotherIsEntered) {
  int ticks = 0;
  pane->BeforeTimedRefresh = [&] { ++ticks; };
  pane->RefreshTaskPane();
  pane->SetRefreshInterval(0);
  // A page refresh normally starts the timer again, as later tests show. With an interval of 0 it
  // must leave it stopped.
  pane->RefreshTaskPanePage(pane->JobsPage);
  // A stopped timer cannot tick; nothing queued starts it.
  QCoreApplication::processEvents();
  EXPECT_FALSE(pane->TaskPaneRefreshTimer->isActive());
  EXPECT_EQ(ticks, 0);

  // Negative entries count as their absolute value.
  pane->SetRefreshInterval(-0.02);
  EXPECT_EQ(pane->TaskPaneRefreshTimer->interval(), 20);
  EXPECT_TRUE(WaitFor([&] { return ticks >= 2; }));
  pane->SetRefreshInterval(0);
  // Counting on from here avoids a fixed number, since more than two ticks may have passed before
  // the wait noticed.
  const int after = ticks;
  QCoreApplication::processEvents();
  EXPECT_FALSE(pane->TaskPaneRefreshTimer->isActive());
  EXPECT_EQ(ticks, after);
}

TEST_F(TaskPaneTest, ATickRefreshesTheActivePageAfterTheEmailStatus) {
  pane->RefreshTaskPane();
  int ticks = 0;
  // The one tick adds a job before the page is read again, and ends the
  // timed refreshes.
  pane->BeforeTimedRefresh = [&] {
    ++ticks;
    Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID") VALUES (1010, 2))SQL"));
    // Stopping the timer inside the hook keeps the tick from running twice, and a second run would
    // insert job 1010 again under the same key. The refresh that follows the hook must not start
    // the timer again either.
    pane->SetRefreshInterval(0);
  };
  pane->SetRefreshInterval(0.01);
  ASSERT_TRUE(WaitFor([&] { return ticks == 1; }));
  // "Open (4)" contains the job added by the hook, so the hook ran before the tree was read. In
  // the other order the caption would still be "Open (3)".
  EXPECT_EQ(Children(Tree("JobsByStatusTV"), {}), (QStringList{"Open (4)", "Closed (1)"}));
  EXPECT_FALSE(pane->TaskPaneRefreshTimer->isActive());
}

TEST_F(TaskPaneTest, TheDocumentsPageRefreshChangesNothingThereAndRestartsTheTimer) {
  pane->RefreshTaskPane();
  pane->SetRefreshInterval(60);
  // Stopped by hand, so that an active timer after the refresh can only have been started by that
  // refresh.
  pane->TaskPaneRefreshTimer->stop();
  Sql(QStringLiteral(R"SQL(INSERT INTO "Document" ("DocumentID", "DocumentName", "IncludeInTaskPane") VALUES (805, 'Later.doc', true))SQL"));
  pane->RefreshTaskPanePage(pane->DocumentPage);
  EXPECT_TRUE(pane->TaskPaneRefreshTimer->isActive());
  // The grid still has the four documents read at first; 809 is not meant for the task pane, and
  // 805, added since, would have made a fifth.
  EXPECT_EQ(pane->DocumentBarGrid->model()->rowCount(), 4);
}

TEST_F(TaskPaneTest, AFailedPageRefreshStillRestartsTheTimer) {
  pane->RefreshTaskPane();
  pane->SetRefreshInterval(60);
  const FunctionHidden hidden = Hide(QStringLiteral("StatusBar_Jobs_ByView"), QStringLiteral("(bigint)"));
  // The jobs page starts by reading its views, so hiding that function makes the refresh fail at
  // its first read. The timer has to run afterwards all the same, or one error would end the timed
  // refreshes.
  EXPECT_THROW(pane->RefreshTaskPanePage(pane->JobsPage), EDatabaseError);
  EXPECT_TRUE(pane->TaskPaneRefreshTimer->isActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The server ends the main session (a restart): a timed tick finds it gone
// and tries again only when the connection's first try is due, a random
// while later, so that programs whose ticks fall together do not all come
// at the server at once; what the user does meanwhile reconnects at once.
TEST_F(TaskPaneTest, AfterTheServerEndedTheMainSessionTheTickWaitsItsSpreadWhileTheUserReconnectsAtOnce) {
  TsaADOConnection &main = *dm->ADOConnection;
  pane->RefreshTaskPane();
  pane->SetRefreshInterval(60);
  int ticks = 0;
  pane->BeforeTimedRefresh = [&] { ++ticks; };
  // Ends the session and has the connection find it gone; again while the
  // first try's wait happens to be nearly over, so the test sees it wait.
  const auto loseMainSession = [&] {
    for (int round = 0; round < 8; ++round) {
      // The process id is read anew in each round, because Reopen brings a new server session. The
      // statement runs on the fixture's own connection, not on the one being ended, and waits up
      // to 5000 ms for the session to go; the client may notice the loss a little later, hence the
      // WaitFor.
      Sql(QStringLiteral("SELECT pg_terminate_backend($1, 5000)"), {Int(PQbackendPID(main.Handle()))});
      EXPECT_TRUE(WaitFor([&] { return !main.IsAlive(); }));
      // The wait before the first try is random. Less than a second could run out before the
      // checks below, so such a round reconnects and loses the session again, up to eight times.
      if (main.ReopenDueInMs() >= 1000)
        return;
      main.Reopen();
    }
    ADD_FAILURE() << "no wait long enough to watch";
  };
  // Ticks fast until one has found the session gone.
  const auto tick = [&] {
    // At 10 ms the next tick comes almost at once. As soon as it has started ReopenTimer, the
    // interval goes back to a minute, so that ordinary ticks stay out of what follows.
    pane->SetRefreshInterval(0.01);
    EXPECT_TRUE(WaitFor([&] { return pane->ReopenTimer->isActive(); }));
    pane->SetRefreshInterval(60);
  };

  const int first = PQbackendPID(main.Handle());
  loseMainSession();
  // Read before the tick, so the time left on ReopenTimer can only be equal or smaller when the
  // two are compared.
  const int due = main.ReopenDueInMs();
  tick();
  EXPECT_FALSE(main.IsAlive()) << "the tick did not reconnect";
  // The hook belongs to a refresh that really takes place. A tick that finds the session gone
  // leaves before calling it.
  EXPECT_EQ(ticks, 0) << "nor refresh the page";
  EXPECT_LE(pane->ReopenTimer->remainingTime(), due);

  // The user turns to the jobs meanwhile: read at once, on a new session.
  Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID") VALUES (1010, 2))SQL"));
  pane->RefreshTaskPane(pane->JobsPage);
  EXPECT_TRUE(main.IsAlive());
  // A different process id proves that a new session was opened and the old one was not merely
  // reported alive.
  EXPECT_NE(PQbackendPID(main.Handle()), first);
  EXPECT_EQ(Children(Tree("JobsByStatusTV"), {}), (QStringList{"Open (4)", "Closed (1)"}));

  // Nobody acts: the tick's own try reconnects when due, and the page is
  // refreshed.
  pane->ReopenTimer->stop();
  const int second = PQbackendPID(main.Handle());
  loseMainSession();
  tick();
  EXPECT_FALSE(main.IsAlive());
  // No user action happens here, so the single refresh counted must come from ReopenTimer: it
  // reconnects when the wait is over and then does the work the tick had put off.
  ASSERT_TRUE(WaitFor([&] { return ticks == 1; }));
  EXPECT_TRUE(main.IsAlive());
  EXPECT_NE(PQbackendPID(main.Handle()), second);
  EXPECT_TRUE(pane->TaskPaneRefreshTimer->isActive());
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// ---------------------------------------------------------------- documents page

TEST_F(TaskPaneTest, TheFilterRequeriesOnEveryKeyReleaseAndAClickOpensTheDocument) {
  pane->RefreshTaskPane();
  pane->StatsBar->SetActivePage(pane->DocumentPage);
  QTableView *grid = pane->DocumentBarGrid;
  // Reads the grid anew at each call, so the same lambda serves after every change of the filter.
  auto names = [grid] {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      out << grid->model()->index(r, 0).data().toString();
    return out;
  };
  EXPECT_EQ(names(), (QStringList{"100% check.xlsx", "Boiler manual.pdf", "Boiler photo.jpg", "Lift certificate.pdf"}));
  // Typed in capitals to show that case does not matter. "Boiler invoice.pdf" matches the keyword
  // too, but it is not included in the task pane and stays out.
  QTest::keyClicks(pane->DocumentKeywordEdit, QStringLiteral("BOIL"));
  EXPECT_EQ(names(), (QStringList{"Boiler manual.pdf", "Boiler photo.jpg"}));

  // A key that changes nothing still reads the list again.
  Sql(QStringLiteral(R"SQL(INSERT INTO "Document" ("DocumentID", "DocumentName", "IncludeInTaskPane") VALUES (806, 'Boiler log.txt', true))SQL"));
  // The Left key leaves the text as it is, so a filter tied to changes of the text would miss
  // document 806. It appears because the release of the key reads the list again.
  QTest::keyClick(pane->DocumentKeywordEdit, Qt::Key_Left);
  EXPECT_EQ(names(), (QStringList{"Boiler log.txt", "Boiler manual.pdf", "Boiler photo.jpg"}));

  // The keyword is plain text, not a pattern.
  pane->DocumentKeywordEdit->clear();
  // As a LIKE pattern "%" would match every name. Only "100% check.xlsx" may remain, which also
  // makes it row 0 for the click below.
  QTest::keyClicks(pane->DocumentKeywordEdit, QStringLiteral("%"));
  EXPECT_EQ(names(), QStringList{"100% check.xlsx"});

  // A click opens the row's document without asking what to do with it
  // (asking, with no one to answer, would open nothing).
  QList<QUrl> opened;
  // Takes the place of the real opening of a link: the address is recorded and true reports
  // success, so no browser is started.
  dm->OpenUrl = [&](const QUrl &url) {
    opened << url;
    return true;
  };
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/check"))});
}

TEST_F(TaskPaneTest, TheNewsNoticeStartsHiddenAndAClickOnItIsPassedOn) {
  EXPECT_FALSE(pane->NewsFeedPnl->isVisible());
  EXPECT_EQ(pane->NewsFeedLbl->text(), QStringLiteral("New unread news feed"));
  int clicks = 0;
  QObject::connect(pane.get(), &TTaskPane::newsFeedClicked, [&] { ++clicks; });
  // The notice has to be shown before it can be clicked, as it starts hidden. The click lands on
  // the label, and the pane passes it on as its own signal.
  pane->NewsFeedPnl->show();
  QTest::mouseClick(pane->NewsFeedLbl, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------- jobs-tree menu

TEST_F(TaskPaneTest, TheMenuCommandsAreEnabledOnlyOnAStatusNode) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  const QModelIndex job = ExpandPath(jobs, {"Open (3)", "New (2)", "1001"});
  // The indexes are looked up once, before the loop. Setting the focus and opening the menu read
  // nothing into the tree, so they stay valid throughout.
  struct Step {
    QModelIndex focus;
    bool enabled;
  } steps[] = {
      {Find(jobs, {"Open (3)", "New (2)"}), true},
      {Find(jobs, {"Open (3)"}), false},
      {Find(jobs, {"Open (3)", "Issued (1)"}), true},
      {job, false},
      {Find(jobs, {"Open (3)", "New (2)", "1001", "Caller: Jane"}), false},
  };
  for (const Step &s : steps) {
    jobs->setCurrentIndex(s.focus);
    pane->JobPaneMenuPopup();
    EXPECT_EQ(pane->SearchJobStatusAction->isEnabled(), s.enabled) << s.focus.data().toString().toStdString();
    EXPECT_EQ(pane->UpdateJobStatusAction->isEnabled(), s.enabled) << s.focus.data().toString().toStdString();
  }
  // No focused node: the commands keep their state.
  jobs->setCurrentIndex(Find(jobs, {"Open (3)", "New (2)"}));
  pane->JobPaneMenuPopup();
  jobs->setCurrentIndex({});
  pane->JobPaneMenuPopup();
  EXPECT_TRUE(pane->SearchJobStatusAction->isEnabled());
}

TEST_F(TaskPaneTest, SearchJobStatusOpensAJobFormOnTheStatusAndUpdateRunsOnTheServer) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  jobs->setCurrentIndex(Find(jobs, {"Open (3)", "Issued (1)"}));
  // The same command runs before and after the form class is registered. An unknown class is
  // passed over without an error, and the log stays empty.
  pane->SearchJobStatusAction->trigger(); // not registered: nothing
  EXPECT_EQ(TTestRecordFrm::Log(), QStringList());
  RegisterTestForm(QStringLiteral("TJobDetailsFrm"));
  pane->SearchJobStatusAction->trigger();
  EXPECT_EQ(TTestRecordFrm::Log(), QStringList{"TJobDetailsFrm search JobStatusID = 2"});

  pane->UpdateJobStatusAction->trigger();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The jobs go first because they refer to the status. The tree is not refreshed, so its focused
  // node still carries the key 2, for which the server no longer finds a status.
  Sql(QStringLiteral(R"SQL(DELETE FROM "Job" WHERE "JobStatusID" = 2; DELETE FROM "LU_JobStatus" WHERE "JobStatusID" = 2)SQL"));
  // Called directly and not through the action, so the exception reaches EXPECT_THROW instead of
  // having to travel through Qt's signal delivery.
  EXPECT_THROW(pane->UpdateJobStatusActionExecute(), EDatabaseError);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------- double-click

struct OpenCase {
  const char *label;
  const char *tree;
  QStringList path;     // the node double-clicked; its parent is expanded
  const char *formClass;
  QStringList log;      // what the form was asked; empty: no form
};

// An empty log means the node stands for no record: detail lines, views and, while no search is
// set, statuses. A controller node opens the company of the contact and not the contact: Bob Ray
// is contact 101 of company 2, so PrimaryID 2 is expected.
const OpenCase kOpenCases[] = {
        OpenCase{"jobs_job", "JobsByStatusTV", {"Open (3)", "New (2)", "1002"}, "TJobDetailsFrm",
                 {"TJobDetailsFrm PrimaryID 1002", "TJobDetailsFrm state 0"}},
        OpenCase{"jobs_detail_line", "JobsByStatusTV", {"Open (3)", "New (2)", "1001", "Caller: Jane"},
                 "TJobDetailsFrm", {}},
        OpenCase{"jobs_status_without_search", "JobsByStatusTV", {"Open (3)", "New (2)"}, "TJobDetailsFrm", {}},
        OpenCase{"jobs_view", "JobsByStatusTV", {"Open (3)"}, "TJobDetailsFrm", {}},
        OpenCase{"controllers_job", "ControllersTV", {"Bob Ray (1)", "Open (1)", "Issued (1)", "1003"},
                 "TJobDetailsFrm", {"TJobDetailsFrm PrimaryID 1003", "TJobDetailsFrm state 0"}},
        OpenCase{"controllers_status", "ControllersTV", {"Bob Ray (1)", "Open (1)", "Issued (1)"}, "TJobDetailsFrm",
                 {}},
        OpenCase{"clients_job", "ClientsTV", {"Beta Client (1)", "Mill Lane (1)", "(No Building) (1)", "Issued (1)", "1003"},
                 "TJobDetailsFrm", {"TJobDetailsFrm PrimaryID 1003", "TJobDetailsFrm state 0"}},
        OpenCase{"suppliers_job", "SuppliersTV", {"Sparks Electrical (2)", "New (1)", "1001"}, "TJobDetailsFrm",
                 {"TJobDetailsFrm PrimaryID 1001", "TJobDetailsFrm state 0"}},
        // Controllers, clients and service providers open their company.
        OpenCase{"controller", "ControllersTV", {"Bob Ray (1)"}, "TCompanyDetailsFrm",
                 {"TCompanyDetailsFrm PrimaryID 2", "TCompanyDetailsFrm state 0"}},
        OpenCase{"client", "ClientsTV", {"Beta Client (1)"}, "TCompanyDetailsFrm",
                 {"TCompanyDetailsFrm PrimaryID 2", "TCompanyDetailsFrm state 0"}},
        OpenCase{"supplier", "SuppliersTV", {"Sparks Electrical (2)"}, "TCompanyDetailsFrm",
                 {"TCompanyDetailsFrm PrimaryID 10", "TCompanyDetailsFrm state 0"}},
        OpenCase{"sale_invoice", "SaleInvoiceTV", {"Draft (1)", "INV-1 (Acme Clients - " + ShortDate(2026, 3, 5) + ")"},
                 "TSaleInvoiceFrm", {"TSaleInvoiceFrm PrimaryID 501", "TSaleInvoiceFrm state 0"}},
        OpenCase{"purchase_order", "PurchaseOrderTV",
                 {"Closed (2)", "PO-2 (Sparks Electrical - " + ShortDate(2026, 4, 2) + ")"}, "TPurchaseOrderDetailsFrm",
                 {"TPurchaseOrderDetailsFrm PrimaryID 602", "TPurchaseOrderDetailsFrm state 0"}},
        OpenCase{"purchase_invoice_status", "PurchaseInvoiceTV", {"Received (1)"}, "TPurchaseInvoiceFrm", {}}};

TEST_F(TaskPaneTest, ADoubleClickOpensTheRecordANodeStandsFor) {
  for (const OpenCase &c : kOpenCases) {
    SCOPED_TRACE(c.label);
    TTestRecordFrm::Log().clear();
    RegisterTestForm(QLatin1String(c.formClass));
    pane->RefreshTaskPane();
    pane->StatsBar->SetActivePage(pane->findChild<QWidget *>(QLatin1String(c.tree)));
    TTaskTreeView *tree = Tree(c.tree);
    // Only the nodes above the target are expanded, since the double-click has to meet the target
    // as a user would find it.
    ExpandPath(tree, c.path.mid(0, c.path.size() - 1));
    DoubleClick(tree, Find(tree, c.path));
    EXPECT_EQ(TTestRecordFrm::Log(), c.log);
    // Each case registers its own class and takes it back, so a case never depends on a form
    // registered for another one.
    UnregisterFormClass(QLatin1String(c.formClass));
  }
}

TEST_F(TaskPaneTest, AStatusDoubleClickRunsTheStatusSearchWhenOneIsSet) {
  RegisterTestForm(QStringLiteral("TJobDetailsFrm"));
  // This setting makes the difference to the case jobs_status_without_search, where a double-click
  // on a status opens nothing. With it, the form is asked to search for the key of the status, 2
  // for "Issued".
  settings->SetIntSetting(17, 5);
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  DoubleClick(jobs, Find(jobs, {"Open (3)", "Issued (1)"}));
  EXPECT_EQ(TTestRecordFrm::Log(), QStringList{"TJobDetailsFrm search JobStatusID = 2"});
}

TEST_F(TaskPaneTest, AJobDoubleClickOpensNothingWhileTheFormIsNotRegistered) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  // With no form registered there is nothing that could write to the log, so the number of
  // top-level windows is compared instead.
  const int before = QApplication::topLevelWidgets().size();
  DoubleClick(jobs, ExpandPath(jobs, {"Open (3)", "New (2)", "1001"}));
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

// ---------------------------------------------------------------- failures

TEST_F(TaskPaneTest, AnErrorWhileExpandingRestoresTheCursorPropagatesAndKeepsTheTree) {
  pane->RefreshTaskPane();
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  const FunctionHidden hidden =
      Hide(QStringLiteral("StatusBar_Jobs_ForJobStatusID"), QStringLiteral("(bigint, integer, bigint, integer)"));
  // The status itself was read before, by the refresh; what fails is reading its jobs. The cursor,
  // the painting of the tree and the nodes already there must be as they were before the attempt.
  EXPECT_THROW(jobs->ExpandNode(Find(jobs, {"Open (3)", "New (2)"})), EDatabaseError);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(jobs->updatesEnabled());
  EXPECT_EQ(Children(jobs, Find(jobs, {"Open (3)"})), (QStringList{"New (2)", "Issued (1)"}));
}

TEST_F(TaskPaneTest, AnErrorWhileFillingTheRootKeepsWhatWasAdded) {
  const FunctionHidden hidden =
      Hide(QStringLiteral("StatusBar_Status_ForJobViewID"), QStringLiteral("(bigint, integer)"));
  EXPECT_THROW(pane->RefreshTaskPane(pane->JobsPage), EDatabaseError);
  TTaskTreeView *jobs = Tree("JobsByStatusTV");
  // Views expand as they are added, so adding "Open (3)" at once reads its statuses, and that read
  // fails. The fill ends there: "Open (3)" stays, and "Closed (1)" is never reached.
  EXPECT_EQ(Children(jobs, {}), QStringList{"Open (3)"});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(jobs->updatesEnabled());
}

} // namespace
