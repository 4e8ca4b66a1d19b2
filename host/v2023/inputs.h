// The host's OP_Inputs of the 2023 generation. Open to tests that serve some values raw.
#pragma once

#include "host/operator_inputs.h"
#include "host/v2023/chop_input.h"
#include "host/v2023/sdk.h"
#include "host/v2023/sop_input.h"
#include "host/v2023/top_input.h"

namespace qv::host::v2023 {

class Inputs : public InputsOf<Sdk> {
  public:
    using InputsOf<Sdk>::InputsOf;

  private:
    // The OpenGL generation of TOP access that this SDK keeps only for old plug-ins.
    const TD::OP_TOPInputOpenGL* getInputTOPOpenGL(int32_t) const override {
        return unserved("getInputTOPOpenGL");
    }
    const TD::OP_TOPInputOpenGL* getParTOPOpenGL(const char*) const override {
        return unserved("getParTOPOpenGL");
    }
    const TD::OP_TOPInputOpenGL* getTOPOpenGL(const char*) const override {
        return unserved("getTOPOpenGL");
    }
    void* getTOPDataInCPUMemory(const TD::OP_TOPInputOpenGL*,
                                const TD::OP_TOPInputDownloadOptionsOpenGL*) const override {
        return unserved("getTOPDataInCPUMemory");
    }
};

}  // namespace qv::host::v2023
