/*
 * Holds one error as severity, code and text, where the first error wins: Set and Add leave a held
 * error alone until Clear. Read is different and replaces what is held with the next error from an
 * archive. GetErrorText answers text only for the two error severities, while GetAnsiText and
 * JoinLines rewrite the stored text.
 */
#include "controller/system/c_error.h"

#include "controller/system/archive_reader.h"
#include "controller/system/dsp_charset.h"
#include "controller/system/format.h"
#include "controller/system/join_text_lines.h"

namespace hsdsp {

CError::CError(const AString& text, std::int32_t code)
    : severity_(kError), code_(code), text_(text) {}

void CError::Clear() {
    severity_ = kNone;
    code_ = 0;
    text_ = AString();
}

bool CError::IsError() const {
    return severity_ == kError || severity_ == kFilesystemError;
}

void CError::Set(const AString& text, std::int32_t code) {
    if (IsError())
        return;
    severity_ = kError;
    code_ = code;
    text_ = text;
}

void CError::SetOutOfMemory() {
    Set("Out of memory!", 0);
}

void CError::Add(const CError& other) {
    // A kNotEmpty state gives way only to a real error, while an empty one takes over whatever
    // other holds.
    if (IsError() || (severity_ == kNotEmpty && !other.IsError()))
        return;
    severity_ = other.severity_;
    code_ = other.code_;
    text_ = other.text_;
}

AString CError::GetErrorText() const {
    if (!IsError())
        return {};
    // The text is made from the code on request, so code 5 reads "Filesystem error (5)!".
    if (severity_ == kFilesystemError && text_.GetLength() == 0)
        return FormatAString("Filesystem error (%d)!", code_);
    return text_;
}

void CError::GetAnsiText() {
    text_ = DspTextToAnsi(text_);
}

void CError::JoinLines() {
    if (text_.GetLength() == 0)
        return;
    char line[kFormatBufferSize];
    text_.Set(JoinTextLines(text_.GetText(), line));
}

void CError::Read(ArchiveReader& archive) {
    const std::int32_t severity = archive.ReadCompact();
    if (severity < kNone || severity > kFilesystemError) {
        static constexpr const char* kInvalid = "CError::Read () invalid!";
        severity_ = kError;
        text_ = kInvalid;
        // The archive gets the same error, and neither code nor text is read after an unknown
        // severity.
        archive.SetError(kInvalid, 0);
        return;
    }
    severity_ = severity;
    // For this severity the read ends here, before any code or text is taken from the stream.
    if (severity == kNone) {
        code_ = 0;
        text_ = AString();
        return;
    }
    code_ = archive.ReadCompact();
    // A controller's text is kept up to the library's limit; the reader skips the rest.
    archive.ReadAString(text_, static_cast<std::int32_t>(kDspTextLimit));
}

}  // namespace hsdsp
