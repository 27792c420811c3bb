/*
 * Holds the one process-wide break flag, clear until first set.
 */
#include "host/signals/break_notice.h"

namespace dl {

std::atomic<bool> break_notice{false};

}  // namespace dl
