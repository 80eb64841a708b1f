-- ---------------------------------------------------------------------------
-- The main window's Dashboard command, administered like its other commands.
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT coalesce(max(a."ActionID"), 0) + 1, 'TMainFrm', 'OpenDashboardAction', 'Open Dashboard'
FROM "sa_SecurityAction" a
HAVING NOT bool_or(a."FormName" = 'TMainFrm' AND a."ActionName" = 'OpenDashboardAction') IS TRUE;
