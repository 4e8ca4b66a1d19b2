// Operators that break the rules must not crash or exhaust the host; the host reports them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CHOP_CPlusPlusBase.h"
#include "host/node.h"
#include "host/v2023/adopt.h"

namespace qv::host {
namespace {

// One way of breaking the rules, as data. The defaults describe a harmless CHOP with one channel
// and one sample, and expectedError is a piece of the text the host's first error must contain.
struct Misbehaviour {
    const char* what;
    uint32_t channels = 1;
    uint32_t samples = 1;
    bool timeslice = false;
    float rate = 60.0f;
    bool throwInExecute = false;
    int32_t infoChannels = 0;
    int32_t tableRows = 0;
    const char* expectedError;
};

// Plays back one Misbehaviour through the ordinary CHOP calls, so a new case needs only a new
// table row.
class MisbehavingChop final : public TD::CHOP_CPlusPlusBase {
  public:
    explicit MisbehavingChop(const Misbehaviour& m) : m_(m) {}
    void getGeneralInfo(TD::CHOP_GeneralInfo* info, const TD::OP_Inputs*, void*) override {
        info->timeslice = m_.timeslice;
    }
    bool getOutputInfo(TD::CHOP_OutputInfo* info, const TD::OP_Inputs*, void*) override {
        info->numChannels = static_cast<int32_t>(m_.channels);
        info->numSamples = static_cast<int32_t>(m_.samples);
        info->sampleRate = m_.rate;
        return true;
    }
    void execute(TD::CHOP_Output* output, const TD::OP_Inputs*, void*) override {
        if (m_.throwInExecute)
            throw std::runtime_error("broken cook");
        // Writes only within the sizes the host hands over, so the faults under test are the ones
        // in the table and not stray writes.
        for (int32_t c = 0; c < output->numChannels; ++c) {
            for (int32_t i = 0; i < output->numSamples; ++i)
                output->channels[c][i] = 1.0f;
        }
    }
    int32_t getNumInfoCHOPChans(void*) override { return m_.infoChannels; }
    bool getInfoDATSize(TD::OP_InfoDATSize* size, void*) override {
        size->rows = m_.tableRows;
        // The table is square: 1 << 16 rows and as many columns ask for 2^32 cells, more than a
        // 32-bit count can hold. With 0 rows the CHOP reports no table.
        size->cols = m_.tableRows;
        return m_.tableRows != 0;
    }

  private:
    Misbehaviour m_;
};

TEST(MisbehavingOperator, IsContainedAndReported) {
    // The first case asks for 2^20 channels of 2^20 samples, or 2^40 floats, which the host must
    // refuse before allocating.
    const Misbehaviour cases[] = {
        {"huge output", 1u << 20, 1u << 20, false, 60.0f, false, 0, 0, "refused"},
        {"no sample rate", 2, 1, true, 0.0f, false, 0, 0, "cannot time-slice"},
        {"throwing cook", 1, 1, false, 60.0f, true, 0, 0, "broken cook"},
        {"negative info channels", 1, 1, false, 60.0f, false, -5, 0, "getNumInfoCHOPChans"},
        {"huge info table", 1, 1, false, 60.0f, false, 0, 1 << 16, "info table"},
    };
    for (const auto& m : cases) {
        Node node("bad", PluginInfo{}, v2023::adoptChop(std::make_unique<MisbehavingChop>(m)));
        node.cook();
        EXPECT_TRUE(node.infoChannels().empty()) << m.what;
        EXPECT_FALSE(node.infoTable().present) << m.what;
        // Read after cook(), infoChannels() and infoTable(), so that errors raised by any of the
        // three are included.
        const auto errors = node.hostErrors();
        // Has to stop the test here, because errors[0] is read next.
        ASSERT_FALSE(errors.empty()) << m.what;
        EXPECT_NE(errors[0].find(m.expectedError), std::string::npos)
            << m.what << ": " << errors[0];
    }
}

}  // namespace
}  // namespace qv::host
