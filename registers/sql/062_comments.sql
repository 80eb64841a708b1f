-- ---------------------------------------------------------------------------
-- Comments of records: one table for the records of every form that keeps
-- comments, each row naming its form (by the form's search definition) and
-- its record; the key form's comment commands
-- ---------------------------------------------------------------------------

CREATE TABLE "Comment" (
  "CommentID" integer PRIMARY KEY,
  -- The form: "FormID" of its row in "sa_SearchForm".
  "TypeID" integer NOT NULL,
  "PrimaryID" bigint NOT NULL,
  "CommentDate" timestamp,
  "Comment" text,
  -- The author.
  "CompanyContactID" integer REFERENCES "CompanyContact",
  "CommentTypeID" integer,
  -- Marked for attention; the forms that show it colour the comment.
  "Important" boolean NOT NULL DEFAULT false
);
CREATE INDEX "Comment_Record" ON "Comment" ("TypeID", "PrimaryID", "CommentDate");
COMMENT ON TABLE "Comment" IS 'A free-text comment on a record of a form.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + 1, 'Comment', 'Comment'
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Comment_GetDetails_ByPrimaryID', 'Comment')
ON CONFLICT ("ProcedureName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT coalesce((SELECT max(a."ActionID") FROM "sa_SecurityAction" a), 0) + v.n, 'TKeyDetailFrm', v.name, v.description
FROM (VALUES (1, 'NewCommentAction', 'Add comments on keys'),
             (2, 'DeleteCommentAction', 'Delete own comments on keys')) AS v(n, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
