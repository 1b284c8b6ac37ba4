// Notices held while the inputs are read: a month can give tens of thousands of them.
#pragma once

#include <functional>

#include "report/console.hpp"

namespace saotables {

// Runs `read` with the notices held in a room of 64 KiB and written a block at a time. The
// holding ends before anything else is written, so their bytes reach the file as one write
// each would have put them there; a reading that fails writes them out before its error goes
// on. At a terminal they are shown as they come, for someone may be watching a slow input.
void with_notices_held(Console& notices, const std::function<void()>& read);

}  // namespace saotables
