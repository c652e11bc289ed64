/*
 * Opens and closes whole-file outputs through platform::fopen_whole and fclose_whole. The errno of
 * each failed output goes into state.outputFault, which qqfilerr reads and clears.
 */
#include "plotlib/core/output_file.h"

#include <cerrno>

#include "platform/whole_file.h"

namespace plotlib {

std::FILE* qqoutopn(LibraryState& state, const std::string& path, const char* mode, std::string& temp) {
    temp.clear();
    if (path.empty()) {
        qqoutflt(state, ENOENT);
        return nullptr;
    }
    // errno is cleared so that an open failing without setting it leaves 0, which qqoutflt turns
    // into EIO.
    errno = 0;
    std::FILE* file = platform::fopen_whole(path, mode, temp);
    if (file == nullptr) qqoutflt(state, errno);
    return file;
}

bool qqoutcls(LibraryState& state, std::FILE* file, const std::string& temp, const std::string& path, int failure) {
    const int err = platform::fclose_whole(file, temp, path, failure == 0);
    if (failure == 0 && err == 0) return true;
    // The writer's reason comes first: a stream that failed before may give
    // a vaguer one at its close.
    qqoutflt(state, failure != 0 && (failure != EIO || err == 0) ? failure : err);
    return false;
}

void qqoutflt(LibraryState& state, int err) { state.outputFault = err != 0 ? err : EIO; }

int qqfilerr() {
    LibraryState* state = qqthrst();
    if (state == nullptr) return 0;
    const int err = state->outputFault;
    state->outputFault = 0;
    return err;
}

}  // namespace plotlib
