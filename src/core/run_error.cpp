#include "core/run_error.hpp"

#include <cstdio>
#include <utility>

namespace saotables {

namespace {

// Every run-time error the program can report, by number.
constexpr std::pair<int, std::string_view> kErrorTexts[] = {
    // console answers and field input
    {6100, "INTEGER overflow on input"},
    {6101, "invalid INTEGER"},
    {6102, "REAL indefinite ( uninitialized or previous error )"},
    {6103, "invalid REAL"},
    {6104, "REAL math overflow"},
    {6190, "SAO group without a defined layout"},
    {6302, "multiple radix specifiers"},
    {6303, "illegal radix specifier"},
    {6405, "external I/O illegal beyond end of file"},
    {6407, "terminal buffer overflow"},
    {6500, "file not open for reading or file locked"},
    {6501, "end of file encountered"},
    {6510, "illegal character in hexadecimal input"},
    {6520, "gzip data damaged"},
    {6521, "gzip data cut off before their end"},
    // opening files
    {6409, "file name illegal"},
    {6413, "file already open"},
    {6414, "access not allowed"},
    {6415, "file is a directory"},
    {6416, "file not found"},
    {6418, "too many open files"},
    {6420, "file system error"},
    // output
    {6421, "file read-only or locked against writing"},
    {6422, "no space left on device"},
    {6423, "write error"},
    {6205, "A edit descriptor expected for CHARACTER"},
    {6206, "E, F, D or G edit descriptor expected for REAL"},
    {6207, "I edit descriptor expected for INTEGER"},
    {6600, "internal file overflow"},
    {6602, "numeric field bigger than record size"},
};

}  // namespace

std::string_view error_text(int number) {
  for (const auto& [code, text] : kErrorTexts) {
    if (code == number) return text;
  }
  return "";
}

RunError make_error(int number, std::string_view operation, std::string_view file,
                    std::string_view location) {
  return RunError{number, std::string(operation), std::string(file), std::string(location),
                  std::string(error_text(number))};
}

std::string field_location(std::string_view name, long line, long column) {
  std::string text(name);
  text += " line " + std::to_string(line) + " column " + std::to_string(column);
  return text;
}

std::string format_report(const RunError& error) {
  char number[8];
  std::snprintf(number, sizeof number, "%04d", error.number);
  std::string report = "\r\nsaotables(";
  report += error.location.empty() ? error.file : error.location;
  report += ") : run-time error F";
  report += number;
  report += ": " + error.operation + "(" + error.file + ")\r\n- " + error.message + "\r\n";
  return report;
}

}  // namespace saotables
