// The optional diagnostic log. It is written only when a file named after the
// library with the extension .log (or .log.txt) already exists beside it; that
// file is then emptied and gets a header and one time-stamped line per event.
#ifndef AUXDRIVE_AUXLOG_H
#define AUXDRIVE_AUXLOG_H

#include <cstdint>
#include <string>

namespace auxdrive {

// Called once when the library is loaded: finds the log file beside the library.
void LogInit();
// Opens (empties) the log file at logPath and writes the header naming modulePath.
bool LogOpen(const std::string &logPath, const std::string &modulePath);
// printf-style; the text is cut to 2047 characters. Does nothing without a log.
void LogPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Adds time stamp and thread id, writes the line and flushes.
void LogWriteLine(const char *text);
// The system lines of the header.
void LogSystemInfo();
bool LogIsOpen();

// Seams of the file choice and the header, used by LogInit and the tests.
// The log file chosen for a library at modulePath, or "" when none exists.
std::string logFileForModule(const std::string &modulePath);
// LogInit for a given library path; true when a log was opened.
bool logInitForModulePath(const std::string &modulePath);
// The "exe:" text for a host program path, or "" when its name is not ASCII.
std::string exeLineFor(const std::string &exePath);
// "mem: ...G" or "mem: ...M" for an amount in KiB.
std::string memoryLineFor(uint64_t kib);
// The "computer:" text from vendor, product and family ("" when there is no product).
std::string computerTextFor(const std::string *vendor, const std::string &product,
                            const std::string &family);
// Closes the log stream (tests only; the library keeps its stream for the process).
void logCloseForTests();

} // namespace auxdrive

#endif
