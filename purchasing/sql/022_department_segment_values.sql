-- ---------------------------------------------------------------------------
-- A value of the department segment stands for a company department, as a
-- value of the debtor segment stands for a debtor. The department is kept
-- without a reference: a department that goes leaves its value inactive
-- rather than blocking the delete or losing the link.
-- ---------------------------------------------------------------------------

ALTER TABLE "LU_AccountSegment" ADD COLUMN "CompanyDepartmentID" integer;

CREATE INDEX "LU_AccountSegment_CompanyDepartmentID" ON "LU_AccountSegment" ("CompanyDepartmentID")
  WHERE "CompanyDepartmentID" IS NOT NULL;
