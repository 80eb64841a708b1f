#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class TADOConnection;

// One line per object of the application's schema ("column Job.JobID:
// integer not null ..."), sorted: two databases of one shape describe
// alike. Owners are left out and a grant to an object's owner reads
// "owner", so a database restored by another login compares equal.
QStringList DescribeSchema(TADOConnection &db);

// The lines only one of two descriptions has, each marked with the side
// that has it ("database" or "declared").
QStringList SchemaDifferences(const QStringList &database, const QStringList &declared);

// Brings a database to the shape of another on the same server that the
// schema files built afresh (the declared one), inside the database's open
// transaction, keeping every row. Each step says what it did in Done().
// Where a change would lose data it throws Exception naming every such
// column or table, and the caller rolls back: nothing changes.
class SchemaReconciler {
public:
  SchemaReconciler(TADOConnection &database, TADOConnection &declared);

  // Before the data steps: views and row types are taken away to be made
  // again; extensions, tables and columns the database lacks are added
  // (a new table with the rows its file declares), column types changed
  // where no value changes, defaults set.
  void AddAndWiden();
  // After the data steps: columns and tables no longer declared go when
  // they hold nothing, NOT NULL is set where no row lacks a value, the
  // views come back.
  void Restrict();
  // After the function files: functions the table files make, constraints,
  // indexes, triggers, row policies and row security, and grants.
  void Finish();

  const QStringList &Done() const { return m_done; }

  // The differences between the database's description and the declared
  // one that remain once each check constraint is read as the server reads
  // its own printed form (a dump prints a list of values differently from
  // how the server printed it first).
  QStringList Differences();

private:
  bool sameConstraint(const QString &table, const QString &have, const QString &want);
  QString canonicalCheck(const QString &table, const QString &definition);
  void refuseIfAny(const QStringList &refusals, const QString &what);
  void dropTriggersAndPolicies(const QString &table);
  void createViews();
  void createTypes();
  void reconcileFunctions();
  void reconcileConstraints();
  void reconcileIndexes();
  void reconcileTriggers();
  void reconcilePolicies();
  void reconcileRowSecurity();
  void reconcileGrants();

  TADOConnection &m_db;
  TADOConnection &m_declared;
  QStringList m_done;
  QHash<QString, QString> m_canonical;
};
