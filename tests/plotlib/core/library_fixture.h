// Fixtures for tests of the library core: a fresh library state per test, a
// scratch working directory, and the bytes written to standard output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plotlib/core/state.h"

namespace coretest {

// Standard output goes into a temporary file while the object lives.
class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        file_ = std::tmpfile();
        if (saved_ >= 0 && file_ != nullptr) dup2(fileno(file_), STDOUT_FILENO);
    }
    ~StdoutCapture() { stop(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written so far; capturing goes on.
    std::string text() {
        std::fflush(stdout);
        std::string out;
        if (file_ == nullptr) return out;
        std::rewind(file_);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
        std::fseek(file_, 0, SEEK_END);
        return out;
    }

private:
    void stop() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
            saved_ = -1;
        }
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// Frees the calling thread's state record, so the next entry call creates it.
inline void reset_library_state() {
    int count = 0;
    plotlib::qqstslot(1, count);
}

// A test with a fresh state and its own empty working directory.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_library_state();
        old_dir_ = std::filesystem::current_path();
        char name[] = "/tmp/plotlib-core-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        reset_library_state();
        std::filesystem::current_path(old_dir_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // The state record, created with its defaults by an entry check that
    // passes at every level (and names the routine "test").
    plotlib::LibraryState& state() { return *plotlib::qqlevel(0, 3, "test"); }

    std::filesystem::path dir_;
    std::filesystem::path old_dir_;
};

}  // namespace coretest
