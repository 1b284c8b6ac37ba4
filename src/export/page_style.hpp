// The style sheet of the export page, written into its head: the page fetches nothing.
#pragma once

#include <string_view>

namespace saotables {

// The class names are tied to the writing code: open_page uses header.summary and .month,
// characteristic_heading .heading, .unit and nav.steps, the stations' table .overview and .number.
// Renaming one side alone loses the styling without an error. The colours named in :root are used
// through var(), so a change there reaches every such rule. "table.overview .number" outranks the
// left alignment of the cells because it names two classes. In print a section is kept on one page
// where it fits. The raw string ends at the first closing bracket followed directly by a double
// quote, so the rules must not contain that pair.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; --ink: #1d2430; --muted: #5b6472; --line: #d9dee6;
  --band: #f3f6fa; --accent: #0b2f5e; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif;
  color: var(--ink); background: #fff; }
header.summary, main { max-width: 1180px; margin: 0 auto; padding: 0 24px; }
header.summary { padding-top: 20px; padding-bottom: 8px; border-bottom: 1px solid var(--line); }
h1 { font-size: 26px; margin: 0 0 4px; }
h1 .month { color: var(--accent); }
h2 { font-size: 21px; margin: 0; }
h2 .unit { font-size: 14px; font-weight: normal; color: var(--muted); margin-left: 8px; }
p.meta { margin: 0 0 12px; color: var(--muted); }
.figures { display: flex; flex-wrap: wrap; gap: 10px 28px; margin: 10px 0 14px; }
.figure b { display: block; font-size: 22px; color: var(--accent); }
.figure span { font-size: 13px; color: var(--muted); }
svg.soundings { width: 100%; max-width: 1130px; height: auto; display: block; }
svg.plot { flex: 0 1 760px; min-width: 0; width: 760px; max-width: 100%; height: auto;
  display: block; margin: 6px 0 10px; }
svg.spark { width: 150px; height: 30px; display: block; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
table.overview { margin: 12px 0 18px; font-size: 14px; }
table.overview th, table.overview td { padding: 3px 12px 3px 0; text-align: left;
  border-bottom: 1px solid var(--line); vertical-align: middle; }
table.overview .number { text-align: right; }
table.overview tr.empty td { color: var(--muted); }
nav.characteristics { display: flex; flex-wrap: wrap; gap: 4px 14px; margin: 6px 0 10px; }
nav.leads { display: flex; flex-wrap: wrap; gap: 4px 18px; margin: 0 0 10px; font-size: 14px; }
nav.leads .files { color: var(--muted); display: flex; flex-wrap: wrap; gap: 4px 10px; }
a { color: #0b4a8f; text-decoration: none; }
a:hover { text-decoration: underline; }
section.characteristic { padding: 22px 0 12px; border-bottom: 1px solid var(--line); }
.heading { display: flex; flex-wrap: wrap; align-items: baseline; justify-content: space-between;
  gap: 6px 20px; }
nav.steps { font-size: 13px; display: flex; gap: 14px; }
.table-scroll { overflow-x: auto; }
table.days { font-size: 11px; line-height: 1.2; }
table.days th, table.days td { padding: 2px 3px; text-align: right; min-width: 34px;
  border: 1px solid #eef1f5; white-space: nowrap; }
table.days thead th { background: var(--band); color: var(--muted); font-weight: normal; }
table.days th.day { min-width: 26px; color: var(--muted); font-weight: normal; background: var(--band); }
table.days td.v1 { background: #f1f6fb; } table.days td.v2 { background: #dde9f5; }
table.days td.v3 { background: #c3d8ee; } table.days td.v4 { background: #a4c4e5; }
table.days td.v5 { background: #82acd9; }
table.days td.edited { font-weight: bold; }
table.days sup { font-size: 9px; color: #8a4b00; margin-left: 1px; }
table.days tbody.statistics th, table.days tbody.statistics td { background: #fbf7ee;
  border-color: #eee6d6; }
table.days tbody.statistics tr:first-child th, table.days tbody.statistics tr:first-child td {
  border-top: 2px solid #cdbf9f; font-weight: bold; }
p.empty-month { font-size: 17px; padding: 10px 14px; background: #fbf7ee;
  border-left: 4px solid #cdbf9f; }
.plot-row { display: flex; flex-wrap: wrap; gap: 0 28px; align-items: flex-start; }
dl.facts { flex: 1 1 220px; margin: 40px 0 12px; font-size: 14px; }
dl.facts dt { font-size: 12px; color: var(--muted); }
dl.facts dd { margin: 0; }
dl.facts dd + dt { margin-top: 10px; }
p.note { font-size: 12px; color: var(--muted); margin: 6px 0 0; }
@media print { section.characteristic { break-inside: avoid-page; } a { color: inherit; } }
)";

}  // namespace saotables
