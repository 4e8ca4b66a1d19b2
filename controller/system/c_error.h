// An ordinary failure carried as a value: a severity, a code and a text. The first error an
// owner receives is the one that stays until the owner clears it.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"

namespace hsdsp {

class ArchiveReader;

class CError {
  public:
    // Severities. kNotEmpty holds no error yet is not empty: any error replaces it.
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kNotEmpty = 1;
    static constexpr std::int32_t kError = 2;
    static constexpr std::int32_t kFilesystemError = 3;

    CError() = default;
    // An error (severity 2) with that text and code.
    CError(const AString& text, std::int32_t code);
    CError(const CError&) = default;
    CError& operator=(const CError&) = default;
    virtual ~CError() = default;

    void Clear();
    // True for severities 2 and 3.
    bool IsError() const;
    // Takes the text and code as an error unless an error is held already.
    void Set(const AString& text, std::int32_t code);
    void SetOutOfMemory();
    // A held error never changes; severity 1 takes only a held error of the other; severity 0
    // takes the other whatever it holds.
    void Add(const CError& other);

    // The message to show: empty for severities 0 and 1; "Filesystem error (code)!" for a file
    // system error without text; otherwise the text.
    AString GetErrorText() const;
    // Converts the text from the controller character set to Windows-1252.
    void GetAnsiText();
    // Joins a multi-line text into one line of at most 255 characters.
    void JoinLines();
    // Reads an error as a controller sends it: severity, then code and text unless 0. A severity
    // outside 0..3 gives the error "CError::Read () invalid!", in the archive's error too.
    void Read(ArchiveReader& archive);

    std::int32_t GetSeverity() const { return severity_; }
    std::int32_t GetCode() const { return code_; }
    const AString& GetText() const { return text_; }

  private:
    std::int32_t severity_ = kNone;
    std::int32_t code_ = 0;
    AString text_;
};

}  // namespace hsdsp
