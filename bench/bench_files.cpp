/*
 * Makes the benchmark's text files and archives when they are first asked for and returns their
 * paths, so that later runs find them on disk. Text and binary files go through Generated, which
 * accepts an existing file by its size; archives go through BenchArchive, which accepts one by its
 * name. Both write under a .partial name beside the target and rename it once the writing has
 * succeeded. The arguments alone fix the content: words, lengths and bytes come from seeded
 * pseudo-random numbers, so a driver can work out a numbered line again without reading the file.
 */
#include "bench/bench_files.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* Words[] = {
    "zantrel", "oskin",  "pelvane", "modem",    "baud",  "sysop",     "upload", "archive",
    "ansi",    "sector", "floppy",  "megabyte", "issue", "shareware", "reader", "bulletin",
};
constexpr std::uint64_t WordCount = sizeof Words / sizeof Words[0];

// Steps a linear congruential generator modulo 2^64 and returns the high 31 bits, as the low bits
// of such a state repeat after short periods. The caller keeps the state, so equal starting states
// give equal sequences.
std::uint64_t NextRandom(std::uint64_t& state) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  return state >> 33;
}

// Words in a fixed pseudo-random order, cut to the length.
std::string Filler(std::string line, std::uint64_t seed, std::size_t length) {
  std::uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
  while (line.size() < length) {
    if (!line.empty()) line += ' ';
    line += Words[NextRandom(state) % WordCount];
  }
  // The last word can run past the length, so a line may end inside a word.
  line.resize(length);
  return line;
}

// Writes a file through a temporary name, so that an interrupted run never
// leaves a short file that a later run would take for a finished one.
template <typename WriteContent>
std::string Generated(const std::string& name, std::uint64_t minimumBytes, WriteContent write) {
  std::string path = BenchDirectory() + "/" + name;
  std::error_code error;
  // For a missing file this sets error instead of throwing, and the file is then generated. One of
  // at least the minimum size is reused without a look at its content, so changed text of the same
  // size needs a new name or the old file deleted.
  auto size = std::filesystem::file_size(path, error);
  if (!error && size >= minimumBytes) return path;
  std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + partial);
  write(file);
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + partial);
  std::filesystem::rename(partial, path);
  return path;
}

void WriteLine(std::FILE* file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file);
  std::fwrite("\r\n", 1, 2, file);
}

}  // namespace

std::string BenchDirectory() {
  std::string directory = ZOP_BENCH_FILES_DIR;
  std::filesystem::create_directories(directory);
  return directory;
}

std::string NumberedLine(std::uint64_t n) {
  char number[24];
  std::snprintf(number, sizeof number, "%07llu", static_cast<unsigned long long>(n));
  std::uint64_t state = n;
  // The remainder is 0 to 38, which gives the 40 to 78 characters. The number has 7 to 20 digits
  // and so is never cut.
  return Filler(number, n, 40 + NextRandom(state) % 39);
}

std::string NumberedFile(std::uint64_t lines) {
  std::uint64_t bytes = 0;
  // The exact size, with 2 bytes of CR LF for each line, so that Generated does not accept a
  // shorter file.
  for (std::uint64_t n = 1; n <= lines; ++n) bytes += NumberedLine(n).size() + 2;
  return Generated("numbered-" + std::to_string(lines) + ".txt", bytes, [lines](std::FILE* file) {
    for (std::uint64_t n = 1; n <= lines; ++n) WriteLine(file, NumberedLine(n));
  });
}

std::string MixedLinesFile(std::uint64_t bytes) {
  return Generated("mixed-" + std::to_string(bytes) + ".txt", bytes, [bytes](std::FILE* file) {
    // One block of lines, written again and again: generating stays cheap.
    std::string block;
    std::uint64_t state = 7;
    while (block.size() < (1u << 20)) {
      // The block's size so far is the seed. It grows by at least 2 bytes a line, so each line
      // gets a seed of its own; the lengths run from 0 to 150.
      block += Filler("", block.size(), NextRandom(state) % 151);
      block += "\r\n";
    }
    // Whole blocks only: the file ends at a line end and may be larger than asked for by less than
    // one block.
    for (std::uint64_t written = 0; written < bytes; written += block.size()) {
      std::fwrite(block.data(), 1, block.size(), file);
    }
  });
}

std::string BinaryFile(std::uint64_t bytes) {
  return Generated("binary-" + std::to_string(bytes) + ".bin", bytes, [bytes](std::FILE* file) {
    std::string block(1u << 20, '\0');
    std::uint64_t state = 11;
    for (std::uint64_t written = 0; written < bytes; written += block.size()) {
      for (char& byte : block) {
        byte = static_cast<char>(NextRandom(state) & 0xFF);
        if (byte == '\x1a') byte = '\0';
      }
      std::fwrite(block.data(), 1, std::min<std::uint64_t>(block.size(), bytes - written), file);
    }
  });
}

std::string OneLineFile(std::uint64_t bytes) {
  return Generated("one-line-" + std::to_string(bytes) + ".txt", bytes + 2, [bytes](std::FILE* file) {
    // The chunk holds only words and spaces, so repeating it brings in no line end before the
    // final CR LF.
    std::string chunk = Filler("", 1, 1u << 20);
    for (std::uint64_t written = 0; written < bytes; written += chunk.size()) {
      std::fwrite(chunk.data(), 1, std::min<std::uint64_t>(chunk.size(), bytes - written), file);
    }
    std::fwrite("\r\n", 1, 2, file);
  });
}

namespace {

const char BenchEditorial[] = "Benchmark issue.\r\nThree lines.\r\nEnd.\r\n";

struct BenchEntry {
  std::string Name;
  std::string Bytes;
  std::uint64_t Zeros = 0;   // zero bytes after Bytes, written a block at a time
  bool SizeUnset = false;
};

// Writes the archive once, through a temporary name.
std::string BenchArchive(const std::string& path, const char* format, const char* filter, const char* options,
                         const std::vector<BenchEntry>& entries) {
  std::error_code error;
  // The name alone decides, so changed entries or options need a new name or the old archive
  // deleted.
  if (std::filesystem::exists(path, error)) return path;
  std::string partial = path + ".partial";
  archive* writer = archive_write_new();
  bool written = archive_write_set_format_by_name(writer, format) == ARCHIVE_OK &&
                 (std::string(filter) == "none" || archive_write_add_filter_by_name(writer, filter) == ARCHIVE_OK) &&
                 (options == nullptr || archive_write_set_options(writer, options) == ARCHIVE_OK) &&
                 archive_write_open_filename(writer, partial.c_str()) == ARCHIVE_OK;
  static const std::string zeros(1 << 20, '\0');
  for (const BenchEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.Name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(item.Bytes.size() + item.Zeros));
    if (item.SizeUnset) archive_entry_unset_size(entry);
    // After a failed step written stays false: later headers and data are skipped, but each entry
    // is still freed.
    written = written && archive_write_header(writer, entry) == ARCHIVE_OK &&
              (item.Bytes.empty() || archive_write_data(writer, item.Bytes.data(), item.Bytes.size()) ==
                                          static_cast<la_ssize_t>(item.Bytes.size()));
    for (std::uint64_t left = item.Zeros; written && left > 0;) {
      std::size_t count = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
      written = archive_write_data(writer, zeros.data(), count) == static_cast<la_ssize_t>(count);
      left -= count;
    }
    archive_entry_free(entry);
  }
  // The close stands before written in the condition so that it also runs after a failure; it can
  // fail itself, as it writes the archive's last part.
  written = archive_write_close(writer) == ARCHIVE_OK && written;
  archive_write_free(writer);
  if (!written) throw std::runtime_error("cannot write " + partial);
  std::filesystem::rename(partial, path);
  return path;
}

std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string IssueArchiveOf(const std::string& file, BenchForm form) {
  const struct {
    const char* Suffix;
    const char* Format;
    const char* Filter;
    const char* Options;
  } forms[] = {{".zip", "zip", "none", "zip:compression=deflate"},
               {".tar.gz", "pax", "gzip", nullptr},
               {".7z", "7zip", "none", nullptr}};
  // The table is indexed by the enum's value, so its rows must keep the order Zip, TarGz,
  // SevenZip.
  const auto& chosen = forms[static_cast<int>(form)];
  std::string path = file + chosen.Suffix;
  std::error_code error;
  // BenchArchive makes the same test, but only after its arguments, with the whole file in memory,
  // have been built.
  if (std::filesystem::exists(path, error)) return path;
  return BenchArchive(path, chosen.Format, chosen.Filter, chosen.Options,
                      {{"README.007", BenchEditorial}, {"FILE1.007", WholeFile(file)}});
}

std::string StreamedZeroZip(int count) {
  std::string path = BenchDirectory() + "/streamed-zeros-" + std::to_string(count) + ".zip";
  std::error_code error;
  // BenchArchive cannot make this test here: it is given the .whole name, which is removed at the
  // end.
  if (std::filesystem::exists(path, error)) return path;
  std::vector<BenchEntry> entries = {{"README.007", BenchEditorial}};
  for (int n = 0; n < count; ++n) {
    entries.push_back({"other/ZEROS" + std::to_string(n) + ".BIN", "", (std::uint64_t{255} << 20), true});
  }
  std::string whole = BenchArchive(path + ".whole", "zip", "none",
                                   "zip:compression=deflate,zip:compression-level=9", entries);
  std::string bytes = WholeFile(whole);
  std::size_t end = bytes.rfind("PK\5\6");
  if (end == std::string::npos) throw std::runtime_error("no end record in " + whole);
  bytes.replace(end, 4, "PK\0\0");
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before the rename.
  std::ofstream(path + ".partial", std::ios::binary) << bytes;
  std::filesystem::rename(path + ".partial", path);
  std::filesystem::remove(whole);
  return path;
}

std::string ManyEntrySevenZip(std::uint64_t count) {
  std::vector<BenchEntry> entries = {{"README.007", BenchEditorial}};
  for (std::uint64_t n = 0; n < count; ++n) entries.push_back({std::to_string(n), ""});
  return BenchArchive(BenchDirectory() + "/many-" + std::to_string(count) + ".7z", "7zip", "none", nullptr,
                      entries);
}

std::string ZerosBeforeFileOneTarXz() {
  std::vector<BenchEntry> entries = {{"README.007", BenchEditorial}};
  // 5 entries of 203 MiB make the 1015 MiB. FILE1.007 comes after them, so a reader going through
  // the stream in order must first decompress them.
  for (int n = 0; n < 5; ++n) entries.push_back({"ZEROS" + std::to_string(n) + ".BIN", "", std::uint64_t{203} << 20});
  entries.push_back({"FILE1.007", WholeFile(NumberedFile(1000))});
  return BenchArchive(BenchDirectory() + "/zeros-before-file1.tar.xz", "pax", "xz", nullptr, entries);
}
