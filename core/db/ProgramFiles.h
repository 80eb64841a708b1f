#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One program file of a release as the database stores it.
struct TProgramFile {
  QString fileName;
  QByteArray content;
  QString version;
  QByteArray signature;
};

namespace SelfUpdate {

// What a file moved aside is renamed to, and what start-up deletes.
inline constexpr QLatin1String BackupSuffix{".tvq"};
inline constexpr int PublicKeyBytes = 32;
inline constexpr int SignatureBytes = 64;

// The bytes a release signature covers: the file name, the version and the
// content, each with its length in front so no two triples give the same bytes.
QByteArray SignedBytes(const QString &fileName, const QString &version, const QByteArray &content);

// A public key from its hex text; empty when the text is not one.
QByteArray PublicKeyFromHex(const QString &hex);

// True when the publisher's key signed this file as the given release.
bool Verify(const TProgramFile &file, const QString &version, const QByteArray &publicKey);

// A bare file name that stays inside the folder it is joined to: no path
// separator, no drive, not "." or "..".
bool IsPlainFileName(const QString &name);

// Deletes the backups an earlier update left in the folder. Folders and
// links are left alone; a file that cannot be deleted stays for next time.
void DeleteBackups(const QString &folder);

// Puts the files in the folder: all are written in full under temporary
// names first; then each existing file is moved to its backup name and the
// new one renamed into place. Any failure restores every moved file, removes
// whatever was written and returns False. The names must be plain.
bool InstallFiles(const QString &folder, const QList<TProgramFile> &files);

} // namespace SelfUpdate
