#pragma once

#include <QString>

// Defects of a job's assets, for the defect tests. Site 21 has buildings 1
// and 2: assets 41 "Pump A" and 42 "Pump B" stand in building 1, 43 "Fan C"
// in building 2; Pump A is a "Pump", whose type has the checks (standard
// defects) 1 "Bearing", 2 "Electrical" and 3 "Guard"; asset 44 "Gate D" is at site 22. Jobs 500 to 502 are of
// site 21, 503 of site 22. Job 501 inspected 41, 42 and 43 (job assets 601
// to 603) and found 701 "Seal leaks", 702 "Noisy bearing", 703 "Blade
// cracked" and 704 "Guard loose", which job 502 repairs; job 500 found 706
// "Paint flaking" on asset 41 earlier (job asset 600); job 503 found 705
// "Hinge bent" on asset 44 (job asset 604). Jobs are "New" (status 1), unless
// the fixture has its statuses already.
QString JobDefectsSeedSql();
