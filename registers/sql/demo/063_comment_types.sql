-- Kinds of comment the demonstration's records use.
INSERT INTO "LU_CommentType" ("CommentTypeID", "CommentTypeDesc") VALUES
  (1, 'General'), (2, 'Phone Call'), (3, 'Meeting'), (4, 'Complaint')
ON CONFLICT ("CommentTypeID") DO NOTHING;
