// The line numbers the socket module's failure reports show. A report names the module and a
// line, and that pair is what people quote and search for when a report reaches them; the
// numbers are the ones the module has always reported, so they stay fixed however the code
// around them moves.
#pragma once

namespace hsdsp::report_lines {

// LSockWin::StartSockets: the system's sockets started in no version at all, or in another
// version than asked.
inline constexpr int kSocketsNotStarted = 80;
inline constexpr int kSocketsOtherVersion = 102;

// LiSocketVCpp's unsupported operations, in their slot order.
inline constexpr int kUnsupported1 = 831;
inline constexpr int kUnsupported2 = 839;
inline constexpr int kUnsupported3 = 847;
inline constexpr int kUnsupported4 = 855;
inline constexpr int kUnsupported5 = 863;
inline constexpr int kUnsupportedWithPointer1 = 877;
inline constexpr int kUnsupportedWithPointer2 = 888;
inline constexpr int kUnsupportedWithPointer3 = 899;
inline constexpr int kUnsupportedWithPointer4 = 943;
inline constexpr int kUnsupportedWithPointer5 = 954;
inline constexpr int kUnsupportedWithPointer6 = 965;

// LiSocketVCpp's two ignored operations (reported, then answered as done).
inline constexpr int kIgnored1 = 1483;
inline constexpr int kIgnored2 = 1495;

}  // namespace hsdsp::report_lines
