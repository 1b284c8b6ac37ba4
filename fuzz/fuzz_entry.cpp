// libFuzzer's entry point for the target named by SAOTABLES_FUZZ_TARGET (see CMakeLists.txt).
#include "fuzz_targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return saotables::fuzz::SAOTABLES_FUZZ_TARGET(data, size);
}
