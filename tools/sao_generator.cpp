// sao_generator: writes a month of synthetic SAO records in the old record layout (or in
// SAO-4), and the same soundings as SAO-XML beside them, for the bundled example, the
// benchmarks and the tests. The values follow a simple model of a
// mid-latitude ionosphere (diurnal foF2, daytime E and F1 layers, sporadic E, a disturbed day
// now and then) with missing values in every form the reader meets in real files.
//
// The output depends only on the options: every random number comes from a small counter-based
// generator keyed by the seed, the day and the time of the sounding, so the same options give
// the same bytes on every platform, and a day looks the same whatever the cadence.
//
// Standard library only; nothing of the program is used.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace saotables {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr int kGroups = 42;  // the old layout carries groups 1 to 42

// ---------------------------------------------------------------------------------------------
// Record layout: how the values of each group are written, and how many a group may hold.

enum class FieldKind : unsigned char { absent, integer, fixed, exponent, text };

struct GroupLayout {
  FieldKind kind = FieldKind::absent;
  int per_line = 0;  // fields per line
  int width = 0;     // columns per field
  int decimals = 0;  // F and E fields
  int capacity = 0;  // most values a reader keeps
};

constexpr GroupLayout Integer(int per_line, int width, int capacity) {
  return {FieldKind::integer, per_line, width, 0, capacity};
}
constexpr GroupLayout Fixed(int per_line, int width, int decimals, int capacity) {
  return {FieldKind::fixed, per_line, width, decimals, capacity};
}
constexpr GroupLayout Exponent(int capacity) { return {FieldKind::exponent, 13, 9, 4, capacity}; }

// Entries 1..42 of the old layout.
std::array<GroupLayout, kGroups + 1> OldLayout() {
  std::array<GroupLayout, kGroups + 1> layout{};
  layout[1] = Fixed(16, 7, 3, 6);
  layout[2] = {FieldKind::text, 1, 120, 0, 1};
  layout[3] = Integer(120, 1, 60);  // 120Z1: decimal digits are valid hexadecimal digits
  layout[4] = Fixed(15, 8, 3, 45);
  layout[5] = Integer(60, 2, 20);
  layout[6] = Fixed(16, 7, 3, 16);
  // Five groups per trace: virtual heights, true heights, amplitudes, Doppler numbers,
  // frequencies (ordinary traces); the extraordinary traces have no true heights.
  for (int first : {7, 12, 17}) {
    const int capacity = first == 7 ? 400 : 150;
    layout[first] = Integer(40, 3, capacity);
    layout[first + 1] = Integer(40, 3, capacity);
    layout[first + 2] = Integer(60, 2, capacity);
    layout[first + 3] = Integer(120, 1, capacity);
    layout[first + 4] = Fixed(20, 6, 3, capacity);
  }
  for (int first : {22, 26, 30}) {
    const int capacity = first == 22 ? 400 : 150;
    layout[first] = Integer(40, 3, capacity);
    layout[first + 1] = Integer(60, 2, capacity);
    layout[first + 2] = Integer(120, 1, capacity);
    layout[first + 3] = Fixed(20, 6, 3, capacity);
  }
  for (int group : {34, 35, 36}) layout[group] = Integer(60, 2, 20);
  for (int group : {37, 38, 39, 40}) layout[group] = Exponent(20);
  layout[41] = Integer(120, 1, 120);
  layout[42] = Exponent(20);
  return layout;
}

// When a record's sounding was made.
struct RecordTime {
  int year = 0, month = 0, day = 0, day_of_year = 0;
  int second = 0;  // of the day, UT
};

// One record to be written: the values of each group (empty: group absent) and the text; for
// SAO-4, the descriptive letters (group 55, empty: absent).
struct Record {
  std::array<std::vector<double>, kGroups + 1> groups;
  std::string text;
  bool sao4 = false;
  std::string letters;
  RecordTime time;
};

// ---------------------------------------------------------------------------------------------
// Fixed-column fields.

struct Output {
  std::FILE* file = nullptr;
  std::string_view line_end;
  std::string buffer;
};

void Flush(Output& out) {
  if (!out.buffer.empty() &&
      std::fwrite(out.buffer.data(), 1, out.buffer.size(), out.file) != out.buffer.size()) {
    throw std::runtime_error("write failed");
  }
  out.buffer.clear();
}

void EndLine(Output& out) {
  out.buffer.append(out.line_end);
  if (out.buffer.size() > (1U << 20)) Flush(out);
}

void PutRightJustified(Output& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) {
    throw std::logic_error("value does not fit its field: " + std::string(text));
  }
  out.buffer.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.buffer.append(text);
}

// Iw: plain decimal, right-justified.
void PutInteger(Output& out, long long value, int width) {
  PutRightJustified(out, std::to_string(value), width);
}

// The value rounded to d decimals, with a 0 before the point when the integer part is zero.
std::string FixedText(double value, int decimals) {
  long long unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  const long long scaled = std::llround(value * static_cast<double>(unit));
  const unsigned long long magnitude = static_cast<unsigned long long>(std::llabs(scaled));
  std::string text = scaled < 0 ? "-" : "";
  text += std::to_string(magnitude / static_cast<unsigned long long>(unit));
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % static_cast<unsigned long long>(unit));
    text += '.';
    text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += fraction;
  }
  return text;
}

// Fw.d: FixedText, right-justified.
void PutFixed(Output& out, double value, int width, int decimals) {
  PutRightJustified(out, FixedText(value, decimals), width);
}

// Ew.dE1: mantissa 0.d...d (the 0 dropped for a negative value, to keep the width), an
// exponent letter, its sign and one digit: 0.1234E+4, -.1234E+4, 0.0000E+0.
void PutExponent(Output& out, double value, int width, int decimals) {
  long long unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  long long mantissa = 0;
  int exponent = 0;
  if (value != 0.0) {
    exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    mantissa =
        std::llround(std::fabs(value) / std::pow(10.0, exponent) * static_cast<double>(unit));
    if (mantissa >= unit) {
      mantissa /= 10;
      ++exponent;
    }
  }
  if (exponent < -9 || exponent > 9) throw std::logic_error("exponent beyond one digit");
  std::string digits = std::to_string(mantissa);
  std::string text = value < 0 ? "-." : "0.";
  text.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
  text += digits;
  text += exponent < 0 ? "E-" : "E+";
  text += static_cast<char>('0' + std::abs(exponent));
  PutRightJustified(out, text, width);
}

// The index (40I3 on two lines), then each present group in its layout: per_line fields to a
// line, the last line holding the remainder, every line starting in column 1.
void WriteSao4Record(Output& out, const Record& record);

void WriteRecord(Output& out, const Record& record,
                 const std::array<GroupLayout, kGroups + 1>& layout) {
  if (record.sao4) {
    WriteSao4Record(out, record);
    return;
  }
  std::array<int, 81> index{};  // entries 43 to 80 stay 0; entry 80 = 0 names the old layout
  for (int group = 1; group <= kGroups; ++group) {
    const GroupLayout& form = layout[group];
    const int count = static_cast<int>(record.groups[group].size());
    if (form.kind == FieldKind::text) {
      index[group] = record.text.empty() ? 0 : 1;
    } else {
      if (count > form.capacity) throw std::logic_error("group count above its capacity");
      index[group] = count;
    }
  }
  for (int entry = 1; entry <= 80; ++entry) {
    PutInteger(out, index[entry], 3);
    if (entry % 40 == 0) EndLine(out);
  }
  for (int group = 1; group <= kGroups; ++group) {
    const GroupLayout& form = layout[group];
    if (index[group] == 0) continue;
    if (form.kind == FieldKind::text) {
      std::string line = record.text;
      line.resize(static_cast<std::size_t>(form.width), ' ');
      out.buffer.append(line);
      EndLine(out);
      continue;
    }
    const std::vector<double>& values = record.groups[group];
    for (std::size_t i = 0; i < values.size(); ++i) {
      switch (form.kind) {
        case FieldKind::integer:
          PutInteger(out, std::llround(values[i]), form.width);
          break;
        case FieldKind::fixed:
          PutFixed(out, values[i], form.width, form.decimals);
          break;
        case FieldKind::exponent:
          PutExponent(out, values[i], form.width, form.decimals);
          break;
        case FieldKind::absent:
        case FieldKind::text:
          break;
      }
      if ((i + 1) % static_cast<std::size_t>(form.per_line) == 0 || i + 1 == values.size()) {
        EndLine(out);
      }
    }
  }
}

// SAO-4.3 (index entry 80 = 5): the constants, the system text, the preface "AA" with the
// time (19 characters), the characteristics with 9999.000 where a value is missing, the edit
// flags and, where the record has them, the descriptive letters. No trace groups.
void WriteSao4Record(Output& out, const Record& record) {
  const RecordTime& t = record.time;
  char preface[32];
  std::snprintf(preface, sizeof preface, "AA%04d%03d%02d%02d%02d%02d%02d", t.year, t.day_of_year,
                t.month, t.day, t.second / 3600, t.second / 60 % 60, t.second % 60);
  std::array<int, 81> index{};
  index[1] = static_cast<int>(record.groups[1].size());
  index[2] = 1;
  index[3] = static_cast<int>(std::strlen(preface));
  index[4] = static_cast<int>(record.groups[4].size());
  index[41] = static_cast<int>(record.groups[41].size());
  index[55] = static_cast<int>(record.letters.size());
  index[80] = 5;
  for (int entry = 1; entry <= 80; ++entry) {
    PutInteger(out, index[entry], 3);
    if (entry % 40 == 0) EndLine(out);
  }
  const auto put_values = [&](const std::vector<double>& values, int per_line, auto put) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      put(values[i]);
      if ((i + 1) % static_cast<std::size_t>(per_line) == 0 || i + 1 == values.size()) EndLine(out);
    }
  };
  put_values(record.groups[1], 16, [&](double v) { PutFixed(out, v, 7, 3); });
  out.buffer.append(record.text.substr(0, 120));
  EndLine(out);
  out.buffer.append(preface);
  EndLine(out);
  put_values(record.groups[4], 15, [&](double v) { PutFixed(out, v, 8, 3); });
  put_values(record.groups[41], 120, [&](double v) { PutInteger(out, std::llround(v), 1); });
  if (!record.letters.empty()) {
    out.buffer.append(record.letters);
    EndLine(out);
  }
}

// ---------------------------------------------------------------------------------------------
// Random numbers: splitmix64 over a counter, keyed by the seed and a stream number.

struct Random {
  std::uint64_t state = 0;
};

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

Random Stream(std::uint64_t seed, std::uint64_t key) { return {Mix(seed ^ Mix(key + 1))}; }

std::uint64_t Next(Random& random) {
  random.state += 0x9e3779b97f4a7c15ULL;
  return Mix(random.state);
}

// Uniform in [0, 1).
double Uniform(Random& random) {
  return static_cast<double>(Next(random) >> 11) * (1.0 / 9007199254740992.0);
}
double Between(Random& random, double low, double high) {
  return low + (high - low) * Uniform(random);
}
bool Chance(Random& random, double probability) { return Uniform(random) < probability; }
// Roughly normal with mean 0 and deviation 1: the sum of four uniforms, rescaled.
double Gauss(Random& random) {
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) sum += Uniform(random);
  return (sum - 2.0) * std::sqrt(3.0);
}

double RoundTo(double value, double step) { return std::round(value / step) * step; }

// ---------------------------------------------------------------------------------------------
// Calendar.

bool IsLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 13> days{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[static_cast<std::size_t>(month)];
}

int DayOfYear(int year, int month, int day) {
  int total = day;
  for (int m = 1; m < month; ++m) total += DaysInMonth(year, m);
  return total;
}

// ---------------------------------------------------------------------------------------------
// The ionosphere model.

struct Station {
  double latitude = 48.1;
  double longitude = 11.6;  // degrees east
  double sunspot_number = 30.0;
};

struct EsEvent {
  double start_hour = 0.0;  // UT
  double hours = 0.0;
  double peak = 0.0;      // MHz
  double height = 105.0;  // km
};

// What stays the same through one day.
struct DayState {
  int day_of_year = 1;
  double foF2_factor = 1.0;
  double height_offset = 0.0;  // km, raised on a disturbed day
  bool f1_layer = true;
  bool spread_f = false;  // night-time spread F hides foF2 now and then
  std::array<double, 3> wave_amplitude{}, wave_period{}, wave_phase{};
  std::vector<EsEvent> es_events;
};

DayState MakeDay(std::uint64_t seed, int year, int month, int day) {
  Random random = Stream(seed, static_cast<std::uint64_t>(year * 10000 + month * 100 + day));
  DayState state;
  state.day_of_year = DayOfYear(year, month, day);
  const bool disturbed = Chance(random, 0.08);
  state.foF2_factor = (disturbed ? 0.72 : 1.0) + 0.07 * Gauss(random);
  state.height_offset = disturbed ? Between(random, 20.0, 40.0) : 5.0 * Gauss(random);
  state.f1_layer = Chance(random, 0.75);
  state.spread_f = Chance(random, 0.3);
  for (std::size_t i = 0; i < 3; ++i) {
    state.wave_amplitude[i] = Between(random, 0.02, 0.06);
    state.wave_period[i] = Between(random, 0.5, 3.0);  // hours
    state.wave_phase[i] = Between(random, 0.0, 2.0 * kPi);
  }
  const int events = static_cast<int>(Uniform(random) * 4.0);  // 0 to 3
  for (int i = 0; i < events; ++i) {
    EsEvent event;
    event.start_hour = Between(random, 0.0, 24.0);
    event.hours = Between(random, 0.5, 4.0);
    event.peak = Between(random, 2.5, 8.0);
    event.height = Between(random, 98.0, 115.0);
    state.es_events.push_back(event);
  }
  return state;
}

// Cosine of the solar zenith angle at the station, hour in UT.
double CosZenith(const Station& station, int day_of_year, double hour) {
  const double declination = -23.44 * kDegree * std::cos(2.0 * kPi / 365.0 * (day_of_year + 10));
  const double local_hour = hour + station.longitude / 15.0;
  const double hour_angle = (local_hour - 12.0) * 15.0 * kDegree;
  const double latitude = station.latitude * kDegree;
  return std::sin(latitude) * std::sin(declination) +
         std::cos(latitude) * std::cos(declination) * std::cos(hour_angle);
}

// The scaled values of one sounding; a value below 0 is missing.
struct Sounding {
  std::array<double, 46> values{};  // group 4 elements 1..45
  std::array<int, 46> flags{};
};

constexpr double kMissing = -1.0;

Sounding ModelSounding(const Station& station, const DayState& day, double hour, Random& random) {
  Sounding s;
  s.values.fill(kMissing);
  const double cos_now = CosZenith(station, day.day_of_year, hour);
  // The F2 layer lags the sun by about two hours.
  const double cos_lagged = CosZenith(station, day.day_of_year, hour - 2.0);
  const double sun = std::pow(std::max(0.0, cos_now), 0.5);
  const double f2_sun = std::pow(std::max(0.0, cos_lagged + 0.1) / 1.1, 0.7);
  double waves = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    waves +=
        day.wave_amplitude[i] * std::sin(2.0 * kPi * hour / day.wave_period[i] + day.wave_phase[i]);
  }
  const bool night = cos_now < 0.0;
  const double solar = 1.0 + 0.004 * (station.sunspot_number - 30.0);

  double foF2 =
      (3.0 + 7.0 * f2_sun) * solar * day.foF2_factor * (1.0 + waves) + 0.08 * Gauss(random);
  foF2 = RoundTo(std::clamp(foF2, 2.0, 12.0), 0.05);
  const bool foF2_hidden = Chance(random, night && day.spread_f ? 0.25 : 0.03);

  double foE = kMissing;
  if (cos_now > 0.1 && !Chance(random, 0.04)) {
    foE = 0.9 * std::pow((180.0 + 1.44 * station.sunspot_number) * cos_now, 0.25) +
          0.03 * Gauss(random);
    foE = RoundTo(std::clamp(foE, 1.0, 3.6), 0.01);
  }
  double foF1 = kMissing;
  if (day.f1_layer && cos_now > 0.4 && !Chance(random, 0.1)) {
    foF1 = (4.25 + 0.01 * station.sunspot_number) * std::pow(cos_now, 0.2) + 0.05 * Gauss(random);
    foF1 = RoundTo(std::min(foF1, foF2 - 0.3), 0.01);
  }
  double fmin = 1.05 + 0.75 * sun + 0.06 * Gauss(random);
  fmin = RoundTo(std::clamp(fmin, 1.0, 2.0), 0.05);

  double foEs = kMissing, hEs = kMissing;
  for (const EsEvent& event : day.es_events) {
    double since = hour - event.start_hour;
    if (since < 0.0) since += 24.0;
    if (since < event.hours) {
      const double shape = std::sin(kPi * since / event.hours);
      foEs = std::max(foEs,
                      std::max(fmin + 0.3, event.peak * (0.4 + 0.6 * shape) + 0.2 * Gauss(random)));
      hEs = event.height + 2.0 * Gauss(random);
    }
  }

  // The base of the F layer sinks from about 265 km at night to about 210 km at noon.
  const double daylight = std::pow(std::clamp((cos_now + 0.1) / 0.7, 0.0, 1.0), 0.7);
  const double hF =
      std::clamp(265.0 - 55.0 * daylight + day.height_offset + 6.0 * Gauss(random), 200.0, 300.0);

  s.values[1] = foF2_hidden ? kMissing : foF2;
  s.values[2] = foF1;
  if (!foF2_hidden) {
    const double m3000 =
        RoundTo(std::clamp(2.95 + 0.5 * f2_sun + 0.04 * Gauss(random) - day.height_offset * 0.004,
                           2.5, 3.8),
                0.01);
    s.values[3] = m3000;
    s.values[4] = RoundTo(foF2 * m3000, 0.001);
  }
  s.values[5] = fmin;
  s.values[6] = foEs < 0.0 ? kMissing : RoundTo(foEs, 0.05);
  s.values[7] = RoundTo(
      std::max(fmin, foE > 0.0 ? foE + 0.2 : fmin + 0.1) + 0.03 * std::fabs(Gauss(random)), 0.05);
  s.values[8] = foE > 0.0 ? RoundTo(fmin + 0.1 + 0.05 * std::fabs(Gauss(random)), 0.05) : kMissing;
  s.values[9] = foE;
  if (!foF2_hidden && !Chance(random, 0.1)) {
    s.values[10] = RoundTo(foF2 + 0.65 + 0.3 * Uniform(random), 0.1);
  }
  s.values[11] = RoundTo(hF, 0.5);
  if (foF1 > 0.0) {
    s.values[12] =
        RoundTo(std::min(320.0, hF + 30.0 + 10.0 * (1.0 - cos_now) + 4.0 * Gauss(random)), 0.5);
  }
  if (foE > 0.0) {
    s.values[13] =
        RoundTo(std::clamp(104.0 + 8.0 * (1.0 - cos_now) + 2.0 * Gauss(random), 100.0, 120.0), 0.5);
    s.values[15] = RoundTo(s.values[13] + 8.0, 0.1);          // zmE
    s.values[16] = RoundTo(20.0 + 2.0 * Gauss(random), 0.1);  // yE
  }
  if (hEs > 0.0) s.values[14] = RoundTo(std::clamp(hEs, 95.0, 125.0), 0.5);
  if (night && day.spread_f) s.values[22] = RoundTo(Between(random, 0.1, 1.2), 0.05);  // FF
  s.values[24] = 3000.0;
  if (!foF2_hidden) {
    s.values[32] = RoundTo(hF + 70.0 + 20.0 * Gauss(random), 0.1);     // zmF2
    s.values[35] = RoundTo(foF2 * (1.0 + 0.1 * Gauss(random)), 0.01);  // model foF2
  }
  for (int k = 1; k <= 14; ++k) {
    if (s.values[static_cast<std::size_t>(k)] >= 0.0 && Chance(random, 0.008)) {
      s.flags[static_cast<std::size_t>(k)] = 1;
    }
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Trace groups: the echo traces behind the characteristics, in the old layout.

void AddTrace(Record& record, int first, bool ordinary, double from, double to, double base,
              double thickness, double step, Random& random) {
  std::vector<double> virtual_heights, true_heights, amplitudes, dopplers, frequencies;
  const int capacity = first == 7 || first == 22 ? 400 : 150;
  for (double f = from; f < to && static_cast<int>(frequencies.size()) < capacity; f += step) {
    const double ratio = std::min(f / to, 0.9995);
    const double retard = 1.0 / std::sqrt(1.0 - ratio * ratio + 0.003) - 1.0;
    virtual_heights.push_back(
        std::min(990.0, std::round(base + thickness * 0.5 * retard + 2.0 * Gauss(random))));
    true_heights.push_back(
        std::round(base - 10.0 + thickness * (1.0 - std::sqrt(1.0 - ratio * ratio))));
    amplitudes.push_back(
        std::round(std::clamp(55.0 - 25.0 * ratio + 5.0 * Gauss(random), 10.0, 99.0)));
    dopplers.push_back(std::floor(Uniform(random) * 8.0));
    frequencies.push_back(RoundTo(f, 0.001));
  }
  if (frequencies.empty()) return;
  int group = first;
  record.groups[static_cast<std::size_t>(group++)] = virtual_heights;
  if (ordinary) record.groups[static_cast<std::size_t>(group++)] = true_heights;
  record.groups[static_cast<std::size_t>(group++)] = amplitudes;
  record.groups[static_cast<std::size_t>(group++)] = dopplers;
  record.groups[static_cast<std::size_t>(group)] = frequencies;
}

void AddTraces(Record& record, const Sounding& s, double step, Random& random) {
  const auto value = [&](int k) { return s.values[static_cast<std::size_t>(k)]; };
  if (value(1) > 0.0) {
    AddTrace(record, 7, true, value(7), value(1), value(11), 160.0, step, random);
    AddTrace(record, 22, false, value(7) + 0.7, value(1) + 0.7, value(11) + 5.0, 160.0, step,
             random);
  }
  if (value(2) > 0.0)
    AddTrace(record, 12, true, value(9) + 0.1, value(2), value(12), 60.0, step, random);
  if (value(9) > 0.0) AddTrace(record, 17, true, value(8), value(9), value(13), 20.0, step, random);
  for (int group : {34, 35, 36}) {
    std::vector<double> medians;
    for (int i = 0; i < 20; ++i) medians.push_back(std::round(Between(random, 20.0, 70.0)));
    record.groups[static_cast<std::size_t>(group)] = medians;
  }
  if (value(1) > 0.0) {
    // True-height coefficients of the F2 layer and the valley: width and depth.
    std::vector<double> coefficients{
        value(32), -48.5 + 3.0 * Gauss(random), 1.25e-2 * (1.0 + 0.1 * Gauss(random)), -3.1e-4, 0.0,
        7.5e-6};
    record.groups[37] = coefficients;
    record.groups[42] = {Between(random, 5.0, 25.0), Between(random, 0.01, 0.2)};
  }
}

// ---------------------------------------------------------------------------------------------
// Options and the schedule of soundings.

struct Options {
  int year = 2005;
  int month = 3;
  Station station;
  int cadence = 15;             // minutes
  int group4_count = 24;        // elements written in group 4 (24 to 45)
  bool traces = false;          // write the full trace groups
  bool example_extras = false;  // the example's 5-minute stretches, gaps and day-end soundings
  bool next_month_record = false;
  bool lf_only = false;
  bool sao4 = false;            // SAO-4 records instead of the old layout (no trace groups)
  double distance = 3000.0;     // group 4 element 24, km
  std::string xml;              // when given: the same soundings as SAO-XML in this file
  std::uint64_t seed = 20050301;
  std::string output = "-";
  std::string folder;           // when given: one file per record in this folder
  std::string text = "Generated soundings of a mid-latitude station";
};

struct SoundingTime {
  int day = 1;
  int second = 0;  // of the day, UT
  bool operator<(const SoundingTime& other) const {
    return day != other.day ? day < other.day : second < other.second;
  }
  bool operator==(const SoundingTime& other) const = default;
};

constexpr int At(int hour, int minute, int second = 0) {
  return hour * 3600 + minute * 60 + second;
}

// Every sounding of the month at the cadence; the example adds its stretches and gaps.
std::vector<SoundingTime> Schedule(const Options& options) {
  const int days = DaysInMonth(options.year, options.month);
  std::vector<SoundingTime> times;
  for (int day = 1; day <= days; ++day) {
    for (int second = 0; second < 86400; second += options.cadence * 60)
      times.push_back({day, second});
  }
  if (!options.example_extras) return times;
  const auto add_stretch = [&](int day, int from, int to, int step) {
    for (int second = from; second <= to; second += step) times.push_back({day, second});
  };
  const auto drop_stretch = [&](int day, int from, int to) {
    std::erase_if(times, [&](const SoundingTime& t) {
      return t.day == day && t.second >= from && t.second <= to;
    });
  };
  add_stretch(5, At(6, 0), At(12, 0), 300);     // a morning campaign at 5 minutes
  add_stretch(14, At(21, 0), At(23, 55), 300);  // runs into the next day's 00 UT
  add_stretch(20, At(11, 0), At(13, 0), 300);
  drop_stretch(11, At(2, 0), At(6, 59));  // sounder down for five hours
  drop_stretch(25, At(9, 15), At(10, 30));
  // Day 22: the schedule slipped by 2 min 30 s for the whole day.
  for (SoundingTime& t : times) {
    if (t.day == 22) t.second = std::min(t.second + At(0, 2, 30), At(23, 59, 59));
  }
  // Soundings in the last five minutes of a day, filed under the next day's 00 UT.
  times.push_back({6, At(23, 57)});
  times.push_back({9, At(23, 59)});
  times.push_back({20, At(23, 56, 40)});
  times.push_back({27, At(23, 58, 30)});
  times.push_back({days, At(23, 56)});  // the month's last day: belongs to the next month
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

constexpr std::uint64_t kSao4Key = 0x5A0400;
constexpr std::string_view kDescriptiveLetters = "ABCDEFGHJKLMNOQRSTUVWXYZ";

// What SAO-4 adds, from a random stream of its own so that the values are those of the old
// layout: gaps as 9999.000, edit flags of every kind (0 autoscaled, 1 edited, 2 model,
// 4 validated, 5 validated and edited), descriptive letters in half the records (a blank for
// an edited or validated value, "/" otherwise, now and then a letter), and now and then an
// unset distance (9999.000) where the distance is 3000 km.
void MakeSao4(Record& record, int count, const Sounding& s, Random random) {
  record.sao4 = true;
  std::vector<double>& values = record.groups[4];
  for (int k = 1; k <= count; ++k) {
    if (s.values[static_cast<std::size_t>(k)] < 0.0 && k != 24) values[static_cast<std::size_t>(k - 1)] = 9999.0;
  }
  std::vector<double>& flags = record.groups[41];
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const bool present = i < values.size() && values[i] != 9999.0;
    const double pick = Uniform(random);
    flags[i] = !present ? 0 : pick < 0.55 ? 0 : pick < 0.75 ? 4 : pick < 0.85 ? 5 : pick < 0.9 ? 1 : 2;
  }
  if (count >= 24 && values[23] == 3000.0 && Chance(random, 0.3)) values[23] = 9999.0;
  if (!Chance(random, 0.5)) return;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int flag = i < flags.size() ? static_cast<int>(flags[i]) : 0;
    char letter = (flag & 5) != 0 ? ' ' : '/';
    if (i < 14 && values[i] != 9999.0 && Chance(random, 0.05)) {
      letter = kDescriptiveLetters[Next(random) % kDescriptiveLetters.size()];
    }
    record.letters += letter;
  }
}

Record MakeRecord(const Options& options, int year, int month, const DayState& day,
                  const SoundingTime& time) {
  const double hour = time.second / 3600.0;
  const std::uint64_t key = static_cast<std::uint64_t>(year) << 40 |
                            static_cast<std::uint64_t>(month) << 32 |
                            static_cast<std::uint64_t>(time.day) << 24 |
                            static_cast<std::uint64_t>(time.second);
  Random random = Stream(options.seed, key);
  const Sounding s = ModelSounding(options.station, day, hour, random);
  Record record;
  const double latitude = options.station.latitude;
  const double sin_latitude = std::sin(latitude * kDegree);
  record.groups[1] = {RoundTo(0.9 * std::sqrt(1.0 + 3.0 * sin_latitude * sin_latitude), 0.001),
                      RoundTo(std::atan(2.0 * std::tan(latitude * kDegree)) / kDegree, 0.01),
                      latitude, options.station.longitude, options.station.sunspot_number};
  record.text = options.text;
  const int day_of_year = DayOfYear(year, month, time.day);
  // Group 3: the eleven digits YY DDD HH MM SS.
  const std::array<std::pair<int, int>, 5> parts{{{year % 100, 2},
                                                  {day_of_year, 3},
                                                  {time.second / 3600, 2},
                                                  {time.second / 60 % 60, 2},
                                                  {time.second % 60, 2}}};
  for (const auto& [number, width] : parts) {
    for (int place = width - 1; place >= 0; --place) {
      int digit = number;
      for (int i = 0; i < place; ++i) digit /= 10;
      record.groups[3].push_back(digit % 10);
    }
  }

  // Group 4: usually the full count; now and then a short group that leaves out the heights
  // (count 12) or everything past the fourteen characteristics (count 14), as some writers do.
  int count = options.group4_count;
  if (Chance(random, 0.012)) count = Chance(random, 0.5) ? 12 : 14;
  const double missing = Chance(random, 0.1) ? 0.0 : 9999.0;  // how this record writes a gap
  for (int k = 1; k <= count; ++k) {
    const double v = s.values[static_cast<std::size_t>(k)];
    record.groups[4].push_back(v < 0.0 ? missing : v);
  }
  for (int k = 1; k <= std::max(count, 14); ++k) {
    record.groups[41].push_back(s.flags[static_cast<std::size_t>(k)]);
  }
  if (count >= 24) record.groups[4][23] = options.distance;
  record.time = {year, month, time.day, day_of_year, time.second};
  if (options.sao4) MakeSao4(record, count, s, Stream(options.seed ^ kSao4Key, key));
  if (options.traces) AddTraces(record, s, 0.05, random);
  return record;
}

// ---------------------------------------------------------------------------------------------
// SAO-XML 5.0: the same record as a <SAORecord>, its values written with the digits of their
// text fields, its traces and a profile from them.

// The URSI code and name of each group-4 element that has one (elements 1 to 32).
struct UrsiName {
  std::string_view id;
  std::string_view name;
  std::string_view units;
};
constexpr std::array<UrsiName, 33> kUrsiNames{{
    {},
    {"00", "foF2", "MHz"},   {"10", "foF1", "MHz"},  {"03", "M(D)", ""},
    {"07", "MUF(D)", "MHz"}, {"42", "fmin", "MHz"},  {"30", "foEs", "MHz"},
    {"80", "fminF", "MHz"},  {"81", "fminE", "MHz"}, {"20", "foE", "MHz"},
    {"51", "fxI", "MHz"},    {"16", "h`F", "km"},    {"04", "h`F2", "km"},
    {"24", "h`E", "km"},     {"34", "h`Es", "km"},   {"90", "hmE", "km"},
    {"83", "yE", "km"},      {},                     {},
    {},                      {},                     {},
    {"86", "FF", "MHz"},     {},                     {},
    {},                      {},                     {},
    {},                      {},                     {},
    {},                      {"92", "hmF2", "km"},
}};

void PutXmlText(Output& out, std::string_view text) {
  for (const char c : text) {
    if (c == '&') {
      out.buffer += "&amp;";
    } else if (c == '<') {
      out.buffer += "&lt;";
    } else if (c == '"') {
      out.buffer += "&quot;";
    } else {
      out.buffer += c;
    }
  }
}

// <tag attributes>values</tag>, twenty values to a line.
void PutXmlList(Output& out, std::string_view tag, std::string_view attributes,
                const std::vector<double>& values, int decimals) {
  out.buffer += "<";
  out.buffer += tag;
  out.buffer += attributes;
  out.buffer += ">";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out.buffer += i % 20 == 0 ? "\n" : " ";
    out.buffer += FixedText(values[i], decimals);
  }
  out.buffer += "\n</";
  out.buffer += tag;
  out.buffer += ">\n";
}

// The traces of groups 7 to 33 (ordinary F2, F1, E with true heights; extraordinary F2, F1, E
// without) and the F2 layer's true heights as a tabulated profile.
void PutXmlTraces(Output& out, const Record& record) {
  struct TraceGroups {
    int first;
    std::string_view layer;
    bool ordinary;
  };
  constexpr std::array<TraceGroups, 6> kTraces{{{7, "F2", true},
                                                {12, "F1", true},
                                                {17, "E", true},
                                                {22, "F2", false},
                                                {26, "F1", false},
                                                {30, "E", false}}};
  int traces = 0;
  for (const TraceGroups& trace : kTraces) traces += record.groups[trace.first].empty() ? 0 : 1;
  if (traces == 0) return;
  out.buffer += "<TraceList Num=\"" + std::to_string(traces) + "\">\n";
  for (const TraceGroups& trace : kTraces) {
    const std::vector<double>& heights = record.groups[trace.first];
    if (heights.empty()) continue;
    const int amplitudes = trace.first + (trace.ordinary ? 2 : 1);
    out.buffer += "<Trace Type=\"standard\" Layer=\"" + std::string(trace.layer) +
                  "\" Polarization=\"" + (trace.ordinary ? "O" : "X") + "\" Num=\"" +
                  std::to_string(heights.size()) + "\">\n";
    PutXmlList(out, "FrequencyList", " Type=\"float\" SigFig=\"5\" Units=\"MHz\"",
               record.groups[amplitudes + 2], 3);
    PutXmlList(out, "RangeList", " Type=\"float\" SigFig=\"5\" Units=\"km\"", heights, 1);
    PutXmlList(out, "TraceValueList", " Name=\"Amplitude\" Type=\"integer\" Units=\"dB\"",
               record.groups[amplitudes], 0);
    PutXmlList(out, "TraceValueList", " Name=\"DopplerShift\" Type=\"integer\"",
               record.groups[amplitudes + 1], 0);
    out.buffer += "</Trace>\n";
  }
  out.buffer += "</TraceList>\n";
  if (record.groups[8].empty()) return;
  out.buffer += "<ProfileList Num=\"1\">\n<Profile Algorithm=\"generator\" AlgorithmVersion=\"1\" "
                "Type=\"vertical\">\n<Tabulated Num=\"" +
                std::to_string(record.groups[8].size()) + "\">\n";
  PutXmlList(out, "AltitudeList", " Type=\"float\" Units=\"km\"", record.groups[8], 1);
  PutXmlList(out, "ProfileValueList", " Name=\"PlasmaFrequency\" Type=\"float\" Units=\"MHz\"",
             record.groups[11], 3);
  // The electron density of each plasma frequency: 1.24e10 f^2 per m^3, f in MHz.
  out.buffer += "<ProfileValueList Name=\"PlasmaDensity\" Type=\"float\" Units=\"m-3\">";
  for (std::size_t i = 0; i < record.groups[11].size(); ++i) {
    const double f = record.groups[11][i];
    char density[32];
    std::snprintf(density, sizeof density, "%s%.4E", i % 20 == 0 ? "\n" : " ", 1.24e10 * f * f);
    out.buffer += density;
  }
  out.buffer += "\n</ProfileValueList>\n</Tabulated>\n</Profile>\n</ProfileList>\n";
}

void PutAttribute(Output& out, std::string_view name, std::string_view value) {
  out.buffer += ' ';
  out.buffer += name;
  out.buffer += "=\"";
  PutXmlText(out, value);
  out.buffer += '"';
}

// The characteristics as the text record gives them: an element for each value it carries (a
// gap written as 9999.000 has none; one written as 0.000 is the value 0), M(D) and MUF(D) only
// where the distance makes them 3000 km values; the edit flag or letter the text gives.
// Now and then an element is named only by its Name, a height's prime an apostrophe.
void PutXmlCharacteristics(Output& out, const Record& record, std::uint64_t key) {
  const std::vector<double>& values = record.groups[4];
  const std::vector<double>& flags = record.groups[41];
  const double distance = values.size() >= 24 ? values[23] : 0.0;
  const bool m3000 = distance == 3000.0 || (record.sao4 && distance == 9999.0);
  out.buffer += "<CharacteristicList>\n";
  for (std::size_t i = 0; i < values.size() && i + 1 < kUrsiNames.size(); ++i) {
    const UrsiName& ursi = kUrsiNames[i + 1];
    if (ursi.id.empty() || values[i] == 9999.0) continue;
    if ((i == 2 || i == 3) && !m3000) continue;
    const std::uint64_t mixed = Mix(key ^ (i + 1));
    out.buffer += "<URSI";
    std::string name(ursi.name);
    if (mixed % 29 != 0) {
      PutAttribute(out, "ID", ursi.id);
    } else if (mixed % 2 == 0 && name.size() > 1 && name[1] == '`') {
      name[1] = '\'';
    }
    PutAttribute(out, "Val", FixedText(values[i], 3));
    PutAttribute(out, "Name", name);
    if (!ursi.units.empty()) PutAttribute(out, "Units", ursi.units);
    PutAttribute(out, "QL", "/");
    const int flag = i < flags.size() ? static_cast<int>(std::llround(flags[i])) : 0;
    if (record.sao4 && i < record.letters.size()) {
      PutAttribute(out, "DL", std::string(1, record.letters[i]));
    } else if (record.sao4 ? (flag & 4) != 0 : false) {
      PutAttribute(out, "Flag", "validated");
    } else if (record.sao4 ? (flag & 1) != 0 : flag == 1) {
      PutAttribute(out, "Flag", "edited");
    }
    out.buffer += " />\n";
    if (i == 0 && values.size() >= 35 && values[34] != 9999.0 && values[34] > 0.0) {
      out.buffer += "<Modeled Name=\"foF2p\" Val=\"" + FixedText(values[34], 3) +
                    "\" Units=\"MHz\" ModelName=\"URSI-88\" />\n";
    }
  }
  out.buffer += "</CharacteristicList>\n";
}

void WriteXmlRecord(Output& out, const Record& record, const Options& options) {
  const RecordTime& t = record.time;
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d -%03d %02d:%02d:%02d.000", t.year, t.month,
                t.day, t.day_of_year, t.second / 3600, t.second / 60 % 60, t.second % 60);
  out.buffer += "<SAORecord FormatVersion=\"5.0\"";
  PutAttribute(out, "StartTimeUTC", stamp);
  PutAttribute(out, "URSICode", "GN000");
  PutAttribute(out, "StationName", "Generated station");
  PutAttribute(out, "GeoLatitude", FixedText(record.groups[1][2], 3));
  PutAttribute(out, "GeoLongitude", FixedText(record.groups[1][3], 3));
  PutAttribute(out, "Source", "Ionosonde");
  PutAttribute(out, "SourceType", "Generated");
  PutAttribute(out, "ScalerType", "manual");
  out.buffer += ">\n<SystemInfo UMLStationID=\"000\">\n<Comments>";
  PutXmlText(out, record.text);
  out.buffer += "</Comments>\n<SolarTerrestrialData>\n<GyroFrequency Val=\"" +
                FixedText(record.groups[1][0], 3) + "\" Altitude=\"300\"/>\n<DipAngle Val=\"" +
                FixedText(record.groups[1][1], 3) + "\" Altitude=\"300\"/>\n<SunSpotNumber Val=\"" +
                FixedText(options.station.sunspot_number, 1) + "\"/>\n</SolarTerrestrialData>\n"
                "</SystemInfo>\n";
  PutXmlCharacteristics(out, record, static_cast<std::uint64_t>(t.day) << 24 |
                                         static_cast<std::uint64_t>(t.second));
  PutXmlTraces(out, record);
  out.buffer += "</SAORecord>\n";
  if (out.buffer.size() > (1U << 20)) Flush(out);
}

// The file name of a record in a folder, as per-sounding writers name them: a station code
// and the time stamp YYYYDDDHHMMSS.
std::string RecordFileName(int year, int month, const SoundingTime& time) {
  char name[40];
  std::snprintf(name, sizeof name, "GN000_%04d%03d%02d%02d%02d.SAO", year,
                DayOfYear(year, month, time.day), time.second / 3600, time.second / 60 % 60,
                time.second % 60);
  return name;
}

// Writes one record where the options say: to the output, or to a file of its own.
void EmitRecord(const Options& options, Output& out, const Record& record, int year, int month,
                const SoundingTime& time, const std::array<GroupLayout, kGroups + 1>& layout) {
  if (options.folder.empty()) {
    WriteRecord(out, record, layout);
    return;
  }
  const std::string path = options.folder + "/" + RecordFileName(year, month, time);
  Output file{std::fopen(path.c_str(), "wb"), out.line_end, {}};
  if (file.file == nullptr) throw std::runtime_error("cannot open " + path);
  WriteRecord(file, record, layout);
  Flush(file);
  if (std::fclose(file.file) != 0) throw std::runtime_error("cannot write " + path);
}

// The records to the output (or the folder), and to `xml` as SAO-XML when it is open.
void WriteMonth(const Options& options, Output& out, Output& xml) {
  const auto layout = OldLayout();
  if (xml.file != nullptr) xml.buffer += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SAORecordList>\n";
  const auto emit = [&](const Record& record, int year, int month, const SoundingTime& time) {
    EmitRecord(options, out, record, year, month, time, layout);
    if (xml.file != nullptr) WriteXmlRecord(xml, record, options);
  };
  int last_day = 0;
  DayState day;
  for (const SoundingTime& time : Schedule(options)) {
    if (time.day != last_day) {
      day = MakeDay(options.seed, options.year, options.month, time.day);
      last_day = time.day;
    }
    emit(MakeRecord(options, options.year, options.month, day, time), options.year,
         options.month, time);
  }
  if (options.next_month_record) {
    const int year = options.month == 12 ? options.year + 1 : options.year;
    const int month = options.month % 12 + 1;
    const SoundingTime first{1, 0};
    emit(MakeRecord(options, year, month, MakeDay(options.seed, year, month, 1), first), year,
         month, first);
  }
  if (xml.file != nullptr) xml.buffer += "</SAORecordList>\n";
  Flush(out);
  if (xml.file != nullptr) Flush(xml);
}

constexpr std::string_view kUsage =
    "usage: sao_generator [--preset example|bench] [--year 1970-2069] [--month 1-12] "
    "[--lat DEG] [--lon DEG] [--cadence MIN] [--group4 24-45] [--traces] [--next-month] "
    "[--lf] [--seed N] [--sao4] [--distance KM] [-o FILE|-] [--folder DIR] [--xml FILE]\n"
    "  --folder DIR  one file per record in DIR (created), named GN000_YYYYDDDHHMMSS.SAO,\n"
    "                instead of one file of them all\n"
    "  --sao4        SAO-4 records (constants, text, preface, characteristics, flags and\n"
    "                letters; no trace groups) instead of the old layout\n"
    "  --distance KM the distance of M(D) and MUF(D), group 4 element 24 (3000)\n"
    "  --xml FILE    the same soundings as SAO-XML 5.0 in FILE too (traces and a profile\n"
    "                with --traces)\n";

void ApplyPreset(Options& options, std::string_view preset) {
  if (preset == "example") {
    options.example_extras = true;
    options.next_month_record = true;
  } else if (preset == "bench") {
    options.cadence = 1;
    options.traces = true;
    options.group4_count = 45;
  } else {
    throw std::invalid_argument("unknown preset");
  }
}

double NumberArgument(const char* text, double low, double high) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= low && value <= high)) {
    throw std::invalid_argument(std::string("bad value: ") + text);
  }
  return value;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // A preset first, wherever it stands, so that the other options can adjust it.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--preset") ApplyPreset(options, args[i + 1]);
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto value = [&]() -> const char* {
      if (i + 1 >= args.size())
        throw std::invalid_argument("missing value after " + std::string(arg));
      return argv[++i + 1];
    };
    if (arg == "--preset") {
      ++i;
    } else if (arg == "--year") {
      options.year = static_cast<int>(NumberArgument(value(), 1970, 2069));
    } else if (arg == "--month") {
      options.month = static_cast<int>(NumberArgument(value(), 1, 12));
    } else if (arg == "--lat") {
      options.station.latitude = NumberArgument(value(), -89.9, 89.9);
    } else if (arg == "--lon") {
      options.station.longitude = NumberArgument(value(), -99.9, 359.9);
    } else if (arg == "--cadence") {
      options.cadence = static_cast<int>(NumberArgument(value(), 1, 1440));
    } else if (arg == "--group4") {
      options.group4_count = static_cast<int>(NumberArgument(value(), 24, 45));
    } else if (arg == "--traces") {
      options.traces = true;
    } else if (arg == "--next-month") {
      options.next_month_record = true;
    } else if (arg == "--lf") {
      options.lf_only = true;
    } else if (arg == "--seed") {
      options.seed = static_cast<std::uint64_t>(NumberArgument(value(), 0, 9.0e15));
    } else if (arg == "-o") {
      options.output = value();
    } else if (arg == "--folder") {
      options.folder = value();
    } else if (arg == "--sao4") {
      options.sao4 = true;
    } else if (arg == "--distance") {
      options.distance = NumberArgument(value(), 0, 9999);
    } else if (arg == "--xml") {
      options.xml = value();
    } else {
      throw std::invalid_argument("unknown option " + std::string(arg));
    }
  }
  return options;
}

int Run(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage.data(), stdout);
      return 0;
    }
  }
  Options options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "sao_generator: %s\n%s", error.what(), kUsage.data());
    return 2;
  }
  Output out;
  out.line_end = options.lf_only ? "\n" : "\r\n";
  if (!options.folder.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(options.folder, failed);
    if (failed) {
      std::fprintf(stderr, "sao_generator: cannot make %s\n", options.folder.c_str());
      return 1;
    }
  }
  out.file = options.output == "-" ? stdout : std::fopen(options.output.c_str(), "wb");
  if (out.file == nullptr) {
    std::fprintf(stderr, "sao_generator: cannot open %s\n", options.output.c_str());
    return 1;
  }
  Output xml{nullptr, "\n", {}};
  if (!options.xml.empty()) {
    xml.file = std::fopen(options.xml.c_str(), "wb");
    if (xml.file == nullptr) {
      std::fprintf(stderr, "sao_generator: cannot open %s\n", options.xml.c_str());
      return 1;
    }
  }
  try {
    WriteMonth(options, out, xml);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sao_generator: %s\n", error.what());
    return 1;
  }
  if (out.file != stdout ? std::fclose(out.file) != 0 : std::fflush(stdout) != 0) {
    std::fprintf(stderr, "sao_generator: cannot write %s\n", options.output.c_str());
    return 1;
  }
  if (xml.file != nullptr && std::fclose(xml.file) != 0) {
    std::fprintf(stderr, "sao_generator: cannot write %s\n", options.xml.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace saotables

int main(int argc, char** argv) { return saotables::Run(argc, argv); }
