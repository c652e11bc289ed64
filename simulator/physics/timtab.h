#pragma once
namespace sim {
// Circuit time tables: set-up while TABINI is true, else evaluation at T.
void TIMTAB();
}  // namespace sim
