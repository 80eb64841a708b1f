-- Roles are ordered by hand now. Those there are keep the order they were
-- listed in, by name.
UPDATE "LU_Role" r SET "OrderIndex" = n.position
FROM (SELECT o."RoleID", row_number() OVER (ORDER BY o."RoleDesc", o."RoleID") AS position FROM "LU_Role" o) n
WHERE n."RoleID" = r."RoleID"
  AND NOT EXISTS (SELECT 1 FROM "LU_Role" s WHERE s."OrderIndex" <> 0);
