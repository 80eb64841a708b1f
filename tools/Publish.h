#pragma once

#include <QString>
#include <QStringList>

// Makes an Ed25519 key pair for signing releases. The secret key goes into
// keyFile, readable by its owner only; an existing file is never replaced.
// Returns the public key in hex, for the program's build setting.
QString MakeKeyPair(const QString &keyFile);

struct PublishOptions {
  QString connectionString;
  QString keyFile; // the secret key MakeKeyPair wrote
  QString version;
  QStringList files;
};

// Stores the files, each signed with the secret key, as the release of that
// version, in place of what the database held for the version before.
// Everything is read and checked before the database changes. Throws
// Exception with a one-line message.
void PublishRelease(const PublishOptions &options);
