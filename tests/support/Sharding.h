#pragma once

// A suite whose tests share a set-up that costs more than they do (a private
// server, a database made by the database tool) names itself here, at
// start-up, so that the shards of its program give it whole to one of them
// however many tests it has: dealt out test by test, every shard would pay
// for the set-up again. The name is the fixture's, without a prefix of
// instantiation ("Cases/").
namespace Sharding {
bool KeepSuiteWhole(const char *suite);
} // namespace Sharding
