-- ---------------------------------------------------------------------------
-- The settings dialog's list of the pictures e-mails show by name, edited
-- in place and written back through the server's writer.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('Email_GetResource', '"EmailResource"', '{ResourceName,EmailResourceID}');
