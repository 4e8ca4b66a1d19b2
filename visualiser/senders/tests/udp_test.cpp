// The real UDP path: what receivers on the loopback get is exactly what the senders built.
// The multicast test needs a private network namespace with only lo up (see scripts/).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp_receiver.h"
#include "testing/platform/require_only_loopback.h"
#include "testing/visualiser/recording_sink.h"
#include "testing/visualiser/sender_fixtures.h"
#include "visualiser/decoder/datagram_decoder.h"
#include "visualiser/senders/combined_visualization_sender.h"

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using qv::test::recordingEnvironment;
using qv::test::RecordingSink;
using qv::test::SentDatagram;

namespace {

// Drains a receiver in its own thread so a long burst cannot overflow the socket's buffer.
class Collector {
  public:
    explicit Collector(qv::platform::UdpReceiver receiver)
        : receiver_(std::move(receiver)), thread_([this] { run(); }) {}
    ~Collector() {
        // The flag has to be set before the join, or run() would never end. The join in turn comes
        // before the members the thread uses are destroyed.
        stop_ = true;
        thread_.join();
    }

    // Waits until n datagrams arrived or a generous time passed; then a short while for extras.
    std::vector<Bytes> waitFor(std::size_t n) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (count() < n && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        // Surplus datagrams get time to arrive and make the caller's comparison fail. With n at 0
        // the loop above ends at once and this pause is the whole wait.
        std::this_thread::sleep_for(100ms);
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, as the thread may still be appending.
        return received_;
    }

  private:
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    void run() {
        while (!stop_) {
            // The timeout lets the loop look at stop_ again even when nothing arrives, which keeps
            // the destructor's join short.
            if (auto d = receiver_.receive(20ms)) {
                std::lock_guard lock(mutex_);
                received_.push_back(std::move(*d));
            }
        }
    }

    qv::platform::UdpReceiver receiver_;
    std::mutex mutex_;
    std::vector<Bytes> received_;
    std::atomic<bool> stop_{false};
    // Must stay the last member: members are initialised in order of declaration, and run() uses
    // all the others as soon as the thread starts.
    std::thread thread_;
};

// Without groups it listens on the loopback address, otherwise it joins the groups given. On
// failure it records a test failure and returns null, so callers assert on the pointer before
// using it.
std::unique_ptr<Collector> listen(std::uint16_t port, std::vector<std::string> groups = {}) {
    auto receiver = groups.empty() ? qv::platform::UdpReceiver::bindLoopback(port)
                                   : qv::platform::UdpReceiver::joinGroups(port, groups);
    if (!receiver) {
        ADD_FAILURE() << "cannot listen on port " << port << ": " << receiver.error().text;
        return nullptr;
    }
    // Built in place on the heap, because the thread holds the collector's address and the
    // collector cannot be moved.
    return std::make_unique<Collector>(std::move(*receiver));
}

qv::SampleFrame testFrame(std::size_t n) {
    qv::SampleFrame frame(qv::xyRgbFormat(), 96000);
    frame.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Runs from 0 to just below 1, so positions and two colours change from point to point and
        // misplaced points alter the bytes. Point 100 of 400 gives t = 0.25, x = -0.5 and y = 0.5.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        frame.channels()[0][i] = 2 * t - 1;
        frame.channels()[1][i] = 1 - 2 * t;
        frame.channels()[2][i] = t;
        frame.channels()[3][i] = 1 - t;
        frame.channels()[4][i] = 0.5f;
    }
    return frame;
}

std::vector<Bytes> bytesTo(const RecordingSink& sink, const std::string& address) {
    std::vector<Bytes> out;
    for (const SentDatagram& s : sink.sent) {
        if (s.address == address)
            out.push_back(s.bytes);
    }
    return out;
}

}  // namespace

TEST(RealUdp, PreviewerDatagramsArriveOnLoopbackPort8300) {
    // Listening starts before anything is sent, since UDP does not keep datagrams for a receiver
    // that comes later.
    auto collector = listen(8300);
    ASSERT_TRUE(collector);
    const auto points = testPoints(500);
    auto sink = std::make_shared<RecordingSink>();
    // Both senders get seed 99 and tick 0, so their datagrams can be compared byte for byte. One
    // is recorded and the other is heard by the collector.
    qv::QVGlimpseSender recorded("TouchDesigner", recordingEnvironment(sink, 99, 0));
    qv::QVGlimpseSender real("TouchDesigner", {nullptr, [] { return 99u; }, [] { return 0u; }});
    recorded.send(points, 48, 4);
    real.send(points, 48, 4);
    ASSERT_EQ(sink->sent.size(), 3u);
    const auto received = collector->waitFor(3);
    EXPECT_EQ(received, bytesTo(*sink, "127.0.0.1"));
    for (const Bytes& b : received)
        EXPECT_TRUE(dd::decode(dd::Program::glimpse, b));
}

TEST(RealUdp, MulticastGroupsGetExactlyTheirDatagrams) {
    // Multicast must never leave the machine.
    const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
    // A fatal check, so without isolation the test ends before it listens or sends.
    ASSERT_TRUE(isolated.ok()) << isolated.error().text;

    const std::uint8_t stream = 7;
    auto previewer = listen(8300);
    auto packet1 = listen(5568, {"239.255.7.1"});
    auto packet2 = listen(5568, {"239.255.7.2"});
    auto capture = listen(5568, {"239.255.0.1"});
    auto wysiwyg = listen(5568, {"239.255.1.1"});
    // Shares port 5568 with the joined groups but expects nothing, so a datagram delivered by port
    // alone would show up here.
    auto unjoined = listen(5568, {"239.255.7.3"});
    ASSERT_TRUE(previewer && packet1 && packet2 && capture && wysiwyg && unjoined);

    // The same frame through recorded and real senders with the same seed and clock.
    auto sink = std::make_shared<RecordingSink>();
    qv::CombinedVisualizationSender recorded("TouchDesigner", recordingEnvironment(sink, 5, 77));
    qv::CombinedVisualizationSender real("TouchDesigner",
                                         {nullptr, [] { return 5u; }, [] { return 77u; }});
    for (auto* s : {&recorded, &real}) {
        // These are the ids of all the rows in kVisualiserTargets, so every target gets the frame
        // whatever its default.
        for (int id : {0, 1, 2, 3, 5})
            s->setEnabled(id, true);
        s->nextFrame();
    }
    // 400 points: two datagrams for LightConverse and Depence, two for Capture and WYSIWYG.
    const qv::SampleFrame frame = testFrame(400);
    recorded.visualize(frame, stream, 0.0);
    real.visualize(frame, stream, 0.0);

    const auto expect = [&](Collector& c, const std::string& address) {
        const auto expected = bytesTo(*sink, address);
        // Two empty lists would compare equal, so a target that sent nothing has to fail here. A
        // failed assertion leaves only the lambda, and the other groups are still checked.
        ASSERT_FALSE(expected.empty()) << address;
        EXPECT_EQ(c.waitFor(expected.size()), expected) << address;
        for (const Bytes& b : expected) {
            const auto program = dd::identify(b);
            ASSERT_TRUE(program) << address;
            EXPECT_TRUE(dd::decode(*program, b)) << address;
        }
    };
    expect(*previewer, "127.0.0.1");
    expect(*packet1, "239.255.7.1");
    expect(*packet2, "239.255.7.2");
    expect(*capture, "239.255.0.1");
    expect(*wysiwyg, "239.255.1.1");
    EXPECT_TRUE(unjoined->waitFor(0).empty());

    // A burst of 254 Capture datagrams arrives whole and in order.
    real.setEnabled(0, false);
    recorded.setEnabled(0, false);
    for (auto* s : {&recorded, &real}) {
        for (int id : {1, 2, 5})
            s->setEnabled(id, false);
    }
    sink->sent.clear();
    // A fresh collector, because the earlier one still holds the first frame's datagrams.
    auto burst = listen(5568, {"239.255.0.1"});
    ASSERT_TRUE(burst);
    // 254 * 235 = 59690 points, which fill 254 datagrams of 235 points each.
    const qv::SampleFrame big = testFrame(254 * 235);
    recorded.visualize(big, 0, 0.0);
    real.visualize(big, 0, 0.0);
    ASSERT_EQ(sink->sent.size(), 254u);
    EXPECT_EQ(burst->waitFor(254), bytesTo(*sink, "239.255.0.1"));
}
