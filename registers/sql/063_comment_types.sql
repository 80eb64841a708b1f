-- ---------------------------------------------------------------------------
-- Comment types: what a comment of a record is about (a complaint, a phone
-- call, ...), chosen on the comment and used to filter a record's comments.
-- Kept in lookup maintenance.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_CommentType" (
  "CommentTypeID" integer PRIMARY KEY,
  "CommentTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_CommentType" IS 'Kinds of comment on a record.';

-- A comment's type is a row of the table above, which is made after the
-- comments': a type in use is not deleted.
ALTER TABLE "Comment"
  ADD CONSTRAINT "Comment_CommentTypeID_fkey" FOREIGN KEY ("CommentTypeID")
    REFERENCES "LU_CommentType" ("CommentTypeID");
CREATE INDEX "Comment_CommentTypeID" ON "Comment" ("CommentTypeID") WHERE "CommentTypeID" IS NOT NULL;
