// The failure report of the time-series and space-profile writers, and what
// a failure leaves behind in them.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

// Writes the report of a failed read or write on a result file's unit to the
// error unit: an empty line, the message line, the file's name (40
// characters) with " IOSTAT=" and the status code, then the text of the code.
// The three lines are announced to the page counter when the error unit is
// the protocol; when the protocol cannot take them, the screen gets them too.
void report_result_file_fault(int unit, std::string_view message, int ios);

// Whether a status says the file ran out of room (a full drive, the file-size
// limit): what reached the file is then whole up to some record.
bool out_of_room(int ios);

// After a result file ran out of room, or a save of the restart image failed:
// what its unit still holds back cannot follow the part of it that reached
// the file, so the unit drops it (closed and opened again, a direct-access
// unit of records of recl bytes). The number of whole records in the file;
// -1 when it cannot be opened again.
std::int64_t drop_held_records(int unit, int recl);

// Whether a result file lacks a point or picture of the state the run has
// reached, other than the one whose write failed (a run resumed from the
// end's image writes that one again). A restart image of such a state would
// leave a gap in the file that no later run fills, so none is saved; a
// restart goes on from the image saved before. Cleared with the record
// (cb_initialize).
inline bool RESULT_FILES_BEHIND = false;

}  // namespace sim
