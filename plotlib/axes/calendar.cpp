#include "plotlib/axes/calendar.h"

namespace plotlib {

int qqleap(int year) {
    if (year % 4 != 0) return 0;
    if (year % 100 != 0) return 1;
    return year % 400 == 0 ? 1 : 0;
}

}  // namespace plotlib
