#pragma once

#include <QImage>
#include <QString>

// The picture in a file chosen to be stored (a logo, a photo); refused with
// an Exception when the file is of the server's picture limit or more
// (setting MaxPictureSize, 50 MB unless set), before it is read, or when it
// is not a picture.
QImage LoadPictureFile(const QString &path);
