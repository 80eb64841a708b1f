-- ---------------------------------------------------------------------------
-- Who may change the tables of the documents
--
-- Documents are made and changed on the document form, and on the
-- Documents tab of the record forms that carry one, in their editing.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('Document', 'TDocumentDetailsFrm', 'NewDocumentAction', 'EditDocumentAction', 'SaveDocumentAction', 'ImportDocumentAction', 'ImportMultipleDocAction');
SELECT "sa_Declare_TableRights"('Document', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction');
SELECT "sa_Declare_TableRights"('Document', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction');
SELECT "sa_Declare_TableRights"('Document', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');
SELECT "sa_Declare_TableRights"('DocumentUsage', 'TDocumentDetailsFrm', 'NewDocumentAction', 'EditDocumentAction', 'SaveDocumentAction', 'ImportDocumentAction', 'ImportMultipleDocAction', 'NewUsageAction', 'DeleteUsageAction');
SELECT "sa_Declare_TableRights"('DocumentUsage', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction');
SELECT "sa_Declare_TableRights"('DocumentUsage', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction');
SELECT "sa_Declare_TableRights"('DocumentUsage', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');
SELECT "sa_Declare_TableRights"('DocumentKeyword', 'TDocumentDetailsFrm', 'NewDocumentAction', 'EditDocumentAction', 'SaveDocumentAction', 'ImportDocumentAction', 'ImportMultipleDocAction', 'AddKeywordAction');
SELECT "sa_Declare_TableRights"('DocumentKeyword', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction');
SELECT "sa_Declare_TableRights"('DocumentKeyword', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction');
SELECT "sa_Declare_TableRights"('DocumentKeyword', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');
SELECT "sa_Declare_TableRights"('DocumentLink', 'TDocumentDetailsFrm', 'NewDocumentAction', 'EditDocumentAction', 'SaveDocumentAction', 'ImportDocumentAction', 'ImportMultipleDocAction');
SELECT "sa_Declare_TableRights"('DocumentLink', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction');
SELECT "sa_Declare_TableRights"('DocumentLink', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction');
SELECT "sa_Declare_TableRights"('DocumentLink', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');
SELECT "sa_Declare_TableRights"('DocumentContentType', 'TDocumentDetailsFrm', 'NewDocumentAction', 'EditDocumentAction', 'SaveDocumentAction', 'ImportDocumentAction', 'ImportMultipleDocAction');
SELECT "sa_Declare_TableRights"('DocumentContentType', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction');
SELECT "sa_Declare_TableRights"('DocumentContentType', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction');
SELECT "sa_Declare_TableRights"('DocumentContentType', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');

-- The earlier versions a document's save keeps.
SELECT "sa_Declare_TableRights"('DocumentHistory', 'TDocumentDetailsFrm', 'NewDocumentAction', 'EditDocumentAction', 'SaveDocumentAction', 'ImportDocumentAction', 'ImportMultipleDocAction');
SELECT "sa_Declare_TableRights"('DocumentHistory', 'TCompanyDetailsFrm', 'NewCompanyAction', 'EditCompanyAction', 'SaveCompanyAction');
SELECT "sa_Declare_TableRights"('DocumentHistory', 'TSiteDetailsFrm', 'NewSiteAction', 'EditSiteAction', 'SaveSiteAction');
SELECT "sa_Declare_TableRights"('DocumentHistory', 'TKeyDetailFrm', 'NewKeyAction', 'EditKeyAction', 'SaveKeyAction');

-- Categories, types and content types of documents.
SELECT "sa_Declare_TableRights"('LU_DocumentCategory', 'TMainFrm', 'OpenDocumentCategoryAction');
SELECT "sa_Declare_TableRights"('LU_DocumentType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableRights"('LU_ContentType', 'TMainFrm', 'OpenDynamicLookupAction');
SELECT "sa_Declare_TableForAdministrators"('sa_FormDocumentCategory');
