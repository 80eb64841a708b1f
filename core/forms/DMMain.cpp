/*
 * Gives the forms their shared services: field defaults and required-field checks, rights, tax and
 * account lookups, program options, money, and connections for windows that edit. Lookups that
 * need rows reopen one of four stored procedures made in the constructor and close it on the way
 * out, so callers share those objects. Single outputs of procedures come through CommittedCall,
 * and requiredOutput turns a missing one into an error. OpenUserConnection and
 * GiveBackUserConnection form a pair around a borrowed connection, and FormSessionLender hands
 * that pair to a form.
 */
#include "DMMain.h"

#include "ADODataSet.h"
#include "DMSetting.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormConnectionPool.h"
#include "MessageService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

TMainDM *MainDM = nullptr;

namespace {

// Closes a shared procedure on every way out of a method, exceptions included. A return expression
// is evaluated before the destructor runs, so a method may return a field's value straight from
// the dataset. Declare it after OpenWith; it holds a reference, so the dataset must outlive it.
struct CloseOnExit {
  TDataSet &dataSet;
  ~CloseOnExit() { dataSet.Close(); }
};

// An output the caller relies on; a null is the procedure's failure.
QVariant requiredOutput(const TProcCall &call, const QString &name) {
  // Without this test a null would pass through toInt or toBool as 0 or false and look like a real
  // answer.
  const QVariant value = call.Value(name);
  if (value.isNull())
    throw EDatabaseError(QStringLiteral("%1 returned no value for @%2.").arg(call.Procedure(), name));
  return value;
}

} // namespace

TMainDM::TMainDM(QObject *parent) : TTemplateMainDM(parent) {
  const auto make = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, ADOConnection);
  };
  DefaultFieldsSP = make("DefaultFieldsSP", "sa_DefaultFields_ByTableName;1");
  MandatoryFieldSP = make("MandatoryFieldSP", "MandatoryFields_FieldList_ForTableName;1");
  sa_UserDetailsSP = make("sa_UserDetailsSP", "sa_User_Details_ByUserID;1");
  ContactDetailSP = make("ContactDetailSP", "sa_User_ContactDetails_ByUserID;1");
}

TMainDM::~TMainDM() = default;

// Goes through the global pointer without testing it, so MainDM must be set before the first call.
TProcCall CommittedCall(const QString &procedure, TProcCall::Inputs inputs) {
  return MainDM->CommittedCall(procedure, inputs);
}

void TMainDM::TrackLogin() { CommittedCall("sa_User_LoginHistory_Add", {{"UserID", UserID}, {"Area", "Desktop"}}); }

// --- records and fields -----------------------------------------------------

void TMainDM::ApplyDefaultFields(TDataSet &dataSet, const QString &tableName) {
  TADOStoredProc &sp = *DefaultFieldsSP;
  OpenWith(sp, {{"TableName", tableName}});
  const CloseOnExit closer{sp};
  // A row being inserted stays in insert; only a dataset in neither state is switched to edit. The
  // row is left unposted, so the caller decides whether the defaults are kept.
  if (dataSet.State() != TDataSetState::dsEdit && dataSet.State() != TDataSetState::dsInsert)
    dataSet.Edit();
  for (sp.First(); !sp.Eof(); sp.Next()) {
    const QString fieldDisplayName = sp.FieldByName(u"FieldDisplayName").AsString();
    const QString tableDisplayName = sp.FieldByName(u"TableDisplayName").AsString();
    TField *field = dataSet.FindField(sp.FieldByName(u"FieldName").AsString());
    if (!field) {
      MessageDlg(QStringLiteral("Unknown field '") + fieldDisplayName + QStringLiteral("' in table ") +
                     tableDisplayName + QStringLiteral(".\r\n\r\nPlease check you default fields setup."),
                 TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
      // A default for a field the dataset lacks is reported and skipped, and the remaining
      // defaults are still applied.
      continue;
    }
    // Only null fields are filled, so a key or value set before this call wins over the table's
    // default.
    if (!field->IsNull())
      continue;
    const QString value = sp.FieldByName(u"Value").AsString();
    try {
      field->SetValue(value);
    } catch (const EAbort &) {
      // EAbort must be caught ahead of the general handler: it ends the whole operation without a
      // message here, while other errors are shown and cost only the one field.
      throw;
    } catch (const std::exception &) {
      MessageDlg(QStringLiteral("'") + value + QStringLiteral("' is not a valid value for field ") +
                     fieldDisplayName + QStringLiteral(" in table ") + tableDisplayName +
                     QStringLiteral(".\r\n\r\nPlease check your default fields setup."),
                 TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    }
  }
}

bool TMainDM::CheckMandatoryFields(QWidget *form, TDataSet &dataSet, const QString &tableName) {
  TADOStoredProc &sp = *MandatoryFieldSP;
  OpenWith(sp, {{"TableName", tableName}});
  const CloseOnExit closer{sp};
  // Without a form there are no editors to check, so the answer is yes.
  if (!form)
    return true;
  int empty = 0;
  // The form's bound editors, in the order they were declared.
  for (const TFieldBindings *bindings : form->findChildren<TFieldBindings *>()) {
    // A form can hold bindings for several datasets; only the editors of the row being checked
    // count.
    if (bindings->DataSet() != &dataSet)
      continue;
    for (const auto &binding : bindings->Bindings()) {
      QWidget *editor = binding->Editor();
      // The order of these tests matters: Locate moves the procedure to the rule for this field,
      // and RequiredToSave is then read from that row. Fields with no rule, or with a rule that
      // does not require them, keep their colour.
      if (!editor || !sp.Locate(QStringLiteral("FieldName"), binding->FieldName(), loCaseInsensitive) ||
          !sp.FieldByName(u"RequiredToSave").AsBoolean())
        continue;
      const TField *field = dataSet.FindField(binding->FieldName());
      // A required field that the dataset does not have counts as empty and so stops the save.
      const bool isEmpty = !field || field->IsNull();
      QPalette palette = editor->palette();
      // Filled editors get the application's normal colour back, which clears the mark of an
      // earlier check. The loop does not stop at the first empty field, so one call marks them
      // all.
      palette.setColor(QPalette::Base, isEmpty ? QColor(255, 170, 170) : QApplication::palette(editor).color(QPalette::Base));
      editor->setPalette(palette);
      if (isEmpty)
        ++empty;
    }
  }
  return empty == 0;
}

// --- rights -----------------------------------------------------------------

bool TMainDM::HasMainFrmRight(const QString &actionName) {
  return HasActionRight(actionName, QStringLiteral("TMainFrm"), UserID);
}

void TMainDM::SetLinkLabelAccess(QLabel *caption, const QString &actionName) {
  if (!caption)
    return;
  // The right decides only how the label looks, underlined with a hand cursor or plain; the
  // label's click handling is not touched here.
  const bool allowed = HasMainFrmRight(actionName);
  QFont font = caption->font();
  font.setUnderline(allowed);
  caption->setFont(font);
  if (allowed)
    caption->setCursor(Qt::PointingHandCursor);
  else
    caption->unsetCursor();
}

int TMainDM::GetFormIDByCaption(const QString &formCaption) {
  return requiredOutput(CommittedCall("sa_SearchForm_GetFormID_ByFormCaption", {{"FormCaption", formCaption}}),
                        "FormID")
      .toInt();
}

void TMainDM::OpenUserConnection(TADOConnection &connection) {
  const QString connectionString = ADOConnection->ConnectionString();
  // Every open of this connection on the login's database joins the login,
  // a reconnection after the server dropped it too: it never goes on as
  // nobody, or as an earlier login.
  QPointer<TMainDM> lender(this);
  // Set before the connection is opened below, so that the first open joins the login as well. The
  // connection string is captured as a copy: if the connection is later pointed at another
  // database, the comparison fails and no join is tried there.
  connection.AfterConnect = [lender, connectionString](TADOConnection &opened) {
    if (opened.ConnectionString() != connectionString)
      return;
    if (!lender)
      throw EDatabaseError(QStringLiteral("The program's main connection is closed."), QStringLiteral("08003"));
    // After a server restart the main session is gone too: it logs in again
    // first, so that there is a login to join.
    lender->ADOConnection->EnsureConnected();
    // With an empty token there is no login to pass on; the connection stays open without one and
    // is not marked as lent.
    const QByteArray token = IssueSessionToken(*lender->ADOConnection);
    if (token.isEmpty())
      return;
    JoinSession(opened, token);
    lender->FormConnections->MarkLent(opened, connectionString);
  };
  connection.SetReopensWhenLost(true);
  // Taking an idle connection of the same connection string ends the work here; otherwise the
  // connection is closed, given the string and opened anew.
  if (FormConnections->TakeIdle(connection, connectionString))
    return;
  connection.Close();
  connection.SetConnectionString(connectionString);
  connection.Open();
}

void TMainDM::GiveBackUserConnection(TADOConnection &connection) { FormConnections->GiveBack(connection); }

TSessionLender TMainDM::FormSessionLender() {
  // The three functions may outlive the data module, so they hold a guarded pointer that turns
  // null with it. After that Shared gives null, Lend throws, and TakeBack closes the connection
  // itself instead of returning it to the pool.
  QPointer<TMainDM> lender(this);
  return {.Shared = [lender]() -> TADOConnection * { return lender ? lender->ADOConnection : nullptr; },
          .Lend =
              [lender](TADOConnection &connection) {
                if (!lender)
                  throw EDatabaseError(QStringLiteral("The program's main connection is closed."),
                                       QStringLiteral("08003"));
                lender->OpenUserConnection(connection);
              },
          .TakeBack =
              [lender](TADOConnection &connection) {
                if (lender)
                  lender->GiveBackUserConnection(connection);
                else
                  connection.Close();
              }};
}

// --- the logged-in user's contact -------------------------------------------

QVariant TMainDM::GetCompanyContactID() {
  TADOStoredProc &sp = *sa_UserDetailsSP;
  OpenWith(sp, {{"UserID", UserID}});
  const CloseOnExit closer{sp};
  // An unknown user gives a null QVariant, which callers must tell apart from a contact's ID.
  return sp.IsEmpty() ? QVariant() : sp.FieldByName(u"CompanyContactID").Value();
}

bool TMainDM::GetIsController() {
  TADOStoredProc &sp = *ContactDetailSP;
  OpenWith(sp, {{"UserID", UserID}});
  const CloseOnExit closer{sp};
  // No contact row and a null flag both mean that the user is not a controller.
  return !sp.IsEmpty() && !sp.FieldByName(u"Controller").IsNull() && sp.FieldByName(u"Controller").AsBoolean();
}

QString TMainDM::GetContactName() {
  TADOStoredProc &sp = *ContactDetailSP;
  OpenWith(sp, {{"UserID", UserID}});
  const CloseOnExit closer{sp};
  if (sp.IsEmpty())
    return {};
  QString name = sp.FieldByName(u"FirstName").AsString();
  // The space is added together with the last name, so a contact without one gets no trailing
  // blank.
  if (!sp.FieldByName(u"LastName").IsNull())
    name += QLatin1Char(' ') + sp.FieldByName(u"LastName").AsString();
  return name;
}

// --- tax and accounting -----------------------------------------------------

int TMainDM::GetCompanyTaxCodeID(int companyId) {
  return requiredOutput(CommittedCall("Company_GetTaxCode_ByCompanyID", {{"CompanyID", companyId}}), "TaxCodeID")
      .toInt();
}

double TMainDM::GetCompanyTaxRate(int companyId) {
  // A null rate reads as 0.0 here, whereas GetCompanyTaxCodeID throws when its output is null.
  return CommittedCall("Company_GetTaxCode_ByCompanyID", {{"CompanyID", companyId}}).Value("TaxRate").toDouble();
}

int TMainDM::GetCompanyTenantTaxCodeID(int companyTenantId) {
  return requiredOutput(
             CommittedCall("CompanyTenant_GetTaxCode_ByCompanyTenantID", {{"CompanyTenantID", companyTenantId}}),
             "TaxCodeID")
      .toInt();
}

double TMainDM::GetCompanyTenantTaxRate(int companyTenantId) {
  return CommittedCall("CompanyTenant_GetTaxCode_ByCompanyTenantID", {{"CompanyTenantID", companyTenantId}})
      .Value("TaxRate")
      .toDouble();
}

bool TMainDM::HasAccountingPackage() { return !ProgramOptions().FieldByName(u"AccountingPackage").IsNull(); }

int TMainDM::GetAccountingPackage() { return ProgramOptions().FieldByName(u"AccountingPackage").AsInteger(); }

bool TMainDM::HasPriorityImage() { return !ProgramOptions().FieldByName(u"PriorityImage").IsNull(); }

QString TMainDM::CalculateAccountCode(int serviceTypeId, int siteId, int supplierId, int debtorId) {
  // 0 is "none" for supplier and debtor.
  return CommittedCall("Account_CalculateAccountCode",
                       {{"ServiceTypeID", serviceTypeId},
                        {"SiteID", siteId},
                        {"SupplierID", supplierId == 0 ? QVariant() : QVariant(supplierId)},
                        {"DebtorID", debtorId == 0 ? QVariant() : QVariant(debtorId)}})
      .Value("Code")
      .toString();
}

bool TMainDM::CheckWebServiceStatus(const QString &formCaption, const QString &actionName, qint64 recordId) {
  return requiredOutput(
             CommittedCall("WebService_CheckStatus",
                           {{"FormCaption", formCaption}, {"ActionName", actionName}, {"RecordID", recordId}}),
             "NeedToSend")
      .toBool();
}

void TMainDM::UpdateWebServiceStatus(const QString &formCaption, const QString &actionName, qint64 recordId,
                                     int result) {
  CommittedCall("WebService_UpdateStatus",
                {{"FormCaption", formCaption}, {"ActionName", actionName}, {"RecordID", recordId}, {"Result", result}});
}

bool TMainDM::CheckWebServiceTransmission(const QString &formCaption, const QString &actionName, qint64 recordId) {
  return requiredOutput(
             CommittedCall("WebService_CheckTransmission",
                           {{"FormCaption", formCaption}, {"ActionName", actionName}, {"RecordID", recordId}}),
             "Pass")
      .toBool();
}

// --- other services ---------------------------------------------------------

bool TMainDM::CheckParameterExists(const QString &procedure, const QString &parameter) {
  return requiredOutput(CommittedCall("sa_CheckParameterExists", {{"Procedure", procedure}, {"Parameter", parameter}}),
                        "Exists")
      .toBool();
}

QDateTime TMainDM::GetProgramDateSetting(const QString &columnName) {
  const TField &field = ProgramOptions().FieldByName(columnName);
  return field.IsNull() ? QDateTime() : field.AsDateTime();
}

void TMainDM::SetProgramDateSetting(const QString &columnName, const QDateTime &value) {
  // Written on the row as read now, which then holds what was stored.
  ForgetProgramOptions();
  TDataSet &options = ProgramOptions();
  if (options.State() != TDataSetState::dsEdit)
    options.Edit();
  try {
    options.FieldByName(columnName).SetValue(value);
    options.Post();
  } catch (...) {
    // A failed write drops the edit and then the held options, so the next reader fetches the row
    // again instead of seeing the rejected value. The caller still gets the error.
    options.Cancel();
    ForgetProgramOptions();
    throw;
  }
}

// Masking keeps the shift within 0 to 31, since shifting a 32-bit value by 32 or more is
// undefined. The bit number therefore wraps: for value 2 and bit 33 the shift is 1, and the result
// is true.
bool TMainDM::IsBitSet(quint32 value, int bit) { return (value >> (bit & 31)) & 1u; }

int TMainDM::GetHintVisibleTime() {
  // Zero stands for "not read yet". A setting of 4 gives 4000 milliseconds, and text that is not a
  // whole number gives 2500. Calling SetHintVisibleTime with 0 makes the next call read the
  // setting again.
  if (m_hintTime == 0) {
    bool ok = false;
    const int seconds = GetProgramSetting(QStringLiteral("HintVisibleTime")).toInt(&ok);
    m_hintTime = ok ? seconds * 1000 : 2500;
  }
  return m_hintTime;
}

void TMainDM::OpenMapLink(int siteId, int buildingId, int roomId) {
  const QString mapUrl = SettingDM ? SettingDM->GetStringSetting(1) : QString();
  if (mapUrl.isEmpty())
    return;
  QUrl url(mapUrl);
  // Starting from the address's own query keeps its parameters: v=1 with site 4, building 2 and
  // room 7 becomes v=1&s=4&b=2&r=7.
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("s"), QString::number(siteId));
  query.addQueryItem(QStringLiteral("b"), QString::number(buildingId));
  query.addQueryItem(QStringLiteral("r"), QString::number(roomId));
  url.setQuery(query);
  // The address comes from a setting; only web pages are handed to the
  // desktop, never files or programs.
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    return;
  QDesktopServices::openUrl(url);
}

bool TMainDM::IsValidEmailAddress(const QString &text) {
  // Each state says what was read last and so what may follow; a character that does not fit ends
  // the check with false. The text is read once, with no look-ahead. Only InDomain is a valid end,
  // so empty text, which stays in LocalStart, is refused.
  enum State { LocalStart, InAtom, InQuoted, Escaped, AfterQuoted, AfterDot, DomainStart, InDomain, AfterHyphen };
  const auto isAtom = [](char16_t c) {
    // Characters beyond ASCII are allowed before the @ only; the domain is tested with
    // isAsciiAlnum, which refuses them.
    if (c >= 128)
      return true;
    if (c <= 32 || c == 127)
      return false;
    return !QStringView(u"\"(),./:;<>@[\\]").contains(QChar(c));
  };
  const auto isAsciiAlnum = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  };
  State state = LocalStart;
  // Counts the domain's dot-separated parts: the @ starts the first and each later dot adds one.
  // The domain "ab.c" ends with 2 and passes; "ab" ends with 1 and fails.
  int labels = 0;
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    switch (state) {
    case LocalStart:
    case AfterDot:
      if (isAtom(c))
        state = InAtom;
      else if (c == u'"')
        state = InQuoted;
      else
        return false;
      break;
    case InAtom:
      if (c == u'@') {
        state = DomainStart;
        labels = 1;
      } else if (c == u'.') {
        state = AfterDot;
      } else if (!isAtom(c)) {
        return false;
      }
      break;
    case InQuoted:
      // A backslash lets the next character through whatever it is, so an escaped quote does not
      // close the quoted part.
      if (c == u'\\')
        state = Escaped;
      else if (c == u'"')
        state = AfterQuoted;
      else if (c == u'\r')
        return false;
      break;
    case Escaped:
      state = InQuoted;
      break;
    // A closed quoted part must be followed by a dot or the @; text directly after the quote is
    // refused.
    case AfterQuoted:
      if (c == u'@') {
        state = DomainStart;
        labels = 1;
      } else if (c == u'.') {
        state = AfterDot;
      } else {
        return false;
      }
      break;
    case DomainStart:
      // A domain part must begin with a letter or digit, which rules out a leading hyphen and two
      // dots in a row.
      if (!isAsciiAlnum(c))
        return false;
      state = InDomain;
      break;
    case InDomain:
      if (c == u'-') {
        state = AfterHyphen;
      } else if (c == u'.') {
        state = DomainStart;
        ++labels;
      } else if (!isAsciiAlnum(c)) {
        return false;
      }
      break;
    case AfterHyphen:
      // Hyphens may follow one another, but a dot after one is refused, so no domain part ends in
      // a hyphen.
      if (isAsciiAlnum(c))
        state = InDomain;
      else if (c != u'-')
        return false;
      break;
    }
  }
  // A trailing dot leaves the state at DomainStart and a trailing hyphen at AfterHyphen, so both
  // fail here whatever the number of parts.
  return state == InDomain && labels >= 2;
}

// --- money ------------------------------------------------------------------

TMoney TMainDM::RoundCurrency(TMoney amount) {
  // Held once known; asked again while the option is empty.
  if (m_roundingType.isEmpty())
    m_roundingType = GetProgramSetting(QStringLiteral("RoundingType"));
  return RoundCurrencyAmount(amount, m_roundingType);
}

// Uses the computer's regional settings and does no rounding through RoundCurrency; a caller that
// wants the program's rounding type applies that first.
QString TMainDM::FormatCurrency(TMoney amount) const { return FormatCurrencyAmount(amount, QLocale::system()); }
