// Automatic scaling of one axis from its data limits: linear and
// logarithmic numbers, times of day in seconds, dates as day numbers.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Replaces begin, end, first label and step of axis 1..3 by values derived
// from dataMin/dataMax when autoScale of the axis is set; sets the label
// digits, log label form, date classes and time label form it chose.
void qqaxscl(LibraryState& state, double& begin, double& end, double& first, double& step,
             int axis);

}  // namespace plotlib
