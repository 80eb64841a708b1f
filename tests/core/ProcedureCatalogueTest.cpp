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
#include <array>
#include <map>
#include <tuple>
#include <set>

namespace {

// Called by subsystems that are not built yet, whose menu entries are
// disabled or whose callers first look the function up; each leaves this
// list when its function is written.
const QSet<QString> kNotYetBuilt{
    QStringLiteral("Supplier_DuplicateCheck"), // purchasing: the supplier register's duplicate page
    // purchasing: follow-ups of transmissions, written with the invoice forms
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

// The functions of the database and the names of their parameters, with
// which of them the caller gives (inputs) and which it reads back (INOUT
// and OUT parameters, the columns of a returned table or row type).
class FunctionCatalogue {
public:
  enum Kind { Any, Input, Output };

  explicit FunctionCatalogue(TADOConnection &connection) {
    const PgResult r = connection.Exec(QStringLiteral(
        "SELECT p.proname, coalesce(a.name, ''), coalesce(a.mode, 'i') "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "LEFT JOIN LATERAL unnest(p.proargnames, p.proargmodes::text[]) AS a(name, mode) ON true "
        "WHERE n.nspname = ANY (current_schemas(false)) "
        "UNION ALL "
        "SELECT p.proname, c.attname, 't' "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "JOIN pg_type t ON t.oid = p.prorettype "
        "JOIN pg_attribute c ON c.attrelid = t.typrelid AND c.attnum > 0 AND NOT c.attisdropped "
        "WHERE n.nspname = ANY (current_schemas(false))"));
    for (int row = 0; row < r.Rows(); ++row) {
      Args &args = m_functions[QString::fromUtf8(r.Value(row, 0))];
      const QString arg = QString::fromUtf8(r.Value(row, 1)).toLower();
      if (arg.isEmpty())
        continue;
      const QString mode = QString::fromUtf8(r.Value(row, 2));
      args[Any].insert(arg);
      if (mode == QLatin1String("i") || mode == QLatin1String("b") || mode == QLatin1String("v"))
        args[Input].insert(arg);
      if (mode == QLatin1String("o") || mode == QLatin1String("b") || mode == QLatin1String("t"))
        args[Output].insert(arg);
    }
  }
  bool Has(const QString &procedure) const { return m_functions.contains(bare(procedure)); }
  bool HasParameter(const QString &procedure, const QString &parameter, Kind kind = Any) const {
    const auto it = m_functions.constFind(bare(procedure));
    return it != m_functions.cend() && (*it)[kind].contains(parameter.toLower());
  }
  bool IsAnyParameter(const QString &parameter, Kind kind = Any) const {
    return std::any_of(m_functions.cbegin(), m_functions.cend(),
                       [&](const Args &args) { return args[kind].contains(parameter.toLower()); });
  }

private:
  using Args = std::array<QSet<QString>, 3>;
  QHash<QString, Args> m_functions;
};

// One place in the sources: file and line, for the failure messages.
struct Place {
  QString file;
  int line = 0;
  std::string Text() const { return QStringLiteral("%1:%2").arg(file).arg(line).toStdString(); }
};

// What the sources name: procedures (with the component that holds each,
// when the code says), and parameters set by name on a component or given
// to a typed call (inputs) and read from it (outputs).
class SourceScan {
public:
  using Kind = FunctionCatalogue::Kind;
  struct Procedure {
    QString name;
    QString holder; // the component's variable or object name; may be empty
    Place where;
    bool fileOnly = false; // a variable's name, which means nothing elsewhere
  };
  struct Parameter {
    QString name;
    QString holder; // empty when the code does not say
    Place where;
    Kind kind = FunctionCatalogue::Any;
  };

  // Every source of the program.
  static SourceScan Program() {
    SourceScan scan;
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
          scan.Read(root.relativeFilePath(path), QString::fromUtf8(file.readAll()));
      }
    }
    return scan;
  }

  std::vector<Procedure> procedures;
  std::vector<Parameter> parameters;
  // Lists of subsystems that may not be installed (DeclareLookupIfInstalled):
  // the forms do without them.
  QSet<QString> optional;
  // "file|component" of the components whose procedure is set from data.
  QSet<QString> renamed;

  // The procedures the component of a parameter calls, when the code says
  // which: named under that holder in the same file, else anywhere (a
  // local variable's name means nothing elsewhere); none when the file
  // gives that component its procedure as data.
  QSet<QString> Candidates(const Parameter &p) const {
    static const QRegularExpression local(QStringLiteral("^(?!m_)[a-z]"));
    QSet<QString> inFile, anywhere;
    if (p.holder.isEmpty() || renamed.contains(p.where.file + QLatin1Char('|') + p.holder))
      return {};
    for (const Procedure &proc : procedures)
      if (proc.holder == p.holder &&
          (proc.where.file == p.where.file || (!proc.fileOnly && !local.match(proc.holder).hasMatch())))
        (proc.where.file == p.where.file ? inFile : anywhere).insert(proc.name);
    return !inFile.isEmpty() ? inFile : anywhere;
  }

  void Read(const QString &file, QString text) {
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
    // A name as a literal: S("P"), QStringLiteral("P") or u"P"_s.
    static const QString literal =
        QStringLiteral(R"(\(\s*(?:(?:S|QStringLiteral)\(\s*|u))") + name + QStringLiteral(R"((?:\s*\)|_s))");
    // X->SetProcedureName(QStringLiteral("P")), or on the object itself.
    static const QRegularExpression setName(QStringLiteral(R"((?:(\w+)\s*(?:->|\.)\s*)?SetProcedureName)") + literal);
    // X = DeclareMainDataSet(S("P")), the record data sets and the session's lists.
    static const QRegularExpression declared(
        QStringLiteral(R"((?:(\w+)\s*=\s*(?:[\w>\-.]*(?:->|\.)\s*)?)?)"
                       R"(Declare(?:(?:Main|Record|Detail)DataSet|DependentList|Detail)\b)") +
        literal);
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
    // X = NewStoredProc(owner, "Name", "P", ...), X = DeclareLookup("Name", "P"):
    // the list is known by its variable and by its name, whatever they are.
    static const QRegularExpression named(
        QStringLiteral(R"re((?:(\w+)\s*=\s*(?:[\w>\-.]*(?:->|\.)\s*)?)?)re"
                       R"re((?:NewStoredProc\(\s*[^,()]+,|DeclareLookup(?:IfInstalled)?\()\s*"(\w+)"\s*,\s*)re") +
        name);
    static const QRegularExpression makerName(QStringLiteral(R"(\w*(?:SP|Proc|DS)$)"));
    scan(named, [this](const QRegularExpressionMatch &m, const Place &at, qsizetype) {
      if (!m.captured(1).isEmpty() && m.captured(1) != m.captured(2))
        procedures.push_back({m.captured(3), m.captured(1), at, true});
      if (!makerName.match(m.captured(2)).hasMatch()) // else the makers' scan has it
        procedures.push_back({m.captured(3), m.captured(2), at});
    });
    // X->SetProcedureName(procedure): what X calls is data here.
    static const QRegularExpression setData(
        QStringLiteral(R"re((\w+)\s*(?:->|\.)\s*SetProcedureName\(\s*(?!(?:S|QStringLiteral)\(\s*"|u"))re"));
    scan(setData, [&](const QRegularExpressionMatch &m, const Place &, qsizetype) {
      renamed.insert(file + QLatin1Char('|') + m.captured(1));
    });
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
    readTypedCalls(file, text, lineOf, holderAt);
  }

private:
  // The name an argument spells out: S("P"), QStringLiteral("P"), u"P"_s or
  // "P" (a leading @ is the server's and dropped); empty for anything else.
  static QString literalName(const QString &argument) {
    static const QRegularExpression whole(QStringLiteral(
        R"re(^\s*(?:(?:S|QStringLiteral|QLatin1String|QString::fromUtf8)\(\s*"@?([A-Za-z_]\w*(?:;\d+)?)"\s*\)|u?"@?([A-Za-z_]\w*(?:;\d+)?)"(?:_s)?)\s*$)re"));
    const QRegularExpressionMatch m = whole.match(argument);
    return m.hasMatch() ? m.captured(1) + m.captured(2) : QString();
  }

  // The arguments of the call whose "(" is at open, split at the commas
  // outside brackets and texts, with where each starts; end is set past
  // its ")".
  static QStringList arguments(const QString &text, qsizetype open, qsizetype &end, std::vector<qsizetype> &starts) {
    QStringList args;
    QString current;
    starts.assign(1, open + 1);
    int depth = 0;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        const qsizetype from = i;
        for (++i; i < text.size() && text[i] != c; ++i)
          if (text[i] == QLatin1Char('\\'))
            ++i;
        current += text.mid(from, i - from + 1);
        continue;
      }
      if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
        ++depth;
      else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
        if (depth-- == 0) {
          args.append(current);
          end = i + 1;
          return args;
        }
      } else if (c == QLatin1Char(',') && depth == 0) {
        args.append(current);
        current.clear();
        starts.push_back(i + 1);
        continue;
      }
      current += c;
    }
    end = text.size();
    return {};
  }

  // Call(connection, S("P"), {{S("In"), v}, ...}).Out<T>(S("Out")), the
  // session's Call(S("P"), {...}), a TProcCall kept and read further down,
  // and OpenWith / SetInputs on a list whose procedure is declared.
  template <typename LineOf, typename HolderAt>
  void readTypedCalls(const QString &file, const QString &text, LineOf &&lineOf, HolderAt &&holderAt) {
    static const QRegularExpression call(QStringLiteral(R"((->|\.)?\s*\b(Call|OpenWith|SetInputs)\s*\()"));
    static const QRegularExpression input(QStringLiteral(
        R"re(\{\s*(?:(?:S|QStringLiteral|QLatin1String)\(\s*"@?(\w+)"\s*\)|u"@?(\w+)"_s)\s*,)re"));
    static const QString out =
        QStringLiteral(R"re(\s*(?:Out\s*<[^;()]*>|Value)\s*\(\s*(?:(?:S|QStringLiteral)\(\s*"(\w+)"\s*\)|u"(\w+)"_s)\s*\))re");
    static const QRegularExpression chained(QStringLiteral(R"(^\s*\.)") + out);
    static const QRegularExpression kept(QStringLiteral(R"re((?:TProcCall|auto)\s+(\w+)\s*=\s*[\w>\-.*\s]*$)re"));
    for (auto it = call.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const bool member = !m.captured(1).isEmpty();
      const QString verb = m.captured(2);
      qsizetype end = 0;
      std::vector<qsizetype> starts;
      const QStringList args = arguments(text, m.capturedEnd() - 1, end, starts);
      const Place where{file, lineOf(m.capturedStart(2))};
      QString holder;
      qsizetype inputsAt = -1;
      if (verb == QLatin1String("Call")) {
        const qsizetype procAt = member ? 0 : 1;
        if (args.size() <= procAt)
          continue; // a declaration or a call of something else
        const QString procedure = literalName(args[procAt]);
        if (!procedure.isEmpty()) {
          holder = QStringLiteral("Call:") + procedure;
          procedures.push_back({procedure, holder, where});
        }
        inputsAt = procAt + 1;
      } else if (!member) {
        if (args.size() != 2)
          continue;
        static const QRegularExpression component(QStringLiteral(R"((\w+)\s*$)"));
        const QString list = component.match(args[0]).captured(1);
        // for (TADOStoredProc *list : {ASP, BSP}) OpenWith(*list, ...): each
        // of the lists takes the inputs.
        static const QRegularExpression loop(QStringLiteral(
            R"(for\s*\(\s*(?:const\s+)?TADOStoredProc\s*\*\s*(\w+)\s*:\s*\{([^{}]*)\}\s*\))"));
        static const QRegularExpression functionEnd(QStringLiteral("\n\\}"));
        QStringList holders{holderAt(list, m.capturedStart())};
        for (auto l = loop.globalMatch(text.left(m.capturedStart())); l.hasNext();) {
          const QRegularExpressionMatch each = l.next();
          if (each.captured(1) == list &&
              !functionEnd.match(text.mid(each.capturedEnd(), m.capturedStart() - each.capturedEnd())).hasMatch()) {
            holders.clear();
            for (const QString &one : each.captured(2).split(QLatin1Char(',')))
              holders.append(holderAt(one.trimmed().remove(QLatin1Char('*')).section(QLatin1String("->"), -1),
                                      m.capturedStart()));
          }
        }
        for (const QString &one : holders)
          for (auto in = input.globalMatch(args[1]); in.hasNext();) {
            const QRegularExpressionMatch i = in.next();
            parameters.push_back({i.captured(1) + i.captured(2), one,
                                  Place{file, lineOf(starts[1] + i.capturedStart())}, FunctionCatalogue::Input});
          }
        continue;
      } else {
        continue;
      }
      if (inputsAt < args.size())
        for (auto in = input.globalMatch(args[inputsAt]); in.hasNext();) {
          const QRegularExpressionMatch i = in.next();
          parameters.push_back({i.captured(1) + i.captured(2), holder,
                                Place{file, lineOf(starts[inputsAt] + i.capturedStart())}, FunctionCatalogue::Input});
        }
      if (verb != QLatin1String("Call"))
        continue;
      // Outputs read on the call itself, one after the other.
      for (qsizetype from = end;;) {
        const QRegularExpressionMatch o = chained.match(text.mid(from, 400));
        if (!o.hasMatch())
          break;
        parameters.push_back({o.captured(1) + o.captured(2), holder,
                              Place{file, lineOf(from + o.capturedStart())}, FunctionCatalogue::Output});
        from += o.capturedEnd();
      }
      // Outputs read from the call kept in a variable, until the next
      // variable of that name.
      const qsizetype lineStart = text.lastIndexOf(QLatin1Char(';'), m.capturedStart()) + 1;
      const QRegularExpressionMatch k = kept.match(text.mid(lineStart, m.capturedStart() - lineStart));
      if (!k.hasMatch())
        continue;
      const QRegularExpression read(QStringLiteral(R"(\b)") + k.captured(1) + QStringLiteral(R"(\s*\.)") + out);
      const QRegularExpression again(QStringLiteral(R"((?:TProcCall|auto)\s+)") + k.captured(1) + QStringLiteral(R"(\b)"));
      const qsizetype until = [&] {
        const QRegularExpressionMatch next = again.match(text, end);
        return next.hasMatch() ? next.capturedStart() : text.size();
      }();
      for (auto r = read.globalMatch(text.left(until), end); r.hasNext();) {
        const QRegularExpressionMatch o = r.next();
        parameters.push_back({o.captured(1) + o.captured(2), holder, Place{file, lineOf(o.capturedStart())},
                              FunctionCatalogue::Output});
      }
    }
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

// A procedure the sources name that the catalogue lacks, one line each.
std::vector<std::string> MissingProcedures(const SourceScan &sources, const FunctionCatalogue &catalogue) {
  std::vector<std::string> missing;
  for (const auto &proc : sources.procedures)
    if (!kNotYetBuilt.contains(bare(proc.name)) && !sources.optional.contains(bare(proc.name)) &&
        !catalogue.Has(proc.name))
      missing.push_back(proc.where.Text() + ": " + proc.name.toStdString());
  return missing;
}

// A parameter the sources set or read that its procedure lacks (as an
// input or output where the code says which), one line each.
std::vector<std::string> StrayParameters(const SourceScan &sources, const FunctionCatalogue &catalogue) {
  std::vector<std::string> stray;
  for (const auto &param : sources.parameters) {
    const char *kind = param.kind == FunctionCatalogue::Input    ? "input "
                       : param.kind == FunctionCatalogue::Output ? "output "
                                                                 : "";
    const QSet<QString> candidates = sources.Candidates(param);
    if (candidates.isEmpty()) {
      // A procedure named as data: the name must still be some function's.
      if (!catalogue.IsAnyParameter(param.name, param.kind) && !kOptionalActionParameters.contains(param.name))
        stray.push_back(param.where.Text() + ": " + kind + "@" + param.name.toStdString() +
                        " is no function's parameter");
      continue;
    }
    if (std::all_of(candidates.begin(), candidates.end(), [](const QString &p) { return kNotYetBuilt.contains(bare(p)); }))
      continue; // its procedure is not written yet
    if (std::none_of(candidates.begin(), candidates.end(), [&](const QString &p) { return catalogue.Has(p); }))
      continue; // its procedure is missing, and reported as such
    if (std::none_of(candidates.begin(), candidates.end(),
                     [&](const QString &p) { return catalogue.HasParameter(p, param.name, param.kind); }))
      stray.push_back(param.where.Text() + ": " + kind + "@" + param.name.toStdString() + " is a parameter of none of " +
                      QStringList(candidates.begin(), candidates.end()).join(QLatin1String(", ")).toStdString());
  }
  return stray;
}

TEST_F(ProcedureNames, EveryProcedureTheProgramCallsExists) {
  const FunctionCatalogue catalogue(*dm->ADOConnection);
  const SourceScan sources = SourceScan::Program();
  ASSERT_GT(sources.procedures.size(), 50u) << "the source scan finds the procedure names";

  for (const std::string &missing : MissingProcedures(sources, catalogue))
    ADD_FAILURE() << missing;
  std::set<QString> named;
  for (const auto &proc : sources.procedures)
    named.insert(bare(proc.name));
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
  const SourceScan sources = SourceScan::Program();
  ASSERT_GT(sources.parameters.size(), 100u) << "the source scan finds the parameters";
  for (const std::string &stray : StrayParameters(sources, catalogue))
    ADD_FAILURE() << stray;
}

// A source with one misspelt name in a typed call, and the name the scan
// must report.
struct Misspelt {
  const char *what;
  const char *source;
  const char *reported;
};

const Misspelt kMisspelt[] = {
    {"procedure of a call", R"(Call(*MainDM->ADOConnection, S("Key_GetUsedKeys"), {{S("KeyID"), id}});)",
     "Key_GetUsedKeys"},
    {"procedure of the session's call", R"(Session->Call(QStringLiteral("Key_GetUsedKy"), {{S("KeyID"), id}});)",
     "Key_GetUsedKy"},
    {"input of a call", R"(Call(*MainDM->ADOConnection, u"Key_GetUsedKey"_s, {{S("KeyId_"), id}});)", "@KeyId_"},
    {"input written lines below",
     "const int used = Session\n    ->Call(S(\"Key_GetUsedKey\"),\n          {{S(\"KeyID\"), id},\n"
     "           {S(\"DateIssued\"), issued},\n           {S(\"DateReturnd\"), QVariant()}})\n    .Out<int>(S(\"KeyUsed\"));",
     "snippet.cpp:5: input @DateReturnd"},
    {"output read as an input", R"(Call(*MainDM->ADOConnection, S("Company_Performance_ByCompanyID"), {{S("MonthDesc"), 1}});)",
     "input @MonthDesc"},
    {"output of a call", R"(m_form->Session->Call(S("Key_GetUsedKey"), {{S("KeyID"), id}}).Out<int>(S("KeysUsed"));)",
     "output @KeysUsed"},
    {"input read as an output", R"(Call(*MainDM->ADOConnection, S("Key_GetUsedKey"), {{S("KeyID"), id}}).Value(S("KeyID"));)",
     "output @KeyID"},
    {"output of a call kept",
     "const TProcCall used = Call(*MainDM->ADOConnection, S(\"Key_GetUsedKey\"), {{S(\"KeyID\"), id}});\n"
     "count = used.Out<int>(S(\"KeyUsed\"));\nif (used.Value(S(\"KeyUse\")).isNull())\n  return;",
     "snippet.cpp:3: output @KeyUse"},
    {"input of a made list",
     "m_performance = NewStoredProc(this, \"PerformanceSP\", \"Company_Performance_ByCompanyID\", connection);\n"
     "OpenWith(*m_performance, {{S(\"CompanyId_\"), id}});",
     "@CompanyId_ is a parameter of none of Company_Performance_ByCompanyID"},
    {"input of a declared list",
     "LeaveSP = form->DeclareDetailDataSet(S(\"Company_Performance_ByCompanyID\"), contacts, key);\n"
     "SetInputs(*m_page->LeaveSP,\n          {{S(\"CompanyID\"), id},\n           {S(\"Company\"), id}});",
     "snippet.cpp:4: input @Company is a parameter of none of Company_Performance_ByCompanyID"},
    {"input of a list with its procedure set",
     "TADOStoredProc &sp = *ListSP;\nListSP->SetProcedureName(u\"Company_Performance_ByCompanyID\"_s);\n"
     "OpenWith(sp, {{S(\"CompanyIDs\"), id}});",
     "@CompanyIDs"},
    {"input of a lookup",
     "YearLU = DeclareLookup(\"Years\", \"Company_Performance_ByCompanyID\");\nSetInputs(*YearLU, {{S(\"Company_ID\"), id}});",
     "input @Company_ID"},
    {"input of one of the lists a loop opens",
     "PerformanceSP = NewStoredProc(this, \"PerformanceSP\", \"Company_Performance_ByCompanyID\", connection);\n"
     "KeySP = NewStoredProc(this, \"KeySP\", \"Key_GetUsedKey\", connection);\n"
     "for (TADOStoredProc *list : {PerformanceSP, KeySP})\n  OpenWith(*list, {{S(\"CompanyID\"), id}});",
     "@CompanyID is a parameter of none of Key_GetUsedKey"},
    {"list's procedure", R"(ListSP = Session->DeclareDependentList(S("Company_Performance_ByCompanyId"), decl);)",
     "Company_Performance_ByCompanyId"},
};

// The scan reads typed calls as the code writes them: each misspelt name is
// reported, where the same code spelt right passes and is counted.
TEST_F(ProcedureNames, TheScanReportsAMisspeltNameInATypedCall) {
  const FunctionCatalogue catalogue(*dm->ADOConnection);
  for (const Misspelt &row : kMisspelt) {
    SCOPED_TRACE(row.what);
    SourceScan scan;
    scan.Read(QStringLiteral("snippet.cpp"), QString::fromUtf8(row.source));
    std::vector<std::string> reports = MissingProcedures(scan, catalogue);
    for (std::string &stray : StrayParameters(scan, catalogue))
      reports.push_back(std::move(stray));
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                            [&](const std::string &r) { return r.find(row.reported) != std::string::npos; }))
        << "not reported: " << row.reported << "\nin:\n" << row.source;
    EXPECT_EQ(reports.size(), 1u) << "only the misspelt name is reported";
  }
}

TEST_F(ProcedureNames, TheScanPassesTypedCallsSpeltRight) {
  const FunctionCatalogue catalogue(*dm->ADOConnection);
  SourceScan scan;
  scan.Read(QStringLiteral("snippet.cpp"), QStringLiteral(R"(
    const int used = Session
                         ->Call(S("Key_GetUsedKey"), {{S("KeyID"), id},
                                                      {S("DateIssued"), issued},
                                                      {S("KeyContactID"), contact}})
                         .Out<int>(S("KeyUsed"));
    const TProcCall kept = Call(*MainDM->ADOConnection, u"Key_GetUsedKey"_s, {{QStringLiteral("@KeyID"), id}});
    const QVariant keys = kept.Value(S("KeyUsed"));
    PerformanceSP = NewStoredProc(this, "PerformanceSP", "Company_Performance_ByCompanyID", connection);
    OpenWith(*PerformanceSP, {{S("CompanyID"), id}});
    const QVariant month = Call(*MainDM->ADOConnection, S("Company_Performance_ByCompanyID"), {{S("CompanyID"), id}})
                               .Value(S("MonthDesc"));
  )"));
  EXPECT_EQ(MissingProcedures(scan, catalogue), std::vector<std::string>{});
  EXPECT_EQ(StrayParameters(scan, catalogue), std::vector<std::string>{});
  std::multiset<std::pair<std::string, int>> found;
  for (const auto &p : scan.parameters)
    found.emplace(p.name.toStdString(), int(p.kind));
  const std::multiset<std::pair<std::string, int>> expected{
      {"KeyID", FunctionCatalogue::Input},        {"DateIssued", FunctionCatalogue::Input},
      {"KeyContactID", FunctionCatalogue::Input}, {"KeyUsed", FunctionCatalogue::Output},
      {"KeyID", FunctionCatalogue::Input},        {"KeyUsed", FunctionCatalogue::Output},
      {"CompanyID", FunctionCatalogue::Input},    {"CompanyID", FunctionCatalogue::Input},
      {"MonthDesc", FunctionCatalogue::Output}};
  EXPECT_EQ(found, expected);
}

} // namespace
