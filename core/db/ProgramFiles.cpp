#include "ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtEndian>
#include <sodium.h>
#include <unistd.h>

namespace SelfUpdate {

namespace {

void appendLength(QByteArray &bytes, quint64 length) {
  char be[8];
  qToBigEndian(length, be);
  bytes.append(be, sizeof be);
}

// The entry at path, as lstat sees it: a dangling link is still there.
bool present(const QFileInfo &info) { return info.exists() || info.isSymLink(); }

// One file on its way into the folder.
struct Step {
  QString staged;      // the written copy under its temporary name
  QString target;      // its place in the folder
  bool moved = false;  // the old file is at target + BackupSuffix
  bool placed = false; // the staged copy is at target
};

// Writes the content in full under a temporary name beside its target; the
// name ends in the backup suffix, so a copy left by a crash goes at the next
// start. Empty on failure.
QString stage(const QString &target, const QByteArray &content) {
  QTemporaryFile file(target + QStringLiteral(".XXXXXX") + BackupSuffix);
  if (!file.open())
    return {};
  file.setAutoRemove(false);
  const QFileInfo old(target);
  const QFileDevice::Permissions permissions =
      old.isFile() ? old.permissions()
                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const bool written = file.write(content) == content.size() && file.flush() && ::fsync(file.handle()) == 0 &&
                       file.setPermissions(permissions);
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    QFile::remove(file.fileName());
    return {};
  }
  return file.fileName();
}

void rollBack(std::vector<Step> &steps) {
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (step->placed)
      QFile::remove(step->target);
    else if (!step->staged.isEmpty())
      QFile::remove(step->staged);
    if (step->moved)
      QFile::rename(step->target + BackupSuffix, step->target);
  }
}

} // namespace

QByteArray SignedBytes(const QString &fileName, const QString &version, const QByteArray &content) {
  const QByteArray name = fileName.toUtf8();
  const QByteArray release = version.toUtf8();
  QByteArray bytes("Tavimor program file\n");
  appendLength(bytes, quint64(name.size()));
  bytes += name;
  appendLength(bytes, quint64(release.size()));
  bytes += release;
  appendLength(bytes, quint64(content.size()));
  bytes += content;
  return bytes;
}

QByteArray PublicKeyFromHex(const QString &hex) {
  static const QRegularExpression hexDigits(QStringLiteral("\\A[0-9A-Fa-f]*\\z"));
  if (hex.size() != 2 * PublicKeyBytes || !hexDigits.match(hex).hasMatch())
    return {};
  return QByteArray::fromHex(hex.toLatin1());
}

bool Verify(const TProgramFile &file, const QString &version, const QByteArray &publicKey) {
  if (publicKey.size() != PublicKeyBytes || file.signature.size() != SignatureBytes || ::sodium_init() < 0)
    return false;
  const QByteArray bytes = SignedBytes(file.fileName, version, file.content);
  return ::crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(file.signature.constData()),
                                       reinterpret_cast<const unsigned char *>(bytes.constData()),
                                       quint64(bytes.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

bool IsPlainFileName(const QString &name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return false;
  for (const QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QChar(0))
      return false;
  }
  return true;
}

void DeleteBackups(const QString &folder) {
  const QDir dir(folder);
  const QFileInfoList backups = dir.entryInfoList({QStringLiteral("*") + BackupSuffix},
                                                  QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive);
  for (const QFileInfo &backup : backups)
    QFile::remove(backup.filePath());
}

bool InstallFiles(const QString &folder, const QList<TProgramFile> &files) {
  const QDir dir(folder);
  std::vector<Step> steps;
  steps.reserve(size_t(files.size()));
  for (const TProgramFile &file : files) {
    if (!IsPlainFileName(file.fileName)) {
      rollBack(steps);
      return false;
    }
    Step step;
    step.target = dir.filePath(file.fileName);
    step.staged = stage(step.target, file.content);
    const bool ok = !step.staged.isEmpty();
    steps.push_back(step);
    if (!ok) {
      rollBack(steps);
      return false;
    }
  }
  for (Step &step : steps) {
    const QFileInfo old(step.target);
    if (present(old)) {
      // A folder in a file's place is not ours to move.
      if (old.isDir() || !QFile::rename(step.target, step.target + BackupSuffix)) {
        rollBack(steps);
        return false;
      }
      step.moved = true;
    }
    if (!QFile::rename(step.staged, step.target)) {
      rollBack(steps);
      return false;
    }
    step.placed = true;
  }
  return true;
}

} // namespace SelfUpdate
