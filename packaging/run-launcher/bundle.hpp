#pragma once
// The .run file as the launcher reads it (bundle_format.hpp): this program, the payload (a
// ustar archive of the game and its assets), the trailer. The CRC-32C covers every byte before
// its own four, and the payload's offset + size + the trailer must be the file's size: a file
// cut short or with any byte changed is refused before anything is written. The archive may
// hold only folders and regular files with plain relative names and modes of at most 755.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BundleEntry {
  std::string path;                 // relative, "/"-separated, no "." or ".." parts
  bool is_folder = false;
  unsigned mode = 0;                // permission bits, at most 0755
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

class Bundle {
 public:
  // Maps and checks the file; NAME is how the player called it, for the reports.
  Bundle(const std::string& file, const std::string& name);
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;
  ~Bundle();

  const std::vector<BundleEntry>& entries() const { return entries_; }

 private:
  void check_trailer_and_checksum();
  void read_archive(const unsigned char* archive, std::size_t size);
  [[noreturn]] void damaged(const std::string& detail) const;

  std::string name_;
  unsigned char* map_ = nullptr;
  std::size_t size_ = 0;
  std::vector<BundleEntry> entries_;
};
