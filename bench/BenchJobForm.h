#pragma once

#include "BenchSession.h"

#include <functional>
#include <vector>

class QWidget;
class TJobDetailsFrm;

// The runs of a job-form benchmark: 10, once in a smoke run.
int BenchJobFormRuns();
// The jobs a job-form benchmark fills: 1,000,000 (3,000 in a smoke run), or
// what --jobs N on its command line says.
int BenchJobCount();

// A benchmark of the job form on a database of its own (RunBench): one view
// of three statuses ("New", "Issued", "Closed"), 300 companies, 2,000 sites
// and BenchJobCount() jobs over them, then what `more`
// adds (%1 in it is the number of jobs); analysed, with Save and Cancel
// asked for no confirmation. `measure` gets a job form in browse, deleted
// after it. Call from main: it makes the application. `filling` may hold
// %1, the number of jobs.
int RunJobFormBench(int argc, char **argv, const char *name, const char *filling, const char *more,
                    const std::function<void(TADOConnection &owner, TBenchSession &session, TJobDetailsFrm &form)>
                        &measure);

// The milliseconds of opening a job, from a form showing none on its
// details page to the job loaded in browse with `show` done, over the
// runs; `check` after each run.
std::vector<double> TimeJobOpening(TJobDetailsFrm &form, qint64 job, const std::function<void()> &show,
                                   const std::function<void()> &check);
