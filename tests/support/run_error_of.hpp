// Catching the error value an action throws, for the checks of its number, file and location.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "core/run_error.hpp"

namespace saotables::testing {

template <typename Action>
std::optional<RunError> run_error_of(Action&& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
}

// The action throws the WRITE error `number` naming `file`.
template <typename Action>
void expect_write_error(Action&& action, int number, std::string_view file) {
  const std::optional<RunError> error = run_error_of(action);
  ASSERT_TRUE(error.has_value()) << "no error thrown, expected F" << number;
  EXPECT_EQ(error->number, number);
  EXPECT_EQ(error->operation, "WRITE");
  EXPECT_EQ(error->file, file);
  EXPECT_EQ(error->message, error_text(number));
}

}  // namespace saotables::testing
