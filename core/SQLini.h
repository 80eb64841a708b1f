#pragma once

#include <QObject>
#include <QString>

class TADOStoredProc;

// Settings by section, name and user over the sa_ProgramSettings procedure;
// user 1 is program-wide.
class TsaSQLini : public QObject {
  Q_OBJECT
public:
  explicit TsaSQLini(QObject *parent = nullptr) : QObject(parent) {}
  TADOStoredProc *StoredProcedure = nullptr;
  int UserID = 0;
};
