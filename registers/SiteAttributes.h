#pragma once

#include "AttributeInspector.h"

// The attributes a site, a building and a room carry, as the site form's
// inspectors show them (a room's definitions are its room type's).
TAttributeOwner SiteAttributes();
TAttributeOwner BuildingAttributes();
TAttributeOwner RoomAttributes();
