// The program's record forms on the demonstration data, used as a new user
// would: in the main window, searched, edited, saved and cancelled.
#include "../core/ModalDriver.h"
#include "ADODataSet.h"
#include "ChildList.h"
#include "DlgEmailTemplate.h"
#include "FrmMain.h"
#include "FieldBinding.h"
#include "FieldBindings.h"
#include "FrmAssetTypeDetails.h"
#include "FrmSiteDetails.h"
#include "ProgramForms.h"
#include "RecordFormFixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

namespace {

class DemonstrationDataTest : public RecordFormTest {
public:
  // The demonstration data is written once for the suite and becomes what
  // the reset before each test puts back: every test still starts from the
  // demonstration rows alone, whatever the tests before it changed.
  static void SetUpTestSuite() {
    RecordFormTest::SetUpTestSuite();
    std::unique_ptr<TADOConnection> c = KeptSessions::Take(ConnStr());
    // As the database tool adds it: every subsystem's files in build order.
    for (const QString &subsystem : QStringLiteral(TAVIMOR_SUBSYSTEMS).split(QLatin1Char(','))) {
      const QDir folder(QStringLiteral(TAVIMOR_SOURCE_DIR "/") + subsystem + QStringLiteral("/sql/demo"));
      for (const QString &name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        c->Execute(QString::fromUtf8(file.readAll()));
      }
    }
    KeptSessions::GiveBack(std::move(c));
    ShardDatabase::Reseed();
  }

protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    before = RegisteredFormClasses();
    RegisterProgramForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString &className : RegisteredFormClasses())
      if (!before.contains(className))
        UnregisterFormClass(className);
    RecordFormTest::TearDown();
  }
  // The record forms among the registered classes.
  QStringList RecordForms() {
    QStringList names;
    for (const QString &className : RegisteredFormClasses()) {
      std::unique_ptr<QWidget> widget(CreateRegisteredForm(className));
      if (dynamic_cast<TProjectTemplateMaintenanceFrm *>(widget.get()))
        names << className;
    }
    EXPECT_GE(names.size(), 2);
    return names;
  }
  // The main window, the size of a small screen.
  TMainFrm &OpenMainWindow(const QSize &size) {
    Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"NewsFeedSyncDate\" = current_date"));
    window = std::make_unique<TMainFrm>();
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }
  // A header that stacks its fields asks its parents for the height
  // through the event loop, one layout request after another: all of them
  // are handled before a form is measured, however long each takes on a
  // busy machine.
  static void Settle() {
    // Round after round until one hands out no layout request, or twenty
    // rounds (some widgets ask again whenever they are laid out).
    struct Requests : QObject {
      int count = 0;
      bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest)
          ++count;
        return false;
      }
    } requests;
    qApp->installEventFilter(&requests);
    for (int round = 0; round < 20; ++round) {
      requests.count = 0;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
      if (requests.count == 0 && round > 0)
        break;
    }
    qApp->removeEventFilter(&requests);
  }
  static void WaitForTheRecord(TProjectTemplateMaintenanceFrm &form) {
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.ScrollTimer->isActive(); }, 60000));
  }

  // The rows of every table by its name.
  QMap<QString, QString> RowCounts() const {
    QMap<QString, QString> counts;
    const QString all = Scalar(QStringLiteral(
        "SELECT string_agg(t.table_name || '=' || (xpath('/row/c/text()', query_to_xml(format("
        "'SELECT count(*) AS c FROM %I.%I', t.table_schema, t.table_name), false, true, '')))[1]::text, "
        "E'\n' ORDER BY t.table_name) FROM information_schema.tables t "
        "WHERE t.table_schema = 'public' AND t.table_type = 'BASE TABLE'"));
    for (const QString &line : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const qsizetype at = line.lastIndexOf(QLatin1Char('='));
      counts.insert(line.left(at), line.mid(at + 1));
    }
    return counts;
  }

  QStringList before;
  std::unique_ptr<TMainFrm> window;
};

// Some demonstration jobs carry numbers of their own: a new job is
// numbered after every one of them.
TEST_F(DemonstrationDataTest, ANewJobIsNumberedAfterTheDemonstrationJobs) {
  const qint64 highest = Scalar(QStringLiteral("SELECT max(\"JobID\") FROM \"Job\"")).toLongLong();
  ASSERT_GE(highest, 1906);
  const qint64 next =
      QString::fromUtf8(dm->ADOConnection->Exec(QStringLiteral("SELECT \"IDValue\" FROM \"sa_GetNextID\"('Job')"))
                            .Value(0, 0))
          .toLongLong();
  EXPECT_GT(next, highest);
}

TEST_F(DemonstrationDataTest, TheLibraryHasCategoriesAndContentTypes) {
  EXPECT_GE(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_DocumentCategory\" "
                                  "WHERE \"ParentDocumentCategoryID\" IS NOT NULL")).toInt(),
            1)
      << "sub-categories";
  EXPECT_GE(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_ContentType\"")).toInt(), 3);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\" WHERE \"DocumentCategoryID\" IS NULL")),
            QStringLiteral("0"))
      << "every demonstration document is filed";
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\" d WHERE NOT EXISTS "
                                  "(SELECT 1 FROM \"DocumentContentType\" t WHERE t.\"DocumentID\" = d.\"DocumentID\")")),
            QStringLiteral("0"))
      << "every demonstration document has a content type";
}

// Maximized on a small screen, the library's category box shows the
// longest demonstration category's name whole beside its buttons.
TEST_F(DemonstrationDataTest, TheLibraryShowsACategoryNameWholeOnASmallScreen) {
  OpenMainWindow(QSize(800, 600));
  auto *form = Open<TProjectTemplateMaintenanceFrm>(QStringLiteral("TDocumentDetailsFrm"));
  ASSERT_NE(form, nullptr);
  form->SubWindow()->showMaximized();
  Settle();
  auto *category = form->findChild<QLineEdit *>(QStringLiteral("DocumentCategoryCmbDlg"));
  ASSERT_NE(category, nullptr);
  const QString longest = Scalar(QStringLiteral(
      "SELECT \"DocumentCategoryDesc\" FROM \"LU_DocumentCategory\" ORDER BY length(\"DocumentCategoryDesc\") DESC LIMIT 1"));
  ASSERT_FALSE(longest.isEmpty());
  EXPECT_GE(category->width(), category->fontMetrics().horizontalAdvance(longest) + 8) << longest.toStdString();
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Record forms that never make a record: their records come from elsewhere
// (bookings from the web front end), so their New is never enabled.
const QSet<QString> kFormsWithoutNew{QStringLiteral("TBookingDetailsFrm")};

// Search, Edit, Save, New and Cancel on each form: no message at all.
TEST_F(DemonstrationDataTest, EveryRecordFormWorksWithoutAnErrorBox) {
  OpenMainWindow(QSize(1400, 900));
  const QStringList forms = RecordForms();
  for (const QString &className : kFormsWithoutNew)
    EXPECT_TRUE(forms.contains(className)) << className.toStdString() << " is a record form";
  for (const QString &className : forms) {
    SCOPED_TRACE(className.toStdString());
    auto *form = Open<TProjectTemplateMaintenanceFrm>(className);
    ASSERT_NE(form, nullptr);
    form->GoBtn->click();
    WaitForTheRecord(*form);
    ASSERT_GT(form->PrimaryID, 0) << "the demonstration data has a record to show";
    Edit(*form);
    EXPECT_EQ(form->FormState, fsEdit);
    Save(*form);
    EXPECT_EQ(form->FormState, fsBrowse);
    Edit(*form);
    Cancel(*form);
    if (kFormsWithoutNew.contains(className)) {
      EXPECT_FALSE(form->TemplateNewBtn->isEnabled());
      New(*form);
      EXPECT_EQ(form->FormState, fsBrowse);
    } else {
      New(*form);
      EXPECT_EQ(form->FormState, fsInsert);
      Cancel(*form);
      EXPECT_EQ(form->FormState, fsBrowse);
    }
    EXPECT_EQ(messages.Texts(), QStringList());
    form->close();
  }
}

// On a small screen a record window opens at the top left of the work area,
// shrunk to it, with its buttons and the search value box in view.
// A free text of the form's record the user can change now: a memo, or a
// line without a picture mask wide enough for the test's words; null when
// the record has none.
TFieldBinding *FreeText(TProjectTemplateMaintenanceFrm &form, int length) {
  TFieldBinding *line = nullptr;
  for (const auto &binding : form.Fields->Bindings()) {
    const TField *field = binding->Field();
    if (!field || field->DataType() != TFieldType::ftString || !binding->Writable() ||
        !binding->Editor()->isEnabled())
      continue;
    if (qobject_cast<QPlainTextEdit *>(binding->Editor()))
      return binding.get();
    auto *edit = qobject_cast<QLineEdit *>(binding->Editor());
    if (!line && edit && edit->inputMask().isEmpty() && (field->Size() == 0 || field->Size() >= length) &&
        !field->FieldName().contains(QLatin1String("Email"), Qt::CaseInsensitive))
      line = binding.get();
  }
  return line;
}

// Whatever road leaves an edit, what the user typed is kept exactly when
// the user said so: Save, and Yes when closing, keep it; Cancel, and No
// when closing, drop it. Kept is what the record shows when it is opened
// again, so a change the save never wrote is caught on every form.
TEST_F(DemonstrationDataTest, AnEditIsKeptExactlyWhenTheUserSaysSo) {
  enum TRoad { rSave, rCancel, rCloseYes, rCloseNo };
  struct Road {
    const char *name;
    TRoad road;
    bool kept;
    bool readAgain; // the form is closed and the record read afresh after it
  };
  const Road roads[] = {{"Save", rSave, true, false},
                        {"Cancel", rCancel, false, true},
                        {"Close, Yes", rCloseYes, true, true},
                        {"Close, No", rCloseNo, false, true}};
  OpenMainWindow(QSize(1400, 900));
  const QString question =
      QStringLiteral("You are still in edit mode. Do you want to save the changes that you have made?");
  int typedNo = 0;
  for (const QString &className : RecordForms()) {
    SCOPED_TRACE(className.toStdString());
    auto *form = Open<TProjectTemplateMaintenanceFrm>(className);
    ASSERT_NE(form, nullptr);
    form->GoBtn->click();
    WaitForTheRecord(*form);
    const int key = form->PrimaryID;
    ASSERT_GT(key, 0);
    QString fieldName;
    QString expected;
    for (const Road &road : roads) {
      SCOPED_TRACE(road.name);
      if (!form)
        form = Open<TProjectTemplateMaintenanceFrm>(className, key);
      ASSERT_NE(form, nullptr);
      Edit(*form);
      ASSERT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
      const QString typed = QStringLiteral("Kept %1").arg(++typedNo);
      TFieldBinding *binding =
          fieldName.isEmpty() ? FreeText(*form, int(typed.size()) + 2) : form->Fields->Find(fieldName);
      ASSERT_NE(binding, nullptr) << "a record form with no free text to change";
      fieldName = binding->FieldName();
      if (expected.isNull())
        expected = binding->Field()->AsString();
      if (auto *memo = qobject_cast<QPlainTextEdit *>(binding->Editor())) {
        memo->setFocus();
        memo->setPlainText(typed);
      } else {
        auto *line = qobject_cast<QLineEdit *>(binding->Editor());
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, typed);
      }
      if (road.kept)
        expected = typed;
      switch (road.road) {
      case rSave: Save(*form); break;
      case rCancel: Cancel(*form); break;
      case rCloseYes:
      case rCloseNo:
        messages.Expect(TMsgDlgType::mtConfirmation, question, road.road == rCloseYes ? mrYes : mrNo);
        break;
      }
      if (road.readAgain) {
        EXPECT_TRUE(form->close()) << "the form closes once the user has answered";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form = nullptr;
      }
      EXPECT_EQ(messages.Texts().size(), road.road == rCloseYes || road.road == rCloseNo ? 1 : 0)
          << messages.Texts().join(QLatin1Char('|')).toStdString();
      messages.Clear();
      if (!form)
        form = Open<TProjectTemplateMaintenanceFrm>(className, key);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->FormState, fsBrowse);
      const TField *shown = form->MainDataSet->FindField(fieldName);
      ASSERT_NE(shown, nullptr) << fieldName.toStdString();
      EXPECT_EQ(shown->AsString(), expected) << fieldName.toStdString();
    }
    form->close();
    EXPECT_EQ(messages.Texts(), QStringList());
  }
}

// A row begun in any list of any record form and then cancelled with the
// record is gone: the next Save of the record stores nothing of it. The
// tables are counted after a Save of every form that changed nothing
// (what such a Save writes itself, such as its history, is left out).
TEST_F(DemonstrationDataTest, ARowBegunInAnyListIsDroppedByCancel) {
  OpenMainWindow(QSize(1400, 900));
  // A list whose new row asks for a choice in a window of its own gets no
  // choice: the window is closed.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget *modal = QApplication::activeModalWidget())
      modal->close();
  });
  closer.start(200);
  const QStringList forms = RecordForms();
  const auto saveEach = [&](bool beginRows) {
    for (const QString &className : forms) {
      SCOPED_TRACE(className.toStdString());
      auto *form = Open<TProjectTemplateMaintenanceFrm>(className);
      ASSERT_NE(form, nullptr);
      form->GoBtn->click();
      WaitForTheRecord(*form);
      ASSERT_GT(form->PrimaryID, 0);
      if (beginRows) {
        Edit(*form);
        ASSERT_EQ(form->FormState, fsEdit);
        for (TChildList *list : form->findChildren<TChildList *>()) {
          if (!list->NewAction->isEnabled())
            continue;
          SCOPED_TRACE(list->objectName().toStdString());
          list->NewAction->trigger();
        }
        Cancel(*form);
        EXPECT_EQ(form->FormState, fsBrowse);
        EXPECT_FALSE(form->Session->HasPendingRows()) << "a row outlives the Cancel";
      }
      Edit(*form);
      Save(*form);
      EXPECT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
      // What the lists said of a row begun (a master missing, a login
      // without a contact) is theirs to say.
      messages.Texts();
      messages.Clear();
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  };
  saveEach(false);
  const QMap<QString, QString> settled = RowCounts();
  saveEach(false);
  const QMap<QString, QString> saved = RowCounts();
  saveEach(true);
  const QMap<QString, QString> cancelled = RowCounts();
  int compared = 0;
  for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
    // A plain Save writes it; the key generator hands out a key to every
    // row begun, kept or not.
    if (settled.value(it.key()) != it.value() || it.key() == QLatin1String("sa_NextID"))
      continue;
    ++compared;
    EXPECT_EQ(cancelled.value(it.key()), it.value()) << it.key().toStdString();
  }
  EXPECT_GT(compared, 50);
}

// The tool rows of a record window: the search panel, the buttons and the
// status line.
QList<QWidget *> ToolRows(TProjectTemplateMaintenanceFrm &form) {
  return {form.TemplateSearchPanel, form.TemplateBtnPanel, form.TemplateStatusPanel};
}

// The shown controls of the form's tool rows that are cut off: narrower
// than they can be drawn in, or reaching past the form's edges.
QStringList CutOffControls(TProjectTemplateMaintenanceFrm &form) {
  QStringList cut;
  for (QWidget *row : ToolRows(form))
    for (QWidget *w : row->findChildren<QWidget *>()) {
      // A grid's corner button without a header to sit beside has no size.
    if (!w->isVisibleTo(&form) || w->isWindow() || w->size().isEmpty() || w->maximumWidth() == 0)
        continue;
      const int least = w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width();
      const QRect shown(w->mapTo(&form, QPoint(0, 0)), w->size());
      if (w->width() < least || !form.rect().contains(shown))
        cut << QStringLiteral("%1 (%2 at %3, needs %4)")
                   .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                   .arg(w->width())
                   .arg(shown.x())
                   .arg(least);
    }
  return cut;
}

// An editor, a button or a label: what the user reads or types in.
bool isField(QWidget *w) {
  return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
         qobject_cast<QAbstractButton *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QLabel *>(w);
}

QString nameOf(const QWidget *w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The shown editors and labels of the form's details pane (its header and
// the page in front) that reach past what shows of them: past the edge of
// a widget they sit in, up to the form or to a scrolling view, whose
// content may be larger than it.
QStringList ClippedFields(TProjectTemplateMaintenanceFrm &form) {
  QStringList clipped;
  for (QWidget *w : form.TemplateDetailsPanel->findChildren<QWidget *>()) {
    // A grid's corner button without a header to sit beside has no size.
    if (!w->isVisibleTo(&form) || w->isWindow() || w->size().isEmpty() || !isField(w))
      continue;
    for (QWidget *area = w->parentWidget(); area && area != &form; area = area->parentWidget()) {
      if (auto *scroller = qobject_cast<QAbstractScrollArea *>(area->parentWidget()))
        if (scroller->viewport() == area)
          break;
      const QRect shown(w->mapTo(area, QPoint(0, 0)), w->size());
      if (!area->rect().contains(shown)) {
        clipped << QStringLiteral("%1 (%2,%3 %4x%5 in %6 of %7x%8)")
                       .arg(nameOf(w))
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(nameOf(area))
                       .arg(area->width())
                       .arg(area->height());
        break;
      }
    }
  }
  return clipped;
}

// The shown fields of the form's header panes (what it put above its pages)
// that reach past the sides of the part of the details pane in view: only
// a sideways scroll would bring them into sight.
QStringList HeaderFieldsOutOfSight(TProjectTemplateMaintenanceFrm &form) {
  QStringList out;
  auto *scroller = form.findChild<QScrollArea *>(QStringLiteral("TemplateDetailsPanelScroller"));
  if (!scroller || !scroller->widget()) {
    out << QStringLiteral("no scrolling details pane");
    return out;
  }
  QWidget *view = scroller->viewport();
  for (QWidget *pane : scroller->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    if (pane == form.DetailsPageControl || !pane->isVisibleTo(&form))
      continue;
    for (QWidget *w : pane->findChildren<QWidget *>()) {
      if (!w->isVisibleTo(&form) || w->size().isEmpty() || !isField(w))
        continue;
      const QRect shown(w->mapTo(view, QPoint(0, 0)), w->size());
      if (shown.left() < 0 || shown.right() >= view->width())
        out << QStringLiteral("%1 in %2 (%3 to %4 of %5)")
                   .arg(nameOf(w), nameOf(pane))
                   .arg(shown.left())
                   .arg(shown.right())
                   .arg(view->width());
    }
  }
  return out;
}

// On a small screen a record window opens at the top left of the work area
// beside the task pane, shrunk to it; as opened, with a record found, and
// maximized, the form needs no more width than it has and no control of its
// search panel, buttons or status line is cut off, nor any field of its
// header or of the page in front, and every field of its header is in
// sight without scrolling sideways.
TEST_F(DemonstrationDataTest, RecordWindowsFitASmallScreen) {
  TMainFrm &main = OpenMainWindow(QSize(800, 600));
  QWidget *area = main.MdiArea->viewport();
  for (const QString &className : RecordForms()) {
    SCOPED_TRACE(className.toStdString());
    for (int opened = 0; opened < 2; ++opened) {
      auto *form = Open<TProjectTemplateMaintenanceFrm>(className);
      ASSERT_NE(form, nullptr);
      QApplication::processEvents();
      QMdiSubWindow *frame = form->SubWindow();
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->pos(), QPoint(0, 0)) << "not cascaded";
      const auto fits = [&](const char *when) {
        SCOPED_TRACE(when);
        Settle();
        EXPECT_TRUE(QRect(QPoint(0, 0), area->size()).contains(frame->geometry()))
            << "frame " << frame->geometry().width() << "x" << frame->geometry().height() << " in "
            << area->width() << "x" << area->height();
        EXPECT_LE(form->minimumSizeHint().width(), form->width());
        EXPECT_EQ(CutOffControls(*form), QStringList());
        EXPECT_EQ(ClippedFields(*form), QStringList());
        EXPECT_EQ(HeaderFieldsOutOfSight(*form), QStringList());
        for (QWidget *w : std::initializer_list<QWidget *>{form->TemplateNewBtn, form->TemplateSaveBtn,
                                                           form->TemplateExitBtn, form->Clauses[0].StringSearch,
                                                           form->GoBtn, form->ExportBtn}) {
          const QRect shown(w->mapTo(area, QPoint(0, 0)), w->size());
          EXPECT_TRUE(QRect(QPoint(0, 0), area->size()).contains(shown)) << w->objectName().toStdString();
        }
        EXPECT_GE(form->Clauses[0].StringSearch->width(), 150);
        // The search buttons, on a line of their own, stay inside the panel.
        EXPECT_LE(form->ExportBtn->geometry().bottom(), form->TemplateSearchPanel->height());
      };
      fits("opened");
      if (opened == 1) {
        form->GoBtn->click();
        WaitForTheRecord(*form);
        EXPECT_GT(form->PrimaryID, 0);
        fits("searched");
        frame->showMaximized();
        fits("maximized");
        frame->showNormal();
        fits("restored");
      }
      form->close();
    }
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The scroll areas of the form that scroll up and down inside another that
// does: two scroll bars for one page.
QStringList NestedScrolling(const QWidget &form) {
  QStringList nested;
  const auto scrolls = [&form](const QScrollArea *area) {
    return area->isVisibleTo(&form) && area->verticalScrollBar()->maximum() > 0;
  };
  for (const QScrollArea *inner : form.findChildren<QScrollArea *>()) {
    if (!scrolls(inner))
      continue;
    for (QWidget *up = inner->parentWidget(); up && up != &form; up = up->parentWidget())
      if (const auto *outer = qobject_cast<const QScrollArea *>(up); outer && scrolls(outer))
        nested << QStringLiteral("%1 in %2").arg(nameOf(inner), nameOf(outer));
  }
  return nested;
}

// Maximized on a small screen, before and after a search, every record
// form's page in front has room for a few rows of its grid or its first
// fields, and the details scroll in one place: the header goes up with the
// page rather than leaving it a strip with a scroll bar of its own.
TEST_F(DemonstrationDataTest, EveryRecordPageHasRoomOnASmallScreen) {
  static constexpr int kPageFloor = 150;
  OpenMainWindow(QSize(800, 600));
  for (const QString &className : RecordForms()) {
    SCOPED_TRACE(className.toStdString());
    auto *form = Open<TProjectTemplateMaintenanceFrm>(className);
    ASSERT_NE(form, nullptr);
    form->SubWindow()->showMaximized();
    const auto roomy = [form](const char *when) {
      SCOPED_TRACE(when);
      Settle();
      const QWidget *page = form->DetailsPageControl->currentWidget();
      ASSERT_NE(page, nullptr);
      EXPECT_GE(page->height(), kPageFloor) << page->objectName().toStdString();
      EXPECT_EQ(NestedScrolling(*form), QStringList());
    };
    roomy("opened");
    form->GoBtn->click();
    WaitForTheRecord(*form);
    EXPECT_GT(form->PrimaryID, 0);
    roomy("searched");
    // Every other page in front in turn: none scrolls inside the pane.
    for (int page = 1; page < form->DetailsPageControl->count(); ++page) {
      if (!form->DetailsPageControl->isTabVisible(page))
        continue;
      SCOPED_TRACE(form->DetailsPageControl->tabText(page).toStdString());
      form->DetailsPageControl->setCurrentIndex(page);
      Settle();
      EXPECT_EQ(NestedScrolling(*form), QStringList());
    }
    form->close();
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The site form, the company form and the forms that define attributes
// (room, job and asset types), maximized on a small screen with a record
// found, show each page in the width they have, and each page of the pages
// within them (a contact's details, private details, leave, ...): neither
// the details pane nor a page needs to be scrolled sideways.
TEST_F(DemonstrationDataTest, SiteAndCompanyPagesFitASmallScreenWithoutScrollingSideways) {
  OpenMainWindow(QSize(800, 600));
  for (const char *className :
       {"TSiteDetailsFrm", "TCompanyDetailsFrm", "TRoomTypeFrm", "TJobTypeFrm", "TAssetTypeDetailsFrm"}) {
    SCOPED_TRACE(className);
    auto *form = Open<TProjectTemplateMaintenanceFrm>(QString::fromLatin1(className));
    ASSERT_NE(form, nullptr);
    form->SubWindow()->showMaximized();
    form->GoBtn->click();
    WaitForTheRecord(*form);
    ASSERT_GT(form->PrimaryID, 0);
    const auto fits = [form] {
      Settle();
      for (QScrollArea *scroller : form->findChildren<QScrollArea *>()) {
        if (!scroller->isVisibleTo(form) || !scroller->widget())
          continue;
        EXPECT_LE(scroller->widget()->width(), scroller->viewport()->width()) << scroller->objectName().toStdString();
      }
      EXPECT_EQ(ClippedFields(*form), QStringList());
    };
    // Every page in front in turn, and within it every page of the page
    // widgets it shows.
    std::function<void(QTabWidget *)> eachPage = [&](QTabWidget *pages) {
      for (int page = 0; page < pages->count(); ++page) {
        if (!pages->isTabVisible(page))
          continue;
        SCOPED_TRACE(pages->tabText(page).toStdString());
        pages->setCurrentIndex(page);
        fits();
        for (QTabWidget *inner : pages->widget(page)->findChildren<QTabWidget *>())
          if (inner->isVisibleTo(form) && inner->parentWidget() && inner->parentWidget()->isVisibleTo(form) &&
              inner->count() > 1 && inner != pages)
            eachPage(inner);
      }
    };
    eachPage(form->DetailsPageControl);
    form->close();
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The spare width of a form's grid goes to its editors: no column that
// holds a field's label is stretched (a stretch closing a row of a form is
// a column of its own, and takes the width from every row above).
TEST_F(DemonstrationDataTest, RecordFormsGiveNoSpareWidthToALabelColumn) {
  OpenMainWindow(QSize(1280, 800));
  for (const QString &className : RecordForms()) {
    SCOPED_TRACE(className.toStdString());
    auto *form = Open<TProjectTemplateMaintenanceFrm>(className);
    ASSERT_NE(form, nullptr);
    QStringList stretched;
    for (const QGridLayout *grid : form->findChildren<QGridLayout *>())
      for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        const auto *label = qobject_cast<const QLabel *>(grid->itemAt(i)->widget());
        if (label && grid->columnStretch(column) > 0)
          stretched << QStringLiteral("%1 in %2").arg(label->text(), nameOf(grid->parentWidget()));
      }
    EXPECT_EQ(stretched, QStringList());
    form->close();
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Maximized on a large screen the company form gives the page in front the
// height it needs: its Details page shows whole, or as nearly as the
// results' floor of a header and three rows allows, before and after a
// search.
TEST_F(DemonstrationDataTest, TheCompanyDetailsPageGetsItsHeightOnALargeScreen) {
  OpenMainWindow(QSize(1280, 800));
  auto *form = Open<TProjectTemplateMaintenanceFrm>(QStringLiteral("TCompanyDetailsFrm"), 11);
  ASSERT_NE(form, nullptr);
  form->SubWindow()->showMaximized();
  auto *page = form->findChild<QScrollArea *>(QStringLiteral("CompanyDetailsTSScroller"));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(form->DetailsPageControl->currentWidget()->objectName(), QStringLiteral("CompanyDetailsTS"));
  const QTableView *results = form->SearchResultsDBGrid;
  const int floor = results->horizontalHeader()->sizeHint().height() +
                    3 * results->verticalHeader()->defaultSectionSize() +
                    results->horizontalScrollBar()->sizeHint().height() + 2 * results->frameWidth();
  for (const bool searched : {false, true}) {
    SCOPED_TRACE(searched ? "searched" : "opened");
    if (searched) {
      form->GoBtn->click();
      WaitForTheRecord(*form);
    }
    Settle();
    const int hidden = page->verticalScrollBar()->maximum();
    const int resultsPane = form->SplitterPanel->sizes().value(0);
    EXPECT_TRUE(hidden == 0 || resultsPane <= floor)
        << hidden << " px of the page scrolled away beside a results pane of " << resultsPane << " px";
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Maximized on a large screen the asset policy form gives its lists room:
// the frequencies and the check items of the first frequency show every
// row of a demonstration policy with two of each.
TEST_F(DemonstrationDataTest, TheAssetPolicyListsShowTheirRowsOnALargeScreen) {
  OpenMainWindow(QSize(1280, 800));
  for (const int policy : {1, 3}) {
    SCOPED_TRACE(policy);
    auto *form = Open<TAssetTypeDetailsFrm>(QStringLiteral("TAssetTypeDetailsFrm"), policy);
    ASSERT_NE(form, nullptr);
    form->SubWindow()->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(form->DetailsPageControl->currentWidget(), form->FrequencyTS);
    for (QTableView *grid : {form->AssetTypeFrequencyGrid, form->AssetTypeFrequencyCheckGrid}) {
      const int rows = grid->model()->rowCount();
      if (grid == form->AssetTypeFrequencyGrid) {
        ASSERT_EQ(rows, 2) << "the policy's frequencies";
      }
      if (rows < 2)
        continue;
      const QRect last = grid->visualRect(grid->model()->index(rows - 1, 0));
      EXPECT_LE(last.bottom(), grid->viewport()->height()) << grid->objectName().toStdString() << " shows "
                                                           << grid->viewport()->height() << " of " << last.bottom();
    }
    form->close();
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Where there is room the rows are as they always were: the search buttons
// beside the fields, one line of buttons with Close at its right end, each
// button at its full width, the form's own commands wrapped in their place
// when there are too many for the line.
TEST_F(DemonstrationDataTest, RecordWindowsKeepOneToolLineOnALargeScreen) {
  OpenMainWindow(QSize(1280, 800));
  for (const QString &className : RecordForms()) {
    SCOPED_TRACE(className.toStdString());
    auto *form = Open<TProjectTemplateMaintenanceFrm>(className);
    ASSERT_NE(form, nullptr);
    form->GoBtn->click();
    WaitForTheRecord(*form);
    form->SubWindow()->showMaximized();
    QApplication::processEvents();
    EXPECT_LT(form->GoBtn->y(), form->Clauses[0].Panel->geometry().bottom()) << "the search buttons beside the fields";
    EXPECT_LE(form->Clauses[0].Panel->geometry().bottom(), form->TemplateSearchPanel->height())
        << form->Clauses[0].Panel->geometry().y() << " in " << form->TemplateSearchPanel->height();
    EXPECT_EQ(form->TemplateExitBtn->y(), form->TemplateNewBtn->y()) << "one line of buttons";
    EXPECT_EQ(form->TemplateExitBtn->geometry().right(),
              form->TemplateBtnPanel->contentsRect().right() - form->TemplateBtnPanel->layout()->contentsMargins().right());
    EXPECT_EQ(form->GoBtn->width(), form->GoBtn->sizeHint().width());
    // The form's own commands too: a row with more of them than the window
    // is wide wraps them instead of squeezing the buttons.
    for (QPushButton *b : form->TemplateBtnPanel->findChildren<QPushButton *>())
      if (b->isVisibleTo(form)) {
        EXPECT_EQ(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
      }
    EXPECT_EQ(CutOffControls(*form), QStringList());
    form->close();
  }
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The reporting windows of the main window's menus on the demonstration
// data: the dashboard as a child window, the e-mail templates modal.
TEST_F(DemonstrationDataTest, TheMainWindowOpensTheDashboardAndTheEmailTemplates) {
  TMainFrm &main = OpenMainWindow(QSize(1400, 900));
  QAction *dashboard = main.Action(QStringLiteral("OpenDashboardAction"));
  ASSERT_NE(dashboard, nullptr);
  EXPECT_EQ(dashboard->text(), QStringLiteral("&Dashboard"));
  ASSERT_TRUE(dashboard->isEnabled());
  dashboard->trigger();
  QApplication::processEvents();
  QMdiSubWindow *active = main.MdiArea->activeSubWindow();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->widget()->objectName(), QStringLiteral("DashboardFrm"));
  active->close();

  int templates = -1;
  const auto driver = OnNextModal<TEmailTemplateDlg>([&templates](TEmailTemplateDlg &dialog) {
    templates = dialog.EmailListSP->RecordCount();
    dialog.TemplateCancelBtn->click();
  });
  main.Action(QStringLiteral("OpenEmailTemplate"))->trigger();
  EXPECT_EQ(templates, 2);
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The Sites entry of the main window's Open menu opens the site form, whose
// search finds the demonstration sites with their buildings, levels and rooms.
TEST_F(DemonstrationDataTest, TheSitesEntryOpensTheSiteFormOnBuildingsLevelsAndRooms) {
  TMainFrm &main = OpenMainWindow(QSize(1400, 900));
  main.Action(QStringLiteral("OpenSiteDetailsAction"))->trigger();
  TSiteDetailsFrm *form = nullptr;
  for (QMdiSubWindow *frame : main.MdiArea->subWindowList())
    if (auto *site = qobject_cast<TSiteDetailsFrm *>(frame->widget()))
      form = site;
  ASSERT_NE(form, nullptr);
  form->GoBtn->click();
  WaitForTheRecord(*form);
  ASSERT_GT(form->PrimaryID, 0);
  form->DetailsPageControl->setCurrentWidget(form->BuildingTS);
  const QAbstractItemModel *tree = form->BuildingTV->model();
  ASSERT_GT(tree->rowCount(), 0);
  const QModelIndex building = tree->index(0, 0);
  ASSERT_GT(tree->rowCount(building), 0) << "levels";
  EXPECT_GT(tree->rowCount(tree->index(0, 0, building)), 0) << "rooms";
  EXPECT_EQ(messages.Texts(), QStringList());
}

} // namespace

