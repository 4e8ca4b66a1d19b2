// The parameters a plug-in declares in setupParameters, with the values the host serves back
// through OP_Inputs; kinds are named as the stand-in host names them, so the lists compare.
#pragma once

namespace qv::msabi {

struct Parameter {
    const char* name = nullptr;
    const char* kind = nullptr;
    const char* page = nullptr;
    int size = 1;
    double values[4] = {};
    // String, file and reference parameters; a menu's current entry.
    const char* text = nullptr;
    int menuCount = 0;
    const char** menuNames = nullptr;
};

class ParameterList {
  public:
    static constexpr int kMax = 128;

    void declareNumeric(const char* kind, const char* name, const char* page, int size,
                        const double* defaults);
    void declareText(const char* kind, const char* name, const char* page, const char* defaultValue,
                     int menuCount = 0, const char* const* menuNames = nullptr);

    int count() const { return count_; }
    const Parameter& at(int index) const { return parameters_[index]; }

    // The host's own settings, as a user types them; a failure for a name never declared.
    void setNumber(const char* name, double v0, double v1 = 0.0);
    void setText(const char* name, const char* text);

    // What the plug-in reads; a failure for a name never declared (the call is named).
    double number(const char* call, const char* name, int index);
    const char* text(const char* call, const char* name);

    // "    Name (kind, page "Page")", one line each, as qvhost --info writes them.
    void print() const;

  private:
    Parameter* find(const char* name);
    Parameter* lookup(const char* call, const char* name);
    Parameter* add(const char* kind, const char* name, const char* page);

    Parameter parameters_[kMax];
    int count_ = 0;
};

}  // namespace qv::msabi
