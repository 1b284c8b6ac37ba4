// The one error value of the program: where a failure is found it is thrown as a RunError,
// and only the entry point catches it, prints the report and ends the run with status 1.
#pragma once

#include <string>
#include <string_view>

namespace saotables {

struct RunError {
  int number = 0;             // the four digits after "F"
  std::string operation;      // "READ", "OPEN" or "WRITE"
  std::string file;           // the file's name, "CON" for the console
  std::string location;       // where: a file name, optionally with " line N column C"
  std::string message;        // the text after "- "
};

// Message text of a run-time error number ("" for an unknown number).
std::string_view error_text(int number);

// A RunError whose message is error_text(number).
RunError make_error(int number, std::string_view operation, std::string_view file,
                    std::string_view location);

// Location of a field: "<name> line <line> column <column>".
std::string field_location(std::string_view name, long line, long column);

// The report as written to standard error: CR LF, the location prefix, the error line,
// CR LF, "- " and the message, CR LF.
std::string format_report(const RunError& error);

}  // namespace saotables
