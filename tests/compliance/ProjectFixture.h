#pragma once

#include "RecordFormFixture.h"

class TProjectDetailFrm;

// Projects on the shard database. Client 11 "Campus Client" has one
// contact (21, approval limit 5,000), department (71) and tenant (72);
// client 14 has two contacts (23, 24). Site 41 has one building (51), site
// 42 two. Service types 1 "Electrical" and 2 "Plumbing". Project 601
// "Campus upgrade" is for client 11 at site 41; project 602 "Gone" is
// deleted by the tests that need it.
class ProjectFormTest : public RecordFormTest {
protected:
  void SetUp() override;
  void TearDown() override;

  TProjectDetailFrm *Project(qint64 key = 0);
  std::string Said() const;
  static QString Field(TProjectDetailFrm &form, const char16_t *name);
  // The project form's dataset put in edit when it is not.
  static void Set(TProjectDetailFrm &form, const char16_t *name, const QVariant &value);
};
