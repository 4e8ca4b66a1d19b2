// Parameter values straight from a host, without its clamps: what an operator must survive.
#pragma once

#include <string>

#include "CPlusPlus_Common.h"

namespace qv::readers::testing {

// Answers parameter queries from two fields without looking at the parameter's name, so a test can
// pass on values that the host's clamps would stop. It offers no inputs, and text parameters are
// empty.
class RawInputs : public TD::OP_Inputs {
  public:
    // Read by getParInt alone; getParDouble answers 0.0 whatever is set here.
    int32_t number = 0;  // every numeric parameter
    std::string file;

    int32_t getNumInputs() const override { return 0; }
    const TD::OP_CHOPInput* getInputCHOP(int32_t) const override { return nullptr; }
    const TD::OP_SOPInput* getInputSOP(int32_t) const override { return nullptr; }
    double getParDouble(const char*, int32_t) const override { return 0.0; }
    // The out arguments keep whatever the caller had put in them.
    void getParDouble2(const char*, double&, double&) const override {}
    void getParDouble3(const char*, double&, double&, double&) const override {}
    int32_t getParInt(const char*, int32_t) const override { return number; }
    void getParInt2(const char*, int32_t&, int32_t&) const override {}
    const char* getParString(const char*) const override { return ""; }
    // Points into file, so the text is valid until file is changed or destroyed.
    const char* getParFilePath(const char*) const override { return file.c_str(); }
    const TD::OP_CHOPInput* getParCHOP(const char*) const override { return nullptr; }
    const TD::OP_SOPInput* getParSOP(const char*) const override { return nullptr; }
    const TD::OP_TOPInput* getParTOP(const char*) const override { return nullptr; }
};

}  // namespace qv::readers::testing
