// A dialog's enabling declared as rows: decided when declared, when the
// dialog shows, when its caller gives its state and when the dialog asks.

#include "DeclaredEnabling.h"
#include "FormActions.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(DeclaredEnablingTest, TheRowsAreDecidedOnShowInTheCallersStateAndWhenAsked) {
  QDialog dialog;
  auto *panel = new QWidget(&dialog);
  auto *cost = new QLineEdit(panel);
  auto *always = new QLineEdit(&dialog);
  bool mayEditCost = false;
  TDeclaredEnabling *enabling =
      DeclareEnabling(&dialog, {{.Target = panel, .In = InEditing},
                                {.Target = cost, .Also = [&mayEditCost] { return mayEditCost; }}});
  // Decided at once: until told, the dialog edits.
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_FALSE(cost->isEnabled());
  EXPECT_TRUE(always->isEnabled()) << "a control without a row is left alone";

  // What changed is decided again when the dialog shows.
  mayEditCost = true;
  cost->setEnabled(false);
  dialog.show();
  EXPECT_TRUE(cost->isEnabled());

  // A caller in browse: the panel only shows, whatever the line's rights.
  enabling->SetState(0);
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_FALSE(cost->isEnabled()) << "a control inside a disabled panel";
  enabling->SetState(2);
  EXPECT_TRUE(cost->isEnabled());

  mayEditCost = false;
  enabling->Apply();
  EXPECT_FALSE(cost->isEnabled());
  EXPECT_TRUE(panel->isEnabled());
  dialog.hide();
}
