// saotables._native: the month as the program reads it, for the Python package. The inputs are
// read by the program's own reader into its month store, with the interpreter's lock released;
// the month's tables, pages and exports are made by the program's own functions. The package
// (python/saotables/) turns what this module returns into DataFrames. Here: the module and its
// ReadMonth class (pages, exports, pickling); the readings are in package_readings, the columns
// of the frames in month_columns, the month read and its packed store in read_month.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/left_out_spool.hpp"
#include "core/month_in_hand.hpp"
#include "core/month_store.hpp"
#include "core/run_error.hpp"
#include "core/station_code.hpp"
#include "export/characteristic_labels.hpp"
#include "month_columns.hpp"
#include "package_readings.hpp"
#include "read_month.hpp"
#include "report/output_file.hpp"
#include "report/table_page_writer.hpp"
#include "writing/month_writing.hpp"

namespace py = pybind11;

namespace saotables::package {

namespace {

// The fourteen pages as the program writes them into a file.
py::bytes table_pages(const ReadMonth& month) {
  std::string pages;
  {
    const py::gil_scoped_release unlocked;
    const int fd = ::memfd_create("saotables-pages", MFD_CLOEXEC);
    if (fd < 0) throw open_error(kErrorFileSystem, "pages");
    struct Closing {
      int fd;
      ~Closing() { ::close(fd); }
    } closing{fd};
    OutputFile output = make_output_file(fd, "pages", OutputDevice::file, nullptr);
    std::unique_ptr<MonthStore> room;
    std::unique_ptr<const MonthTables> tables_room;
    const MonthInHand& in_hand = month.in_hand;
    write_table_pages(output, store_of(month, room), tables_of(month, tables_room), in_hand.options,
                      in_hand.position.latitude, in_hand.position.longitude);
    flush_output_file(output);
    const off_t size = ::lseek(fd, 0, SEEK_CUR);
    pages.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < pages.size()) {
      const ssize_t got = ::pread(fd, pages.data() + done, pages.size() - done,
                                  static_cast<off_t>(done));
      if (got <= 0) throw make_error(kErrorNotOpenForReading, "READ", "pages", "pages");
      done += static_cast<std::size_t>(got);
    }
  }
  return py::bytes(pages);
}

// A row of Month.left_out_inputs: file, line, column, error, report (0 where none).
using LeftOutRow = std::tuple<std::string, long, long, int, std::string>;

// The month's exports, its left-out.csv listing `left_out`.
void export_files(const ReadMonth& month, const std::string& folder,
                  const std::vector<LeftOutRow>& left_out) {
  const py::gil_scoped_release unlocked;
  LeftOutSpool spool;
  for (const auto& [file, line, column, number, report] : left_out) {
    keep_left_out(spool, {file, line, column, number, report});
  }
  const LeftOutRows rows{&spool, LeftOutRows::Of::run, {}};
  if (month.in_hand.store) {
    write_month_exports(month.in_hand, folder, rows);
    return;
  }
  const MonthInHand& in_hand = month.in_hand;
  write_month_exports({in_hand.month, unpack_store(month.packed), in_hand.position,
                       in_hand.options, in_hand.station},
                      folder, rows);
}

// The characteristics in page order: name, physical unit, the page's unit and its decimals.
py::list characteristics() {
  py::list list;
  const auto& labels = characteristic_labels();
  for (int k = 1; k <= kCharacteristics; ++k) {
    list.append(py::make_tuple(labels[k].name, labels[k].unit, labels[k].table_unit,
                               labels[k].decimals));
  }
  return list;
}

// A month travels to another process of the same build (a pickle, as a cluster's workers send
// their results) as its packed store and the names and position the pages take.
py::tuple month_state(const ReadMonth& month) {
  const MonthInHand& in_hand = month.in_hand;
  std::string packed = in_hand.store ? pack_store(*in_hand.store) : month.packed;
  return py::make_tuple(SAOTABLES_VERSION, sizeof(MonthStore), py::bytes(packed),
                        py::bytes(in_hand.options.station_name),
                        py::bytes(in_hand.options.system_name), in_hand.position.latitude,
                        in_hand.position.longitude,
                        py::bytes(in_hand.station.letters.data(), kStationCodeLength));
}

std::shared_ptr<ReadMonth> month_from_state(const py::tuple& state) {
  if (state.size() != 8 || state[0].cast<std::string>() != SAOTABLES_VERSION ||
      state[1].cast<std::size_t>() != sizeof(MonthStore)) {
    throw std::invalid_argument("a month of another build of saotables");
  }
  auto month = std::make_shared<ReadMonth>();
  MonthInHand& in_hand = month->in_hand;
  in_hand.store = unpack_store(state[2].cast<std::string>());
  in_hand.month = {in_hand.store->run_year, in_hand.store->run_month};
  in_hand.options.station_name = state[3].cast<std::string>();
  in_hand.options.system_name = state[4].cast<std::string>();
  in_hand.position = {state[5].cast<float>(), state[6].cast<float>()};
  const std::string code = state[7].cast<std::string>();
  std::copy_n(code.begin(), std::min(code.size(), kStationCodeLength), in_hand.station.letters.begin());
  complete(*month, Tables::not_kept);
  put_away(*month);
  return month;
}

// A run-time error as the package raises it (saotables._errors.raised_error builds it).
void raise_run_error(const RunError& error) {
  const py::object build = py::module_::import("saotables._errors").attr("raised_error");
  // Names of files need not be UTF-8: the package decodes them as the file system's.
  const py::object raised =
      build(error.number, error.operation, py::bytes(error.file), py::bytes(error.location),
            py::bytes(error.message), py::bytes(format_report(error)));
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
}

}  // namespace

}  // namespace saotables::package

PYBIND11_MODULE(_native, module) {
  using namespace saotables;
  using namespace saotables::package;
  module.doc() = "The program's reader, month store, tables, pages and exports.";
  module.attr("version") = SAOTABLES_VERSION;
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const RunError& error) {
      raise_run_error(error);
    }
  });
  py::class_<ReadMonth, std::shared_ptr<ReadMonth>>(module, "ReadMonth")
      .def("description", &description_of)
      .def("hourly_columns", &hourly_columns)
      .def("statistics_columns", &statistics_columns)
      .def("sounding_columns", &sounding_columns)
      .def("table_pages", &table_pages)
      .def("export", &export_files, py::arg("folder"), py::arg("left_out"))
      .def(py::pickle(&month_state, &month_from_state));
  module.def(
      "read_first_month", &read_first_month_call,
      py::arg("names"), py::arg("station"), py::arg("system"), py::arg("recursive"),
      py::arg("codes"), py::arg("keep_going"), py::arg("drop_repeats"));
  module.def(
      "read_months", &read_months_call,
      py::arg("names"), py::arg("station"), py::arg("system"), py::arg("month"),
      py::arg("recursive"), py::arg("codes"), py::arg("keep_going"), py::arg("drop_repeats"));
  module.def("characteristics", &characteristics);
  module.def("statistics_keys", [] {
    py::list keys;
    for (const StatisticsName& statistic : kStatisticsNames) keys.append(statistic.key);
    return keys;
  });
}
