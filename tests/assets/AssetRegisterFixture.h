#pragma once

#include "AssetTypesFixture.h"

// The asset types' data, and around them: two companies (11 an owner with
// one contact, 12 a service provider with two), site 21 with one
// building, level and room (built 2015), site 22 with two buildings,
// calendar financial years 2015 to 2049, and asset 43 on site 21 with
// parent 41 and a component.
class AssetRegisterTest : public AssetTypesTest {
protected:
  void SetUp() override;
  // A logged-in ordinary user (level 3); with denied, the level holds none
  // of the asset form's rights.
  std::unique_ptr<TADOConnection> AssetClerk(bool denied);
};
