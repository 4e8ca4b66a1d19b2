// The SOP operator that outputs a controller picture with its corner-hold attributes.
#pragma once

#include "picture_readers/common/reader_operator.h"
#include "picture_readers/showread/pic_reader.h"

namespace qv::readers {

inline constexpr int32_t kMinScanrate = 1000;
inline constexpr int32_t kMaxScanrate = 256000;

class Showread : public ReaderOperator {
  public:
    explicit Showread(const OP_NodeInfo* info);

    const PicData& data() const { return data_; }

  protected:
    qv::Result<void> load(const std::string& path) override;
    void clearFrames() override;
    void outputFrame(SOP_Output* output, const OP_Inputs* inputs) override;
    void appendOwnParameters(OP_ParameterManager* manager) override;

  private:
    PicData data_;
};

}  // namespace qv::readers
