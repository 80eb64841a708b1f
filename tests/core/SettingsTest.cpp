/*
 * Checks how settings are kept as text in sa_ProgramSetting and read back as a boolean, integer,
 * float or string. TsaSQLini does the converting, and the registry in settings reaches the same
 * table by an index for each type. The tests write and read rows with plain SQL as well, so the
 * stored text and the converted value are checked apart from each other. Values once read are kept
 * until SetUserID is called, so a row changed by SQL is seen only after that. Rows of user 1 count
 * for the whole program.
 */
#include "ADODataSet.h"
#include "DataModuleFixture.h"
#include "Exceptions.h"
#include "SQLini.h"

#include <QLocale>
#include <optional>
#include <variant>

namespace {

using Value = std::variant<bool, int, double, QString>;

// One stored text (nullopt: nothing stored) read with a default.
struct SettingReadCase {
  const char *name;
  std::optional<QString> stored;
  // Also chooses the method that reads: its type decides between ReadBool, ReadInteger, ReadFloat
  // and ReadString.
  Value defaultValue;
  Value expected;
};

// Where a boolean text differs only in case, the default is the opposite of what a lenient reading
// would give: "false" with the default true has to give true. In the same way "12a" must give 5
// and not 12, and 99999999999 gives 5 because it is above 2147483647, the largest 32-bit integer.
const SettingReadCase kReadCases[] = {
    {"BoolTrue", QStringLiteral("True"), false, true},
    {"BoolFalse", QStringLiteral("False"), true, false},
    {"BoolLowerCaseGivesDefault", QStringLiteral("false"), true, true},
    {"BoolUpperCaseGivesDefault", QStringLiteral("TRUE"), false, false},
    {"BoolDigitGivesDefault", QStringLiteral("1"), false, false},
    {"BoolNothingStored", std::nullopt, true, true},
    {"IntegerDecimal", QStringLiteral("42"), 5, 42},
    {"IntegerNegative", QStringLiteral("-7"), 5, -7},
    {"IntegerWithLetterGivesDefault", QStringLiteral("12a"), 5, 5},
    {"IntegerFractionGivesDefault", QStringLiteral("1.5"), 5, 5},
    {"IntegerEmptyGivesDefault", QString(""), 5, 5},
    {"IntegerTooLargeGivesDefault", QStringLiteral("99999999999"), 5, 5},
    {"IntegerNothingStored", std::nullopt, 5, 5},
    {"FloatWithDecimalPoint", QStringLiteral("2.5"), 1.0, 2.5},
    {"FloatWholeNumber", QStringLiteral("3"), 1.0, 3.0},
    {"FloatTextGivesDefault", QStringLiteral("two"), 1.0, 1.0},
    {"FloatNothingStored", std::nullopt, 1.0, 1.0},
    {"StringAsStored", QStringLiteral("Level 3, Room 12"), QStringLiteral("x"), QStringLiteral("Level 3, Room 12")},
    {"StringEmptyIsNotNull", QString(""), QStringLiteral("x"), QString("")},
    {"StringNothingStored", std::nullopt, QStringLiteral("x"), QStringLiteral("x")},
};

Value readAs(TsaSQLini &ini, const Value &defaultValue, bool showErrors = false) {
  const QString section = QStringLiteral("Test"), name = QStringLiteral("Value");
  // Picks the read method by the type the default holds: 5 leads to ReadInteger, 1.0 to ReadFloat.
  // The result goes back into a Value of the same kind, so the caller can compare the type as well
  // as the content.
  return std::visit(
      [&](const auto &d) -> Value {
        using T = std::decay_t<decltype(d)>;
        // if constexpr drops the branches for the other types; with a plain if, each of them would
        // have to compile with a d of the wrong type.
        if constexpr (std::is_same_v<T, bool>)
          return ini.ReadBool(section, name, showErrors, d);
        else if constexpr (std::is_same_v<T, int>)
          return ini.ReadInteger(section, name, showErrors, d);
        else if constexpr (std::is_same_v<T, double>)
          return ini.ReadFloat(section, name, showErrors, d);
        else
          return ini.ReadString(section, name, showErrors, d);
      },
      defaultValue);
}

// Gives values of different types one text form, so they can be compared and are readable when a
// test fails.
QString describe(const Value &v) {
  return std::visit([](const auto &x) { return QVariant::fromValue(x).toString(); }, v);
}

} // namespace

class SettingsStoreTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // Floats are stored in the form of the default locale, so the tests need a fixed one; this one
    // writes a decimal point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
  }
  void TearDown() override {
    // The default locale belongs to the whole process and would otherwise reach the tests that run
    // after this one.
    QLocale::setDefault(previousLocale);
    DataModuleTest::TearDown();
  }
  // Takes the default locale when the fixture is constructed, which is before SetUp changes it, so
  // it holds the one to go back to.
  const QLocale previousLocale;
  // Goes past TsaSQLini, so a test can store texts that its write methods would not produce, such
  // as "12a".
  void Store(int userId, const QString &value) const {
    Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", "
                       "\"SettingValue\") VALUES ('Test', 'Value', $1, $2)"),
        {Int(userId), Text(value)});
  }
  QString Stored(int userId, const QString &section = QStringLiteral("Test"),
                 const QString &name = QStringLiteral("Value")) const {
    return Scalar(QStringLiteral("SELECT \"SettingValue\" FROM \"sa_ProgramSetting\" WHERE \"SectionName\" = $1 "
                                 "AND \"SettingName\" = $2 AND \"UserID\" = $3"),
                  {Text(section), Text(name), Int(userId)});
  }
};

class SettingsReadTest : public SettingsStoreTest, public ::testing::WithParamInterface<SettingReadCase> {};

TEST_P(SettingsReadTest, ConvertsTheStoredTextOrGivesTheDefault) {
  const SettingReadCase &c = GetParam();
  // A case with nothing stored leaves the row out altogether, which is not the same as storing an
  // empty text.
  if (c.stored)
    Store(1, *c.stored);
  const Value got = readAs(*dm->ProgramIniFile, c.defaultValue);
  EXPECT_EQ(describe(got), describe(c.expected));
  // The texts alone do not tell the types apart: the integer 3 and the float 3.0 both read "3".
  EXPECT_EQ(got.index(), c.expected.index());
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, WritesTheValuesAsTextAndReadsThemBack) {
  TsaSQLini &ini = *dm->ProgramIniFile;
  const QString s = QStringLiteral("Test");
  // Pairs each write with the exact text it has to leave in the table: True and False with a
  // capital, 1234.5 without a thousands separator, and quotes unchanged.
  const struct {
    const char *name;
    std::function<void()> write;
    const char *stored;
  } cases[] = {
      {"Flag", [&] { ini.WriteBool(s, QStringLiteral("Flag"), false, true); }, "True"},
      {"Off", [&] { ini.WriteBool(s, QStringLiteral("Off"), false, false); }, "False"},
      {"Count", [&] { ini.WriteInteger(s, QStringLiteral("Count"), false, -1234567); }, "-1234567"},
      {"Ratio", [&] { ini.WriteFloat(s, QStringLiteral("Ratio"), false, 1234.5); }, "1234.5"},
      {"Tiny", [&] { ini.WriteFloat(s, QStringLiteral("Tiny"), false, 0.1); }, "0.1"},
      {"Text", [&] { ini.WriteString(s, QStringLiteral("Text"), false, QStringLiteral("a'b\"c")); }, "a'b\"c"},
  };
  for (const auto &c : cases) {
    c.write();
    EXPECT_EQ(Stored(1, s, QLatin1String(c.name)), QLatin1String(c.stored)) << c.name;
  }
  // Each default here differs from the value written, so a read that failed and fell back to its
  // default cannot pass.
  EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("Flag"), false, false));
  EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("Off"), false, true));
  EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Count"), false, 0), -1234567);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("Ratio"), false, 0), 1234.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("Tiny"), false, 0), 0.1);
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("Text"), false, {}), QStringLiteral("a'b\"c"));

  // Writing again replaces the value.
  ini.WriteInteger(s, QStringLiteral("Count"), false, 8);
  EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Count"), false, 0), 8);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Last().toStdString();
}

TEST_F(SettingsStoreTest, FloatsFollowTheLocalesDecimalSeparator) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // German uses a decimal comma, so 2.5 is stored as "2,5". Reading under the same locale has to
  // turn it back into 2.5 and not stop at the comma.
  dm->ProgramIniFile->WriteFloat(QStringLiteral("Test"), QStringLiteral("Value"), false, 2.5);
  EXPECT_EQ(Stored(1), QStringLiteral("2,5"));
  EXPECT_DOUBLE_EQ(dm->ProgramIniFile->ReadFloat(QStringLiteral("Test"), QStringLiteral("Value"), false, 0), 2.5);
}

TEST_F(SettingsStoreTest, PerUserValuesBelongToTheirUserAndUserOneIsProgramWide) {
  const QString s = QStringLiteral("Test"), n = QStringLiteral("Value");
  // A login moves IniFile to the new user, while ProgramIniFile stays with user 1.
  dm->SetUserID(7);
  EXPECT_EQ(dm->IniFile->UserID, 7);
  EXPECT_EQ(dm->ProgramIniFile->UserID, 1);
  dm->IniFile->WriteString(s, n, false, QStringLiteral("seven's"));
  EXPECT_EQ(Stored(7), QStringLiteral("seven's"));
  EXPECT_EQ(dm->ProgramIniFile->ReadString(s, n, false, QStringLiteral("none")), QStringLiteral("none"));

  // The administrator's own store is the program-wide one.
  dm->SetUserID(1);
  dm->IniFile->WriteString(s, n, false, QStringLiteral("everyone's"));
  EXPECT_EQ(Stored(1), QStringLiteral("everyone's"));
  // User 8 has no row and gets the default "none", although a program-wide value exists by now:
  // IniFile does not fall back to the rows of user 1.
  dm->SetUserID(8);
  EXPECT_EQ(dm->IniFile->ReadString(s, n, false, QStringLiteral("none")), QStringLiteral("none"));
  EXPECT_EQ(dm->ProgramIniFile->ReadString(s, n, false, QStringLiteral("none")), QStringLiteral("everyone's"));
  dm->SetUserID(7);
  EXPECT_EQ(dm->IniFile->ReadString(s, n, false, QStringLiteral("none")), QStringLiteral("seven's"));
}

TEST_F(SettingsStoreTest, SettingsAreReadOnceAndKeptUntilTheNextLoginSecretsAlwaysAsked) {
  const QString s = QStringLiteral("Test"), n = QStringLiteral("Value");
  const QString application = QStringLiteral("Application"), secret = QStringLiteral("QJAPIToken");
  // Reads with a default that is never stored, so "none" would show that no row was found.
  const auto read = [&](const QString &section, const QString &name) {
    return dm->ProgramIniFile->ReadString(section, name, false, QStringLiteral("none"));
  };
  // Changes the row as another running program would, without the store here hearing of it.
  const auto changeElsewhere = [&](const QString &section, const QString &name, const QString &value) {
    Sql(QStringLiteral("UPDATE \"sa_ProgramSetting\" SET \"SettingValue\" = $3 "
                       "WHERE \"UserID\" = 1 AND \"SectionName\" = $1 AND \"SettingName\" = $2"),
        {Text(section), Text(name), Text(value)});
  };
  Store(1, QStringLiteral("first"));
  // Names no columns, so the values rely on the order in the table: section, setting, user, value.
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('Application', 'QJAPIToken', 1, 'token-1')"));
  EXPECT_EQ(read(s, n), QStringLiteral("first"));
  EXPECT_EQ(read(application, secret), QStringLiteral("token-1"));

  changeElsewhere(s, n, QStringLiteral("elsewhere"));
  changeElsewhere(application, secret, QStringLiteral("token-2"));
  EXPECT_EQ(read(s, n), QStringLiteral("first")) << "kept";
  EXPECT_EQ(read(application, secret), QStringLiteral("token-2")) << "a secret is never kept";

  // Writing through the store also replaces the value it keeps; otherwise this read would still
  // give "first".
  dm->ProgramIniFile->WriteString(s, n, false, QStringLiteral("here"));
  EXPECT_EQ(read(s, n), QStringLiteral("here"));
  EXPECT_EQ(Stored(1), QStringLiteral("here"));

  changeElsewhere(s, n, QStringLiteral("elsewhere again"));
  // A login as the same user is enough to drop the kept values, so the change made by SQL shows at
  // last.
  dm->SetUserID(dm->UserID);
  EXPECT_EQ(read(s, n), QStringLiteral("elsewhere again")) << "read again at a login";
}

// A store whose procedure cannot run: its connection names no database.
class BrokenSettingsStoreTest : public SettingsStoreTest {
protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    // Only names the database here. The connection is opened by the first read or write, so the
    // failure falls inside the call under test.
    broken.SetConnectionString(TestServer::ConnectionString(QStringLiteral("no_such_database_here")));
    proc.SetConnection(&broken);
    proc.SetProcedureName(QStringLiteral("sa_ProgramSettings;1"));
    ini.StoredProcedure = &proc;
    ini.UserID = 1;
  }
  // The order of these three matters: members are destroyed from the last to the first, so ini
  // goes before the procedure it points to, and that before its connection.
  TsaADOConnection broken;
  TADOStoredProc proc;
  TsaSQLini ini;
};

TEST_F(BrokenSettingsStoreTest, FailedReadsGiveTheDefaultAndTellOnlyWhenAsked) {
  const Value defaults[] = {true, 17, 2.25, QStringLiteral("fallback")};
  for (const Value &d : defaults) {
    // The messages are counted for each default, so those of the round before have to go.
    messages.Clear();
    EXPECT_EQ(describe(readAs(ini, d, false)), describe(d));
    EXPECT_TRUE(messages.Shown().isEmpty());
    // The same read again, now with messages wanted. The value is still the default, and the
    // message shows that the first failure was not kept as an answer.
    EXPECT_EQ(describe(readAs(ini, d, true)), describe(d));
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("There was an Error Reading the Settings Value.\r\n\r\n")))
        << messages.Last().toStdString();
    // The fixed beginning is 50 characters long, 46 for the sentence and 4 for the two line ends,
    // so anything above 50 is the text of the error itself.
    EXPECT_GT(messages.Last().size(), 50) << "the error's own text follows";
    EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
  }
}

TEST_F(BrokenSettingsStoreTest, FailedWritesTellOnlyWhenAsked) {
  ini.WriteInteger(QStringLiteral("Test"), QStringLiteral("Value"), false, 3);
  EXPECT_TRUE(messages.Shown().isEmpty());
  // The third argument asks for messages, the fourth is the value; the write above passed false
  // there and failed silently.
  ini.WriteBool(QStringLiteral("Test"), QStringLiteral("Value"), true, true);
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Error Writing Settings Value.\r\n\r\n")));
  EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
}

TEST_F(SettingsStoreTest, ServerErrorsAndBadTextsAreShownWhenAsked) {
  // Too long for the table: the server refuses it.
  dm->ProgramIniFile->WriteString(QStringLiteral("Test"), QStringLiteral("Value"), true, QString(1001, QLatin1Char('x')));
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Error Writing Settings Value.\r\n\r\n")));
  EXPECT_TRUE(messages.Last().contains(QStringLiteral("too long"))) << messages.Last().toStdString();
  // The refused write has left no row behind, not even a shortened text.
  EXPECT_EQ(Stored(1), QStringLiteral("<none>"));

  messages.Clear();
  Store(1, QStringLiteral("12a"));
  // Quoting '12a' shows that the text came from the table: the value refused above was not kept by
  // the store. The default 4 is returned although the error is shown.
  EXPECT_EQ(dm->ProgramIniFile->ReadInteger(QStringLiteral("Test"), QStringLiteral("Value"), true, 4), 4);
  EXPECT_EQ(messages.Last(),
            QStringLiteral("There was an Error Reading the Settings Value.\r\n\r\n'12a' is not a valid integer value"));
}

// --- the typed registry -------------------------------------------------------

class SettingRegistryTest : public SettingsStoreTest {};

TEST_F(SettingRegistryTest, RowNumberSettingReadsOnlyTheExactTexts) {
  // The setting is on by default, so only the exact text "False" turns it off; "false" is not
  // recognised and leaves it on.
  const struct {
    std::optional<QString> stored;
    bool expected;
  } cases[] = {{std::nullopt, true}, {QStringLiteral("False"), false}, {QStringLiteral("false"), true},
               {QStringLiteral("True"), true}};
  for (const auto &c : cases) {
    // Each case starts from an empty table, so the first one really has nothing stored and the
    // later ones do not meet the row before them.
    Sql(QStringLiteral("DELETE FROM \"sa_ProgramSetting\""));
    if (c.stored)
      Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('Application', 'ShowRowNumberInResultGrid', 1, $1)"),
          {Text(*c.stored)});
    dm->SetUserID(dm->UserID); // settings are read again at a login
    EXPECT_EQ(settings->GetBoolSetting(15), c.expected) << (c.stored ? c.stored->toStdString() : "nothing");
  }
  EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(SettingRegistryTest, SettingsAreProgramWideWhoeverIsLoggedIn) {
  // Another user than 1 is logged in on purpose: the value must still land in the row of user 1,
  // and user 6 must see it.
  dm->SetUserID(5);
  settings->SetIntSetting(7, 250); // MaxRenderPage
  EXPECT_EQ(Stored(1, QStringLiteral("Report"), QStringLiteral("MaxRenderPage")), QStringLiteral("250"));
  dm->SetUserID(6);
  EXPECT_EQ(settings->GetIntSetting(7), 250);

  settings->SetStringSetting(1, QStringLiteral("https://maps.example.org/view"));
  // Index 0 is used for a boolean and for a numeric setting without a clash, because each type has
  // a list of its own.
  settings->SetBoolSetting(0, true);
  settings->SetNumericSetting(0, 0.25);
  EXPECT_EQ(settings->GetStringSetting(1), QStringLiteral("https://maps.example.org/view"));
  EXPECT_TRUE(settings->GetBoolSetting(0));
  EXPECT_DOUBLE_EQ(settings->GetNumericSetting(0), 0.25);
  EXPECT_EQ(Stored(1, QStringLiteral("Application"), QStringLiteral("AutoSetContract")), QStringLiteral("True"));
}

TEST_F(SettingRegistryTest, UnstoredSettingsGiveTheirDefaults) {
  EXPECT_EQ(settings->GetStringSetting(0), QStringLiteral("http://localhost/TvqReport/TvqReport.dll/soap/ITvqReport"));
  EXPECT_EQ(settings->GetStringSetting(18), QStringLiteral("Attendance Rquired By"));
  EXPECT_EQ(settings->GetStringSetting(1), QString());
  EXPECT_EQ(settings->GetIntSetting(0), 60);
  EXPECT_EQ(settings->GetIntSetting(16), 15);
  EXPECT_FALSE(settings->GetBoolSetting(19));
  EXPECT_DOUBLE_EQ(settings->GetNumericSetting(0), 0.0);
}

TEST_F(SettingRegistryTest, EveryRecordCarriesItsPositionAndIsProgramWide) {
  // A setting is found by its position, and an Index that differs is reported as an error. A
  // record put into the middle of a list without numbering the following ones again would fail
  // here.
  const auto check = [](const auto &records) {
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].Index, int(i)) << records[i].Name.toStdString();
      EXPECT_TRUE(records[i].Global) << records[i].Name.toStdString();
    }
  };
  check(settings->IntSettings);
  check(settings->BoolSettings);
  check(settings->NumericSettings);
  check(settings->StringSettings);
  EXPECT_TRUE(settings->DateSettings.empty());
  EXPECT_TRUE(settings->VarSettings.empty());
}

TEST_F(SettingRegistryTest, AMismatchedIndexIsReportedAndGivesTheEmptyValue) {
  // Breaks one record: position 3 is asked for, and the record found there says 7. The message
  // names both, the first as Header and the second as Array.
  settings->BoolSettings[3].Index = 7;
  EXPECT_FALSE(settings->GetBoolSetting(3));
  EXPECT_EQ(messages.Last(), QStringLiteral("Setting index mismatch. Header: 3 Array: 7"));

  // Outside the list there is no record to take an index from, so the message gives -1 for Array:
  // asking for 21 gives "Header: 21 Array: -1".
  const struct {
    const char *name;
    std::function<QString()> get;
    const char *message;
  } outside[] = {
      {"int", [&] { return QString::number(settings->GetIntSetting(21)); }, "Setting index mismatch. Header: 21 Array: -1"},
      {"string", [&] { return settings->GetStringSetting(-1); }, "Setting index mismatch. Header: -1 Array: -1"},
      {"numeric", [&] { return QString::number(settings->GetNumericSetting(1)); }, "Setting index mismatch. Header: 1 Array: -1"},
  };
  for (const auto &c : outside) {
    messages.Clear();
    const QString got = c.get();
    // The empty value depends on the type: an empty text for the string, and 0 for the integer and
    // the numeric one, which QString::number both turns into "0".
    EXPECT_TRUE(got.isEmpty() || got == QLatin1String("0")) << c.name;
    ASSERT_EQ(messages.Shown().size(), 1) << c.name;
    EXPECT_EQ(messages.Last(), QLatin1String(c.message));
  }
  // Writing needs a registered index; nothing is stored otherwise.
  EXPECT_THROW(settings->SetIntSetting(21, 1), Exception);
  // Counts every row and not just one name, so a value stored under a wrong name would be noticed
  // too.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ProgramSetting\"")), QStringLiteral("0"));
}
