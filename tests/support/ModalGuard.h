#pragma once

// A dialog that blocks in exec() with nobody to answer it would hold its
// test until CTest's time limit. Every test program watches for one: a
// modal widget that stays up while the tests wait inside an event loop of
// its own (an exec()) for longer than the guard's limit fails the running
// test and is closed, so that the test ends and its program goes on. The
// limit is a safety cap far above what a driven dialog takes (the modal
// drivers give up after 10 s), not what any test checks.
namespace ModalGuard {
// Starts watching; TestMain calls it once.
void Install();
// The limit in milliseconds; returns the previous one (tests of the guard
// shorten it).
int SetLimitMs(int ms);
// Looks once, as the guard's timer does.
void CheckNow();
} // namespace ModalGuard
