/*
 * Turns a text such as "XY RGB" into an ordered list of channels and back, and finds a channel's
 * position in that list. Parsing splits at blanks and makes one entry per letter without judging
 * the result; the layout rules are applied separately by validate, which toString also runs,
 * though only to report a breach. The shared "XY RGB" format is built once and handed out by
 * reference.
 */
#include "visualiser/senders/channel_format.h"

#include <iostream>
#include <utility>

namespace qv {

FormatChannel::FormatChannel(std::string group, std::string channel)
    : group_(std::move(group)), channel_(std::move(channel)) {}

bool isColorGroup(std::string_view group) {
    return group == "RGB" || group == "CIE" || group == "Y" || group == "C";
}

ChannelFormat::ChannelFormat(std::vector<FormatChannel> entries) : entries_(std::move(entries)) {}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Rule 1: a multi-letter group lists its letters in order, once per run.
bool spelledOut(const std::vector<FormatChannel>& entries, std::string& message) {
    std::string current;
    std::size_t k = 0;
    for (const FormatChannel& entry : entries) {
        const std::string group = entry.group();
        // One-letter groups leave current and k untouched, so they do not end a run: in "XY Y XY"
        // the last group continues the first, and its X is one channel too many.
        if (group.size() == 1)
            continue;
        if (group != current) {
            current = group;
            k = 0;
        }
        // An empty group is rejected here as well, since k and its size are both 0.
        if (k >= current.size()) {
            message = "Got too many channels (" + entry.channel() + ") for multi-channel " +
                      current + ".";
            return false;
        }
        if (entry.channel() != std::string(1, current[k])) {
            message = "Expected channel " + std::string(1, current[k]) + ", got " +
                      entry.channel() + " in multi-channel " + current + ".";
            return false;
        }
        ++k;
    }
    return true;
}

}  // namespace

ChannelFormat ChannelFormat::parse(std::string_view text) {
    std::vector<FormatChannel> entries;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        const std::string token(text.substr(i, end - i));
        // "XY" becomes two entries, both of group "XY", with the channels "X" and "Y".
        for (char c : token)
            entries.emplace_back(token, std::string(1, c));
        i = end;
    }
    return ChannelFormat(std::move(entries));
}

bool ChannelFormat::validate(std::string& message) const {
    message.clear();
    if (!spelledOut(entries_, message))
        return false;
    // Has to come before the checks below, which read entries 0 to 4 without testing the size.
    if (entries_.size() < 5) {
        message = "Format must contain at least 5 channels (XY COLOR), got only " +
                  std::to_string(entries_.size()) + ".";
        return false;
    }
    // Comparing groups is enough, because spelledOut has already made sure that an XY run starts
    // with X, then Y.
    if (entries_[0].group() != "XY" || entries_[1].group() != "XY") {
        message = "Format must start with channels XY.";
        return false;
    }
    for (std::size_t i = 2; i < 5; ++i) {
        if (!isColorGroup(entries_[i].group())) {
            message = "XY channels must be followed by RGB or CIE.";
            return false;
        }
    }
    return true;
}

std::string ChannelFormat::toString() const {
    std::string message;
    if (!validate(message)) {
        std::cerr << "Invalid channel format turned to string: " << message << std::endl;
    }
    std::string text;
    std::string last;
    bool any = false;
    for (const FormatChannel& entry : entries_) {
        std::string group = entry.group();
        // Only multi-letter groups collapse into one word, so the three RGB entries give "RGB". In
        // "Y Y" each entry is a channel of its own and both are written.
        if (any && group == last && group.size() > 1)
            continue;
        if (any)
            text += ' ';
        text += group;
        last = std::move(group);
        any = true;
    }
    return text;
}

std::int32_t ChannelFormat::indexOf(std::string_view group, std::string_view channel) const {
    if (channel.empty())
        channel = group;
    // Group and channel must both match: in "XY RGB Y", asking for group "Y" with an empty channel
    // gives 5, not the 1 of the Y inside XY. The first match wins.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].group() == group && entries_[i].channel() == channel) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

const ChannelFormat& xyRgbFormat() {
    // A function-local static is built on the first call, so static initialisers elsewhere that
    // call this still get a finished format.
    static const ChannelFormat format = ChannelFormat::parse("XY RGB");
    return format;
}

namespace {
// Builds the shared format while the library loads, before any export runs.
[[maybe_unused]] const ChannelFormat& loadedXyRgb = xyRgbFormat();
}  // namespace

}  // namespace qv
