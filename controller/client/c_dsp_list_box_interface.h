// What the owner of a controller list learns from it.
#pragma once

namespace hsdsp {

class CDspListBoxInterface {
  public:
    // After every refill of the list.
    virtual void ListChanged() = 0;

  protected:
    ~CDspListBoxInterface() = default;
};

}  // namespace hsdsp
