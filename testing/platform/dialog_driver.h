// Drives a dialog of this process from another thread, as a user would: finds it by its
// caption, reads and types into its controls, presses its buttons and takes a picture of it.
#pragma once

#include <string>
#include <vector>

namespace qv::platform::testing {

class DialogDriver {
  public:
    // Waits up to ms for a visible window with this caption; isOpen() tells whether one came.
    static DialogDriver find(const char* caption, int ms);

    bool isOpen() const;
    // Until the window is gone, at most ms; true when it is.
    bool waitClosed(int ms) const;

    // A list box's lines and its selected line (-1: none).
    std::vector<std::string> lines(int control) const;
    int selectedLine(int control) const;
    // Waits up to ms for the list box to hold count lines; true when it does.
    bool waitLineCount(int control, int count, int ms) const;

    std::string text(int control) const;
    // Selects the whole text of an edit control and types text over it, key by key.
    void type(int control, const std::string& text) const;
    // Clicks a line of a list box (its selection-change notification follows).
    void clickLine(int control, int line) const;
    // Presses a push button (its command reaches the dialog).
    void press(int control) const;
    // The window's close box.
    void close() const;

    // Writes the window as it looks on the screen into a 24-bit BMP file; false on failure.
    bool saveImage(const std::string& path) const;

  private:
    void* window_ = nullptr;
};

}  // namespace qv::platform::testing
