// Every stored procedure the program calls, and every parameter it sets by
// name, exists in the template database: a misspelled name fails here, not
// in front of a user. The sources are read for what they name; the forms,
// dialogs and data modules are created for the names they hold at run time.

#include "ADODataSet.h"
#include "DlgCreateUser.h"
#include "DlgTemplateLogin.h"
#include "DlgTemplatePasswordChange.h"
#include "FrmSecurityAdmin.h"
#include "FrmUserDetails.h"
#include "MainFrmFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <map>
#include <tuple>
#include <set>

namespace {

// Called by subsystems that are not built yet, whose menu entries are
// disabled or whose callers first look the function up; each leaves this
// list when its function is written.
const QSet<QString> kNotYetBuilt{
    QStringLiteral("Alert_Count"),             // alerts: the main window asks to_regproc first
    QStringLiteral("Supplier_DuplicateCheck"), // purchasing: the supplier register's duplicate page
    // purchasing: follow-ups of transmissions, written with the invoice forms
    QStringLiteral("PurchaseInvoice_SetApproved"),
    QStringLiteral("SaleInvoice_RemoveAllItems_BySaleInvoiceID"),
};

// Parameters a form-action procedure (named as data) may have: the form
// asks the server whether it does before it sets them.
const QSet<QString> kOptionalActionParameters{QStringLiteral("InputPrompt"), QStringLiteral("NewPrimaryID"),
                                              QStringLiteral("Message")};

QString bare(QString procedure) {
  const int group = procedure.indexOf(QLatin1Char(';'));
  return group < 0 ? procedure : procedure.left(group);
}

// The functions of the database and the names of their parameters.
class FunctionCatalogue {
public:
  explicit FunctionCatalogue(TADOConnection &connection) {
    const PgResult r = connection.Exec(QStringLiteral(
        "SELECT p.proname, coalesce(array_to_string(p.proargnames, ','), '') "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = ANY (current_schemas(false))"));
    for (int row = 0; row < r.Rows(); ++row) {
      QSet<QString> &args = m_functions[QString::fromUtf8(r.Value(row, 0))];
      for (const QString &arg : QString::fromUtf8(r.Value(row, 1)).split(QLatin1Char(','), Qt::SkipEmptyParts))
        args.insert(arg.toLower());
    }
  }
  bool Has(const QString &procedure) const { return m_functions.contains(bare(procedure)); }
  bool HasParameter(const QString &procedure, const QString &parameter) const {
    return m_functions.value(bare(procedure)).contains(parameter.toLower());
  }
  bool IsAnyParameter(const QString &parameter) const {
    return std::any_of(m_functions.cbegin(), m_functions.cend(),
                       [&](const QSet<QString> &args) { return args.contains(parameter.toLower()); });
  }

private:
  QHash<QString, QSet<QString>> m_functions;
};

// One place in the sources: file and line, for the failure messages.
struct Place {
  QString file;
  int line = 0;
  std::string Text() const { return QStringLiteral("%1:%2").arg(file).arg(line).toStdString(); }
};

// What the sources name: procedures (with the component that holds each,
// when the code says), and parameters set by name on a component.
class SourceScan {
public:
  struct Procedure {
    QString name;
    QString holder; // the component's variable or object name; may be empty
    Place where;
  };
  struct Parameter {
    QString name;
    QString holder; // empty when the code does not say
    Place where;
  };

  SourceScan() {
    const QDir root(QStringLiteral(TAVIMOR_SOURCE_DIR));
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (folder == QLatin1String("tests") || folder == QLatin1String("bench") || folder.startsWith(QLatin1String("build")))
        continue;
      QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
          read(root.relativeFilePath(path), QString::fromUtf8(file.readAll()));
      }
    }
  }

  std::vector<Procedure> procedures;
  std::vector<Parameter> parameters;
  // Lists of subsystems that may not be installed (DeclareLookupIfInstalled):
  // the forms do without them.
  QSet<QString> optional;

  // The procedures the component of a parameter calls, when the code says
  // which: named under that holder in the same file, else anywhere.
  QSet<QString> Candidates(const Parameter &p) const {
    QSet<QString> inFile, anywhere;
    for (const Procedure &proc : procedures)
      if (!p.holder.isEmpty() && proc.holder == p.holder)
        (proc.where.file == p.where.file ? inFile : anywhere).insert(proc.name);
    return !inFile.isEmpty() ? inFile : anywhere;
  }

private:
  void read(const QString &file, QString text) {
    // Comments name procedures in examples; "://" in a text is no comment.
    static const QRegularExpression comment(QStringLiteral(R"((?<![:"\\])//[^\n]*)"));
    text.replace(comment, QString());
    auto lineOf = [&text](qsizetype at) { return int(text.left(at).count(QLatin1Char('\n'))) + 1; };
    auto scan = [&](const QRegularExpression &re, auto &&take) {
      for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        take(m, Place{file, lineOf(m.capturedStart())}, m.capturedStart());
      }
    };
    static const QString name = QStringLiteral(R"re("([A-Za-z_]\w*(?:;\d+)?)")re");
    static const QString literal = QStringLiteral(R"(\(\s*QStringLiteral\(\s*)") + name + QStringLiteral(R"(\s*\))");
    // X->SetProcedureName(QStringLiteral("P")), or on the object itself.
    static const QRegularExpression setName(QStringLiteral(R"((?:(\w+)\s*(?:->|\.)\s*)?SetProcedureName)") + literal);
    // X = DeclareMainDataSet(QStringLiteral("P")) and the record data sets.
    static const QRegularExpression declared(QStringLiteral(R"((?:(\w+)\s*=\s*)?Declare(?:Main|Record|Detail)DataSet)") + literal);
    // The makers of named components: ("NameSP", "P"), (QStringLiteral("NameSP"), ...).
    static const QRegularExpression maker(QStringLiteral(R"re("(\w*(?:SP|Proc|DS))"\s*\)?\s*,\s*(?:QStringLiteral\(\s*)?)re") + name);
    // X = MakeProc(owner, connection, QStringLiteral("P"));
    static const QRegularExpression made(QStringLiteral(R"((\w+)\s*=\s*\w*[Pp]roc\w*\([^;]*?)") + name +
                                         QStringLiteral(R"(\s*\)?\s*\)\s*;)"));
    auto addProc = [this](const QRegularExpressionMatch &m, const Place &at, qsizetype) {
      procedures.push_back({m.captured(2), m.captured(1), at});
    };
    for (const QRegularExpression *re : {&setName, &declared, &maker, &made})
      scan(*re, addProc);
    static const QRegularExpression ifInstalled(QStringLiteral(R"re(DeclareLookupIfInstalled\(\s*"\w+"\s*,\s*)re") + name);
    scan(ifInstalled,
         [this](const QRegularExpressionMatch &m, const Place &, qsizetype) { optional.insert(m.captured(1)); });

    // TParameters &params = X->Parameters(); TADOStoredProc &sp = *X;
    // the same alias may stand for another component further down.
    static const QRegularExpression alias(QStringLiteral(
        R"((?:TParameters\s*&\s*(\w+)\s*=\s*(\w+)\s*(?:->|\.)\s*Parameters\(\)|TADOStoredProc\s*&\s*(\w+)\s*=\s*\*?(\w+)))"));
    std::vector<std::tuple<qsizetype, QString, QString>> aliases;
    scan(alias, [&aliases](const QRegularExpressionMatch &m, const Place &, qsizetype at) {
      aliases.emplace_back(at, m.captured(1) + m.captured(3), m.captured(2) + m.captured(4));
    });
    auto holderAt = [&aliases](const QString &receiver, qsizetype at) {
      QString holder = receiver;
      for (const auto &[from, aliasName, component] : aliases)
        if (from < at && aliasName == receiver)
          holder = component;
      return holder;
    };
    // OpenLevel(QStringLiteral("P"), {{QStringLiteral("@X"), value}, ...}):
    // a procedure with its parameters as pairs.
    static const QRegularExpression level(QStringLiteral(R"(OpenLevel)") + literal +
                                              QStringLiteral(R"(\s*,\s*\{(.*?)\}\s*\)\s*;)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pairName(QStringLiteral(R"re(QStringLiteral\(\s*"@(\w+)"\s*\))re"));
    scan(level, [&](const QRegularExpressionMatch &m, const Place &at, qsizetype) {
      const QString holder = QStringLiteral("OpenLevel:") + m.captured(1);
      procedures.push_back({m.captured(1), holder, at});
      for (auto it = pairName.globalMatch(m.captured(2)); it.hasNext();)
        parameters.push_back({it.next().captured(1), holder, at});
    });
    // X->Parameters().ParamByName(u"@P"), params.ParamByName(u"@P").
    static const QRegularExpression param(
        QStringLiteral(R"re((?:(\w+)\s*(?:->|\.)\s*(?:Parameters\(\)\s*\.\s*)?)?ParamByName\(\s*u"@(\w+)")re"));
    scan(param, [&](const QRegularExpressionMatch &m, const Place &at, qsizetype pos) {
      parameters.push_back({m.captured(2), holderAt(m.captured(1), pos), at});
    });
  }
};

class ProcedureNames : public MainFrmTest {
protected:
  // The names the components of every form, dialog and data module that
  // can be created here hold once created.
  std::map<QString, QString> RuntimeNames() {
    std::map<QString, QString> names; // procedure -> where it was found
    auto collect = [&names](const QObject &owner, const QString &label) {
      for (const TADOStoredProc *sp : owner.findChildren<TADOStoredProc *>())
        if (!sp->ProcedureName().isEmpty())
          names.emplace(sp->ProcedureName(), label + QLatin1Char('.') + sp->objectName());
    };
    collect(*dm, QStringLiteral("MainDM"));
    collect(*settings, QStringLiteral("SettingDM"));
    collect(Open(), QStringLiteral("TMainFrm"));
    const QStringList before = RegisteredFormClasses();
    RegisterCoreForms();
    for (const QString &className : RegisteredFormClasses()) {
      std::unique_ptr<QWidget> form(CreateRegisteredForm(className));
      if (form)
        collect(*form, className);
      if (!before.contains(className))
        UnregisterFormClass(className);
    }
    collect(TTemplateLoginDlg(nullptr, dm.get()), QStringLiteral("TTemplateLoginDlg"));
    collect(TTemplatePasswordChangeDlg(nullptr, dm.get()), QStringLiteral("TTemplatePasswordChangeDlg"));
    collect(TCreateUserDlg(), QStringLiteral("TCreateUserDlg"));
    collect(TSecurityAdminFrm(), QStringLiteral("TSecurityAdminFrm"));
    return names;
  }
};

TEST_F(ProcedureNames, EveryProcedureTheProgramCallsExists) {
  const FunctionCatalogue catalogue(*dm->ADOConnection);
  const SourceScan sources;
  ASSERT_GT(sources.procedures.size(), 50u) << "the source scan finds the procedure names";

  std::set<QString> named;
  for (const auto &proc : sources.procedures) {
    named.insert(bare(proc.name));
    if (!kNotYetBuilt.contains(bare(proc.name)) && !sources.optional.contains(bare(proc.name))) {
      EXPECT_TRUE(catalogue.Has(proc.name)) << proc.where.Text() << ": " << proc.name.toStdString();
    }
  }
  for (const auto &[procedure, where] : RuntimeNames()) {
    EXPECT_TRUE(catalogue.Has(procedure) || kNotYetBuilt.contains(bare(procedure)))
        << where.toStdString() << ": " << procedure.toStdString();
  }
  // The list of what is not built yet holds nothing that exists by now.
  for (const QString &pending : kNotYetBuilt) {
    EXPECT_FALSE(catalogue.Has(pending)) << pending.toStdString() << " exists now: take it off the list";
    EXPECT_TRUE(named.count(pending)) << pending.toStdString() << " is no longer called";
  }
}

TEST_F(ProcedureNames, EveryParameterSetByNameBelongsToItsProcedure) {
  const FunctionCatalogue catalogue(*dm->ADOConnection);
  const SourceScan sources;
  ASSERT_GT(sources.parameters.size(), 100u) << "the source scan finds the parameters";
  for (const auto &param : sources.parameters) {
    const QSet<QString> candidates = sources.Candidates(param);
    if (candidates.isEmpty()) {
      // A procedure named as data: the name must still be some function's.
      EXPECT_TRUE(catalogue.IsAnyParameter(param.name) || kOptionalActionParameters.contains(param.name))
          << param.where.Text() << ": @" << param.name.toStdString() << " is no function's parameter";
      continue;
    }
    if (std::all_of(candidates.begin(), candidates.end(), [](const QString &p) { return kNotYetBuilt.contains(bare(p)); }))
      continue; // its procedure is not written yet
    const bool found = std::any_of(candidates.begin(), candidates.end(), [&](const QString &p) {
      return catalogue.HasParameter(p, param.name);
    });
    EXPECT_TRUE(found) << param.where.Text() << ": @" << param.name.toStdString() << " is a parameter of none of "
                       << QStringList(candidates.begin(), candidates.end()).join(QLatin1String(", ")).toStdString();
  }
}

} // namespace
