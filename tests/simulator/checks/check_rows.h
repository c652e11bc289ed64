// Every parameter check of the deck reader, in the order of the check phase,
// written down from the ranges the deck's parameters must keep: the condition
// line each check writes, states just outside its bounds (which must give
// exactly that report) and states on or just inside its bounds (which must
// pass the whole phase).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace checks_test {

using Setter = std::function<void()>;

struct Row {
    std::string line;             // the condition line of the check
    std::vector<Setter> fails;    // each: a state that fails this check
    std::vector<Setter> passes;   // each: a state on an inclusive bound or just inside an exclusive one
    // When no state fails this check alone: the condition lines the failing
    // states report, in order (this check's line among them).
    std::vector<std::string> expected = {};
};

// The rows of all checks but the per-node mesh check, in phase order.
const std::vector<Row>& check_rows();

}  // namespace checks_test
