// Parameter values straight from a host, without its clamps: what an operator must survive.
#pragma once

#include <string>

#include "CPlusPlus_Common.h"

namespace qv::readers::testing {

// Gives an operator fixed answers in place of a host's parameter store. A test sets the two public
// fields, and getParInt and getParFilePath pass them on exactly as they are, ignoring the
// parameter's name and index and applying no range. No input, referenced operator, time info or
// Python object exists: those getters return null, so code under test has to manage without them.
class RawInputs : public OP_Inputs {
  public:
    int32_t number = 0;  // every numeric parameter
    // getParFilePath hands out this string's own buffer, so a pointer an operator got earlier is
    // valid only until the string is changed or destroyed.
    std::string file;

    int32_t getNumInputs() const override { return 0; }
    const OP_TOPInput* getInputTOP(int32_t) const override { return nullptr; }
    const OP_CHOPInput* getInputCHOP(int32_t) const override { return nullptr; }
    const OP_DATInput* getParDAT(const char*) const override { return nullptr; }
    const OP_TOPInput* getParTOP(const char*) const override { return nullptr; }
    const OP_CHOPInput* getParCHOP(const char*) const override { return nullptr; }
    const OP_ObjectInput* getParObject(const char*) const override { return nullptr; }
    // Does not follow number: a test value reaches the operator only through getParInt.
    double getParDouble(const char*, int32_t) const override { return 0.0; }
    // The getters for several values return false and leave their reference arguments unwritten,
    // so a caller keeps whatever it put there beforehand.
    bool getParDouble2(const char*, double&, double&) const override { return false; }
    bool getParDouble3(const char*, double&, double&, double&) const override { return false; }
    bool getParDouble4(const char*, double&, double&, double&, double&) const override {
        return false;
    }
    // With number = -5, every name and index reads -5, so two integer parameters cannot differ
    // within one cook.
    int32_t getParInt(const char*, int32_t) const override { return number; }
    bool getParInt2(const char*, int32_t&, int32_t&) const override { return false; }
    bool getParInt3(const char*, int32_t&, int32_t&, int32_t&) const override { return false; }
    bool getParInt4(const char*, int32_t&, int32_t&, int32_t&, int32_t&) const override {
        return false;
    }
    const char* getParString(const char*) const override { return ""; }
    const char* getParFilePath(const char*) const override { return file.c_str(); }
    bool getRelativeTransform(const char*, const char*, double[4][4]) const override {
        return false;
    }
    void enablePar(const char*, bool) const override {}
    const OP_DATInput* getDAT(const char*) const override { return nullptr; }
    const OP_TOPInput* getTOP(const char*) const override { return nullptr; }
    const OP_CHOPInput* getCHOP(const char*) const override { return nullptr; }
    const OP_ObjectInput* getObject(const char*) const override { return nullptr; }
    void* getTOPDataInCPUMemory(const OP_TOPInput*,
                                const OP_TOPInputDownloadOptions*) const override {
        return nullptr;
    }
    const OP_SOPInput* getParSOP(const char*) const override { return nullptr; }
    const OP_SOPInput* getInputSOP(int32_t) const override { return nullptr; }
    const OP_SOPInput* getSOP(const char*) const override { return nullptr; }
    const OP_DATInput* getInputDAT(int32_t) const override { return nullptr; }
    PyObject* getParPython(const char*) const override { return nullptr; }
    const OP_TimeInfo* getTimeInfo() const override { return nullptr; }
};

}  // namespace qv::readers::testing
