-- ---------------------------------------------------------------------------
-- Who may change the tables of the check set-up
--
-- The check set-up window edits the standards, frequencies, asset systems,
-- asset types and the types' frequencies and checks in place: the users who
-- may open it may change them, beside the forms that own them already.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"(t, 'TMainFrm', 'OpenCheckSetupAction')
FROM unnest(ARRAY['LU_Standard', 'LU_Frequency', 'LU_AssetSystem', 'LU_AssetType', 'AssetTypeFrequency',
                  'AssetTypeFrequencyCheck']::varchar[]) AS t;

-- Imported test records are added by the importing system and matched or
-- deleted by the server's functions, which check their own rights.
SELECT "sa_Declare_TableForFunctions"('VerifiedImport');
