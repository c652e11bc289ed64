// Status codes of the record-oriented file layer. 0 is success and a negative
// value is end of file; every failure maps onto one code of the status-text
// table, so that a report can always name it.
#pragma once

namespace platform::iostat {

constexpr int OK = 0;
constexpr int END_OF_FILE = -1;
constexpr int FORMAT_MISMATCH = 51;     // "Format/data mismatch"
constexpr int INVALID_CHARACTER = 52;   // "Invalid character in field"
constexpr int INPUT_OVERFLOW = 53;      // "Overflow detected by input/output routine"
constexpr int UNABLE_TO_OPEN = 44;      // "Unable to open file"
constexpr int READ_PAST_EOF = 57;       // "Attempt to read past end-of-file"
constexpr int INVALID_UNIT = 60;        // "Invalid external unit identifier"
constexpr int INVALID_RECL = 69;        // "Invalid record length"
constexpr int INCOMPATIBLE_ACCESS = 90; // "File access and properties are incompatible"
constexpr int NOT_CONNECTED = 94;       // "Unit has neither been OPENed nor preconnected"
constexpr int NO_SUCH_RECORD = 95;      // "Invalid direct access record number"
constexpr int RECL_MISMATCH = 108;      // "Direct access record length mismatch"
constexpr int TOO_MANY_FILES = 116;     // "Too many files open"
constexpr int DISK_FULL = 117;          // "Disk full"
constexpr int ALREADY_EXISTS = 125;     // "A file of this name already exists"
constexpr int NO_SUCH_FILE = 128;       // "File does not exist"
constexpr int IN_USE = 134;             // "File already in use"
constexpr int READ_ONLY = 138;          // "Attempt to write to readonly file ..."
constexpr int IS_DIRECTORY = 140;       // "You cannot OPEN a directory"
constexpr int BAD_NAME = 144;           // "Illegal name in OPEN/CLOSE/INQUIRE statement"
constexpr int PATH_NOT_FOUND = 146;     // "File path not found"
constexpr int SYSTEM_ERROR = 156;       // unexpected error of the operating system
constexpr int FILE_SIZE_LIMIT = 192;    // "File size limit exceeded"

// Maps an errno value of a failed system call onto a status code.
int from_errno(int err);

}  // namespace platform::iostat
