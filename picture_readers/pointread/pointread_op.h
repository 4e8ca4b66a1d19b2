// The SOP operator that outputs one frame of an ILDA file.
#pragma once

#include "picture_readers/common/reader_operator.h"
#include "picture_readers/pointread/ilda_reader.h"

namespace qv::readers {

// Holds the decoded file in data_, from which outputFrame picks a frame without touching the file
// again.
class Pointread : public ReaderOperator {
  public:
    explicit Pointread(const OP_NodeInfo* info);

    // A reference to the live data: a later load or clearFrames changes what it shows.
    const IldaData& data() const { return data_; }

  protected:
    qv::Result<void> load(const std::string& path) override;
    void clearFrames() override;
    void outputFrame(SOP_Output* output, const OP_Inputs* inputs) override;
    void appendOwnParameters(OP_ParameterManager* manager) override;
    // Must agree with ownInfoChannel, which answers for index 0 alone.
    int32_t ownInfoChannelCount() const override { return 1; }
    void ownInfoChannel(int32_t index, OP_InfoCHOPChan* chan) override;
    std::string popupDetails() const override;

  private:
    IldaData data_;
};

}  // namespace qv::readers
