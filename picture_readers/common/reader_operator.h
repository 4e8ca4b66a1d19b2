// The SOP operator that both picture file readers are built from: it loads the file named by
// its File parameter when that changes or Reload is pressed, and turns one decoded frame into
// geometry on every cook.
#pragma once

#include <cstdint>
#include <string>

#include "SOP_CPlusPlusBase.h"
#include "platform/result.h"

namespace qv::readers {

class ReaderOperator : public SOP_CPlusPlusBase {
  public:
    ~ReaderOperator() override = default;

    void getGeneralInfo(SOP_GeneralInfo* info, const OP_Inputs* inputs, void* reserved) override;
    void execute(SOP_Output* output, const OP_Inputs* inputs, void* reserved) override;
    void executeVBO(SOP_VBOOutput*, const OP_Inputs*, void*) override {}

    int32_t getNumInfoCHOPChans(void* reserved) override;
    void getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void* reserved) override;
    bool getInfoDATSize(OP_InfoDATSize* infoSize, void* reserved) override;
    void getErrorString(OP_String* error, void* reserved) override;
    void getInfoPopupString(OP_String* info, void* reserved) override;

    void setupParameters(OP_ParameterManager* manager, void* reserved) override;
    void pulsePressed(const char* name, void* reserved) override;

    const std::string& storedPath() const { return storedPath_; }
    const std::string& lastError() const { return lastError_; }

  protected:
    ReaderOperator() = default;

    // Runs the reader on a non-empty path; a failure's text is the reader's message. The frames
    // are replaced by what the reader produced.
    virtual qv::Result<void> load(const std::string& path) = 0;
    // Forgets every frame (before a load and after a failed one).
    virtual void clearFrames() = 0;
    // Writes this cook's frame, if there is one to write.
    virtual void outputFrame(SOP_Output* output, const OP_Inputs* inputs) = 0;
    // The operator's own parameters, declared after File and Reload.
    virtual void appendOwnParameters(OP_ParameterManager* manager) = 0;
    // Info channels after file_loaded and file_error.
    virtual int32_t ownInfoChannelCount() const { return 0; }
    virtual void ownInfoChannel(int32_t, OP_InfoCHOPChan*) {}
    // Text added to the popup after a good load, after the path and two line feeds.
    virtual std::string popupDetails() const { return {}; }

    // A file reader's message (empty on success) as a load's answer.
    static qv::Result<void> loadAnswer(std::string message);

  private:
    void loadFile(const std::string& path);

    std::string storedPath_;
    bool reloadRequested_ = false;
    std::string lastError_;
};

}  // namespace qv::readers
