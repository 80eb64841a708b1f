#pragma once

// The job form's smaller tabs, each in a class of its own.
#include "JobCommentsPage.h"
#include "JobDeficiencyPage.h"
#include "JobInformationPage.h"
#include "JobSubJobsPage.h"
#include "JobSafetyCheckPage.h"
#include "JobSurveyPage.h"
