// What each channel of a SampleFrame holds, written as groups of letters ("XY RGB").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One channel: the group it was written in ("XY", "RGB", "Y", ...) and its own letter.
class FormatChannel {
  public:
    FormatChannel(std::string group, std::string channel);

    std::string group() const { return group_; }
    const std::string& channel() const { return channel_; }

    bool operator==(const FormatChannel&) const = default;

  private:
    std::string group_;
    std::string channel_;
};

// True for exactly "RGB", "CIE", "Y" and "C".
bool isColorGroup(std::string_view group);

// Ordered channel list; an entry's position is the index of its vector in a SampleFrame.
class ChannelFormat {
  public:
    ChannelFormat() = default;
    explicit ChannelFormat(std::vector<FormatChannel> entries);

    // Never fails; checking is left to validate().
    static ChannelFormat parse(std::string_view text);

    // On false, message says why; on true it is emptied.
    bool validate(std::string& message) const;
    // Invalid formats are reported on the standard error stream and written all the same.
    std::string toString() const;
    // An empty channel asks for a one-letter group's own entry. -1 when nothing matches.
    std::int32_t indexOf(std::string_view group, std::string_view channel) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const FormatChannel& operator[](std::size_t index) const { return entries_[index]; }
    const std::vector<FormatChannel>& entries() const { return entries_; }

    bool operator==(const ChannelFormat&) const = default;

  private:
    std::vector<FormatChannel> entries_;
};

// The visualiser's one predefined format, "XY RGB", built at library load.
const ChannelFormat& xyRgbFormat();

}  // namespace qv
