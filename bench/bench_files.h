// The benchmark's input files, generated once into bench-files/ of the build
// folder (ZOP_BENCH_FILES_DIR) and reused
// while their size is right: numbered text lines with CR LF line ends (every
// line's text is known, so a driver can check a whole page on screen), a big
// file of mixed line lengths, and a file that is one long line.
#pragma once

#include <cstdint>
#include <string>

// The directory for generated files; made when missing.
std::string BenchDirectory();

// The text of line n (counted from 1) of a numbered file: 40 to 78
// characters, starting with the number.
std::string NumberedLine(std::uint64_t n);

// A file of the given number of numbered lines. Returns its path.
std::string NumberedFile(std::uint64_t lines);

// A file of at least the given size, of text lines from empty to 150
// characters. Returns its path.
std::string MixedLinesFile(std::uint64_t bytes);

// A file of the given size of pseudo-random bytes, any byte but 1Ah (so that
// it is read to its end): a binary file. Returns its path.
std::string BinaryFile(std::uint64_t bytes);

// A file that is one line of the given length, then CR LF. Returns its path.
std::string OneLineFile(std::uint64_t bytes);

// The archive forms the issue is measured in.
enum class BenchForm { Zip, TarGz, SevenZip };

// An archive (a deflated ZIP unless told) of the issue ZOP is measured on:
// the file as FILE1.007 and the three-line README.007 of MakeIssueDirectory.
// Returns its path.
std::string IssueArchiveOf(const std::string& file, BenchForm form = BenchForm::Zip);

// Hostile archives, each generated once:
// a ZIP of the issue's editorial and count entries of zeros each 1 MiB short
// of 256 MiB, whose headers state no size, its end record spoilt so that it
// reads only as a stream;
std::string StreamedZeroZip(int count);
// a 7z of the editorial and count empty entries;
std::string ManyEntrySevenZip(std::uint64_t count);
// a tar.xz of the editorial, 1015 MiB of zeros in five entries, then a
// numbered FILE1.007.
std::string ZerosBeforeFileOneTarXz();
