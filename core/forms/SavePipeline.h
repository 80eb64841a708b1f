#pragma once

// The save of a record form or dialog as declared steps. Each step has a
// phase and an order inside it; the save runs the phases in turn, under the
// forms' one error policy. A step that fails (returns false after telling
// the user, or throws) names itself: nothing after it runs, and the edit and
// its transaction stay as they are, for the user to correct and save again.

#include "Exceptions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum class TSavePhase {
  BeforeValidation, // typed values written, lists posted
  Validation,       // the rules of the record and the form's own checks
  BeforePost,       // writes that the record's row depends on
  AfterPost,        // writes that depend on the record's row
  AfterCommit,      // after the commit: transmissions, notifications
};
QString SavePhaseName(TSavePhase phase);

struct TSaveStep {
  QString Name{};
  TSavePhase Phase = TSavePhase::BeforePost;
  // Lower first; steps of one order run as declared.
  int Order = 0;
  // False stops the save (the step has said why).
  std::function<bool()> Run{};
  // Whether an error the step throws is shown under its name; the form's
  // own steps show theirs as they are.
  bool NamedInErrors = true;
};

// A step that threw: its message names the step ("<step>: <error>"), when
// it has a name the user knows.
class ESaveStepFailed : public Exception {
public:
  ESaveStepFailed(const QString &step, const QString &error);
  const QString &Step() const { return m_step; }
  const QString &Error() const { return m_error; }

private:
  QString m_step;
  QString m_error;
};

class TSavePipeline {
public:
  void Add(TSaveStep step);
  // The steps of a phase in the order they run.
  std::vector<const TSaveStep *> Steps(TSavePhase phase) const;
  QStringList StepNames() const;
  // Runs the steps of one phase. False when a step returned false; a step
  // that throws is rethrown as ESaveStepFailed naming it (an abort stays an
  // abort). FailedStep() names the step that stopped it.
  bool Run(TSavePhase phase);
  QString FailedStep() const { return m_failed; }

private:
  std::vector<TSaveStep> m_steps;
  QString m_failed;
};
