// An action's name is declared once, by the seed of "sa_SecurityAction" that
// Security Maintenance administers; whoever asks for a right by name asks
// for one of those. A right asked for under a name the seed lacks is one no
// level can deny (an unassigned right is allowed), so every name asked is
// checked here against the seed: those the program's sources ask for, those
// the server's functions check, and those the table rights name. The names
// are read from the sources and the catalogue, so a check written later is
// covered the day it is written.

#include "LoginFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

struct AskedRight {
  QString form;
  QString action;
  QString where;
};

const QString kMainForm = QStringLiteral("TMainFrm");

// The rights a source file asks for by a written-out name: the main
// window's ("HasMainFrmRight", and the right declared on an action or a
// link, ".Right ="), a form's ("HasActionRight" with the form's name or the
// file's own kFormName or form, and the rows of its state × rights table,
// ".Rights =" and ".AnyRights ="; a dialog's rows ask the rights of the
// form its enabling names), the helpers of a form that ask its own
// rights ("hasRight", "right"), and the task pane's page rights.
QList<AskedRight> rightsAskedIn(const QString &path, const QString &text) {
  static const QRegularExpression formName(
      QStringLiteral(R"re(\b(?:kFormName|form)\s*=\s*(?:S|QStringLiteral)\("(\w+)"\))re"));
  static const QRegularExpression mainRight(
      QStringLiteral(R"re(\bHasMainFrmRight\((?:S|QStringLiteral|QLatin1String)\("(\w+)"\)\))re"));
  static const QRegularExpression formRight(QStringLiteral(
      R"re(\bHasActionRight\((?:S|QStringLiteral|QLatin1String)\("(\w+)"\),\s*(?:(?:S|QStringLiteral|QLatin1String)\("(\w+)"\)|(?:kFormName|form)\b))re"));
  static const QRegularExpression ownRight(QStringLiteral(R"re(\b(?:hasRight|right)\("(\w+)"\))re"));
  static const QRegularExpression pageRight(
      QStringLiteral(R"re(\{"\w+Btn", "[^"]*", "(\w+Action)", "\w+"\})re"));
  static const QRegularExpression declaredRight(
      QStringLiteral(R"re(\.Right\s*=\s*(?:S|QStringLiteral|QLatin1String)\("(\w+)"\))re"));
  static const QRegularExpression tableRights(QStringLiteral(R"re(\.(?:Any)?Rights\s*=\s*\{([^}]*)\})re"));
  static const QRegularExpression quoted(QStringLiteral(R"re("(\w+)")re"));
  static const QRegularExpression dialogForm(
      QStringLiteral(R"re(\bDeclareEnabling\(\s*\w+,\s*(?:S|QStringLiteral)\("(\w+)"\))re"));
  const QRegularExpressionMatch own = formName.match(text);
  const QRegularExpressionMatch dialog = dialogForm.match(text);
  const QString fileForm = own.hasMatch() ? own.captured(1) : dialog.hasMatch() ? dialog.captured(1) : QString();
  QList<AskedRight> asked;
  for (const QRegularExpressionMatch &m : mainRight.globalMatch(text))
    asked.append({kMainForm, m.captured(1), path});
  for (const QRegularExpressionMatch &m : formRight.globalMatch(text))
    asked.append({m.captured(2).isEmpty() ? fileForm : m.captured(2), m.captured(1), path});
  if (!fileForm.isEmpty())
    for (const QRegularExpressionMatch &m : ownRight.globalMatch(text))
      asked.append({fileForm, m.captured(1), path});
  for (const QRegularExpressionMatch &m : pageRight.globalMatch(text))
    asked.append({kMainForm, m.captured(1), path});
  for (const QRegularExpressionMatch &m : declaredRight.globalMatch(text))
    asked.append({kMainForm, m.captured(1), path});
  if (!fileForm.isEmpty())
    for (const QRegularExpressionMatch &rows : tableRights.globalMatch(text))
      for (const QRegularExpressionMatch &m : quoted.globalMatch(rows.captured(1)))
        asked.append({fileForm, m.captured(1), path});
  return asked;
}

QList<AskedRight> rightsTheProgramAsks() {
  QList<AskedRight> asked;
  const QDir root(QStringLiteral(TAVIMOR_SOURCE_DIR));
  for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (folder == QLatin1String("tests") || folder == QLatin1String("bench") || folder.startsWith(QLatin1String("build")))
      continue;
    QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly))
        asked += rightsAskedIn(root.relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()));
    }
  }
  return asked;
}

class ActionNames : public LoginFixture {
protected:
  QSet<QString> seeded() const {
    QSet<QString> names;
    for (const QString &pair : Scalar(QStringLiteral("SELECT string_agg(\"FormName\" || '.' || \"ActionName\", ',') "
                                                     "FROM \"sa_SecurityAction\""))
                                   .split(QLatin1Char(',')))
      names.insert(pair);
    return names;
  }
};

TEST_F(ActionNames, EveryRightTheProgramAsksForByNameIsSeeded) {
  const QSet<QString> seed = seeded();
  const QList<AskedRight> asked = rightsTheProgramAsks();
  // The forms whose rights are asked for in the sources, and the task pane's.
  EXPECT_GE(asked.size(), 40);
  for (const AskedRight &right : asked)
    EXPECT_TRUE(seed.contains(right.form + QLatin1Char('.') + right.action))
        << right.where.toStdString() << " asks for " << right.form.toStdString() << "."
        << right.action.toStdString();
}

// The reading of the sources finds a name in each way a right is asked for,
// and a misspelt one is not in the seed.
TEST_F(ActionNames, TheSourcesAreReadForEveryWayOfAskingARight) {
  const QList<AskedRight> asked = rightsAskedIn(QStringLiteral("probe.cpp"), QStringLiteral(R"cpp(
const QString kFormName = QStringLiteral("TJobDetailsFrm");
  a->setEnabled(MainDM->HasMainFrmRight(S("OpenDocumentDetailsAction")));
  b->setEnabled(MainDM->HasActionRight(S("HideReportAction"), S("TReportFrm"), MainDM->UserID));
  c->setEnabled(MainDM->HasActionRight(S("EditChargeAction"), kFormName, MainDM->UserID));
  d->setVisible(right("ViewStatusHistoryAction"));
  e->setVisible(hasRight("SendNotificationActoin"));
    {"JobsByViewShapeBtn", "Jobs", "ViewJobBarAction", "TaskPaneJobLabel"},
  DeclareAction({.Name = S("OpenSiteAction"), .Right = S("OpenSiteDetailsActoin")});
  rights->Add({{.Target = f, .In = InEditing, .Rights = {S("ChangeStatus")}},
               {.Target = g, .In = InBrowse, .AnyRights = {S("EditChargeActoin"), QStringLiteral("EditChargeAction")}}});
)cpp"));
  QStringList names;
  for (const AskedRight &right : asked)
    names << right.form + QLatin1Char('.') + right.action;
  names.sort();
  EXPECT_EQ(names, QStringList({"TJobDetailsFrm.ChangeStatus", "TJobDetailsFrm.EditChargeAction",
                                "TJobDetailsFrm.EditChargeAction", "TJobDetailsFrm.EditChargeActoin",
                                "TJobDetailsFrm.SendNotificationActoin", "TJobDetailsFrm.ViewStatusHistoryAction",
                                "TMainFrm.OpenDocumentDetailsAction", "TMainFrm.OpenSiteDetailsActoin",
                                "TMainFrm.ViewJobBarAction", "TReportFrm.HideReportAction"}));
  const QSet<QString> seed = seeded();
  EXPECT_TRUE(seed.contains(QStringLiteral("TJobDetailsFrm.SendNotificationAction")));
  EXPECT_FALSE(seed.contains(QStringLiteral("TJobDetailsFrm.SendNotificationActoin")));
}

// A dialog's rows ask the rights of the form its enabling names.
TEST_F(ActionNames, ADialogsRowsAskTheRightsOfTheFormItsEnablingNames) {
  const QList<AskedRight> asked = rightsAskedIn(QStringLiteral("dialog.cpp"), QStringLiteral(R"cpp(
  DeclareEnabling(this, S("TSiteDetailsFrm"),
                  {{.Target = TemplateOkBtn, .In = InEditing, .Rights = {S("EditBuildingActoin")}}});
)cpp"));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.constFirst().form + QLatin1Char('.') + asked.constFirst().action,
            QStringLiteral("TSiteDetailsFrm.EditBuildingActoin"));
  EXPECT_FALSE(seeded().contains(QStringLiteral("TSiteDetailsFrm.EditBuildingActoin")));
  EXPECT_TRUE(seeded().contains(QStringLiteral("TSiteDetailsFrm.EditBuildingAction")));
}

// The server's functions check rights by name too.
TEST_F(ActionNames, EveryRightTheServerChecksByNameIsSeeded) {
  EXPECT_EQ(Scalar(QStringLiteral(R"SQL(
WITH checked AS (
  SELECT p.proname, m[1] AS form, m[2] AS action
  FROM pg_proc p, regexp_matches(p.prosrc, '"sa_SessionHasRight"\(''(\w+)'',\s*''(\w+)''', 'g') m
  WHERE p.pronamespace = 'public'::regnamespace
  UNION ALL
  SELECT p.proname, 'TMainFrm', m[1]
  FROM pg_proc p, regexp_matches(p.prosrc, '"sa_Session(?:HasMainFrmRight|_RequireMainFrmRight)"\(''(\w+)''', 'g') m
  WHERE p.pronamespace = 'public'::regnamespace)
SELECT string_agg(c.proname || ': ' || c.form || '.' || c.action, ', ' ORDER BY 1)
FROM checked c
WHERE NOT EXISTS (SELECT 1 FROM "sa_SecurityAction" a WHERE a."FormName" = c.form AND a."ActionName" = c.action)
)SQL")),
            QStringLiteral("<null>"));
  // The checks are found at all: the chart of accounts' and the users' own.
  EXPECT_GE(Scalar(QStringLiteral(
                    "SELECT count(*) FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace "
                    "AND p.prosrc ~ '\"sa_Session_RequireMainFrmRight\"\\(''(OpenAccountMaintenanceAction|OpenUserDetailsAction)''' "))
                .toInt(),
            2);
}

} // namespace
