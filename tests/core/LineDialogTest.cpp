// A dialog of one line inside its caller's edit: OK keeps the line posted in
// the caller's transaction, Cancel undoes exactly the dialog's work, and a
// line the server refuses is said, rolled back to the dialog's savepoint,
// with the dialog still open and the caller's edit still usable.

#include "MaintenanceFrmFixture.h"

#include "EditSession.h"
#include "LineDialog.h"

namespace {

// A line of the tests' own table, declared.
class TWidgetLineDlg : public TLineDialog {
public:
  TWidgetLineDlg() {
    DeclareLine({.Procedure = QStringLiteral("Widget_Details_ByWidgetID"),
                 .KeyParam = QStringLiteral("@WidgetID"),
                 .Table = QStringLiteral("Widget"),
                 .Caption = QStringLiteral("Widget"),
                 .Name = QStringLiteral("LineList")});
  }
};

struct LineRoadCase {
  const char *label;
  bool clashes; // the line takes the key of the caller's record
  bool ok;      // OK, or Cancel
  bool accepted;
  int linesInCallersEdit;
  bool errorSaid;
};

class LineDialogTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<LineRoadCase> {
protected:
  static int Count(TADOConnection &connection, const char *name) {
    return QString::fromUtf8(connection
                                 .Exec(QStringLiteral("SELECT count(*) FROM \"Widget\" WHERE \"Name\" = '%1'")
                                           .arg(QString::fromLatin1(name)))
                                 .Value(0, 0))
        .toInt();
  }
  // Committed rows, seen from outside the caller's edit.
  int Widgets(const QString &name) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"Widget\" WHERE \"Name\" = $1"), {Text(name)}).toInt();
  }
};

} // namespace

TEST_P(LineDialogTest, TheLineIsKeptOrUndoneInsideTheCallersEdit) {
  const LineRoadCase &c = GetParam();
  TWidgetDetailsFrm *form = Keep(OpenForm());
  const qint64 record = AddWidget(QStringLiteral("Record"));
  form->SetPrimaryID(record);
  form->SetFormState(fsBrowse);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  TADOConnection &connection = *form->FormConnection;

  TWidgetLineDlg dialog;
  dialog.OpenLine(&connection, -1);
  TDataSet &line = *dialog.Line();
  line.Append();
  line.FieldByName(u"WidgetID").SetValue(c.clashes ? record : qint64(90060));
  line.FieldByName(u"Name").SetValue(QStringLiteral("Line"));
  if (c.errorSaid)
    messages.Expect(TMsgDlgType::mtError);

  (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
  ASSERT_TRUE(connection.InTransaction()) << "the caller's edit stays open";
  EXPECT_EQ(Count(connection, "Line"), c.linesInCallersEdit);
  EXPECT_EQ(Count(connection, "Record"), 1) << "the caller's edit is usable and whole";
  EXPECT_EQ(Widgets(QStringLiteral("Line")), 0) << "nothing is committed before the caller's Save";
  if (c.errorSaid) {
    // Still open on the refused line: Cancel undoes it.
    dialog.TemplateCancelBtn->click();
    EXPECT_EQ(Count(connection, "Line"), 0);
  }
  Save(*form);
  EXPECT_EQ(Widgets(QStringLiteral("Line")), c.linesInCallersEdit);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LineDialogTest,
    ::testing::Values(LineRoadCase{"OkKeepsTheLine", false, true, true, 1, false},
                      LineRoadCase{"CancelUndoesTheLine", false, false, false, 0, false},
                      LineRoadCase{"ARefusedLineIsSaidAndUndone", true, true, false, 0, true}),
    [](const auto &info) { return std::string(info.param.label); });
