#pragma once

// The keys a lookup's drop-down offers, read as it drops down by a procedure
// of their own (the active controllers of the record's site, the job types
// of its function):
//
//   OfferKeysFrom(ControllerLuCmb, {.KeyField = "CompanyContactID", .Inputs = [this] {
//       return TKeyInputs{{"Filter", true}, {"SiteID", siteId()}}; }});
//
// The narrowing is the drop-down's view alone: the combo's list, which shows
// every held key by its text and which other code reads, stays whole.

#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

class TADOConnection;
class TLookupComboBox;

using TKeyInputs = std::vector<std::pair<QString, QVariant>>;

struct TDropDownKeys {
  // The key's field, in the keys read and in the combo's list.
  QString KeyField{};
  // The procedure; empty: the one the combo's list is read by.
  QString Procedure{};
  // Its inputs, asked each time the list drops down.
  std::function<TKeyInputs()> Inputs{};
  // Where it runs; null: where the combo's list is read.
  TADOConnection *Connection = nullptr;
};

// The combo's drop-down offers only the keys read (besides its other
// narrowing); a key read that its list lacks (a record made since the list
// was read) reads the list again. A combo's earlier BeforeDropDown runs
// first.
void OfferKeysFrom(TLookupComboBox *combo, TDropDownKeys keys);
