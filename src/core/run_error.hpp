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
  // A line after the report, where the run has more to say of what it leaves (none: "").
  std::string following{};
};

// The numbers of the run-time errors, the four digits after "F" in a report.
// Console answers and field input:
inline constexpr int kErrorIntegerOverflow = 6100;      // INTEGER overflow on input
inline constexpr int kErrorInvalidInteger = 6101;       // invalid INTEGER
inline constexpr int kErrorRealIndefinite = 6102;       // REAL indefinite
inline constexpr int kErrorInvalidReal = 6103;          // invalid REAL
inline constexpr int kErrorRealOverflow = 6104;         // REAL math overflow
inline constexpr int kErrorGroupWithoutLayout = 6190;   // SAO group without a defined layout
inline constexpr int kErrorMultipleRadix = 6302;        // multiple radix specifiers
inline constexpr int kErrorIllegalRadix = 6303;         // illegal radix specifier
inline constexpr int kErrorBeyondEndOfFile = 6405;      // I/O beyond the end of the file
inline constexpr int kErrorTerminalOverflow = 6407;     // terminal buffer overflow
inline constexpr int kErrorNotOpenForReading = 6500;    // not open for reading, or locked
inline constexpr int kErrorEndOfFile = 6501;            // end of file encountered
inline constexpr int kErrorIllegalHexCharacter = 6510;  // illegal character in hexadecimal
inline constexpr int kErrorGzipDamaged = 6520;          // gzip data damaged
inline constexpr int kErrorGzipCutOff = 6521;           // gzip data cut off before their end
inline constexpr int kErrorXmlNotWellFormed = 6530;     // XML not well-formed
inline constexpr int kErrorXmlOtherRoot = 6531;         // XML root element not read
inline constexpr int kErrorXmlNoNumber = 6532;          // XML attribute value is no number
inline constexpr int kErrorXmlNotRead = 6533;           // XML document not read
inline constexpr int kErrorNotSao = 6540;               // not an SAO or SAO-XML file
// Opening files:
inline constexpr int kErrorIllegalFileName = 6409;   // file name illegal
inline constexpr int kErrorFileAlreadyOpen = 6413;   // file already open
inline constexpr int kErrorAccessNotAllowed = 6414;  // access not allowed
inline constexpr int kErrorIsDirectory = 6415;       // file is a directory
inline constexpr int kErrorFileNotFound = 6416;      // file not found
inline constexpr int kErrorTooManyOpenFiles = 6418;  // too many open files
inline constexpr int kErrorFileSystem = 6420;        // file system error
// Output:
inline constexpr int kErrorReadOnly = 6421;              // read-only or locked against writing
inline constexpr int kErrorNoSpace = 6422;               // no space left on device
inline constexpr int kErrorWrite = 6423;                 // write error
inline constexpr int kErrorTextEditExpected = 6205;      // A edit descriptor expected
inline constexpr int kErrorRealEditExpected = 6206;      // E, F, D or G edit expected
inline constexpr int kErrorIntegerEditExpected = 6207;   // I edit descriptor expected
inline constexpr int kErrorInternalFileOverflow = 6600;  // internal file overflow
inline constexpr int kErrorNumericFieldTooBig = 6602;    // numeric field bigger than record

// Message text of a run-time error number ("" for an unknown number).
std::string_view error_text(int number);

// A RunError whose message is error_text(number).
RunError make_error(int number, std::string_view operation, std::string_view file,
                    std::string_view location);

// The OPEN error of the file `name`, naming it as file and location.
RunError open_error(int number, std::string_view name);

// A report without an error number (number 0): a run that cannot give what it was asked for,
// although nothing failed, written "saotables(<where>) : run-time error: <message>".
RunError make_report(std::string_view where, std::string_view message);

// Location of a field: "<name> line <line> column <column>".
std::string field_location(std::string_view name, long line, long column);

// The report as written to standard error: CR LF, the location prefix, the error line,
// CR LF, "- " and the message, CR LF; then the following line and CR LF, where there is one.
std::string format_report(const RunError& error);

}  // namespace saotables
