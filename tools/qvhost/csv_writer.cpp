/*
 * Writes blocks of channels as CSV rows to one stream that stays open between calls. The last
 * header is remembered, so a block with the same names continues below the earlier rows.
 */
#include "tools/qvhost/csv_writer.h"

#include "host/host_error.h"
#include "tools/qvhost/number_text.h"

namespace qv::qvhost {

CsvWriter::CsvWriter(const std::filesystem::path& path) : path_(path), out_(path) {
    if (!out_)
        throw host::HostError("cannot create " + path.string());
}

void CsvWriter::append(const host::ChopChannels& channels) {
    std::vector<std::string> names;
    for (const auto& channel : channels.channels)
        names.push_back(channel.name);
    // The flag covers a first block without channels, whose empty name list would equal the
    // initial header_.
    if (!headerWritten_ || names != header_) {
        for (size_t i = 0; i < names.size(); ++i)
            out_ << (i ? "," : "") << names[i];
        out_ << '\n';
        header_ = std::move(names);
        headerWritten_ = true;
    }
    const int32_t samples = channels.numSamples();
    std::string row;
    for (int32_t s = 0; s < samples; ++s) {
        row.clear();
        for (size_t c = 0; c < channels.channels.size(); ++c) {
            const auto& values = channels.channels[c].samples;
            if (c)
                row += ',';
            // A channel with fewer samples than the block is filled up with 0, so each row keeps
            // one column per channel.
            row += numberText(static_cast<size_t>(s) < values.size() ? values[s] : 0.0f);
        }
        out_ << row << '\n';
    }
    rows_ += samples;
    if (!out_)
        throw host::HostError("cannot write " + path_.string());
}

}  // namespace qv::qvhost
