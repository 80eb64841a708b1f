-- Comments kept a type number before there were comment types: each number
-- in use becomes a type of its own, named after it, so that no comment
-- loses its type when the types are checked.
INSERT INTO "LU_CommentType" ("CommentTypeID", "CommentTypeDesc")
SELECT DISTINCT c."CommentTypeID", 'Comment type ' || c."CommentTypeID"
FROM "Comment" c
WHERE c."CommentTypeID" IS NOT NULL
ON CONFLICT ("CommentTypeID") DO NOTHING;
