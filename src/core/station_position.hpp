// Where the station stands, as its records give it (group 1).
#pragma once

namespace saotables {

// In degrees: latitude north, longitude east.
struct StationPosition {
  float latitude = 0;
  float longitude = 0;
};

}  // namespace saotables
