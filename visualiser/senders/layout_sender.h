// A target sender named by its datagram layout: the class of the target whose row holds that
// layout, so that each visualiser program's sender is a type of its own.
#pragma once

#include <string>
#include <utility>

#include "visualiser/senders/target_sender.h"
#include "visualiser/senders/visualiser_targets.h"

namespace qv {

template <const DatagramLayout& Layout>
class LayoutSender final : public TargetSender {
  public:
    explicit LayoutSender(std::string sourceName, SenderEnvironment environment = {})
        : TargetSender(targetOf(Layout), std::move(sourceName), std::move(environment)) {}
};

}  // namespace qv
