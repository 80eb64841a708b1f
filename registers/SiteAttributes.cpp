/*
 * Describes three kinds of record to one shared attribute inspector. Each function builds a fresh
 * TAttributeOwner that names the procedures for definitions, list values and stored values, the
 * key fields that tie them together, and the name prefixes and caption width. Nothing is read from
 * the database here, and no state is kept.
 */
#include "SiteAttributes.h"

#include "Utf8.h"

TAttributeOwner SiteAttributes() {
  // Designated initialisers must stand in the order in which TAttributeOwner declares its members,
  // so a new entry goes in at its declared place.
  return {.InspectorName = S("SiteFieldInsp"),
          .DefinitionsProc = S("LU_SiteField_Detail"),
          .OwnerTypeParam = {},
          .DefinitionKey = S("SiteFieldID"),
          .ListValuesProc = S("LU_SiteFieldValue_Detail_BySiteFieldID"),
          .ValuesProc = S("Site_SiteFieldDetail_BySiteID"),
          .ValuesName = S("SiteFieldSP"),
          .RecordKey = S("SiteID"),
          .CategoryTagPrefix = S("SiteFieldCategory"),
          .LookupProcPrefix = S("SiteFieldLookupProc"),
          .EditNamePrefix = S("SiteFieldEdit"),
          .CaptionWidth = 145};
}

TAttributeOwner BuildingAttributes() {
  return {.InspectorName = S("BuildingFieldInsp"),
          .DefinitionsProc = S("LU_BuildingField_Detail"),
          .OwnerTypeParam = {},
          .DefinitionKey = S("BuildingFieldID"),
          .ListValuesProc = S("LU_BuildingFieldValue_Detail_ByBuildingFieldID"),
          .ValuesProc = S("SiteBuilding_BuildingFieldDetail_ByBuildingID"),
          .ValuesName = S("BuildingFieldSP"),
          .RecordKey = S("SiteBuildingID"),
          .CategoryTagPrefix = S("BuildingFieldCategory"),
          .LookupProcPrefix = S("BuildingFieldLookupProc"),
          .EditNamePrefix = S("BuildingFieldEdit"),
          .CaptionWidth = 148};
}

TAttributeOwner RoomAttributes() {
  // The only one of the three with an OwnerTypeParam: the definitions are read for a RoomTypeID,
  // while the values are read for the room itself by RecordKey.
  return {.InspectorName = S("AdditionalFieldInsp"),
          .DefinitionsProc = S("RoomType_GetFieldDetail_ByRoomTypeID"),
          .OwnerTypeParam = S("RoomTypeID"),
          .DefinitionKey = S("RoomTypeFieldID"),
          .ListValuesProc = S("RoomType_GetFieldValueDetail_ByRoomTypeFieldID"),
          .ValuesProc = S("SiteBuildingLevelRoom_RoomField_BySiteBuildingLevelRoomID"),
          .ValuesName = S("RoomFieldSP"),
          .RecordKey = S("SiteBuildingLevelRoomID"),
          .CategoryTagPrefix = S("JobTypeFieldCategory"),
          .LookupProcPrefix = S("RoomTypeFieldLookupProc"),
          .EditNamePrefix = S("RoomTypeFieldEdit"),
          .CaptionWidth = 215};
}
