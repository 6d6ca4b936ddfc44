// The benchmark's one table: a row per figure, ZOP beside less, the ratio
// of the two taken pair by pair, and the goal with whether it was met.
#pragma once

#include <string>
#include <vector>

struct TableRow {
  std::string Figure;
  std::string Zop;
  std::string Less;
  std::string Ratio;
  std::string Goal;
  std::string Met;  // "yes", "no", or empty where there is no goal
};

double Median(std::vector<double> values);
double Percentile(std::vector<double> values, double fraction);
// a[i] / b[i] for each pair.
std::vector<double> PairRatios(const std::vector<double>& a, const std::vector<double>& b);

std::string Fixed(double value, int decimals);
// "median / p95" of the values.
std::string MedianAndP95(const std::vector<double>& values, int decimals);
// "median (min-max)" of the values: the spread over several runs.
std::string MedianAndRange(const std::vector<double>& values, int decimals);
const char* YesNo(bool met);

void PrintTable(const std::vector<std::string>& heading, const std::vector<TableRow>& rows);
