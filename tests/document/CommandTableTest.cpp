// A target's command table: which rows carry a command out, and how the rows decide enabling,
// pass it on along the route, or veto it.
#include <gtest/gtest.h>

#include "document/CCommandTable.h"

namespace {

struct CProbe {
    bool on = false;
    int ran = 0;
    void OnRun() { ++ran; }
    void OnUpdateOn(CCmdUI& ui) const { ui.Enable(on); }
    void OnUpdateCheck(CCmdUI& ui) const { ui.SetCheck(on); }
};

enum : int { kAlways = 1, kWhileOn, kChecked, kVetoWhileOff, kNoRow };

constexpr CCommandRow<CProbe> kRows[] = {
    {kAlways, &CProbe::OnRun, nullptr},
    {kWhileOn, &CProbe::OnRun, &CProbe::OnUpdateOn},
    {kChecked, &CProbe::OnRun, &CProbe::OnUpdateCheck},
    {kVetoWhileOff, nullptr, &CProbe::OnUpdateOn},
};

struct CCase {
    int id;
    bool on;
    bool ran;     // OnCommandFrom carried it out
    bool decided; // OnUpdateCommandFrom answered for this target
    bool enabled;
    bool checkable;
    bool checked;
};

class CommandTable : public testing::TestWithParam<CCase> {};

TEST_P(CommandTable, RunsAndDecides) {
    const CCase& c = GetParam();
    CProbe probe;
    probe.on = c.on;
    EXPECT_EQ(OnCommandFrom(kRows, probe, c.id), c.ran);
    EXPECT_EQ(probe.ran, c.ran ? 1 : 0);
    CCmdUI ui{c.id};
    EXPECT_EQ(OnUpdateCommandFrom(kRows, probe, ui), c.decided);
    EXPECT_EQ(ui.enabled, c.enabled);
    EXPECT_EQ(ui.checkable, c.checkable);
    EXPECT_EQ(ui.checked, c.checked);
}

// Enabling never stops a handler here: the platform asks before it routes.
// clang-format off
constexpr CCase kCases[] = {
    // id            on     ran    decided enabled checkable checked
    {kAlways,        false, true,  true,   true,   false,    false},
    {kWhileOn,       true,  true,  true,   true,   false,    false},
    {kWhileOn,       false, true,  true,   false,  false,    false},
    {kChecked,       true,  true,  true,   true,   true,     true},
    {kChecked,       false, true,  true,   true,   true,     false},
    {kVetoWhileOff,  true,  false, false,  true,   false,    false},
    {kVetoWhileOff,  false, false, true,   false,  false,    false},
    {kNoRow,         true,  false, false,  true,   false,    false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, CommandTable, testing::ValuesIn(kCases));

} // namespace
