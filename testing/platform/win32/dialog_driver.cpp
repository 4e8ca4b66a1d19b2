/*
 * Operates a dialog through window messages, using a handle that find() looks up by caption and
 * does not own. Reads and edits are sent and return once the dialog has handled them, whereas
 * press() and close() post their messages and return at once, so a caller has to wait for the
 * effect, for instance with waitClosed(). saveImage() copies the window's pixels through GDI into
 * memory and writes them as a BMP.
 */
#include "testing/platform/dialog_driver.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace qv::platform::testing {

namespace {

HWND Window(void* window) {
    return static_cast<HWND>(window);
}

// Asks before the first nap, so ms = 0 still checks once; ms = 25 checks at 0, 10, 20 and 30. It
// adds up nominal naps rather than clock time, so the real wait can be longer.
template <class Done>
bool WaitFor(int ms, Done done) {
    for (int waited = 0;; waited += 10) {
        if (done())
            return true;
        if (waited >= ms)
            return false;
        Sleep(10);
    }
}

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};

}  // namespace

DialogDriver DialogDriver::find(const char* caption, int ms) {
    DialogDriver driver;
    WaitFor(ms, [&] {
        HWND window = FindWindowA(nullptr, caption);
        // A window that exists but is still hidden does not count yet, and polling goes on.
        if (window != nullptr && IsWindowVisible(window))
            driver.window_ = window;
        return driver.window_ != nullptr;
    });
    return driver;
}

bool DialogDriver::isOpen() const {
    // A dialog that is merely hidden still counts as open; its window has to be destroyed.
    return window_ != nullptr && IsWindow(Window(window_));
}

bool DialogDriver::waitClosed(int ms) const {
    return WaitFor(ms, [this] { return !isOpen(); });
}

std::vector<std::string> DialogDriver::lines(int control) const {
    std::vector<std::string> lines;
    const auto count = SendDlgItemMessageA(Window(window_), control, LB_GETCOUNT, 0, 0);
    // A failed count is LB_ERR, which is negative, so the loop does not run and the result is
    // empty.
    for (LRESULT i = 0; i < count; ++i) {
        const auto length =
            SendDlgItemMessageA(Window(window_), control, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // One extra character leaves room for the terminating null that LB_GETTEXT writes.
        std::string line(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
        const auto got =
            SendDlgItemMessageA(Window(window_), control, LB_GETTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(line.data()));
        // Cut to the length actually copied, since LB_GETTEXTLEN may report more than the text
        // needs.
        line.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
        lines.push_back(line);
    }
    return lines;
}

int DialogDriver::selectedLine(int control) const {
    const auto line = SendDlgItemMessageA(Window(window_), control, LB_GETCURSEL, 0, 0);
    return line == LB_ERR ? -1 : static_cast<int>(line);
}

bool DialogDriver::waitLineCount(int control, int count, int ms) const {
    return WaitFor(ms, [&] {
        return SendDlgItemMessageA(Window(window_), control, LB_GETCOUNT, 0, 0) == count;
    });
}

std::string DialogDriver::text(int control) const {
    // Longer text is cut to 1023 characters and the null.
    char text[1024] = {};
    GetDlgItemTextA(Window(window_), control, text, sizeof text);
    return text;
}

void DialogDriver::type(int control, const std::string& text) const {
    HWND edit = GetDlgItem(Window(window_), control);
    // With everything selected, the first character typed replaces the old text. Empty text has no
    // first character, so a backspace deletes the selection instead.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // Sent rather than posted, so each key is handled before the next call reads the dialog.
    if (text.empty())
        SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    for (const char c : text)
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
}

void DialogDriver::clickLine(int control, int line) const {
    HWND list = GetDlgItem(Window(window_), control);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    // LB_SETCURSEL does not notify the parent by itself, so the notification a real click would
    // cause is sent by hand.
    SendMessageA(Window(window_), WM_COMMAND, MAKEWPARAM(control, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

void DialogDriver::press(int control) const {
    // Posted, so the caller is not held up if the command runs a nested modal dialog.
    PostMessageA(Window(window_), WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(Window(window_), control)));
}

void DialogDriver::close() const {
    PostMessageA(Window(window_), WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool DialogDriver::saveImage(const std::string& path) const {
    HWND window = Window(window_);
    // Repaints the frame and the child controls at once, so that pending changes are in the copy.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    HDC windowDc = GetWindowDC(window);
    if (windowDc == nullptr)
        return false;
    std::unique_ptr<HDC__, DcDeleter> memoryDc(CreateCompatibleDC(windowDc));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // rows bottom-up, as BMP files keep them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap owns the memory behind bits, so it has to live until the file is written.
    std::unique_ptr<HBITMAP__, BitmapDeleter> bitmap(
        CreateDIBSection(memoryDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bool copied = false;
    if (memoryDc && bitmap && bits != nullptr) {
        HGDIOBJ old = SelectObject(memoryDc.get(), bitmap.get());
        copied = BitBlt(memoryDc.get(), 0, 0, width, height, windowDc, 0, 0, SRCCOPY) != 0;
        // GDI may batch drawing; the flush completes the copy before bits is read directly.
        GdiFlush();
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memoryDc.get(), old);
    }
    ReleaseDC(window, windowDc);
    if (!copied)
        return false;

    // BMP rows are padded to four bytes: a width of 101 needs 303 bytes and takes 304.
    const auto stride = static_cast<std::uint32_t>((width * 3 + 3) & ~3);
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    // The pixels start right after the two headers, at 14 + 40 = 54 bytes.
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + imageSize;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(&header, sizeof header, 1, file) == 1 &&
                         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file) == 1 &&
                         std::fwrite(bits, imageSize, 1, file) == 1;
    // fclose comes first in the test so that the file is closed even after a failed write; its own
    // failure counts too, since buffered data may be written only then.
    return std::fclose(file) == 0 && written;
}

}  // namespace qv::platform::testing
