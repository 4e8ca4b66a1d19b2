// The host's side of the 2020 SDK generation (CHOP API 8 and SOP API 2, types at global
// scope): the SDK types and the host's objects the shared templates are made of.
#pragma once

#include "CHOP_CPlusPlusBase.h"
#include "CPlusPlus_Common.h"
#include "SOP_CPlusPlusBase.h"
#include "host/sop_geometry.h"

namespace qv::host {

// Declarations are enough here because Sdk merely names these templates. Code that creates or uses
// such an object must include the header that defines it, which is what chop_input.h and its
// siblings add.
template <class StringBase>
class HostStringOf;
template <class Record>
class ChopInputOf;
// Takes the whole Sdk, unlike the two templates above, which take a single SDK type.
template <class Sdk>
class ParameterManagerOf;

namespace v2020 {

// Declared ahead of Sdk because the dependency runs both ways: Sdk has aliases for these classes,
// while Inputs derives from InputsOf<Sdk> and so needs Sdk to be complete.
class Inputs;
class SopInput;
class TopInput;
class SopOutput;
class SopVboOutput;

// Holds no data; it is passed as a template argument so that shared host code can pick up this
// generation's types by common names. The first group of aliases maps SDK types, with a leading ::
// because they sit at global scope, and the second maps the host's own classes. Shared templates
// look these names up here, so renaming or dropping one breaks whichever template uses it.
// ParameterManagerOf<Sdk> may appear inside Sdk itself, since naming a specialization does not
// instantiate it.
struct Sdk {
    using OP_String = ::OP_String;
    using OP_Inputs = ::OP_Inputs;
    using OP_CHOPInput = ::OP_CHOPInput;
    using OP_SOPInput = ::OP_SOPInput;
    using OP_TOPInput = ::OP_TOPInput;
    using OP_DATInput = ::OP_DATInput;
    using OP_ObjectInput = ::OP_ObjectInput;
    using OP_TimeInfo = ::OP_TimeInfo;
    using OP_InfoCHOPChan = ::OP_InfoCHOPChan;
    using OP_InfoDATSize = ::OP_InfoDATSize;
    using OP_InfoDATEntries = ::OP_InfoDATEntries;
    using OP_ParameterManager = ::OP_ParameterManager;
    using OP_ParAppendResult = ::OP_ParAppendResult;
    using OP_NumericParameter = ::OP_NumericParameter;
    using OP_StringParameter = ::OP_StringParameter;
    using Position = ::Position;
    using Vector = ::Vector;
    using Color = ::Color;
    using AttribType = ::AttribType;
    using PrimitiveType = ::PrimitiveType;
    using SOP_NormalInfo = ::SOP_NormalInfo;
    using SOP_ColorInfo = ::SOP_ColorInfo;
    using SOP_TextureInfo = ::SOP_TextureInfo;
    using SOP_PrimitiveInfo = ::SOP_PrimitiveInfo;
    using SOP_CustomAttribData = ::SOP_CustomAttribData;
    using CHOP_GeneralInfo = ::CHOP_GeneralInfo;
    using CHOP_OutputInfo = ::CHOP_OutputInfo;
    using CHOP_Output = ::CHOP_Output;
    using SOP_GeneralInfo = ::SOP_GeneralInfo;

    using HostString = HostStringOf<::OP_String>;
    using ChopInput = ChopInputOf<::OP_CHOPInput>;
    using SopInput = v2020::SopInput;
    using TopInput = v2020::TopInput;
    using Inputs = v2020::Inputs;
    using ParameterManager = ParameterManagerOf<Sdk>;
    using SopOutput = v2020::SopOutput;
    using SopVboOutput = v2020::SopVboOutput;

    // This generation knows point colours only.
    static AttribSet attribSet(SopColorClass) { return AttribSet::Point; }
};

}  // namespace v2020
}  // namespace qv::host
