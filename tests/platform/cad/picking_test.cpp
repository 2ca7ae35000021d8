/*
 * Checks that picks on screen can be answered from a script. A ScriptedPicker becomes the
 * application's installed picker while it lives, and getPoint and selectOnScreen use up its queued
 * answers in order. That installed picker is shared state, so each test confines its pickers to a
 * scope.
 */
#include <gtest/gtest.h>

#include "platform/cad/scripted_picker.h"

namespace cad {
namespace {

TEST(CadPicking, ScriptedAnswersPointsAndEsc) {
  Document doc;
  {
    ScriptedPicker picker;
    picker.point(12.5, 40).escape();
    Point3 p = doc.getPoint("Enter/Pick start point for Plan : ");
    EXPECT_EQ(p, (Point3{12.5, 40, 0}));
    try {
      doc.getPoint("Enter/Pick Upper Left point for Table: ");
      FAIL() << "Esc must cancel";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrCancelled);
    }
    // A script that runs short cancels rather than waiting for a screen.
    EXPECT_THROW(doc.getPoint("again"), Error);
    // The prompt that found the script empty is recorded too, so three prompts stand against two
    // queued answers.
    EXPECT_EQ(picker.prompts(),
              (std::vector<std::string>{
                  "Enter/Pick start point for Plan : ", "Enter/Pick Upper Left point for Table: ", "again"}));
  }
  // Without a window or a script nobody can pick: cancelled, never a hang.
  EXPECT_THROW(doc.getPoint("no screen"), Error);
}

TEST(CadPicking, SelectionAnswerOfTheWrongKindSelectsNothing) {
  Document doc;
  Entity& a = doc.modelSpace().addLightWeightPolyline({0, 0, 1, 1});
  ScriptedPicker picker;
  // One answer for each selectOnScreen call below: the point is used up but selects nothing (0),
  // the entity is added (1), and the unknown handle leaves the count at 1.
  picker.point(1, 1).select(std::vector<Entity*>{&a}).select(std::vector<std::string>{"FFFFF"});
  SelectionSet& s = doc.selectionSets().add("SS1");
  s.selectOnScreen();
  EXPECT_EQ(s.count(), 0);
  s.selectOnScreen();
  EXPECT_EQ(s.count(), 1);
  s.selectOnScreen();
  EXPECT_EQ(s.count(), 1) << "an unknown handle picks nothing";
  EXPECT_EQ(picker.pending(), 0u);
}

TEST(CadPicking, PickersNestAndRestore) {
  // Compared with at the end instead of null, so the test holds whatever picker was installed
  // earlier.
  Picker* before = application().installedPicker();
  {
    ScriptedPicker outer;
    {
      ScriptedPicker inner;
      EXPECT_EQ(application().installedPicker(), &inner);
    }
    EXPECT_EQ(application().installedPicker(), &outer);
  }
  EXPECT_EQ(application().installedPicker(), before);
}

}  // namespace
}  // namespace cad
