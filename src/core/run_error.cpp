/*
 * Turns a failure into a RunError, and a RunError into the text the user sees. Callers give a
 * number and the names involved; make_error looks the message up in the table, and open_error goes
 * through it. make_report skips the lookup and stores number 0, which format_report takes as the
 * sign to leave out the number and the operation. Nothing here throws a RunError or prints one.
 */
#include "core/run_error.hpp"

#include <cstdio>
#include <utility>

namespace saotables {

namespace {

// Every run-time error the program can report, by number.
constexpr std::pair<int, std::string_view> kErrorTexts[] = {
    // console answers and field input
    {kErrorIntegerOverflow, "INTEGER overflow on input"},
    {kErrorInvalidInteger, "invalid INTEGER"},
    {kErrorRealIndefinite, "REAL indefinite ( uninitialized or previous error )"},
    {kErrorInvalidReal, "invalid REAL"},
    {kErrorRealOverflow, "REAL math overflow"},
    {kErrorGroupWithoutLayout, "SAO group without a defined layout"},
    {kErrorMultipleRadix, "multiple radix specifiers"},
    {kErrorIllegalRadix, "illegal radix specifier"},
    {kErrorBeyondEndOfFile, "external I/O illegal beyond end of file"},
    {kErrorTerminalOverflow, "terminal buffer overflow"},
    {kErrorNotOpenForReading, "file not open for reading or file locked"},
    {kErrorEndOfFile, "end of file encountered"},
    {kErrorIllegalHexCharacter, "illegal character in hexadecimal input"},
    {kErrorGzipDamaged, "gzip data damaged"},
    {kErrorGzipCutOff, "gzip data cut off before their end"},
    {kErrorXmlNotWellFormed, "XML not well-formed"},
    {kErrorXmlOtherRoot, "XML root element not read"},
    {kErrorXmlNoNumber, "XML attribute value is no number"},
    {kErrorXmlNotRead, "XML document not read"},
    {kErrorNotSao, "not an SAO or SAO-XML file"},
    // opening files
    {kErrorIllegalFileName, "file name illegal"},
    {kErrorFileAlreadyOpen, "file already open"},
    {kErrorAccessNotAllowed, "access not allowed"},
    {kErrorIsDirectory, "file is a directory"},
    {kErrorFileNotFound, "file not found"},
    {kErrorTooManyOpenFiles, "too many open files"},
    {kErrorFileSystem, "file system error"},
    // output
    {kErrorReadOnly, "file read-only or locked against writing"},
    {kErrorNoSpace, "no space left on device"},
    {kErrorWrite, "write error"},
    {kErrorTextEditExpected, "A edit descriptor expected for CHARACTER"},
    {kErrorRealEditExpected, "E, F, D or G edit descriptor expected for REAL"},
    {kErrorIntegerEditExpected, "I edit descriptor expected for INTEGER"},
    {kErrorInternalFileOverflow, "internal file overflow"},
    {kErrorNumericFieldTooBig, "numeric field bigger than record size"},
};

}  // namespace

// Scans the table from the top; the numbers in it are distinct, so their order does not matter.
// The view returned points at a string literal and stays valid for the whole run.
std::string_view error_text(int number) {
  for (const auto& [code, text] : kErrorTexts) {
    if (code == number) return text;
  }
  return "";
}

RunError make_error(int number, std::string_view operation, std::string_view file,
                    std::string_view location) {
  // The views are copied into strings, so the error can outlive the caller's buffers; following
  // keeps its empty default.
  return RunError{number, std::string(operation), std::string(file), std::string(location),
                  std::string(error_text(number))};
}

RunError open_error(int number, std::string_view name) {
  return make_error(number, "OPEN", name, name);
}

RunError make_report(std::string_view where, std::string_view message) {
  return RunError{0, "", std::string(where), std::string(where), std::string(message)};
}

std::string field_location(std::string_view name, long line, long column) {
  std::string text(name);
  text += " line " + std::to_string(line) + " column " + std::to_string(column);
  return text;
}

// An open_error of 6416 for "x.sao" comes out as CR LF, "saotables(x.sao) : run-time error F6416:
// OPEN(x.sao)", CR LF, "- file not found", CR LF.
std::string format_report(const RunError& error) {
  const std::string following = error.following.empty() ? "" : error.following + "\r\n";
  if (error.number == 0) {
    return "\r\nsaotables(" + error.location + ") : run-time error: " + error.message + "\r\n" +
           following;
  }
  // Room for seven characters and the NUL; snprintf would cut a longer number short, not write
  // past the end.
  char number[8];
  std::snprintf(number, sizeof number, "%04d", error.number);
  std::string report = "\r\nsaotables(";
  // An error raised without a location still names its file in the prefix.
  report += error.location.empty() ? error.file : error.location;
  report += ") : run-time error F";
  report += number;
  report += ": " + error.operation + "(" + error.file + ")\r\n- " + error.message + "\r\n";
  return report + following;
}

}  // namespace saotables
