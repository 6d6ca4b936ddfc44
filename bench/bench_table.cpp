/*
 * Turns lists of measurements into the cells of the results table and prints it as Markdown. The
 * statistics take their list by value and sort that copy, so the caller's order, which PairRatios
 * relies on, stays as it was. An empty list gives NAN, which fails a comparison such as <= and so
 * shows as a goal not met.
 */
#include "bench/bench_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  // Nearest rank: the smallest value with at least that fraction at or below it.
  auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  // For ten values and 0.95 the rank is ceil(9.5) = 10, the largest value. The clamp keeps
  // fraction 0 at the first value.
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<double> PairRatios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  // Values are paired by index, so both lists must be in the same run order; surplus values of the
  // longer list are left out.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i] / b[i]);
  return ratios;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string MedianAndP95(const std::vector<double>& values, int decimals) {
  return Fixed(Median(values), decimals) + " / " + Fixed(Percentile(values, 0.95), decimals);
}

std::string MedianAndRange(const std::vector<double>& values, int decimals) {
  // The iterators below must not be dereferenced for an empty list.
  if (values.empty()) return "";
  auto [least, most] = std::minmax_element(values.begin(), values.end());
  return Fixed(Median(values), decimals) + " (" + Fixed(*least, decimals) + "-" + Fixed(*most, decimals) + ")";
}

const char* YesNo(bool met) { return met ? "yes" : "no"; }

void PrintTable(const std::vector<std::string>& heading, const std::vector<TableRow>& rows) {
  for (const auto& line : heading) std::printf("%s\n", line.c_str());
  std::printf("\n| Figure | ZOP | less | ZOP/less | Goal | Met |\n|---|---|---|---|---|---|\n");
  for (const auto& row : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", row.Figure.c_str(), row.Zop.c_str(),
                row.Less.c_str(), row.Ratio.c_str(), row.Goal.c_str(), row.Met.c_str());
  }
  std::fflush(stdout);
}
