#pragma once

// Makes the job's additional-cost and labour dialogs known by class name,
// for the forms below the job form that carry job lines (purchase orders).
void RegisterJobCostDialogs();
