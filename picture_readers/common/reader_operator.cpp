/*
 * Runs the shared part of a file reader node: each cook compares the File parameter with the
 * stored path, loads through the derived class if needed, and then lets that class write its
 * frame. The stored path and the last error text are kept between cooks, and the info and error
 * methods report from them. Work that may throw runs inside guardEntry, so a failure does not
 * reach the host.
 */
#include "picture_readers/common/reader_operator.h"

#include <cstring>

#include "picture_readers/common/reader_messages.h"
#include "platform/entry_guard.h"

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
    // The host's cook must go on; the geometry of a failed cook is whatever got written.
    guardEntry([&] {
        const char* parameter = inputs->getParFilePath(kFileParameter);
        const std::string path = parameter != nullptr ? parameter : "";
        if (path != storedPath_ || reloadRequested_) {
            loadFile(path);
        }
        outputFrame(output, inputs);
    });
    // Guarded separately so that the box is set even when the cook above threw.
    guardEntry([&] { output->setBoundingBox(BoundingBox(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)); });
}

qv::Result<void> ReaderOperator::loadAnswer(std::string message) {
    if (message.empty()) {
        return {};
    }
    return qv::Error<>{0, std::move(message)};
}

void ReaderOperator::loadFile(const std::string& path) {
    // Path and flag are updated before the load, so a file that fails is not tried again on every
    // cook, only after a new path or a Reload.
    storedPath_ = path;
    reloadRequested_ = false;
    clearFrames();
    if (path.empty()) {
        return;
    }
    // A load that throws answers the default, a success; the report says what it was instead.
    const char* thrown = nullptr;
    const qv::Result<void> loaded =
        guardEntry([&] { return load(path); },
                   [&](const EntryFailure& failure) {
                       thrown = failure.outOfMemory ? kOutOfMemory : kErrorReadingFile;
                   });
    if (thrown == nullptr && loaded.ok()) {
        lastError_.clear();
    } else {
        // A load may have stored some frames before it failed; dropping them keeps a partial file
        // from being drawn.
        clearFrames();
        lastError_ = thrown != nullptr ? std::string(thrown) : loaded.error().text;
    }
}

int32_t ReaderOperator::getNumInfoCHOPChans(void*) {
    return 2 + ownInfoChannelCount();
}

void ReaderOperator::getInfoCHOPChan(int32_t index, OP_InfoCHOPChan* chan, void*) {
    guardEntry([&] {
        if (index == 0) {
            setName(chan, "file_loaded");
            // Follows the path alone, so after a failed load both file_loaded and file_error read
            // 1.
            chan->value = storedPath_.empty() ? 0.0f : 1.0f;
        } else if (index == 1) {
            setName(chan, "file_error");
            chan->value = (!storedPath_.empty() && !lastError_.empty()) ? 1.0f : 0.0f;
        } else if (index >= 2 && index < 2 + ownInfoChannelCount()) {
            // Derived classes count from 0: host channel 2 is their channel 0.
            ownInfoChannel(index - 2, chan);
        }
    });
}

bool ReaderOperator::getInfoDATSize(OP_InfoDATSize* infoSize, void*) {
    infoSize->rows = 3;
    infoSize->cols = 2;
    infoSize->byColumn = false;
    return true;
}

void ReaderOperator::getErrorString(OP_String* error, void*) {
    guardEntry([&] {
        // Without an error the host's string is left as it was.
        if (!lastError_.empty()) {
            error->setString((kUnableToLoad + lastError_).c_str());
        }
    });
}

void ReaderOperator::getInfoPopupString(OP_String* info, void*) {
    guardEntry([&] {
        std::string text;
        if (storedPath_.empty()) {
            text = "No file loaded.";
        } else if (!lastError_.empty()) {
            text = kUnableToLoad + lastError_;
        } else {
            text = "Loaded file: " + storedPath_ + "\n\n" + popupDetails();
        }
        info->setString(text.c_str());
    });
}

void ReaderOperator::setupParameters(OP_ParameterManager* manager, void*) {
    guardEntry([&] {
        OP_StringParameter file(kFileParameter);
        file.label = "File";
        manager->appendFile(file);

        OP_NumericParameter reload(kReloadParameter);
        reload.label = "Reload";
        manager->appendPulse(reload);

        appendOwnParameters(manager);
    });
}

void ReaderOperator::pulsePressed(const char* name, void*) {
    if (name != nullptr && std::strcmp(name, kReloadParameter) == 0) {
        // Only sets a flag; the load happens in the next execute, so several presses before one
        // cook cause a single load.
        reloadRequested_ = true;
    }
}

}  // namespace qv::readers
