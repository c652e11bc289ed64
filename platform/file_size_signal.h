// A file that reaches the process's file-size limit. By default the system
// ends the program with SIGXFSZ at the write that passes the limit: no message,
// no end code, and the file is left cut. Every program ignores the signal at
// its start instead, so that the write fails like any other write (status
// FILE_SIZE_LIMIT) and the program reports it and deletes what it must.
#pragma once

namespace platform {

// Called first thing in main.
void ignore_file_size_signal();

}  // namespace platform
