/*
 * Keeps the steps of a save and runs them one phase at a time: the caller calls Run for each phase
 * in turn and stops when it gives false or throws. Run clears the failed step first, so FailedStep
 * speaks only of the latest phase run.
 */
#include "SavePipeline.h"

#include "FormActions.h"

#include <algorithm>

QString SavePhaseName(TSavePhase phase) {
  switch (phase) {
  case TSavePhase::BeforeValidation:
    return QStringLiteral("before validation");
  case TSavePhase::Validation:
    return QStringLiteral("validation");
  case TSavePhase::BeforePost:
    return QStringLiteral("before post");
  case TSavePhase::AfterPost:
    return QStringLiteral("after post");
  case TSavePhase::AfterCommit:
    return QStringLiteral("after commit");
  }
  return {};
}

ESaveStepFailed::ESaveStepFailed(const QString &step, const QString &error)
    : Exception(step.isEmpty() ? error : step + QStringLiteral(": ") + error), m_step(step), m_error(error) {}

void TSavePipeline::Add(TSaveStep step) { m_steps.push_back(std::move(step)); }

std::vector<const TSaveStep *> TSavePipeline::Steps(TSavePhase phase) const {
  std::vector<const TSaveStep *> steps;
  for (const TSaveStep &s : m_steps)
    if (s.Phase == phase)
      steps.push_back(&s);
  // Steps added with orders 10, 0, 10 run as second, first, third. The pointers lead into m_steps,
  // so no Add may happen while they are in use.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const TSaveStep *a, const TSaveStep *b) { return a->Order < b->Order; });
  return steps;
}

QStringList TSavePipeline::StepNames() const {
  QStringList names;
  for (TSavePhase phase : {TSavePhase::BeforeValidation, TSavePhase::Validation, TSavePhase::BeforePost,
                           TSavePhase::AfterPost, TSavePhase::AfterCommit})
    for (const TSaveStep *s : Steps(phase))
      names << s->Name;
  return names;
}

bool TSavePipeline::Run(TSavePhase phase) {
  m_failed.clear();
  for (const TSaveStep *s : Steps(phase)) {
    bool done = false;
    try {
      // A step without a function counts as done.
      done = !s->Run || s->Run();
    } catch (const EAbort &) {
      m_failed = s->Name;
      throw;
    } catch (const ESaveStepFailed &) {
      // This error may already carry a step name; wrapping it again would put a second one in
      // front.
      m_failed = s->Name;
      throw;
    } catch (const std::exception &e) {
      m_failed = s->Name;
      if (!s->NamedInErrors)
        throw;
      throw ESaveStepFailed(s->Name, ErrorText(e));
    }
    if (!done) {
      m_failed = s->Name;
      return false;
    }
  }
  return true;
}
