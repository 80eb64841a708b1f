-- ---------------------------------------------------------------------------
-- Demonstration survey template: the building condition survey gets its
-- question tree (roof, gutters below it, walls, a rating and a dynamic
-- count), answers, standard defects, a defect cost schedule and defect
-- categories; the latest civic centre condition survey job carries the
-- answers given and a defect found.
-- ---------------------------------------------------------------------------

INSERT INTO "SurveyDefectCost" ("SurveyDefectCostID", "SurveyDefectCostDesc") VALUES
  (1, 'Building fabric rates')
ON CONFLICT ("SurveyDefectCostID") DO NOTHING;

INSERT INTO "SurveyDefectCostCategory" ("SurveyDefectCostCategoryID", "SurveyDefectCostCategoryDesc") VALUES
  (1, 'Roofing'), (2, 'Masonry')
ON CONFLICT ("SurveyDefectCostCategoryID") DO NOTHING;

INSERT INTO "SurveyDefectCostItem" ("SurveyDefectCostItemID", "SurveyDefectCostID", "SurveyDefectCostCategoryID",
                                    "RefCode", "CostItemDesc", "Cost") VALUES
  (1, 1, 1, 'RF-01', 'Replace roof tile', 45.5000),
  (2, 1, 1, 'RF-02', 'Clear and reseal gutter, per metre', 18.2500),
  (3, 1, 2, 'MS-01', 'Repoint brickwork, per square metre', 62.0000)
ON CONFLICT ("SurveyDefectCostItemID") DO NOTHING;

UPDATE "Survey" SET "ReferenceNo" = 'BCS-1', "Threshold" = 80, "MatrixTypeID" = 1, "SurveyDefectCostID" = 1
WHERE "SurveyID" = 1 AND "SurveyDefectCostID" IS NULL;

INSERT INTO "SurveyDefectCategory" ("SurveyDefectCategoryID", "SurveyID", "SurveyDefectCategoryDesc") VALUES
  (1, 1, 'Weathertightness'), (2, 1, 'Safety'), (3, 1, 'Appearance')
ON CONFLICT ("SurveyDefectCategoryID") DO NOTHING;

INSERT INTO "SurveyQuestion" ("SurveyQuestionID", "SurveyID", "Question", "AnswerTypeID", "MaxValue", "ReferenceNo",
                              "OrderIndex", "Threshold", "ParentID", "Explanation") VALUES
  (1, 1, 'Is the roof covering sound?', 1, NULL, '1', 0, NULL, NULL, 'Look for slipped or broken tiles.'),
  (2, 1, 'Are the walls free of cracks?', 2, NULL, '2', 1, NULL, NULL, NULL),
  (3, 1, 'Rate the overall condition', 3, 5, '3', 2, 60, NULL, '1 is poor, 5 is as new.'),
  (4, 1, 'How many leaks were found?', 4, 20, '4', 3, NULL, NULL, NULL)
ON CONFLICT ("SurveyQuestionID") DO NOTHING;
INSERT INTO "SurveyQuestion" ("SurveyQuestionID", "SurveyID", "Question", "AnswerTypeID", "ReferenceNo", "OrderIndex",
                              "ParentID") VALUES
  (5, 1, 'Are the gutters clear?', 1, '1.1', 0, 1),
  (6, 1, 'Are the downpipes connected?', 1, '1.2', 1, 1),
  (7, 1, 'Where is the worst leak?', 5, '4.1', 0, 4)
ON CONFLICT ("SurveyQuestionID") DO NOTHING;

INSERT INTO "SurveyQuestionAnswer" ("SurveyQuestionAnswerID", "SurveyQuestionID", "SurveyAnswerDesc",
                                    "DefectRequired", "NextQuestionID", "OrderIndex") VALUES
  (1, 1, 'Yes', false, 2, 1), (2, 1, 'No', true, 5, 2), (3, 1, 'N/A', false, 2, 3),
  (4, 2, 'Good', false, NULL, 1), (5, 2, 'Fair', false, NULL, 2), (6, 2, 'Poor', true, NULL, 3),
  (7, 5, 'Yes', false, NULL, 1), (8, 5, 'No', true, NULL, 2),
  (9, 6, 'Yes', false, NULL, 1), (10, 6, 'No', true, NULL, 2)
ON CONFLICT ("SurveyQuestionAnswerID") DO NOTHING;

INSERT INTO "SurveyQuestionDefect" ("SurveyQuestionDefectID", "SurveyQuestionID", "DefectDesc") VALUES
  (1, 1, 'Slipped tiles'), (2, 1, 'Broken ridge capping'), (3, 2, 'Stepped cracking in brickwork'),
  (4, 5, 'Gutter blocked with leaves')
ON CONFLICT ("SurveyQuestionDefectID") DO NOTHING;

-- The answers of the latest condition survey job of the civic centre.
INSERT INTO "JobSurvey" ("JobSurveyID", "JobID", "SurveyQuestionID", "Answer", "EnteredDate", "GPSLatitude",
                         "GPSLongitude")
SELECT v.id, j."JobID", v.question, v.answer, j."ReceivedDate" + v.minutes * interval '1 minute', '-33.8688',
       '151.2093'
FROM (SELECT max(job."JobID") AS "JobID", max(job."ReceivedDate") AS "ReceivedDate"
      FROM "Job" job
      JOIN "SurveyScheduleLocation" l ON l."SurveyScheduleLocationID" = job."SurveyScheduleLocationID"
      WHERE l."SurveyID" = 1) j
CROSS JOIN (VALUES (1, 1, 'No', 10), (2, 5, 'No', 15), (3, 6, 'Yes', 18), (4, 2, 'Fair', 25), (5, 3, '3', 30),
                   (6, 4, '2', 34)) AS v(id, question, answer, minutes)
WHERE j."JobID" IS NOT NULL
ON CONFLICT ("JobSurveyID") DO NOTHING;

INSERT INTO "JobSurveyDefect" ("JobSurveyDefectID", "JobSurveyID", "SurveyQuestionID", "DefectDate", "DefectDesc",
                               "Location", "EstimatedHours", "ChargeRequired", "EstimatedCost", "RepairRequiredYear",
                               "Size", "SizeUnitOfMeasureID", "DefectCategoryID", "PermitRequired", "Priced")
SELECT v.id, s."JobSurveyID", s."SurveyQuestionID", s."EnteredDate", v.descr, v.place, v.hours, false, v.cost,
       extract(year FROM current_date)::integer, v.size, v.unit, v.category, false, true
FROM "JobSurvey" s
JOIN (VALUES (1, 1, 'Slipped tiles over the north entrance', 'North roof', 3.0, 227.50, 5.00, 1, 1),
             (2, 2, 'Gutter blocked with leaves', 'East elevation', 1.5, 91.25, 5.00, 2, 1))
  AS v(id, answer, descr, place, hours, cost, size, unit, category) ON v.answer = s."JobSurveyID"
ON CONFLICT ("JobSurveyDefectID") DO NOTHING;

INSERT INTO "JobSurveyDefectCost" ("JobSurveyDefectCostID", "JobSurveyDefectID", "Size", "SizeUnitOfMeasureID",
                                   "SurveyDefectCostItemID", "UnitCost", "EstimatedCost")
SELECT v.id, d."JobSurveyDefectID", v.size, v.unit, v.item, i."Cost", v.size * i."Cost"
FROM (VALUES (1, 1, 5.00, 1, 1), (2, 2, 5.00, 2, 2)) AS v(id, defect, size, unit, item)
JOIN "JobSurveyDefect" d ON d."JobSurveyDefectID" = v.defect
JOIN "SurveyDefectCostItem" i ON i."SurveyDefectCostItemID" = v.item
ON CONFLICT ("JobSurveyDefectCostID") DO NOTHING;

