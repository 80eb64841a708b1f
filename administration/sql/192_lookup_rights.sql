-- Who may change lookup definitions: they decide which tables the lookup
-- window edits, so they are configuration.
SELECT "sa_Declare_TableForAdministrators"('sa_LookupField', 'sa_LookupLevelParam');
