// A library state with an open output device for the device-layer tests: a
// fresh record at level 1 whose plot file is a temporary file and whose
// record buffer is allocated as grvini allocates it. The record is freed
// when the object goes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"

namespace testsupport {

class PlotDevice {
public:
    PlotDevice(int deviceCode, double deviceScale, int pageWidthDev, int pageHeightDev, int colourDepth) {
        int count = 0;
        plotlib::qqstslot(1, count);
        state_ = plotlib::qqlevel(0, 0, "test");
        state_->level = 1;
        state_->deviceCode = deviceCode;
        state_->deviceScale = deviceScale;
        state_->pageWidthDev = pageWidthDev;
        state_->pageHeightDev = pageHeightDev;
        state_->colourDepth = colourDepth;
        file_ = std::tmpfile();
        state_->plotFile = file_;
        state_->recordBuffer = static_cast<char*>(std::calloc(82, 1));
        state_->recordLength = 80;
        state_->recordFill = 0;
    }
    ~PlotDevice() {
        state_->plotFile = nullptr;
        if (file_ != nullptr) std::fclose(file_);
        plotlib::freeDriverState(plotlib::driverStateOf(*state_));
        state_->driverRecords[plotlib::kDriverState] = nullptr;
        int count = 0;
        plotlib::qqstslot(1, count);
    }
    PlotDevice(const PlotDevice&) = delete;
    PlotDevice& operator=(const PlotDevice&) = delete;

    plotlib::LibraryState& state() { return *state_; }

    // Everything written to the plot file so far.
    std::string written() {
        std::fflush(file_);
        long end = std::ftell(file_);
        std::string bytes(static_cast<size_t>(end), '\0');
        std::rewind(file_);
        size_t got = std::fread(bytes.data(), 1, bytes.size(), file_);
        bytes.resize(got);
        std::fseek(file_, end, SEEK_SET);
        return bytes;
    }
    // What waits in the record buffer.
    std::string waiting() const { return std::string(state_->recordBuffer, static_cast<size_t>(state_->recordFill)); }

private:
    plotlib::LibraryState* state_ = nullptr;
    std::FILE* file_ = nullptr;
};

}  // namespace testsupport
