#include "picture_readers/common/reader_operator.h"

#include <cstring>
#include <new>

#include "picture_readers/common/reader_messages.h"

namespace qv::readers {
namespace {

constexpr const char* kFileParameter = "File";
constexpr const char* kReloadParameter = "Reload";
constexpr const char* kUnableToLoad = "Unable to load file: ";

void setName(OP_InfoCHOPChan* chan, const char* name) {
    if (chan->name != nullptr) {
        chan->name->setString(name);
    }
}

}  // namespace

void ReaderOperator::getGeneralInfo(SOP_GeneralInfo* info, const OP_Inputs*, void*) {
    info->cookEveryFrameIfAsked = false;
    info->directToGPU = false;
}

void ReaderOperator::execute(SOP_Output* output, const OP_Inputs* inputs, void*) {
    try {
        const char* parameter = inputs->getParFilePath(kFileParameter);
        const std::string path = parameter != nullptr ? parameter : "";
        if (path != storedPath_ || reloadRequested_) {
            loadFile(path);
        }
        outputFrame(output, inputs);
    } catch (...) {
        // The host's cook must go on; the geometry of this cook is whatever got written.
    }
    try {
        output->setBoundingBox(BoundingBox(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    } catch (...) {
    }
}

void ReaderOperator::loadFile(const std::string& path) {
    storedPath_ = path;
    reloadRequested_ = false;
    clearFrames();
    if (path.empty()) {
        return;
    }
    std::string message;
    try {
        message = load(path);
    } catch (const std::bad_alloc&) {
        message = kOutOfMemory;
    } catch (...) {
        message = kErrorReadingFile;
    }
    if (message.empty()) {
        lastError_.clear();
    } else {
        clearFrames();
        lastError_ = std::move(message);
    }
}

int32_t ReaderOperator::getNumInfoCHOPChans(void*) {
    return 2 + ownInfoChannelCount();
}

void ReaderOperator::getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void*) {
    try {
        if (index == 0) {
            setName(chan, "file_loaded");
            chan->value = storedPath_.empty() ? 0.0f : 1.0f;
        } else if (index == 1) {
            setName(chan, "file_error");
            chan->value = (!storedPath_.empty() && !lastError_.empty()) ? 1.0f : 0.0f;
        } else if (index >= 2 && index < 2 + ownInfoChannelCount()) {
            ownInfoChannel(index - 2, chan);
        }
    } catch (...) {
    }
}

bool ReaderOperator::getInfoDATSize(OP_InfoDATSize* infoSize, void*) {
    infoSize->rows = 3;
    infoSize->cols = 2;
    infoSize->byColumn = false;
    return true;
}

void ReaderOperator::getErrorString(OP_String* error, void*) {
    try {
        if (!lastError_.empty()) {
            error->setString((kUnableToLoad + lastError_).c_str());
        }
    } catch (...) {
    }
}

void ReaderOperator::getInfoPopupString(OP_String* info, void*) {
    try {
        std::string text;
        if (storedPath_.empty()) {
            text = "No file loaded.";
        } else if (!lastError_.empty()) {
            text = kUnableToLoad + lastError_;
        } else {
            text = "Loaded file: " + storedPath_ + "\n\n" + popupDetails();
        }
        info->setString(text.c_str());
    } catch (...) {
    }
}

void ReaderOperator::setupParameters(OP_ParameterManager* manager, void*) {
    try {
        OP_StringParameter file(kFileParameter);
        file.label = "File";
        manager->appendFile(file);

        OP_NumericParameter reload(kReloadParameter);
        reload.label = "Reload";
        manager->appendPulse(reload);

        appendOwnParameters(manager);
    } catch (...) {
    }
}

void ReaderOperator::pulsePressed(const char* name, void*) {
    if (name != nullptr && std::strcmp(name, kReloadParameter) == 0) {
        reloadRequested_ = true;
    }
}

}  // namespace qv::readers
