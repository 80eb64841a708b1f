#pragma once

// What a user does after typing a row into a list of a dialog that edits
// in a transaction or savepoint of its own: a step that makes the list let
// go of the row (or none), then OK or Cancel. OK keeps the row, Cancel
// drops it, whatever came between.

#include <initializer_list>
#include <string>
#include <vector>

struct TDialogRoad {
  enum TStep { None, ChangeRow, ChangePage, Reread };
  const char *Label;
  TStep Step;
  bool Ok;
};

const std::vector<TDialogRoad> &DialogRoads();
// The roads of a dialog that has not every step (no pages, no list that is
// read again): those without the steps named.
std::vector<TDialogRoad> DialogRoadsWithout(std::initializer_list<TDialogRoad::TStep> steps);

// "Segments_ChangeRowThenOk": a test name of a list and a road.
std::string DialogRoadName(const char *list, const TDialogRoad &road);
