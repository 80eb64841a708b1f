-- ---------------------------------------------------------------------------
-- Recurrences: the editor's row by key, and the expansion of a recurrence
-- into the dates it falls on
-- ---------------------------------------------------------------------------

-- The editor reads and writes the row through this; -1 gives no row, for an
-- insert.
SELECT "sa_Define_RowsByKey"('TaskSchedule_ScheduleDetails_ByTaskScheduleID', '"TaskSchedule"', 'TaskScheduleID');

-- The dates a recurrence falls on from FromDate to ToDate (both included),
-- never before its start or after its end. ToDate bounds a recurrence
-- without an end date; with neither the expansion is refused. Weeks are
-- counted from the Monday of the start date's week, months from the start
-- date's month. A day of the month the month does not have (31 in
-- February) falls on the month's last day.
CREATE OR REPLACE FUNCTION "TaskSchedule_ExpandDates"(
  "Freq" integer,
  "Recur" integer,
  "RecurSub" integer,
  "RecurSubOption" boolean,
  "RecurSubFreq" integer,
  "StartDate" date,
  "EndDate" date,
  "FromDate" date DEFAULT NULL,
  "ToDate" date DEFAULT NULL)
RETURNS TABLE ("ScheduleDate" date)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  first_day date;
  last_day date;
  week_start date;
  month_start date;
  months_to_last integer;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "TaskSchedule_ExpandDates"."StartDate" IS NULL THEN
    RAISE EXCEPTION 'Please enter a start date for the schedule.' USING ERRCODE = '22023';
  END IF;
  IF "TaskSchedule_ExpandDates"."EndDate" < "TaskSchedule_ExpandDates"."StartDate" THEN
    RAISE EXCEPTION 'The end date of the schedule is before its start date.' USING ERRCODE = '22023';
  END IF;
  IF "TaskSchedule_ExpandDates"."Freq" IS NULL OR "TaskSchedule_ExpandDates"."Freq" NOT IN (0, 1, 2) THEN
    RAISE EXCEPTION 'The schedule must occur daily, weekly or monthly.' USING ERRCODE = '22023';
  END IF;
  IF coalesce("TaskSchedule_ExpandDates"."Recur", 0) < 1 THEN
    RAISE EXCEPTION 'The schedule must recur every 1 %(s) or more.',
      (ARRAY['day', 'week', 'month'])["TaskSchedule_ExpandDates"."Freq" + 1] USING ERRCODE = '22023';
  END IF;
  IF "TaskSchedule_ExpandDates"."Freq" = 1 AND coalesce("TaskSchedule_ExpandDates"."RecurSub", 0) & 127 = 0 THEN
    RAISE EXCEPTION 'Please tick at least one day of the week.' USING ERRCODE = '22023';
  END IF;
  IF "TaskSchedule_ExpandDates"."Freq" = 2 THEN
    IF coalesce("TaskSchedule_ExpandDates"."RecurSubOption", false) THEN
      IF "TaskSchedule_ExpandDates"."RecurSub" IS NULL OR "TaskSchedule_ExpandDates"."RecurSub" NOT BETWEEN 0 AND 4
         OR "TaskSchedule_ExpandDates"."RecurSubFreq" IS NULL
         OR "TaskSchedule_ExpandDates"."RecurSubFreq" NOT BETWEEN 0 AND 9 THEN
        RAISE EXCEPTION 'Please choose which day of the month the schedule falls on.' USING ERRCODE = '22023';
      END IF;
    ELSIF "TaskSchedule_ExpandDates"."RecurSub" IS NULL OR "TaskSchedule_ExpandDates"."RecurSub" NOT BETWEEN 1 AND 31 THEN
      RAISE EXCEPTION 'The day of the month must be from 1 to 31.' USING ERRCODE = '22023';
    END IF;
  END IF;
  IF "TaskSchedule_ExpandDates"."EndDate" IS NULL AND "TaskSchedule_ExpandDates"."ToDate" IS NULL THEN
    RAISE EXCEPTION 'A schedule without an end date needs the last date to list.' USING ERRCODE = '22023';
  END IF;

  first_day := greatest("TaskSchedule_ExpandDates"."StartDate", "TaskSchedule_ExpandDates"."FromDate");
  last_day := least("TaskSchedule_ExpandDates"."EndDate", "TaskSchedule_ExpandDates"."ToDate");
  IF last_day < first_day THEN
    RETURN;
  END IF;

  IF "TaskSchedule_ExpandDates"."Freq" = 0 THEN
    -- Every Recur days from the start: the first one on or after first_day.
    RETURN QUERY
      SELECT d::date
      FROM generate_series(
             "TaskSchedule_ExpandDates"."StartDate"
               + ((first_day - "TaskSchedule_ExpandDates"."StartDate" + "TaskSchedule_ExpandDates"."Recur" - 1)
                  / "TaskSchedule_ExpandDates"."Recur") * "TaskSchedule_ExpandDates"."Recur",
             last_day, make_interval(days => "TaskSchedule_ExpandDates"."Recur")) d;
  ELSIF "TaskSchedule_ExpandDates"."Freq" = 1 THEN
    week_start := "TaskSchedule_ExpandDates"."StartDate" - (extract(isodow FROM "TaskSchedule_ExpandDates"."StartDate")::integer - 1);
    RETURN QUERY
      SELECT d::date
      FROM generate_series(first_day, last_day, interval '1 day') d
      WHERE ((d::date - week_start) / 7) % "TaskSchedule_ExpandDates"."Recur" = 0
        AND "TaskSchedule_ExpandDates"."RecurSub" & (1 << (extract(isodow FROM d)::integer - 1)) <> 0;
  ELSE
    month_start := date_trunc('month', "TaskSchedule_ExpandDates"."StartDate")::date;
    months_to_last := (extract(year FROM last_day)::integer * 12 + extract(month FROM last_day)::integer)
                    - (extract(year FROM month_start)::integer * 12 + extract(month FROM month_start)::integer);
    -- One date per month: plain arithmetic for a day of the month, a
    -- weekday or any day; the days of a month searched only for "weekday"
    -- and "weekend day".
    RETURN QUERY
      SELECT picked.day
      FROM generate_series(0, months_to_last, "TaskSchedule_ExpandDates"."Recur") n
      CROSS JOIN LATERAL (SELECT (month_start + make_interval(months => n))::date AS f) m
      CROSS JOIN LATERAL (SELECT (m.f + interval '1 month - 1 day')::date AS l) e
      CROSS JOIN LATERAL (
        SELECT CASE
                 WHEN NOT coalesce("TaskSchedule_ExpandDates"."RecurSubOption", false) THEN
                   m.f + least("TaskSchedule_ExpandDates"."RecurSub", e.l - m.f + 1) - 1
                 WHEN "TaskSchedule_ExpandDates"."RecurSubFreq" <= 6 AND "TaskSchedule_ExpandDates"."RecurSub" = 4 THEN
                   e.l - (extract(isodow FROM e.l)::integer - "TaskSchedule_ExpandDates"."RecurSubFreq" + 6) % 7
                 WHEN "TaskSchedule_ExpandDates"."RecurSubFreq" <= 6 THEN
                   m.f + ("TaskSchedule_ExpandDates"."RecurSubFreq" + 8 - extract(isodow FROM m.f)::integer) % 7
                       + 7 * "TaskSchedule_ExpandDates"."RecurSub"
                 WHEN "TaskSchedule_ExpandDates"."RecurSubFreq" = 7 AND "TaskSchedule_ExpandDates"."RecurSub" = 4 THEN e.l
                 WHEN "TaskSchedule_ExpandDates"."RecurSubFreq" = 7 THEN m.f + "TaskSchedule_ExpandDates"."RecurSub"
                 ELSE (SELECT d::date
                       FROM generate_series(m.f, e.l, interval '1 day') d
                       WHERE (extract(isodow FROM d) >= 6) = ("TaskSchedule_ExpandDates"."RecurSubFreq" = 9)
                       ORDER BY CASE WHEN "TaskSchedule_ExpandDates"."RecurSub" = 4 THEN e.l - d::date
                                     ELSE d::date - m.f END
                       OFFSET CASE WHEN "TaskSchedule_ExpandDates"."RecurSub" = 4 THEN 0
                                   ELSE "TaskSchedule_ExpandDates"."RecurSub" END
                       LIMIT 1)
               END AS day) picked
      WHERE picked.day BETWEEN first_day AND last_day
      ORDER BY picked.day;
  END IF;
END
$$;

COMMENT ON FUNCTION "TaskSchedule_ExpandDates"(integer, integer, integer, boolean, integer, date, date, date, date) IS
  'The dates a recurrence falls on within a range; refuses a recurrence that cannot be expanded.';

-- A recurrence in words, for lists of the things that run on it: "Occurs
-- every 2 weeks on Monday, Wednesday starting 04 Mar 2024 until 31 Dec
-- 2024". Null when there is no such row.
CREATE OR REPLACE FUNCTION "TaskSchedule_Description"(
  "TaskScheduleID" bigint)
RETURNS text
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT concat(
           'Occurs ',
           CASE
             WHEN t."Freq" = 0 AND coalesce(t."Recur", 1) = 1 THEN 'every day'
             WHEN t."Freq" = 0 THEN format('every %s days', t."Recur")
             WHEN t."Freq" = 1 THEN
               concat(CASE WHEN coalesce(t."Recur", 1) = 1 THEN 'every week'
                           ELSE format('every %s weeks', t."Recur") END,
                      ' on ',
                      coalesce((SELECT string_agg(d.name, ', ' ORDER BY d.n)
                                FROM unnest(ARRAY['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday',
                                                  'Saturday', 'Sunday']) WITH ORDINALITY d(name, n)
                                WHERE coalesce(t."RecurSub", 0) & (1 << (d.n::integer - 1)) <> 0),
                               'no day'))
             ELSE
               concat('on ',
                      CASE
                        WHEN coalesce(t."RecurSubOption", false) THEN
                          format('the %s %s',
                                 lower((ARRAY['First', 'Second', 'Third', 'Fourth', 'Last'])[t."RecurSub" + 1]),
                                 (ARRAY['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday',
                                        'Sunday', 'day', 'weekday', 'weekend day'])[t."RecurSubFreq" + 1])
                        ELSE format('day %s', t."RecurSub")
                      END,
                      CASE WHEN coalesce(t."Recur", 1) = 1 THEN ' of every month'
                           ELSE format(' of every %s months', t."Recur") END)
           END,
           ' starting ', to_char(t."StartDate", 'DD Mon YYYY'),
           ' until ' || to_char(t."EndDate", 'DD Mon YYYY'))
  FROM "TaskSchedule" t
  WHERE t."TaskScheduleID" = "TaskSchedule_Description"."TaskScheduleID"
$$;

COMMENT ON FUNCTION "TaskSchedule_Description"(bigint) IS 'A recurrence described in words.';
