/*
 * Builds a small job table once for a suite and refills it before each test, so that a test starts
 * from the same three rows whatever the one before it did. The suite step runs the schema script
 * on a short-lived connection; the per-test step opens the member connection and runs the row
 * script on it. Checks read back through a separate connection, so they see what the tested one
 * has committed.
 */
#include "DataAccessFixture.h"

namespace {

// The suites work on a small job table of their own, in place of the
// program's.
const char *const kSchema = R"SQL(
DROP TABLE IF EXISTS "Job" CASCADE;
CREATE TABLE "Job" (
  "JobID" integer PRIMARY KEY,
  "Description" varchar(100),
  "Cost" numeric(19,4),
  "Urgent" boolean,
  "Raised" date,
  "Logged" timestamp,
  "Big" bigint,
  "Photo" bytea,
  "RecordLockedBy" varchar(30),
  "Notes" text,
  "Hours" double precision,
  "Started" time
);

CREATE TABLE "JobNote" (
  "JobID" integer REFERENCES "Job",
  "Line" integer,
  "Text" text,
  PRIMARY KEY ("JobID", "Line")
);

-- One job, edited in place.
CREATE FUNCTION "Job_Details_ByJobID"("JobID" integer)
RETURNS SETOF "Job" LANGUAGE sql STABLE AS $$
  SELECT * FROM "Job" j WHERE j."JobID" = "Job_Details_ByJobID"."JobID"
$$;

CREATE FUNCTION "Job_List"()
RETURNS SETOF "Job" LANGUAGE sql STABLE AS $$
  SELECT * FROM "Job" ORDER BY "JobID"
$$;

-- Read-only columns beside editable ones; its base table is registered.
CREATE FUNCTION "Job_Summary"()
RETURNS TABLE ("JobID" integer, "Description" varchar, "CostText" text)
LANGUAGE sql STABLE AS $$
  SELECT j."JobID", j."Description", j."Cost"::text FROM "Job" j ORDER BY j."JobID"
$$;
INSERT INTO "sa_DataSetBaseTable" VALUES ('Job_Summary', 'Job');

-- Rows of no single table.
CREATE FUNCTION "Job_Report"()
RETURNS TABLE ("JobID" integer, "Total" numeric)
LANGUAGE sql STABLE AS $$
  SELECT j."JobID", j."Cost" * 2 FROM "Job" j
$$;

CREATE FUNCTION "Job_Close"(
  "JobID" integer,
  "Note" text,
  "Urgent" boolean DEFAULT false,
  "Result" INOUT integer DEFAULT NULL,
  "Message" INOUT varchar(200) DEFAULT NULL)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE "Job" SET "Notes" = "Job_Close"."Note" WHERE "Job"."JobID" = "Job_Close"."JobID";
  IF FOUND THEN
    "Result" := 1;
    "Message" := 'Job ' || "Job_Close"."JobID" || ' closed: ' || coalesce("Job_Close"."Note", '(null)')
                 || CASE WHEN "Job_Close"."Urgent" THEN ' (urgent)' ELSE '' END;
  ELSE
    "Result" := 0;
    "Message" := 'No such job';
  END IF;
END $$;

CREATE FUNCTION "Job_Count"() RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT count(*)::integer FROM "Job"
$$;

CREATE FUNCTION "Echo_Types"(
  "AnInt" integer DEFAULT NULL, "ABig" bigint DEFAULT NULL, "AnAmount" numeric(19,4) DEFAULT NULL,
  "AFlag" boolean DEFAULT NULL, "AText" text DEFAULT NULL, "ADay" date DEFAULT NULL,
  "AMoment" timestamp DEFAULT NULL, "ABlob" bytea DEFAULT NULL,
  "IntOut" INOUT integer DEFAULT NULL, "BigOut" INOUT bigint DEFAULT NULL,
  "AmountOut" INOUT numeric(19,4) DEFAULT NULL, "FlagOut" INOUT boolean DEFAULT NULL,
  "TextOut" INOUT text DEFAULT NULL, "DayOut" INOUT date DEFAULT NULL,
  "MomentOut" INOUT timestamp DEFAULT NULL, "BlobOut" INOUT bytea DEFAULT NULL)
LANGUAGE plpgsql AS $$
BEGIN
  "IntOut" := "AnInt"; "BigOut" := "ABig"; "AmountOut" := "AnAmount"; "FlagOut" := "AFlag";
  "TextOut" := "AText"; "DayOut" := "ADay"; "MomentOut" := "AMoment"; "BlobOut" := "ABlob";
END $$;
)SQL";

// Both tables are named in one TRUNCATE because "JobNote" refers to "Job", and PostgreSQL refuses
// to truncate a referenced table unless the referring one is in the same command. Job 1 carries
// microseconds and a "Big" of 5000000000, past the 32-bit limit of 2147483647; job 3 is null in
// its other columns, for tests of null handling.
const char *const kRows = R"SQL(
TRUNCATE "JobNote", "Job";
INSERT INTO "Job" ("JobID", "Description", "Cost", "Urgent", "Raised", "Logged", "Big", "Notes")
VALUES (1, 'Replace lamp', 12.5, false, '2024-03-01', '2024-03-01 08:15:30.123456', 5000000000, 'first'),
       (2, 'Fix leak', 99.99, true, '2024-03-02', NULL, NULL, NULL),
       (3, 'Paint fence', NULL, NULL, NULL, NULL, NULL, NULL);
)SQL";

} // namespace

// The base class's step runs first, before ConnStr() is asked for. The connection is local, so it
// is gone before the first test opens its own.
void DataAccessTest::SetUpTestSuite() {
  DatabaseTest::SetUpTestSuite();
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  c.Execute(QString::fromUtf8(kSchema));
}

void DataAccessTest::SetUp() {
  conn.SetConnectionString(ConnStr());
  conn.Open();
  conn.Execute(QString::fromUtf8(kRows));
}

void DataAccessTest::OpenOther(TADOConnection &other) const {
  other.SetConnectionString(ConnStr());
  other.Open();
}

// Reads the first column of the first row. No row and a null value both give "<null>", so a caller
// cannot tell a missing record from an empty column by the answer alone.
QString DataAccessTest::Scalar(const QString &sql, const SqlParams &params) const {
  TADOConnection c;
  OpenOther(c);
  const PgResult r = c.Exec(sql, params);
  return r.Rows() && !r.IsNull(0, 0) ? QString::fromUtf8(r.Value(0, 0)) : QStringLiteral("<null>");
}
