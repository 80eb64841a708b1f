-- ---------------------------------------------------------------------------
-- The asset check set-up: the service frequencies of every asset type, in
-- one list edited in place
-- ---------------------------------------------------------------------------

-- Every asset type's frequencies, by the type's description; rows of one
-- type in the order they were made.
CREATE OR REPLACE FUNCTION "AssetTypeFrequency_List_ByAssetTypeDesc"()
RETURNS SETOF "AssetTypeFrequency"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f.* FROM "AssetTypeFrequency" f
  JOIN "LU_AssetType" t ON t."AssetTypeID" = f."AssetTypeID"
  ORDER BY t."AssetTypeDesc", f."AssetTypeFrequencyID"
$$;

COMMENT ON FUNCTION "AssetTypeFrequency_List_ByAssetTypeDesc"() IS
  'The service frequencies of every asset type, by the type''s description.';
