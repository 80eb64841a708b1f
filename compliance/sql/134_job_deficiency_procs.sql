-- ---------------------------------------------------------------------------
-- Deficiencies on jobs: the job's rows, and the standard deficiencies of a
-- job asset's type that the job form copies texts from
-- ---------------------------------------------------------------------------

-- The deficiencies of a job, edited in place on the job form.
CREATE OR REPLACE FUNCTION "Job_GetDeficiency_ByJobID"(
  "JobID" bigint)
RETURNS SETOF "JobDeficiency"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d.* FROM public."JobDeficiency" d
  WHERE d."JobID" = "Job_GetDeficiency_ByJobID"."JobID"
  ORDER BY d."JobDeficiencyID"
$$;

COMMENT ON FUNCTION "Job_GetDeficiency_ByJobID"(bigint) IS 'The deficiencies recorded on a job.';

-- The deficiency codes of an asset's type, with the comment and the action
-- each stands for; none for an asset without a type, or no asset.
CREATE OR REPLACE FUNCTION "JobAsset_ListDeficiency_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("AssetTypeDeficiencyID" integer, "DeficiencyCode" varchar, "Item" varchar, "Comment" text,
               "Action" text)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d."AssetTypeDeficiencyID", d."DeficiencyCode", d."Item", d."Comment", d."Action"
  FROM public."Asset" a
  JOIN public."AssetTypeDeficiency" d ON d."AssetTypeID" = a."AssetTypeID"
  WHERE a."AssetID" = "JobAsset_ListDeficiency_ByAssetID"."AssetID"
  ORDER BY d."DeficiencyCode", d."AssetTypeDeficiencyID"
$$;

COMMENT ON FUNCTION "JobAsset_ListDeficiency_ByAssetID"(bigint) IS
  'The deficiency codes of an asset''s type, with their comments and actions.';
