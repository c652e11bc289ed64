#pragma once
namespace sim {
// Tests every deck parameter against its range, reports each failed check and
// ends the run with end code 3 after the last check when any failed.
void run_deck_checks();
}  // namespace sim
