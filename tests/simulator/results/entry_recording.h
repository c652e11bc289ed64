// The library entries that a piece of the simulator calls, recorded through
// the entries' test seam while the object lives: one line per call, the name
// followed by its texts in quotes (at their full descriptor length) and its
// numbers, e.g. `COLOR "BLUE   "` or `LINE 432 725 2790 725`.
#pragma once

#include <string>
#include <vector>

#include "plotlib/life/entry_seam.h"

namespace livetest {

class EntryRecording {
public:
    EntryRecording() { plotlib::qqentrec(&EntryRecording::take, this); }
    ~EntryRecording() { plotlib::qqentrec(nullptr, nullptr); }
    EntryRecording(const EntryRecording&) = delete;
    EntryRecording& operator=(const EntryRecording&) = delete;

    std::vector<std::string> calls;

    // The calls from the first one named `from` up to (without) the next one
    // named `to` after it; empty when `from` is missing.
    std::vector<std::string> between(const std::string& from, const std::string& to) const {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& c : calls) {
            if (!in && c.rfind(from, 0) == 0) in = true;
            else if (in && c.rfind(to, 0) == 0) break;
            if (in) out.push_back(c);
        }
        return out;
    }

private:
    static void take(void* context, const plotlib::EntryCall& call) {
        std::string line = call.name;
        for (int i = 0; i < call.textCount; ++i) line += " \"" + std::string(call.texts[i]) + "\"";
        for (int i = 0; i < call.numberCount; ++i) line += " " + std::to_string(call.numbers[i]);
        static_cast<EntryRecording*>(context)->calls.push_back(line);
    }
};

}  // namespace livetest
