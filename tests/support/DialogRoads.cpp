/*
 * Lists the ways out of a dialog as a table in which each step occurs once with OK and once with
 * Cancel. DialogRoadsWithout filters that same table, so labels and order agree between the full
 * and the shortened list.
 */
#include "DialogRoads.h"

#include <algorithm>

const std::vector<TDialogRoad> &DialogRoads() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<TDialogRoad> roads{{"Ok", TDialogRoad::None, true},
                                              {"ChangeRowThenOk", TDialogRoad::ChangeRow, true},
                                              {"ChangePageThenOk", TDialogRoad::ChangePage, true},
                                              {"RereadThenOk", TDialogRoad::Reread, true},
                                              {"Cancel", TDialogRoad::None, false},
                                              {"ChangeRowThenCancel", TDialogRoad::ChangeRow, false},
                                              {"ChangePageThenCancel", TDialogRoad::ChangePage, false},
                                              {"RereadThenCancel", TDialogRoad::Reread, false}};
  return roads;
}

// Each step named removes two roads: without ChangePage six of the eight remain.
std::vector<TDialogRoad> DialogRoadsWithout(std::initializer_list<TDialogRoad::TStep> steps) {
  std::vector<TDialogRoad> roads;
  for (const TDialogRoad &road : DialogRoads())
    if (std::find(steps.begin(), steps.end(), road.Step) == steps.end())
      roads.push_back(road);
  return roads;
}

std::string DialogRoadName(const char *list, const TDialogRoad &road) {
  return std::string(list) + "_" + road.Label;
}
