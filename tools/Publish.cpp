/*
 * Makes signing key pairs and stores signed program releases in a PostgreSQL database. Publishing
 * checks the version, loads the secret key, reads and signs the files in memory, and only then
 * connects, so a bad file or key is reported before the database is touched. The rows of one
 * version are then replaced in a single transaction. The key file written by MakeKeyPair is the
 * format SecretKey reads back: the secret key as hex digits and a newline. libsodium has to be
 * initialised before either path uses a key.
 */
#include "Publish.h"

#include "Connection.h"
#include "Console.h"
#include "Exceptions.h"
#include "ProgramFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <sodium.h>

namespace {

constexpr Oid kByteaOid = 17;
constexpr int kMaxVersionLength = 10;   // "Version" varchar(10)
constexpr int kMaxFileNameLength = 100; // "Filename" varchar(100)

// sodium_init returns 1 when the library is already initialised, so only a negative result is a
// failure and repeated calls do no harm.
void initSodium() {
  if (::sodium_init() < 0)
    throw Exception(QStringLiteral("the signing library could not start"));
}

const unsigned char *bytes(const QByteArray &data) { return reinterpret_cast<const unsigned char *>(data.constData()); }

// The secret key stays in memory only as long as it is needed.
class SecretKey {
public:
  explicit SecretKey(const QString &keyFile) {
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(QStringLiteral("cannot read the key file %1: %2").arg(keyFile, file.errorString()));
    // The key is 64 bytes, so 128 hex digits. The limit of 256 bytes leaves room for the newline
    // and stray white space, yet keeps a large file named by mistake from being read whole.
    QByteArray hex = file.read(4 * crypto_sign_SECRETKEYBYTES).trimmed();
    // QByteArray::fromHex skips characters that are not hex digits, so they must be ruled out
    // before decoding. The pattern also accepts an empty text; the length test beside it settles
    // the count.
    static const QRegularExpression hexDigits(QStringLiteral("\\A[0-9a-fA-F]*\\z"));
    const bool wellFormed =
        hex.size() == 2 * crypto_sign_SECRETKEYBYTES && hexDigits.match(QString::fromLatin1(hex)).hasMatch();
    if (wellFormed)
      m_key = QByteArray::fromHex(hex);
    ::sodium_memzero(hex.data(), size_t(hex.size()));
    // The key holds its public half; one that does not match its seed is damaged.
    unsigned char derivedPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char derivedSecret[crypto_sign_SECRETKEYBYTES];
    // The first 32 bytes of the key are its seed, from which the whole pair is derived again and
    // compared. The test of wellFormed must come first: otherwise m_key is empty and the seed
    // would be read past its end.
    const bool intact = wellFormed && ::crypto_sign_seed_keypair(derivedPublic, derivedSecret, bytes(m_key)) == 0 &&
                        ::sodium_memcmp(derivedSecret, bytes(m_key), crypto_sign_SECRETKEYBYTES) == 0;
    ::sodium_memzero(derivedSecret, sizeof derivedSecret);
    if (!intact)
      throw Exception(QStringLiteral("%1 is not a secret key made by tavimor-db keygen").arg(keyFile));
    m_public = QByteArray(reinterpret_cast<const char *>(derivedPublic), crypto_sign_PUBLICKEYBYTES);
  }
  // data() detaches a shared QByteArray and would then wipe a fresh copy. Because the class cannot
  // be copied and never hands m_key out, the buffer wiped here is the one that held the key.
  ~SecretKey() { ::sodium_memzero(m_key.data(), size_t(m_key.size())); }
  SecretKey(const SecretKey &) = delete;
  SecretKey &operator=(const SecretKey &) = delete;

  QByteArray Sign(const QByteArray &message) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    ::crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytes(message),
                           quint64(message.size()), bytes(m_key));
    return signature;
  }
  QString PublicHex() const { return QString::fromLatin1(m_public.toHex()); }

private:
  QByteArray m_key;
  QByteArray m_public;
};

// Loads the files in the order given, with signatures still empty. Only the last part of a path is
// kept as the name, so a/tool and b/tool clash and are refused.
QList<TProgramFile> readRelease(const PublishOptions &options) {
  QList<TProgramFile> release;
  QSet<QString> names;
  for (const QString &path : options.files) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.isFile())
      throw Exception(QStringLiteral("%1 is not a file").arg(path));
    if (!SelfUpdate::IsPlainFileName(name))
      throw Exception(QStringLiteral("\"%1\" cannot be a program file's name").arg(name));
    if (name.size() > kMaxFileNameLength)
      throw Exception(
          QStringLiteral("the file name \"%1\" is longer than %2 characters").arg(name).arg(kMaxFileNameLength));
    if (names.contains(name))
      throw Exception(QStringLiteral("two files are named \"%1\"; a release holds one file of each name").arg(name));
    names.insert(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    release.append({name, file.readAll(), options.version, {}});
    // readAll returns whatever it got before a failure, so without this test a truncated file
    // could be signed and published.
    if (file.error() != QFileDevice::NoError)
      throw Exception(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  }
  return release;
}

void requireReleaseTable(TADOConnection &db) {
  // to_regclass gives null for a missing table instead of an error, and quote_ident keeps the
  // capitals that an unquoted name would lose.
  const PgResult tables = db.Exec(QStringLiteral("SELECT current_database(), to_regclass(quote_ident($1)) IS NOT NULL, "
                                                 "to_regclass(quote_ident($2)) IS NOT NULL"),
                                  {SqlParam::Text("Tavimor"), SqlParam::Text("sa_AutoUpdateFile")});
  const QString name = QString::fromUtf8(tables.Value(0, 0));
  if (QByteArray(tables.Value(0, 1)) != "t")
    throw Exception(QStringLiteral("\"%1\" is not a Tavimor database (it has no \"Tavimor\" table)").arg(name));
  if (QByteArray(tables.Value(0, 2)) != "t")
    throw Exception(QStringLiteral("\"%1\" has no table for releases; bring it up to date with tavimor-db upgrade "
                                   "first")
                        .arg(name));
}

} // namespace

// Returns the public key as 64 hex digits; the secret half goes only into the file.
QString MakeKeyPair(const QString &keyFile) {
  initSodium();
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
  ::crypto_sign_keypair(publicKey, secretKey);
  char hex[2 * crypto_sign_SECRETKEYBYTES + 1];
  ::sodium_bin2hex(hex, sizeof hex, secretKey, sizeof secretKey);
  ::sodium_memzero(secretKey, sizeof secretKey);

  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  QFile file(keyFile);
  // NewOnly: a key that signed releases already must not be lost to a typo.
  const bool created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
  // The array's closing zero is not written, hence 128 bytes for an array of 129. The flush brings
  // out write errors still held back by buffering.
  bool written = created && file.setPermissions(ownerOnly) && file.write(hex) == qint64(sizeof hex - 1) &&
                 file.write("\n") == 1 && file.flush();
  ::sodium_memzero(hex, sizeof hex);
  if (!written) {
    // Taken before remove(), which can change the file's error. The symlink test covers a link
    // whose target is missing: exists() says no, though NewOnly still refuses the name.
    const QString reason = created ? file.errorString()
                                   : (QFileInfo::exists(keyFile) || QFileInfo(keyFile).isSymLink()
                                          ? QStringLiteral("it exists already; a key file is never replaced")
                                          : file.errorString());
    // Only a file this call created may be removed; otherwise a refused overwrite would delete the
    // existing key.
    if (created)
      file.remove();
    throw Exception(QStringLiteral("cannot write the key file %1: %2").arg(keyFile, reason));
  }
  file.close();
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toHex());
}

void PublishRelease(const PublishOptions &options) {
  if (options.version.isEmpty())
    throw Exception(QStringLiteral("a release needs a version"));
  if (options.version.trimmed() != options.version)
    throw Exception(QStringLiteral("the version \"%1\" has spaces around it").arg(options.version));
  if (options.version.size() > kMaxVersionLength)
    throw Exception(
        QStringLiteral("the version \"%1\" is longer than %2 characters").arg(options.version).arg(kMaxVersionLength));
  if (options.files.isEmpty())
    throw Exception(QStringLiteral("no files to publish"));
  initSodium();
  const SecretKey key(options.keyFile);
  QList<TProgramFile> release = readRelease(options);
  // The name and version are signed with the content, so they must be exactly the texts stored in
  // the row below.
  for (TProgramFile &file : release)
    file.signature = key.Sign(SelfUpdate::SignedBytes(file.fileName, file.version, file.content));

  TADOConnection db;
  db.SetConnectionString(options.connectionString);
  try {
    db.Open();
  } catch (const EDatabaseError &e) {
    throw Exception(QStringLiteral("cannot connect to the server: ") + e.Message().simplified());
  }
  requireReleaseTable(db);
  const SqlParam version = SqlParam::Text(options.version.toUtf8());
  db.BeginTrans();
  try {
    // Publishing a version again replaces it whole: if it had three files and now has two, no
    // third row stays behind.
    db.Exec(QStringLiteral("DELETE FROM \"sa_AutoUpdateFile\" WHERE \"Version\" = $1"), {version});
    // localtimestamp is fixed at the start of the transaction, so all files of a release get the
    // same time.
    for (const TProgramFile &file : release)
      db.Exec(QStringLiteral("INSERT INTO \"sa_AutoUpdateFile\" "
                             "(\"Version\", \"Filename\", \"FileContent\", \"Signature\", \"PublishedOn\") "
                             "VALUES ($1, $2, $3, $4, localtimestamp)"),
              {version, SqlParam::Text(file.fileName.toUtf8()), SqlParam::Binary(file.content, kByteaOid),
               SqlParam::Binary(file.signature, kByteaOid)});
    db.CommitTrans();
  } catch (...) {
    try {
      db.RollbackTrans();
    } catch (const EDatabaseError &) {
      // The first failure is the one worth reporting.
    }
    // The inner handler has ended by now, so this passes on the failure that caused the rollback.
    throw;
  }
  for (const TProgramFile &file : release)
    Say(QStringLiteral("  stored %1 (%2 bytes)").arg(file.fileName).arg(file.content.size()));
  Say(QStringLiteral("Published version %1: %2 files, signed with public key %3.")
          .arg(options.version)
          .arg(release.size())
          .arg(key.PublicHex()));
}
