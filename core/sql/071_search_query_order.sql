-- ---------------------------------------------------------------------------
-- The search statement tells whether an index delivers its order
-- ---------------------------------------------------------------------------

-- "sa_Search_Query" also answers whether the starts-with field's index
-- delivers the order, so that "sa_Search_Rows" can keep parallel workers
-- away from a search that stops at its limit. An output's type cannot be
-- added in place: the function comes again with the search functions.
DROP FUNCTION IF EXISTS "sa_Search_Query"(regclass, varchar, text[], varchar, varchar, varchar, varchar, varchar,
                                          varchar, varchar, varchar, varchar, varchar, varchar, varchar, boolean,
                                          text[], text, text[]);
