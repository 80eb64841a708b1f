/*
 * Gives plain files one common icon and a type judged by extension, without reading their
 * contents; folders and other entries go to Qt.
 */
#include "FileIconProvider.h"

#include <QMimeDatabase>

QIcon TNameOnlyIconProvider::icon(const QFileInfo &info) const {
  return info.isFile() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : QFileIconProvider::icon(info);
}

QString TNameOnlyIconProvider::type(const QFileInfo &info) const {
  if (!info.isFile())
    return QFileIconProvider::type(info);
  return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
}
