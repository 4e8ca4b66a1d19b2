/*
 * Runs ReaderOperator::execute with a reader that throws on demand, to check that no exception
 * reaches the host. Each case cooks twice with the same path: the first cook must turn the
 * exception into an error text or swallow it, the second must not load again.
 */
#include "picture_readers/common/reader_operator.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "testing/readers/raw_inputs.h"
#include "testing/readers/recording_sop_output.h"

namespace qv::readers {
namespace {

// Keeps the text the operator sets. The host owns such strings, so the destructor hook reports a
// test failure if the operator tries to delete one.
class HostString : public OP_String {
  public:
    void setString(const char* data) override { text = data; }
    std::string text;

  private:
    void* scalarDeletingDestructor(unsigned int) override {
        ADD_FAILURE() << "the operator deleted the host's string";
        return this;
    }
};

// A reader whose load and output fail the way a real one could.
class FailingReader : public ReaderOperator {
  public:
    enum class Failure { None, OutOfMemory, Other, Output };
    Failure failure = Failure::None;
    int loads = 0;

  protected:
    qv::Result<void> load(const std::string&) override {
        // Counted before the throw, so failed attempts are included.
        ++loads;
        switch (failure) {
            case Failure::OutOfMemory:
                throw std::bad_alloc();
            case Failure::Other:
                throw std::runtime_error("boom");
            // Output also lands here: its load succeeds and the exception comes later, from
            // outputFrame.
            default:
                return {};
        }
    }
    void clearFrames() override {}
    void outputFrame(SOP_Output*, const OP_Inputs*) override {
        if (failure == Failure::Output) {
            throw std::bad_alloc();
        }
    }
    void appendOwnParameters(OP_ParameterManager*) override {}
};

TEST(ReaderOperator, ExceptionsInALoadBecomeFailedLoads) {
    const struct {
        FailingReader::Failure failure;
        const char* error;
    } cases[] = {
        {FailingReader::Failure::OutOfMemory, "Unable to load file: Out of memory."},
        {FailingReader::Failure::Other, "Unable to load file: Error reading file."},
        {FailingReader::Failure::Output, ""},
    };
    for (const auto& c : cases) {
        FailingReader op;
        op.failure = c.failure;
        testing::RawInputs inputs;
        inputs.file = "some.file";
        testing::RecordingSopOutput out;
        EXPECT_NO_THROW(op.execute(&out, &inputs, nullptr));
        // The bounding box is set once in the cook even when the load or the output threw.
        EXPECT_EQ(out.boundingBoxCalls, 1);
        HostString error;
        op.getErrorString(&error, nullptr);
        // An exception from outputFrame leaves this text empty, because the load itself succeeded.
        EXPECT_EQ(error.text, c.error);
        // A failed load is not retried on the next cook.
        op.execute(&out, &inputs, nullptr);
        EXPECT_EQ(op.loads, 1);
    }
}

}  // namespace
}  // namespace qv::readers
