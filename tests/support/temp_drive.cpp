/*
 * Implements the test fixtures: TempDrive makes a unique temporary directory with the two program
 * subdirectories, points $KAVRO_DRIVE_C to it while it lives and, when destroyed, closes every
 * platform unit, restores the variable and deletes the tree. Its file helpers turn Windows names
 * into host paths through platform::host_path and read, write or test those paths. ConsoleCapture
 * routes the platform console to its own string streams until it is destroyed.
 */
#include "tests/support/temp_drive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/drive_path.h"
#include "platform/units.h"

namespace testsupport {

namespace fs = std::filesystem;

TempDrive::TempDrive() {
    // The old value is kept so that the destructor can restore it, and had_old_ tells an unset
    // variable apart from one that was set.
    if (const char* old = std::getenv("KAVRO_DRIVE_C")) {
        had_old_ = true;
        old_value_ = old;
    }
    // mkdtemp replaces the trailing six X characters in place, so it needs a writable copy that
    // ends in a nul byte.
    std::string pattern = (fs::temp_directory_path() / "kavro-drive-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("TempDrive: cannot make a temporary directory");
    }
    root_ = buf.data();
    fs::create_directories(fs::path(root_) / "Kavro_win" / "Kavro_dat");
    fs::create_directories(fs::path(root_) / "Kavro_win" / "Kavro_plot");
    ::setenv("KAVRO_DRIVE_C", root_.c_str(), 1);
}

TempDrive::~TempDrive() {
    // Units are closed first so that none still refers to a file of the drive when the tree is
    // removed.
    platform::close_all_units();
    if (had_old_) {
        ::setenv("KAVRO_DRIVE_C", old_value_.c_str(), 1);
    } else {
        ::unsetenv("KAVRO_DRIVE_C");
    }
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string TempDrive::root() const { return root_; }

std::string TempDrive::host(std::string_view windows_name) const {
    return platform::host_path(windows_name);
}

std::string TempDrive::read_file(std::string_view windows_name) const {
    const std::string path = host(windows_name);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("TempDrive: cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void TempDrive::write_file(std::string_view windows_name, std::string_view bytes) const {
    const fs::path path = host(windows_name);
    // Parent directories are made so that a name in a subdirectory that does not exist yet can
    // still be written.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed before its state is checked, so failures that show up only when the
    // buffer is written out are also reported.
    out.close();
    if (!out) throw std::runtime_error("TempDrive: cannot write " + path.string());
}

bool TempDrive::exists(std::string_view windows_name) const {
    std::error_code ec;
    // With the error_code overload a missing path gives false instead of an exception; a directory
    // also gives false.
    return fs::is_regular_file(host(windows_name), ec);
}

// The streams are members, so they outlive the redirection that the destructor undoes.
ConsoleCapture::ConsoleCapture(std::string_view input) : in_(std::string(input)) {
    platform::redirect_console(&in_, &out_);
}

ConsoleCapture::~ConsoleCapture() { platform::redirect_console(nullptr, nullptr); }

std::string ConsoleCapture::output() const { return out_.str(); }

}  // namespace testsupport
