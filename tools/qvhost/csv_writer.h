// Appends a CHOP node's output of every frame to a CSV file: a header row of channel names
// (again whenever the names change), then one row per sample.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/chop_channels.h"

namespace qv::qvhost {

class CsvWriter {
  public:
    // Throws HostError when the file cannot be created.
    explicit CsvWriter(const std::filesystem::path& path);
    void append(const host::ChopChannels& channels);
    int64_t rowsWritten() const { return rows_; }

  private:
    std::filesystem::path path_;
    std::ofstream out_;
    std::vector<std::string> header_;
    bool headerWritten_ = false;
    int64_t rows_ = 0;
};

}  // namespace qv::qvhost
