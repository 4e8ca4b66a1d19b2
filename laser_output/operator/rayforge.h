// The laser output operator: a time-sliced CHOP that streams a SOP as laser samples.
#pragma once

#include <string>
#include <vector>

#include "CHOP_CPlusPlusBase.h"
#include "laser_output/engine/laser_geometry.h"
#include "laser_output/engine/laser_path_engine.h"
#include "laser_output/engine/lookup_curve.h"
#include "laser_output/operator/grid_warp_download.h"

namespace qv::laser {

class Rayforge : public TD::CHOP_CPlusPlusBase {
  public:
    explicit Rayforge(const TD::OP_NodeInfo* info = nullptr);
    ~Rayforge() override;

    void getGeneralInfo(TD::CHOP_GeneralInfo* info, const TD::OP_Inputs* inputs,
                        void* reserved) override;
    bool getOutputInfo(TD::CHOP_OutputInfo* info, const TD::OP_Inputs* inputs,
                       void* reserved) override;
    void getChannelName(int32_t index, TD::OP_String* name, const TD::OP_Inputs* inputs,
                        void* reserved) override;
    void execute(TD::CHOP_Output* output, const TD::OP_Inputs* inputs, void* reserved) override;

    bool getInfoDATSize(TD::OP_InfoDATSize* infoSize, void* reserved) override;
    void getInfoDATEntries(int32_t index, int32_t nEntries, TD::OP_InfoDATEntries* entries,
                           void* reserved) override;
    void getErrorString(TD::OP_String* error, void* reserved) override;

    void setupParameters(TD::OP_ParameterManager* manager, void* reserved) override;

    // The ramp that stands in for a missing corner-hold lookup CHOP.
    const LookupCurve& defaultCornerHoldCurve() const { return defaultCornerHoldCurve_; }

  private:
    void cook(TD::CHOP_Output& output, const TD::OP_Inputs& inputs);
    // Silence and an error text; safe to call from an exception handler.
    void fail(TD::CHOP_Output& output, const char* message, const char* detail = "") noexcept;

    std::string errorText_;
    LaserPathEngine engine_;
    GridWarpDownload gridWarpDownload_;
    // Where the SOP is read into when a frame starts, kept so its storage is reused.
    LaserGeometry sopGeometry_;
    std::vector<std::string> channelNames_;
    LookupCurve defaultCornerHoldCurve_;
};

// Fills every output channel with zeros.
void writeSilence(TD::CHOP_Output& output) noexcept;

}  // namespace qv::laser
