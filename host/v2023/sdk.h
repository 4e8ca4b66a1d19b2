// The host's side of the 2023 SDK generation (CHOP API 9, types in namespace TD): the SDK
// types and the host's objects the shared templates are made of.
#pragma once

#include "CHOP_CPlusPlusBase.h"
#include "CPlusPlus_Common.h"
#include "host/sop_geometry.h"

namespace qv::host {

// A declaration is enough for the aliases in Sdk. Code that creates or uses one of these objects
// must include the header that defines it, such as host/v2023/chop_input.h.
template <class StringBase>
class HostStringOf;
template <class Record>
class ChopInputOf;

namespace v2023 {

// Inputs, ParameterManager and SopInput derive from templates over Sdk, while Sdk names them in
// turn. Declaring them first breaks that circle.
class Inputs;
class ParameterManager;
class SopInput;
class TopInput;

// A bundle of type names with no data. Shared templates such as InputsOf and SopInputOf take it as
// their one parameter and reach both the SDK's types and the host's classes through it, so an
// alias they use can't be renamed here alone.
struct Sdk {
    using OP_String = TD::OP_String;
    using OP_Inputs = TD::OP_Inputs;
    using OP_CHOPInput = TD::OP_CHOPInput;
    using OP_SOPInput = TD::OP_SOPInput;
    using OP_TOPInput = TD::OP_TOPInput;
    using OP_DATInput = TD::OP_DATInput;
    using OP_ObjectInput = TD::OP_ObjectInput;
    using OP_TimeInfo = TD::OP_TimeInfo;
    using OP_InfoCHOPChan = TD::OP_InfoCHOPChan;
    using OP_InfoDATSize = TD::OP_InfoDATSize;
    using OP_InfoDATEntries = TD::OP_InfoDATEntries;
    using OP_ParameterManager = TD::OP_ParameterManager;
    using OP_ParAppendResult = TD::OP_ParAppendResult;
    using OP_NumericParameter = TD::OP_NumericParameter;
    using OP_StringParameter = TD::OP_StringParameter;
    using Position = TD::Position;
    using Vector = TD::Vector;
    using Color = TD::Color;
    using AttribType = TD::AttribType;
    using PrimitiveType = TD::PrimitiveType;
    using SOP_NormalInfo = TD::SOP_NormalInfo;
    using SOP_ColorInfo = TD::SOP_ColorInfo;
    using SOP_TextureInfo = TD::SOP_TextureInfo;
    using SOP_PrimitiveInfo = TD::SOP_PrimitiveInfo;
    using SOP_CustomAttribData = TD::SOP_CustomAttribData;
    using CHOP_GeneralInfo = TD::CHOP_GeneralInfo;
    using CHOP_OutputInfo = TD::CHOP_OutputInfo;
    using CHOP_Output = TD::CHOP_Output;

    using HostString = HostStringOf<TD::OP_String>;
    using ChopInput = ChopInputOf<TD::OP_CHOPInput>;
    using SopInput = v2023::SopInput;
    using TopInput = v2023::TopInput;
    using Inputs = v2023::Inputs;
    using ParameterManager = v2023::ParameterManager;

    // Translates the host's colour class into the SDK's attribute set. A class other than Vertex
    // or Primitive counts as Point.
    static TD::AttribSet attribSet(SopColorClass colorClass) {
        switch (colorClass) {
            case SopColorClass::Vertex:
                return TD::AttribSet::Vertex;
            case SopColorClass::Primitive:
                return TD::AttribSet::Primitive;
            default:
                return TD::AttribSet::Point;
        }
    }
};

}  // namespace v2023
}  // namespace qv::host
