#pragma once

#include <QString>

struct CreateOptions {
  QString connectionString; // its dbname names the database to create
  bool demo = false;
  QString admin;     // the administrator's user name; empty: the login name
  QString sourceDir; // empty: the SQL files built into the tool
  QString organisation; // the installing organisation; empty: "Our Organisation"
  bool linkOrganisation = true; // false: the administrator gets no contact (test templates)
  bool serverJobs = true; // false: no job-status or alert server job (test templates)
  // What the administrator's contact may approve (purchase invoices and
  // orders), a plain decimal amount; without one nobody could approve.
  static constexpr const char *kDefaultApprovalLimit = "10000";
  QString approvalLimit = QString::fromLatin1(kDefaultApprovalLimit);
};

// Creates the database, builds the schema, records the version and the
// administrator, then the demo data when asked, and the server jobs that
// update job statuses and list alerts. A failure drops the database
// again and throws Exception with a one-line message.
void CreateDatabase(const CreateOptions &options);

// In one transaction: drops the routines the function files made last time,
// applies the schema files the database has not had yet and every function
// file again, then records the version. Refuses a database of another kind,
// and routines that a column default, view or constraint uses.
void UpgradeDatabase(const QString &connectionString, const QString &sourceDir);

// Makes the server login a member of the client role tavimor_client, which
// every working client belongs to. The login must exist.
void GrantClientRole(const QString &connectionString, const QString &login);

// Makes the server login a member of the agent role tavimor_agent: the login
// the server agent runs under. Refuses a superuser or the owner.
void GrantAgentRole(const QString &connectionString, const QString &login);

// The operating-system login name of the user running the tool.
QString LoginName();
