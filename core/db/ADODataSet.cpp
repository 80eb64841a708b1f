/*
 * Runs a stored procedure or query on PostgreSQL and lets its rows be edited as a dataset. Run
 * turns the command and its parameters into one statement: callShape writes and keeps a
 * procedure's call, numberParameters rewrites a query's markers. DoOpen and FetchMore load the
 * result as rows, while ExecProc hands its first row to the parameters as outputs. Edits come back
 * through ApplyInsert, ApplyUpdate and ApplyDelete, which ask target() for the one table and key
 * behind the fields. That answer is kept until the dataset is opened or closed or gets another
 * command.
 */
#include "ADODataSet.h"
#include "ListCache.h"

#include "Catalog.h"
#include "Exceptions.h"
#include "RowForm.h"

#include <QCryptographicHash>
#include <algorithm>
#include <optional>
#include <malloc.h>

namespace {

constexpr Oid kByteaOid = 17;
constexpr Oid kTextOid = 25;

// A semicolon and what follows it are dropped: "JobList;1" becomes "JobList".
QString bareProcName(const QString &name) {
  QString bare = name.trimmed();
  const int semicolon = bare.indexOf(QLatin1Char(';'));
  if (semicolon >= 0)
    bare.truncate(semicolon);
  return bare;
}

// A value as a parameter of a server type; throws naming the parameter
// (what() is only called then).
template <class What> SqlParam paramFor(const QVariant &value, Oid type, const What &what) {
  // A null still carries its type, so the server need not infer one.
  if (value.isNull() || !value.isValid())
    return SqlParam::Null(type);
  // Type 0 means the server type is not known, as for the markers of a query; the value's own type
  // then decides how it is written.
  const TFieldType ft = type ? FieldDefFromPg({}, type, -1).DataType : TFieldType::ftUnknown;
  if (type == kByteaOid || (type == 0 && value.metaType().id() == QMetaType::QByteArray))
    return SqlParam::Binary(value.toByteArray(), kByteaOid);
  if (ft == TFieldType::ftUnknown || (ft == TFieldType::ftString && type != kTextOid && type != 1043 && type != 1042)) {
    // Left for the server to read (text and types kept as text).
    TFieldType guess = TFieldType::ftString;
    switch (value.metaType().id()) {
    case QMetaType::Bool: guess = TFieldType::ftBoolean; break;
    case QMetaType::Double: case QMetaType::Float: guess = TFieldType::ftFloat; break;
    case QMetaType::QDate: guess = TFieldType::ftDate; break;
    case QMetaType::QTime: guess = TFieldType::ftTime; break;
    case QMetaType::QDateTime: guess = TFieldType::ftDateTime; break;
    default:
      if (value.metaType().id() == qMetaTypeId<TMoney>())
        guess = TFieldType::ftCurrency;
    }
    return SqlParam::Text(SqlText(value, guess), type);
  }
  bool ok = false;
  // For other known types the value is converted here, so that a bad one is reported with the
  // parameter's name. The text "abc" for an integer gives "... expects a value of type integer,
  // not 'abc'."
  const QVariant converted = ConvertForField(value, ft, &ok);
  if (!ok) {
    static const QHash<int, const char *> names{
        {int(TFieldType::ftSmallint), "smallint"}, {int(TFieldType::ftInteger), "integer"},
        {int(TFieldType::ftLargeint), "bigint"},   {int(TFieldType::ftBoolean), "boolean"},
        {int(TFieldType::ftFloat), "number"},      {int(TFieldType::ftCurrency), "amount"},
        {int(TFieldType::ftFMTBcd), "number"},     {int(TFieldType::ftDate), "date"},
        {int(TFieldType::ftTime), "time"},         {int(TFieldType::ftDateTime), "date and time"}};
    throw EDatabaseError(QStringLiteral("%1 expects a value of type %2, not '%3'.")
                             .arg(what(), QLatin1String(names.value(int(ft), "another type")), value.toString()),
                         QStringLiteral("22P02"));
  }
  return SqlParam::Text(SqlText(converted, ft), type);
}

// ":Name" markers of a query as $n; quoted text and "::" casts stay as they are.
QString numberParameters(const QString &sql, QStringList &names) {
  QString out;
  out.reserve(sql.size());
  const int n = sql.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = sql[i];
    // Quoted text is copied in one piece. A doubled quote inside it ends one piece and starts the
    // next, with the same outcome; a quote left open takes the rest of the text.
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const int end = sql.indexOf(c, i + 1);
      const int stop = end < 0 ? n : end + 1;
      out += QStringView(sql).mid(i, stop - i);
      i = stop - 1;
    } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
      out += QLatin1String("::");
      // Skips the second colon, or it would be read as the start of a marker and turn "::date"
      // into a parameter.
      ++i;
    } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
      int j = i + 1;
      while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
        ++j;
      const QString name = sql.mid(i + 1, j - i - 1);
      int index = -1;
      for (int k = 0; k < names.size(); ++k)
        if (names[k].compare(name, Qt::CaseInsensitive) == 0)
          index = k;
      if (index < 0) {
        names << name;
        index = int(names.size()) - 1;
      }
      out += QLatin1Char('$') + QString::number(index + 1);
      // The loop's own step then moves on to the character after the name.
      i = j - 1;
    } else {
      out += c;
    }
  }
  return out;
}

} // namespace

// Where edits of the rows go. error is empty if the rows can be written and otherwise holds the
// reason; columnOfField has null for a field that is not a column of the table; keyFields holds
// field numbers in the order of the table's key.
struct TCustomADODataSet::Target {
  const TableInfo *table = nullptr;
  QString error;
  std::vector<const TableColumn *> columnOfField;
  std::vector<int> keyFields;
};

TCustomADODataSet::TCustomADODataSet(QObject *parent) : TDataSet(parent) {}
TCustomADODataSet::~TCustomADODataSet() = default;

// The open rows came from the old connection, so they are closed first. Kept calls may stay, as
// Fits compares the procedure record itself.
void TCustomADODataSet::SetConnection(TADOConnection *connection) {
  if (Active())
    Close();
  m_connection = connection;
}

void TCustomADODataSet::SetCommand(TCommandType type, const QString &text) {
  if (Active())
    Close();
  m_commandType = type;
  m_commandText = type == TCommandType::cmdStoredProc ? bareProcName(text) : text;
  if (type == TCommandType::cmdStoredProc)
    Catalog::NameProcedure(m_commandText);
  // Both were worked out for the previous command.
  m_target.reset();
  m_calls.clear();
}

// Opens the connection on first use, so a command can be set up long before the database is
// needed.
TADOConnection &TCustomADODataSet::connection() {
  if (!m_connection)
    throw EDatabaseError(QStringLiteral("%1: Missing Connection or ConnectionString").arg(objectName()));
  if (!m_connection->Handle())
    m_connection->Open();
  return *m_connection;
}

// A procedure's call for one set of assigned parameters: its text, and
// which parameter (or null) each argument takes. Checking the parameters
// against the catalogue and writing the text is most of a call's client
// time, and a component mostly repeats the same call.
struct TCustomADODataSet::CallShape {
  std::shared_ptr<const ProcInfo> proc; // held, so no other procedure takes its address
  QStringList names;                    // the component's parameters, in order
  std::vector<bool> assigned;           // those the caller set
  QString sql; // rows holding bytea come in binary (BinaryPays)
  struct Arg {
    int param; // -1: sent as null
    Oid type;
    // Points into the procedure record, which proc keeps alive for as long as the shape exists.
    const QString *name;
  };
  std::vector<Arg> args;

  // Values are not compared, because the text holds just numbered markers. Which parameters are
  // assigned does matter: an unassigned one may drop out of the call.
  bool Fits(const ProcInfo *p, const TParameters &params) const {
    if (proc.get() != p || names.size() != params.Count())
      return false;
    for (int i = 0; i < params.Count(); ++i)
      if (assigned[size_t(i)] != params.Items(i).Assigned() || names[i] != params.Items(i).Name())
        return false;
    return true;
  }
};

namespace {

// The name of the one column a function's row holds when that column is a
// value of its own (not a set, not a row whose fields FROM would spread
// into columns): its output parameter's, or the function's own. Null for
// any other result.
const QString *scalarResultName(const ProcInfo &proc) {
  // record, any, anyelement, anycompatible: the value may be a row.
  constexpr Oid kRowish[] = {0, 2249, 2276, 2283, 5077};
  if (proc.returnsSet || !proc.rowTypes.empty() || std::find(std::begin(kRowish), std::end(kRowish), proc.returnType) != std::end(kRowish))
    return nullptr;
  // A single output parameter lends its name if it has one, so one output "NewID" gives "NewID".
  // Two or more outputs form a row, and the result is null.
  const QString *name = &proc.name;
  int outputs = 0;
  for (const ProcArg &a : proc.args)
    if (a.IsOutput()) {
      ++outputs;
      if (!a.name.isEmpty())
        name = &a.name;
    }
  return outputs <= 1 ? name : nullptr;
}

} // namespace

const TCustomADODataSet::CallShape &TCustomADODataSet::callShape(const std::shared_ptr<const ProcInfo> &proc) {
  // Searched from the newest, since the last call made is the likeliest to come again.
  for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
    if ((*it)->Fits(proc.get(), m_parameters))
      return **it;

  auto shape = std::make_unique<CallShape>();
  shape->proc = proc;
  for (int i = 0; i < m_parameters.Count(); ++i) {
    const TParameter &p = m_parameters.Items(i);
    shape->names << p.Name();
    shape->assigned.push_back(p.Assigned());
    // A value set for a parameter the procedure lacks is refused rather than dropped silently.
    // RETURN_VALUE passes because it receives a result and is no argument; unassigned extras pass
    // too.
    if (p.Assigned() && !proc->FindArg(TParameters::BareName(p.Name())) &&
        TParameters::BareName(p.Name()).compare(QLatin1String("RETURN_VALUE"), Qt::CaseInsensitive) != 0)
      throw EDatabaseError(QStringLiteral("Stored procedure \"%1\" has no parameter \"%2\".")
                               .arg(m_commandText, p.Name()),
                           QStringLiteral("42883"));
  }
  QByteArrayList arguments;
  for (const ProcArg &arg : proc->args) {
    if (!arg.IsInput())
      continue;
    // The first parameter of that name, as FindParam finds it.
    int given = -1;
    // given becomes the parameter's position, stays -1 if there is none of that name, or is -2 if
    // it exists without a value.
    for (int i = 0; i < m_parameters.Count() && given < 0; ++i)
      if (TParameters::BareName(m_parameters.Items(i).Name()).compare(arg.name, Qt::CaseInsensitive) == 0)
        given = m_parameters.Items(i).Assigned() ? i : -2;
    // Left out of the call, the argument takes the procedure's own default. Without a default it
    // has to be sent, as null.
    if (given < 0 && arg.hasDefault)
      continue;
    shape->args.push_back({std::max(given, -1), arg.type, &arg.name});
    // Arguments go by name, so leaving one out does not shift the others. With inputs A, B and C,
    // where B has a default and no value, the call reads "A" => $1, "C" => $2.
    arguments << QuoteIdent(arg.name) + " => $" + QByteArray::number(qsizetype(shape->args.size()));
  }
  const QByteArray call = QuoteIdent(m_commandText) + '(' + arguments.join(", ") + ')';
  const QByteArray marker = BinaryPays(proc->ResultTypes()) ? QByteArray(kBinaryRowsMarker) : QByteArray();
  // A function of one value is called in the select list, under the name
  // its row would give the value: the same row, without the scan that
  // gathers a function's rows in FROM (a key taken for every new row pays
  // for that scan otherwise).
  if (const QString *column = scalarResultName(*proc))
    shape->sql = QString::fromUtf8(marker + "SELECT " + call + " AS " + QuoteIdent(*column));
  else
    shape->sql = QString::fromUtf8(marker + "SELECT * FROM " + call);
  // A component calls its procedure in a few ways at most.
  constexpr size_t kKept = 8;
  // With eight shapes kept, the one built longest ago makes room for the ninth.
  if (m_calls.size() >= kKept)
    m_calls.erase(m_calls.begin());
  m_calls.push_back(std::move(shape));
  // The reference outlives growth of the vector, which holds pointers, but not the shape's
  // removal. Callers use it before asking for another shape.
  return *m_calls.back();
}

// Appends in the order of shape.args, the order the markers were numbered in. The shape's own sql
// fits only if params was empty before; CountQuery writes its own numbers for that reason.
void TCustomADODataSet::appendArguments(const CallShape &shape, SqlParams &params) {
  params.reserve(params.size() + shape.args.size());
  for (const CallShape::Arg &a : shape.args) {
    if (a.param < 0) {
      params.push_back(SqlParam::Null(a.type));
      continue;
    }
    params.push_back(paramFor(m_parameters.Items(a.param).Value(), a.type, [&] {
      return QStringLiteral("Parameter \"@%1\" of \"%2\"").arg(*a.name, m_commandText);
    }));
  }
}

// Writes the statement and fills params but runs nothing. params may already hold values of a
// larger statement this text becomes part of.
QString TCustomADODataSet::CountQuery(SqlParams &params, const QString &field, const QVariant &value) {
  if (m_commandType != TCommandType::cmdStoredProc)
    throw EDatabaseError(QStringLiteral("%1: only a procedure's rows are counted.").arg(objectName()));
  // A list read in pages is counted whole, not its last page.
  if (m_pageSize > 0)
    for (const char16_t *name : {u"PageStart", u"PageSize", u"PageOrder"})
      if (TParameter *p = m_parameters.FindParam(QStringView(name)))
        p->Unassign();
  const CallShape &shape = callShape(connection().Cat().ProcRef(m_commandText));
  QByteArrayList arguments;
  // Numbering goes on after what params holds: with two values there, the arguments become $3, $4
  // and so on. The values must be appended after this loop, or the count would include them twice.
  for (const CallShape::Arg &a : shape.args)
    arguments << QuoteIdent(*a.name) + " => $" + QByteArray::number(qsizetype(params.size() + size_t(arguments.size()) + 1));
  appendArguments(shape, params);
  // The value is appended behind the arguments, so the new size of params is its number. Both
  // sides are compared as text, which suits a field of whatever type.
  if (!field.isEmpty()) {
    params.push_back(SqlParam::Text(value.toString().toUtf8()));
    return QString::fromUtf8("SELECT count(*) FROM " + QuoteIdent(m_commandText) + '(' + arguments.join(", ") +
                             ") r WHERE r." + QuoteIdent(field) + "::text = $" + QByteArray::number(qsizetype(params.size())));
  }
  // The counting procedure gets the same arguments as the list's own; it is passed over when a
  // field is given.
  if (!m_countProcedure.isEmpty())
    return QString::fromUtf8("SELECT * FROM " + QuoteIdent(m_countProcedure) + '(' + arguments.join(", ") + ')');
  return QString::fromUtf8("SELECT count(*) FROM " + QuoteIdent(m_commandText) + '(' + arguments.join(", ") + ')');
}

PgResult TCustomADODataSet::Run(bool prepare) {
  TADOConnection &conn = connection();
  SqlParams params;
  QString sql;
  if (m_commandType == TCommandType::cmdStoredProc) {
    const CallShape &shape = callShape(conn.Cat().ProcRef(m_commandText));
    appendArguments(shape, params);
    sql = shape.sql;
  } else {
    QStringList names;
    // The values follow the order of names, which is the order of the numbers. They go out with
    // type 0, as the query does not tell their types.
    sql = numberParameters(m_commandText, names);
    for (const QString &name : names) {
      const TParameter *p = m_parameters.FindParam(name);
      if (!p)
        throw EDatabaseError(QStringLiteral("Parameter \"%1\" has no value.").arg(name), QStringLiteral("07002"));
      params.push_back(paramFor(p->Value(), 0, [&] { return QStringLiteral("Parameter \"%1\"").arg(name); }));
    }
  }
  PgResult result = conn.Exec(sql, params, prepare);
  // PQcmdTuples gives an empty string for a command without a count; the rows returned are counted
  // then.
  const char *tuples = PQcmdTuples(result.get());
  m_rowsAffected = tuples && *tuples ? QByteArray(tuples).toInt() : result.Rows();
  return result;
}

// Outputs come from the first row. A call that returns no row leaves the parameters as they were.
void TCustomADODataSet::ReadOutputs(const PgResult &result) {
  if (result.Status() != PGRES_TUPLES_OK || result.Rows() == 0)
    return;
  // This relies on scalarResultName: a value without an output name is selected under the
  // function's own name, and that name marks it as the return value.
  const bool scalar = result.Columns() == 1 &&
                      QString::fromUtf8(PQfname(result.get(), 0)) == m_commandText;
  if (result.Columns() > 0 && PQfformat(result.get(), 0) == 1) {
    // Binary rows are read as a dataset reads them.
    TCustomADODataSet row;
    // A temporary dataset serves as decoder, so the binary formats are handled in one place.
    row.LoadResult(result);
    for (int c = 0; c < row.FieldCount(); ++c)
      m_parameters.ParamByName(scalar ? QStringLiteral("@RETURN_VALUE") : row.Fields(c).FieldName())
          .SetOutput(row.StoreValue(0, c));
    return;
  }
  for (int c = 0; c < result.Columns(); ++c) {
    const TFieldDef def = FieldDefFromPg(QString::fromUtf8(PQfname(result.get(), c)),
                                         PQftype(result.get(), c), PQfmod(result.get(), c));
    // A lone value returned under the function's own name is its return value.
    TParameter &p = m_parameters.ParamByName(scalar ? QStringLiteral("@RETURN_VALUE") : def.Name);
    if (result.IsNull(0, c)) {
      p.SetOutput(QVariant());
      continue;
    }
    QVariant value;
    if (def.DataType == TFieldType::ftFMTBcd || def.DataType == TFieldType::ftCurrency) {
      // Outputs come without their declared scale: amounts as amounts, and
      // one beyond the range is an error, not a rounded double.
      const char *text = result.Value(0, c);
      std::optional<TMoney> amount;
      try {
        // Text that yields no amount falls through to a double below; an amount out of range is
        // thrown again with the procedure and output named.
        amount = TMoney::FromServerText(text, text + result.Length(0, c));
      } catch (const EMoneyRange &e) {
        throw EMoneyRange(QStringLiteral("%1, %2: %3").arg(m_commandText, def.Name, e.Message()));
      }
      value = amount ? QVariant::fromValue(*amount) : QVariant(QString::fromLatin1(text).toDouble());
    } else if (def.DataType == TFieldType::ftBlob) {
      size_t length = 0;
      unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(result.Value(0, c)), &length);
      value = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length));
      // libpq allocated the buffer, so it is freed with libpq's own function, after QByteArray has
      // copied the bytes.
      PQfreemem(bytes);
    } else {
      bool ok = false;
      const QString text = QString::fromUtf8(result.Value(0, c), result.Length(0, c));
      // The server writes booleans as "t" and "f", so they are turned into a bool before the
      // conversion.
      value = ConvertForField(def.DataType == TFieldType::ftBoolean ? QVariant(text == QLatin1String("t")) : QVariant(text),
                              def.DataType, &ok);
      // A value that does not convert is handed over as the server's text instead of failing a
      // call that has already run.
      if (!ok)
        value = text;
    }
    p.SetOutput(value);
  }
}

void TCustomADODataSet::Requery() {
  // Asks the next DoOpen to read from the server instead of taking the rows the cache holds.
  // DoOpen clears the flag, so later opens share again.
  m_reread = m_shared;
  TDataSet::Requery();
}

// Two datasets share rows if command, parameter names, types and values agree. The type number
// keeps the number 5 apart from the text "5", and null has a mark of its own, which keeps it apart
// from an empty text.
QString TCustomADODataSet::sharedKey() const {
  QString key = m_commandText;
  for (int i = 0; i < m_parameters.Count(); ++i) {
    const TParameter &p = m_parameters.Items(i);
    const QVariant value = p.Value();
    key += QLatin1Char('\x1f') + p.Name() + QLatin1Char('=') +
           (value.isNull() ? QStringLiteral("\x1e") : QString::number(value.typeId()) + QLatin1Char(':') + value.toString());
  }
  return key;
}

// Called at the start of each write, so the next open with these parameter values does not get the
// rows from before it.
void TCustomADODataSet::forgetShared() {
  if (m_shared && m_connection)
    TListCache::Of(*m_connection).Forget(sharedKey());
}

void TCustomADODataSet::DoOpen() {
  // Reading a list writes nothing: a transaction waiting for its first
  // write waits on.
  const TADOConnection::ReadOnlyScope reading(connection());
  if (m_shared) {
    // Cleared before the read, so the flag does not linger if that read fails.
    const bool reread = std::exchange(m_reread, false);
    const std::shared_ptr<const PgResult> rows =
        TListCache::Of(connection()).Rows(sharedKey(), m_commandText, [this] { return Run(true); }, reread);
    if (rows->Status() != PGRES_TUPLES_OK)
      throw EDatabaseError(QStringLiteral("%1: the command returned no rows to open.").arg(m_commandText));
    // Source columns are not noted for shared rows, so target() finds no table for a shared query.
    // A shared procedure's rows still get theirs from the catalogue.
    m_sourceTables.clear();
    m_sourceColumns.clear();
    m_target.reset();
    LoadResult(*rows);
    return;
  }
  m_rowsRead = 0;
  m_morePages = false;
  if (m_pageSize > 0)
    setPage(0);
  // Procedure calls repeat with the same text and are prepared; an opened query is not.
  const PgResult result = Run(m_commandType == TCommandType::cmdStoredProc);
  if (result.Status() != PGRES_TUPLES_OK)
    throw EDatabaseError(QStringLiteral("%1: the command returned no rows to open.").arg(m_commandText));
  if (m_pageSize > 0) {
    m_rowsRead = result.Rows();
    // A full page suggests more rows: of 100 asked for, 100 mean another page and 60 mean the end.
    // If the list ends exactly with a page, the next read brings no rows and ends it.
    m_morePages = m_rowsRead >= m_pageSize;
  }
  m_sourceTables.clear();
  m_sourceColumns.clear();
  if (m_commandType == TCommandType::cmdText)
    for (int c = 0; c < result.Columns(); ++c) {
      // libpq reports 0 for a column that comes straight from no table, such as a computed one.
      m_sourceTables.push_back(PQftable(result.get(), c));
      m_sourceColumns.push_back(PQftablecol(result.get(), c));
    }
  m_target.reset();
  LoadResult(result);
}

void TCustomADODataSet::DoClose() {
  m_target.reset();
  m_morePages = false;
}

// start is the number of rows already read, so with pages of 100 the third page starts at 200. The
// order goes to the server because a page sorted here would still be the wrong selection of rows.
void TCustomADODataSet::setPage(int start) {
  if (m_commandType != TCommandType::cmdStoredProc)
    throw EDatabaseError(QStringLiteral("%1: only a procedure's rows are read in pages.").arg(objectName()));
  m_parameters.ParamByName(u"PageStart").SetValue(start);
  m_parameters.ParamByName(u"PageSize").SetValue(m_pageSize);
  m_parameters.ParamByName(u"PageOrder").SetValue(Sort().isEmpty() ? QVariant() : QVariant(Sort()));
}

bool TCustomADODataSet::CanFetchMore() const { return Active() && m_morePages; }

void TCustomADODataSet::FetchMore() {
  if (!CanFetchMore())
    return;
  // Counts the rows received, not pages times their size.
  setPage(m_rowsRead);
  // A page that fails ends the reading: the view does not ask for it again
  // with every scroll.
  m_morePages = false;
  const TADOConnection::ReadOnlyScope reading(connection());
  const PgResult result = Run(true);
  if (result.Status() != PGRES_TUPLES_OK)
    throw EDatabaseError(QStringLiteral("%1: the command returned no rows to open.").arg(m_commandText));
  AppendResult(result);
  m_rowsRead += result.Rows();
  m_morePages = result.Rows() >= m_pageSize;
}

void TCustomADODataSet::SetSort(const QString &sort) {
  if (m_pageSize <= 0) {
    // With every row in memory the base class can sort; a paged list has just a part of them.
    TDataSet::SetSort(sort);
    return;
  }
  if (!Active()) {
    // The list is not open, so the text is merely kept; setPage passes it on at the next open.
    SetSortText(sort);
    return;
  }
  // The rows held are one order's first pages: the list is read again. An
  // order the server refuses leaves the list read in the one it had.
  CheckBrowseMode();
  const QString before = Sort();
  SetSortText(sort);
  try {
    // Ends in DoOpen, which starts again at row 0 in the new order.
    Requery();
  } catch (...) {
    // The old order is put back before reopening. An error while reopening is swallowed, so that
    // the caller gets the one that refused the new order.
    SetSortText(before);
    try {
      Open();
    } catch (const std::exception &) {
    }
    throw;
  }
}

// Works out the table once and keeps the result, failure included. The reason is stored rather
// than thrown, because ApplyUpdate accepts a change that touches no column of the table.
TCustomADODataSet::Target &TCustomADODataSet::target() {
  if (m_target)
    return *m_target;
  auto t = std::make_unique<Target>();
  Catalog &cat = connection().Cat();
  t->columnOfField.assign(size_t(FieldCount()), nullptr);
  if (m_commandType == TCommandType::cmdStoredProc) {
    // A procedure's result names no source tables, so the catalogue tells which table it reads and
    // fields are matched to columns by name.
    t->table = cat.BaseTableOfProc(m_commandText);
    if (t->table)
      for (int f = 0; f < FieldCount(); ++f)
        t->columnOfField[size_t(f)] = t->table->Find(Fields(f).FieldName());
  } else {
    // 0 stands for no table yet and Oid(-1) for several. Sources 0, 500, 500 give 500, while 500,
    // 600 give Oid(-1), which no later source can undo.
    Oid table = 0;
    for (Oid source : m_sourceTables)
      if (source && (table == 0 || table == source))
        table = source;
      else if (source)
        table = Oid(-1); // columns of several tables
    if (table && table != Oid(-1))
      t->table = cat.Table(table);
    // Column numbers start at 1 and the vector at 0. Fields from no column, and system columns
    // with their negative numbers, keep null.
    if (t->table)
      for (int f = 0; f < FieldCount(); ++f)
        if (m_sourceTables[size_t(f)] == table && m_sourceColumns[size_t(f)] > 0 &&
            m_sourceColumns[size_t(f)] <= int(t->table->columns.size()))
          t->columnOfField[size_t(f)] = &t->table->columns[size_t(m_sourceColumns[size_t(f)] - 1)];
  }
  if (!t->table) {
    t->error = QStringLiteral("The rows of \"%1\" cannot be written: they come from no single table.")
                   .arg(m_commandText.left(80));
  } else {
    // The whole key has to be among the fields, as the key alone picks the row to write. The first
    // missing column ends the search and is the one reported.
    for (const QString &key : t->table->KeyColumns()) {
      int field = -1;
      for (int f = 0; f < FieldCount(); ++f)
        if (t->columnOfField[size_t(f)] && t->columnOfField[size_t(f)]->name == key)
          field = f;
      if (field < 0) {
        t->error = QStringLiteral("The rows of \"%1\" cannot be written: the key column \"%2\" of \"%3\" "
                                  "is not among them.")
                       .arg(m_commandText.left(80), key, t->table->name);
        break;
      }
      t->keyFields.push_back(field);
    }
    if (t->error.isEmpty() && t->keyFields.empty())
      t->error = QStringLiteral("The rows of \"%1\" cannot be written: the table \"%2\" has no primary key.")
                     .arg(m_commandText.left(80), t->table->name);
  }
  m_target = std::move(t);
  return *m_target;
}

// Gives the value as it was read, not as edited, so it suits both the search for the row and the
// check for other users' changes. m_target must have been set by target().
SqlParam TCustomADODataSet::keyParam(int storeRow, int field) {
  const Oid type = m_target->columnOfField[size_t(field)]->type;
  if (StoreIsNull(storeRow, field))
    return SqlParam::Null(type);
  if (type == kByteaOid)
    return SqlParam::Binary(StoreValue(storeRow, field).toByteArray(), type);
  return SqlParam::Text(StoreSqlText(storeRow, field), type);
}

void TCustomADODataSet::storeReturned(const PgResult &result, RowChange &change) {
  // RETURNING lists the written table's readable columns in field order;
  // the others keep the values held in memory.
  int c = 0;
  // c counts returned columns and f fields. The skip test must match the one in returningList, or
  // values would land in the wrong fields.
  for (int f = 0; f < FieldCount(); ++f) {
    if (!m_target->columnOfField[size_t(f)] || !m_target->columnOfField[size_t(f)]->readable)
      continue;
    StoreSetText(change.storeRow, f, result.Value(0, c), result.Length(0, c), result.IsNull(0, c));
    change.stored[size_t(f)] = true;
    ++c;
  }
}

namespace {

// A value of the writer's text arrays: the text a parameter would carry,
// bytes in the server's hex form; nullopt for null.
std::optional<QByteArray> arrayItem(const SqlParam &p) {
  if (p.isNull)
    return std::nullopt;
  // Two bytes 01 and AB become \x01ab; textArray then doubles the backslash, and reading the array
  // undoes that.
  if (p.binary)
    return "\\x" + p.value.toHex();
  return p.value;
}

// A PostgreSQL array literal of texts, each quoted, nulls as NULL.
QByteArray textArray(const std::vector<std::optional<QByteArray>> &items) {
  // Items a"b and null give {"a\"b",NULL}, and an empty list gives {}. Quoting each item keeps
  // commas from splitting it and the text NULL from being taken for a null.
  QByteArray out("{");
  for (size_t i = 0; i < items.size(); ++i) {
    if (i)
      out += ',';
    if (!items[i]) {
      out += "NULL";
      continue;
    }
    out += '"';
    for (const char c : *items[i]) {
      if (c == '"' || c == '\\')
        out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

QByteArray nameArray(const QStringList &names) {
  std::vector<std::optional<QByteArray>> items;
  items.reserve(size_t(names.size()));
  for (const QString &n : names)
    items.emplace_back(n.toUtf8());
  return textArray(items);
}

// Clients change rows of the application's schema only through the
// server's writer; a table of the session's own (temporary, the owner's
// sessions alone have them) is written directly.
bool writtenByServer(const TableInfo &table) { return table.sqlName.startsWith("public."); }

} // namespace

static QByteArray returningList(const std::vector<const TableColumn *> &columns) {
  QByteArrayList names;
  for (const TableColumn *c : columns)
    if (c && c->readable)
      names << QuoteIdent(c->name);
  // RETURNING needs at least one expression. The constant still gives one row for each row
  // written, which ApplyUpdate counts to detect a conflict.
  return names.isEmpty() ? QByteArray("1") : names.join(", ");
}

void TCustomADODataSet::ApplyInsert(RowChange &change) {
  forgetShared();
  Target &t = target();
  if (!t.error.isEmpty())
    throw EDatabaseError(t.error);
  QByteArrayList columns, markers;
  SqlParams params;
  for (int f = 0; f < FieldCount(); ++f) {
    const TableColumn *col = t.columnOfField[size_t(f)];
    // Fields the user did not set are left out, so the server fills in the column defaults.
    if (!col || !col->writable || !change.modified[size_t(f)])
      continue;
    params.push_back(paramFor(change.values[size_t(f)], col->type,
                              [&] { return QStringLiteral("Field \"%1\"").arg(Fields(f).FieldName()); }));
    columns << QuoteIdent(col->name);
    markers << '$' + QByteArray::number(qsizetype(params.size()));
  }
  // An empty column list is not valid SQL, so a row with nothing set is written with DEFAULT
  // VALUES.
  const QByteArray sql = "INSERT INTO " + t.table->sqlName +
                         (columns.isEmpty() ? QByteArray(" DEFAULT VALUES")
                                            : " (" + columns.join(", ") + ") VALUES (" + markers.join(", ") + ')') +
                         " RETURNING " + returningList(t.columnOfField);
  const PgResult result = connection().Exec(QString::fromUtf8(sql), params, true);
  // Brings in what the server filled in, such as defaults and generated keys.
  storeReturned(result, change);
  m_rowsAffected = 1;
}

void TCustomADODataSet::ApplyUpdate(RowChange &change) {
  forgetShared();
  Target &t = target();
  // Without a table a change could only be lost: refuse it. With one, changed
  // columns that are not the table's (computed ones) stay in memory.
  if (!t.table && std::find(change.modified.begin(), change.modified.end(), true) != change.modified.end())
    throw EDatabaseError(t.error);
  QByteArrayList sets, conditions;
  SqlParams params;
  for (int f = 0; f < FieldCount(); ++f) {
    const TableColumn *col = t.columnOfField[size_t(f)];
    if (!col || !col->writable || !change.modified[size_t(f)])
      continue;
    params.push_back(paramFor(change.values[size_t(f)], col->type,
                              [&] { return QStringLiteral("Field \"%1\"").arg(Fields(f).FieldName()); }));
    sets << QuoteIdent(col->name) + " = $" + QByteArray::number(qsizetype(params.size()));
  }
  // Checked before t.error, so a change to computed fields alone passes even where the table has
  // no usable key.
  if (sets.isEmpty())
    return; // nothing of the table changed
  if (!t.error.isEmpty())
    throw EDatabaseError(t.error);
  if (writtenByServer(*t.table)) {
    updateThroughServer(change);
    return;
  }
  // The key is compared as read, so a row whose key was edited is still found under its old one.
  for (int f : t.keyFields) {
    params.push_back(keyParam(change.storeRow, f));
    conditions << QuoteIdent(t.columnOfField[size_t(f)]->name) + " = $" + QByteArray::number(qsizetype(params.size()));
  }
  // Each changed column must still hold what was read, or another user
  // changed it meanwhile; a column the role may not read cannot be compared.
  for (int f = 0; f < FieldCount(); ++f) {
    const TableColumn *col = t.columnOfField[size_t(f)];
    // Key columns are skipped because the conditions above compare them already. IS NOT DISTINCT
    // FROM is used below because "=" is not true for two nulls.
    if (!col || !col->writable || !col->readable || !change.modified[size_t(f)] || col->isKey)
      continue;
    const QByteArray name = QuoteIdent(col->name);
    if (col->type == kByteaOid) {
      // Comparing digests saves sending the old bytes back. A null column gives a null digest,
      // which matches md5 of null; empty bytes have a digest of their own, so the two stay apart.
      const QByteArray digest = StoreIsNull(change.storeRow, f)
                                    ? QByteArray()
                                    : QCryptographicHash::hash(StoreValue(change.storeRow, f).toByteArray(),
                                                               QCryptographicHash::Md5).toHex();
      params.push_back(digest.isNull() ? SqlParam::Null(kTextOid) : SqlParam::Text(digest, kTextOid));
      conditions << "md5(" + name + ") IS NOT DISTINCT FROM $" + QByteArray::number(qsizetype(params.size()));
    } else {
      params.push_back(keyParam(change.storeRow, f));
      conditions << name + " IS NOT DISTINCT FROM $" + QByteArray::number(qsizetype(params.size()));
    }
  }
  const QByteArray sql = "UPDATE " + t.table->sqlName + " SET " + sets.join(", ") + " WHERE " +
                         conditions.join(" AND ") + " RETURNING " + returningList(t.columnOfField);
  TADOConnection &conn = connection();
  const PgResult result = conn.Exec(QString::fromUtf8(sql), params, true);
  // No row fits either because it is gone or because a checked column differs. A second query by
  // key alone tells which, for the message.
  if (result.Rows() == 0) {
    SqlParams keys;
    QByteArrayList keyConditions;
    for (int f : t.keyFields) {
      keys.push_back(keyParam(change.storeRow, f));
      keyConditions << QuoteIdent(t.columnOfField[size_t(f)]->name) + " = $" + QByteArray::number(qsizetype(keys.size()));
    }
    const PgResult still = conn.Exec(
        QString::fromUtf8("SELECT 1 FROM " + t.table->sqlName + " WHERE " + keyConditions.join(" AND ")), keys, true);
    if (still.Rows() == 0)
      throw EUpdateConflict(QStringLiteral("The record could not be saved: another user has deleted it "
                                           "since it was read."),
                            QStringLiteral("40001"));
    throw EUpdateConflict(QStringLiteral("The record could not be saved: another user has changed it "
                                         "since it was read. Refresh it and make the change again."),
                          QStringLiteral("40001"));
  }
  storeReturned(result, change);
  m_rowsAffected = 1;
}

// A changed row through the server's writer, in one call: the changed
// columns, the key, what each changed column held when read (another user's
// change in between is refused), and the readable columns to read back.
void TCustomADODataSet::updateThroughServer(RowChange &change) {
  const Target &t = *m_target;
  QStringList setColumns, keyColumns, checkColumns, returnColumns;
  std::vector<std::optional<QByteArray>> setValues, keyValues, checkValues;
  for (int f = 0; f < FieldCount(); ++f) {
    const TableColumn *col = t.columnOfField[size_t(f)];
    if (!col || !col->writable || !change.modified[size_t(f)])
      continue;
    // Names and values are added in pairs, so position n of one array belongs to position n of the
    // other.
    setColumns << col->name;
    setValues.push_back(arrayItem(paramFor(change.values[size_t(f)], col->type,
                                           [&] { return QStringLiteral("Field \"%1\"").arg(Fields(f).FieldName()); })));
    if (!col->readable || col->isKey)
      continue;
    // The same columns are checked as in ApplyUpdate: readable ones outside the key, with bytea as
    // the MD5 digest in hex.
    checkColumns << col->name;
    if (col->type == kByteaOid)
      checkValues.push_back(StoreIsNull(change.storeRow, f)
                                ? std::nullopt
                                : std::optional<QByteArray>(QCryptographicHash::hash(
                                      StoreValue(change.storeRow, f).toByteArray(), QCryptographicHash::Md5).toHex()));
    else
      checkValues.push_back(arrayItem(keyParam(change.storeRow, f)));
  }
  for (int f : t.keyFields) {
    keyColumns << t.columnOfField[size_t(f)]->name;
    keyValues.push_back(arrayItem(keyParam(change.storeRow, f)));
  }
  // Keeps field order, which the loop that stores the returned values relies on.
  for (const TableColumn *c : t.columnOfField)
    if (c && c->readable)
      returnColumns << c->name;
  // The eight arguments go by position and are all texts, so a swapped pair would not fail on its
  // type. The order is table, key, new values, values to check, columns to return.
  const PgResult result = connection().Exec(
      QStringLiteral("SELECT * FROM \"sa_Row_Update\"($1, $2, $3, $4, $5, $6, $7, $8)"),
      {SqlParam::Text(t.table->name.toUtf8()), SqlParam::Text(nameArray(keyColumns)), SqlParam::Text(textArray(keyValues)),
       SqlParam::Text(nameArray(setColumns)), SqlParam::Text(textArray(setValues)),
       SqlParam::Text(nameArray(checkColumns)), SqlParam::Text(textArray(checkValues)),
       SqlParam::Text(nameArray(returnColumns))},
      true);
  const QByteArray outcome = result.Rows() > 0 ? QByteArray(result.Value(0, 0)) : QByteArray();
  if (outcome == "gone")
    throw EUpdateConflict(QStringLiteral("The record could not be saved: another user has deleted it "
                                         "since it was read."),
                          QStringLiteral("40001"));
  // Any other answer, an empty result included, counts as a conflict, so an unconfirmed write is
  // not reported as saved.
  if (outcome != "written")
    throw EUpdateConflict(QStringLiteral("The record could not be saved: another user has changed it "
                                         "since it was read. Refresh it and make the change again."),
                          QStringLiteral("40001"));
  // One row a returned column, in the order asked.
  int row = 0;
  for (int f = 0; f < FieldCount() && row < result.Rows(); ++f) {
    const TableColumn *col = t.columnOfField[size_t(f)];
    if (!col || !col->readable)
      continue;
    // Column 0 holds the outcome, read from the first row above, and column 1 the value. Both
    // tests of this loop mirror those that filled returnColumns.
    StoreSetText(change.storeRow, f, result.Value(row, 1), result.Length(row, 1), result.IsNull(row, 1));
    change.stored[size_t(f)] = true;
    ++row;
  }
  m_rowsAffected = 1;
}

void TCustomADODataSet::ApplyDelete(int storeRow) {
  forgetShared();
  Target &t = target();
  if (!t.error.isEmpty())
    throw EDatabaseError(t.error);
  if (writtenByServer(*t.table)) {
    QStringList keyColumns;
    std::vector<std::optional<QByteArray>> keyValues;
    for (int f : t.keyFields) {
      keyColumns << t.columnOfField[size_t(f)]->name;
      keyValues.push_back(arrayItem(keyParam(storeRow, f)));
    }
    const PgResult result = connection().Exec(
        QStringLiteral("SELECT \"sa_Row_Delete\"($1, $2, $3)"),
        {SqlParam::Text(t.table->name.toUtf8()), SqlParam::Text(nameArray(keyColumns)),
         SqlParam::Text(textArray(keyValues))},
        true);
    // A scalar function in the select list returns one row, so its count of deleted rows can be
    // read without checking for one.
    m_rowsAffected = QByteArray(result.Value(0, 0)).toInt();
    if (m_rowsAffected == 0)
      throw EUpdateConflict(QStringLiteral("The record could not be deleted: another user has deleted it "
                                           "since it was read."),
                            QStringLiteral("40001"));
    return;
  }
  SqlParams params;
  QByteArrayList conditions;
  // The condition holds the key alone: unlike in ApplyUpdate, a change made by another user since
  // the read does not stop the deletion.
  for (int f : t.keyFields) {
    params.push_back(keyParam(storeRow, f));
    conditions << QuoteIdent(t.columnOfField[size_t(f)]->name) + " = $" + QByteArray::number(qsizetype(params.size()));
  }
  const PgResult result = connection().Exec(
      QString::fromUtf8("DELETE FROM " + t.table->sqlName + " WHERE " + conditions.join(" AND ")), params, true);
  m_rowsAffected = QByteArray(PQcmdTuples(result.get())).toInt();
  if (m_rowsAffected == 0)
    throw EUpdateConflict(QStringLiteral("The record could not be deleted: another user has deleted it "
                                         "since it was read."),
                          QStringLiteral("40001"));
}

// ---------------------------------------------------------------------------

void TADOStoredProc::SetProcedureName(const QString &name) { SetCommand(TCommandType::cmdStoredProc, name); }

// The owner deletes the procedure object. Without a connection here, one must be set before the
// first run, or connection() throws.
TADOStoredProc *NewStoredProc(QObject *owner, const char *name, const char *procedure,
                              TADOConnection *connection) {
  auto *sp = new TADOStoredProc(owner);
  sp->setObjectName(QLatin1String(name));
  sp->SetProcedureName(QLatin1String(procedure));
  if (connection)
    sp->SetConnection(connection);
  return sp;
}

// Rows beyond the first are not kept; a procedure whose rows are wanted is opened instead.
void TADOStoredProc::ExecProc() {
  const PgResult result = Run(true);
  ReadOutputs(result);
}

// Turns a failure into false and drops its message. Callers that need the reason use ExecProc,
// which throws.
bool TsaADOStoredProc::ExecProcChecked() {
  try {
    auto *conn = qobject_cast<TsaADOConnection *>(Connection());
    // A connection of another class counts as missing, because EnsureConnected is called through
    // TsaADOConnection. The error is caught below and ends as false too.
    if (!conn)
      throw EDatabaseError(QStringLiteral("%1: Missing Connection").arg(objectName()));
    conn->EnsureConnected();
    ExecProc();
    TrimWorkingSet();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

int TADOQuery::ExecSQL() {
  // Not prepared, unlike the procedure calls, and rows returned by the statement are dropped.
  Run(false);
  return RowsAffected();
}

// Errors pass through to the caller here, in contrast to ExecProcChecked.
void TsaBetterADODataSet::OpenChecked() {
  auto *conn = qobject_cast<TsaADOConnection *>(Connection());
  if (!conn)
    throw EDatabaseError(QStringLiteral("%1: Missing Connection").arg(objectName()));
  conn->EnsureConnected();
  Open();
  TrimWorkingSet();
}

// Returns freed heap memory to the system, which glibc otherwise keeps for later allocations; 0
// asks it to hold back no spare room at the top of the heap.
void TrimWorkingSet() { malloc_trim(0); }
