#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One SQL file of a subsystem, known by its path in the source tree
// ("core/sql/001_identity.sql"), which is also its key in the version table.
struct SchemaFile {
  QString name;
  QByteArray text; // UTF-8

  // The number the file name starts with; -1 when it has none.
  int Number() const;
  // Files numbered 100 and above hold only CREATE OR REPLACE functions and
  // are applied again on every upgrade; the others change the schema once.
  bool IsFunctionFile() const;
  QString Checksum() const;
};

// The data steps (<subsystem>/sql/steps/*.sql) run once on an upgrade, each
// where a change of the tables needs values moved; a new database records
// them as done.
enum class SchemaPart { Schema, Demo, Steps };

// The subsystem folders in the order their schema is built.
QStringList Subsystems();

// The files of every subsystem in build order, by name within a folder:
// <subsystem>/sql/*.sql, or <subsystem>/sql/demo/*.sql for the demo data.
// Read from the copy built into the tool, or from a source tree when
// sourceDir is given. Throws Exception when sourceDir holds no schema.
QList<SchemaFile> LoadSchemaFiles(const QString &sourceDir, SchemaPart part);
